#pragma once
// IMP_KAVLO: the relevés of a database of the lite edition (kvhabita.dbf and kvabund.dbf) added to the open database.

#include <functional>
#include <string>

class Meter;

namespace kavlo {
// The check of the dialog's Import: the alert naming the missing table, and
// false, when the folder lacks kvhabita.dbf or kvabund.dbf.
bool sourceComplete(const std::string& folder);
// Adds the lite relevés of `folder` after the highest relevé of the open
// database, with progress by record on `meter`; false when nothing was written.
bool importFrom(const std::string& folder, Meter& meter);
// The dialog Import_Kavlo: asks the folder and runs the two above. Without
// one installed nothing is imported.
std::function<void()>& dialog();
} // namespace kavlo

// Import code 8.
void IMP_KAVLO();
