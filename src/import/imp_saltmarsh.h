#pragma once
// IMP_SALTMARSH: the salt-marsh types of a SALT97 result file into the header field SALT97.

#include <string>
#include <utility>
#include <vector>

namespace saltmarsh {
// The {relevé number, type} pair of a result file's line: a line of at
// least three words whose first two are whole numbers above 0 names the
// relevé in its second word, the type (cut to four characters) in its third.
// Other lines name none (number 0).
std::pair<long, std::string> result(const std::string& line);
} // namespace saltmarsh

// Import code 7.
void IMP_SALTMARSH();
