#pragma once
// The relevé editor's rules: which relevé may be added or edited, how header values load and save, and how species rows are written back.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/xbase/xb_value.h"
#include "releves/species_row.h"

struct DbEntry;
class TCOVER;
class WorkArea;

// Header values of one relevé are indexed by field (= dictionary) number;
// element 0 is unused and element 36 holds the full remarks.
using HeaderValues = std::vector<XbValue>;

// A copy of the entry of the database the editor works on (the single open
// one); empty when none.
std::optional<DbEntry> editedDatabase();
// The user has the edit right of that database.
bool editAllowed();
// The header field numbers of the editor's form, in form order (field 55
// first in a monitoring-network database).
std::vector<int> editorForm(bool isNew);
// Runs the validation block of field `n` over the form's values (form mode);
// true when it accepts or there is none. A block that cannot run refuses.
bool validateFormField(int n, HeaderValues& values, const HeaderValues& loaded, bool isNew);
// An entry field's text (ANSI) as the value of header field `field`: texts
// at full width without "@R" template characters, numbers, dates dd/mm/yyyy.
XbValue formEntryValue(int field, const std::string& text);
// The text an entry field shows for a value ("@R" pictures with their template).
std::string formEntryText(int field, const XbValue& value);
// Moves "hab" `step` rows in its current order, staying on the first or last row.
void stepReleve(int step);
// The values to edit: the current row's (texts in ANSI at full field width,
// remarks padded to 2000) or blanks. Adding to a table with rows asks
// whether to start from the current or last relevé.
HeaderValues GETHABDATA(bool isNew);
// Same length and every element exactly equal.
bool EQUAL(const HeaderValues& a, const HeaderValues& b);
// Checks a value typed into the record list's cell of field `n` with the
// field's validator in single-field mode; `value` becomes the value to keep
// (as the validator left it) or, when refused, the value before the edit.
bool validateCell(int n, XbValue& value, const XbValue& before);
// Checks and writes one relevé's header row. With `check` and a form, the
// mandatory fields are collected and each form field's validator runs in
// form mode; the cover scale must be given. Writes under a file lock of
// "hab": a new relevé gets the next number, an existing one only its changed
// fields. True when the row was written.
bool SAVERECORD(HeaderValues& values, const HeaderValues& loaded, bool isNew, bool check = true,
                const std::vector<int>* form = nullptr);

// The layer a species record stores.
int LAYER(int layer);
// True when the current species record differs from `row` in its stored
// cover or in one of its fields 5 to `fieldCount`.
bool ATTRCHANGED(const WorkArea& abu, int fieldCount, const SpeciesRow& row, const TCOVER& cover);
// Writes the species entry's rows back to the current relevé's records
// under a file lock of "abu": unmatched records are deleted, changed ones
// rewritten, new rows appended. False when nothing could be written.
bool writeSpeciesRows(std::vector<SpeciesRow> rows, bool isNew);

// The highest relevé number of the header table (0 when it has no rows); the position stays.
long highestReleve(WorkArea& h);
// The number of the next new relevé of `db`: one above the highest, the
// range's lowest (at least 1) in an empty table.
long nextReleveNumber(WorkArea& h, const std::optional<DbEntry>& db);
// Add mode may start: edit right and a free number within the range (with
// the stop messages). False when it may not.
bool addReleveAllowed();

bool EDITHEADER(bool isNew);
void EDITSPECIES(bool isNew);
void ADDRELEVE();

// Installed by the GUI: the header form (true when it closed after a save)
// and the species entry (nullopt when cancelled).
struct ReleveEditorDialogs
{
  static std::function<bool(bool isNew, bool readOnly)> header;
  // The record list that stands in for the form in windows narrower than 800 pixels.
  static std::function<bool(bool isNew, bool readOnly)> recordList;
  static std::function<std::optional<std::vector<SpeciesRow>>(bool isNew)> species;
};
