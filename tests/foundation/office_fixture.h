#pragma once
// Helpers of the office tests: LibreOffice conversions under a private profile, the argument probe's record.

#include <string>
#include <vector>

// Converts `file` with LibreOffice headless into `format` ("xls", or the CSV
// filter text) in `outFolder`, reading it with `inFilter` when given; the
// converted file's path, empty on failure.
std::string convertWithLibreOffice(const std::string& file, const std::string& format, const std::string& extension,
                                   const std::string& outFolder, const std::string& inFilter = {});
// What an outside reader (an argument vector, no shell) writes to standard
// output, caught in `captureFile`; empty when it did not run to a clean end.
std::string readerOutput(const std::vector<std::string>& command, const std::string& captureFile);
// The parts of `bytes` each ended by a NUL byte, as the argument probe writes them.
std::vector<std::string> nulSeparated(const std::string& bytes);
