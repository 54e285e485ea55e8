#pragma once
// The cover-scale table on disk: the loaded list as the cover engine reads it, and the conversion of the older pair layout.

#include <string>

#include "foundation/dictionary/dictionary_types.h"
#include "foundation/dictionary/tcover.h"

// The first popup list in the engine's form: texts stay as stored, numbers
// stay numbers, other values become empty texts.
CoverScaleList coverScaleList(const PopupList& list);

// Converts a table of the older pair layout (SCHn, DECn) into the four-field
// layout (SCHn C 2, MEANn, MINn, MAXn N 5.1 for n = 1 to 40), DECn going to
// MEANn. `table` is the path without extension. A table whose sixth field is
// not text is left alone; all errors are ignored.
void CONVERTSCHALEN(const std::string& table);
