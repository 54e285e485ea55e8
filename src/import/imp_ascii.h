#pragma once
// IMP_ASCII: header values from a delimited text or a dBase table, written to the relevés their RELEVE_NR names.

#include <functional>
#include <optional>
#include <string>

class Meter;

namespace ascii_import {
// The delimiters of Import_Delimiter: "Comma", "Tab", "Semicolon", "Blank".
extern const char* const kDelimiterNames[4];
// The delimiter of a choice (0-based); empty for another number.
std::string delimiterOf(int choice);
// Imports `file`: unknown fields are added when `addUnknown` is set, else
// when the user agrees; the meter shows the rows and its cancel stops the
// reading between them. False when nothing was written.
bool importFile(const std::string& file, bool addUnknown, Meter& meter);
// The dialog Import_1, which asks the file and runs importFile. Without one
// installed nothing is imported.
std::function<void()>& dialog();
// The dialog Import_Delimiter: the chosen delimiter's position (0-based),
// nothing on Cancel. Without one installed the shared list picker asks.
std::function<std::optional<int>()>& delimiterDialog();
} // namespace ascii_import

// Header data keyed on the relevé number; no import code reaches it.
void IMP_ASCII();
