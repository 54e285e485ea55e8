#pragma once
// EXP_SALTTABLE: the selected relevés keyed by the salt-marsh key as one spreadsheet table, a column per relevé ordered by type.

#include <string>
#include <vector>

// The base folder's Salt folder (trailing separator): the lookup tables of
// the salt-marsh key and of its table live there.
std::string saltFolder();

// One row of the table under construction.
struct SaltTableRow
{
  enum Kind { Header, Species, Title };
  Kind kind = Species;
  std::string key;                 // species rows: the valid number in five characters, then the layer digit
  std::string title;               // the header title, the species name or the group title
  char group = 'P';                // species rows: the species group letter, "A" to "P"
  std::vector<std::string> cells;  // one per relevé column
};

// The text handed to the spreadsheet: one line per shown row, every cell
// followed by a tab, CR LF at the end. False when nothing is to be written
// (the user was told why).
bool saltTableText(std::string& text);
// Writes the workbook `file` (saved as .xlsx); every cell is a text cell.
// False when nothing was written.
bool EXP_SALTTABLE(const std::string& file);

// Appends a species row per record of the species-order table, holding the
// rows of a group letter outside "A" to "P" back to the end as group "P".
// False after the alert when the table cannot be opened.
bool READSPECIESORDER(std::vector<SaltTableRow>& rows, size_t columns);
// The type table under alias "vegtypen", and its closing.
bool OPENVEGETATIONTYPES();
void CLOSEVEGETATIONTYPES();
// The number of different species numbers among the relevé's species records in the open database.
long AANTALSOORTEN(long releveNr);

// Export 38's command: asks the workbook's name and writes it under a wait message.
void runSaltTableExport();
