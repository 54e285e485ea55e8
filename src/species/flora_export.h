#pragma once
// EXPORTFLORA_: a species list written to a text file in one of the three export layouts.

#include <string>

class Meter;
class WorkArea;

// Writes the rows of `list` (names unscrambled when `scrambled`) to `file`,
// CR LF after each line, under a temporary name renamed at the end.
// Layout 1 ("Full list"): every row in number order, converted to ANSI, line
// breaks inside values as blanks. Layouts 2 (JUICE) and 3 (TABWIN): the rows
// that are synonyms or have a letter code, in letter-code order, as stored.
// The list's order and record are kept. False after the alert when the file
// could not be written.
bool EXPORTFLORA_(WorkArea& list, bool scrambled, const std::string& file, int layout, Meter* meter);
