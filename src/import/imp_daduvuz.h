#pragma once
// IMP_DADUVUZ: the relevés of a water-board exchange file (.csv) appended to the open database.

#include <string>

namespace daduvuz_import {
// Imports `file`; false when nothing was written.
bool importFile(const std::string& file);
} // namespace daduvuz_import

// Import code 14.
void IMP_DADUVUZ();
