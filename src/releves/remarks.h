#pragma once
// GETREMARKS and SAVEREMARKS: a relevé's remarks across the header field and the remarks table.

#include <string>

#include "platform/codepage/codepage.h"

// The remarks of the current relevé of "hab": the 56-character header field
// followed by its 25-character continuation rows in "rem", without trailing
// blanks (leading blanks are part of the text). With `useCache` the text last read is returned again when the
// current row is the same relevé of the same table.
std::string GETREMARKS(bool useCache = false);
// Stores characters 57 onwards of `text` as the relevé's continuation rows,
// reusing its rows in place. The caller writes the header field. False when
// the remarks table could not be locked: nothing was written.
bool SAVEREMARKS(long releveNr, const codepage::OemText& text);
// Forgets the text last read (a database opened or closed).
void clearRemarksCache();
