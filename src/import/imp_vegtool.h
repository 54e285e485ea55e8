#pragma once
// IMP_VEGTOOL: the ecotype figures of the outside program VEGTOOL read back into header fields of the open database.

#include <string>
#include <vector>

#include "platform/table/dbf_file.h"

namespace imp_vegtool {
// The fourteen result fields with their width and decimals in the header table.
std::vector<DbfField> resultFields();
// Reads the result file `file` into the open database: the missing result
// fields are added first. False when nothing could be written.
bool importFile(const std::string& file);
} // namespace imp_vegtool

// The import's command: asks the result file and reads it.
void IMP_VEGTOOL();
