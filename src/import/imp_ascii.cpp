/*
 * Fills header fields from a dBase table or a delimited text file, matching rows to existing
 * relevés by RELEVE_NR. importFile tries the file as a table first and as text second; both
 * readers deliver the same Source, so the later steps need not know the origin. Missing fields are
 * then added, the database is locked and writeRows copies the values. Rows without a relevé and
 * values that do not fit are logged, and the rest goes on. The dialogs are installed from outside
 * through function references.
 */
#include "import/imp_ascii.h"

#include <algorithm>
#include <memory>

#include "foundation/dictionary/dictionary_types.h"
#include "foundation/ui/name_checks.h"
#include "foundation/text/text_files.h"
#include "foundation/text/text_functions.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/extenddbase.h"
#include "import/headtable.h"
#include "import/import_session.h"
#include "import/speciesdb.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/dbase_code_page.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "platform/table/xdate.h"
#include "releves/releve_key.h"
#include "releves/remarks.h"

namespace {

// The remarks field is the 36th header field.
constexpr int kRemarksField = dict::kRemarksField - 1;
constexpr size_t kMaxFieldName = 10;
// "Relevé not found", in program text as the message log takes it.
const char* const kReleveNotFound = "Relev\xe9 not found";

// A source: its field names and its rows of values (program text), read whole.
struct Source
{
  std::vector<DbfField> fields;  // names upper case; types of a dBase source, else scanned
  std::vector<std::vector<std::string>> rows;
  std::vector<long> lines;  // text sources: the line each row came from
  // Index of RELEVE_NR in both fields and rows, -1 when there is none. importFile refuses a source
  // without it, so writeRows can use it as an index.
  int keyColumn = -1;
};

bool isNumber(const std::string& value)
{
  return value.find_first_not_of("0123456789-+.,") == std::string::npos &&
         value.find_first_of("0123456789") != std::string::npos;
}

// Gives a table value the text form that writeValue reads back: dates as yyyymmdd, logicals as "T"
// or "F", numbers with the decimals of their field. An empty date becomes an empty text, and text
// is converted from the code page of the source table.
std::string valueText(const WorkArea& table, int field)
{
  const DbfField& def = table.fields()[static_cast<size_t>(field)];
  switch (def.type) {
  case 'N':
  case 'F': return xbase_text::numberText(table.getDouble(field), def.decimals);
  case 'D': return table.getDate(field).isEmpty() ? std::string() : table.getDate(field).dtos();
  case 'L': return table.getBool(field) ? "T" : "F";
  case 'M': {
    std::string memo;
    table.getMemo(field, memo);
    return codepage::tableTextToAnsi(memo, table.codePage());
  }
  default: return xbase_text::trimRight(codepage::tableTextToAnsi(table.getString(field), table.codePage()));
  }
}

// A dBase source read whole; nothing when the file does not open as a table.
std::optional<Source> readTable(const std::string& file)
{
  TableStatus status;
  // Failing to open is no error at this point: importFile takes the empty result as the sign to
  // read the file as text.
  auto table = WorkArea::open(paths::resolve(paths::fromDos(file)), "ascii_src", {true, true}, status);
  if (!table)
    return std::nullopt;
  Source source;
  source.fields = table->fields();
  for (DbfField& f : source.fields)
    f.name = codepage::upper(f.name);
  // Rows are filled in field order below, so the field index is the column index too.
  source.keyColumn = table->fieldIndex("RELEVE_NR");
  for (table->goTop(); !table->eof(); table->skip()) {
    std::vector<std::string> row;
    for (int i = 0; i < static_cast<int>(source.fields.size()); ++i)
      row.push_back(valueText(*table, i));
    source.rows.push_back(std::move(row));
  }
  return source;
}

// An installed dialog takes precedence over the plain list. Leaving either without a choice gives
// nothing, and the import ends.
std::optional<std::string> askDelimiter()
{
  std::optional<int> choice;
  if (ascii_import::delimiterDialog()) {
    choice = ascii_import::delimiterDialog()();
  } else {
    // The list position is passed on to delimiterOf, so the names must stay in the order of its
    // delimiters: position 2 is "Semicolon" and gives ";".
    const int picked = ui().chooseFromList(std::vector<std::string>(std::begin(ascii_import::kDelimiterNames),
                                                                    std::end(ascii_import::kDelimiterNames)),
                                           "Select delimiter used", "OK");
    if (picked >= 0)
      choice = picked;
  }
  return choice ? std::optional<std::string>(ascii_import::delimiterOf(*choice)) : std::nullopt;
}

// A text source: names on the first line, fields typed by a scan of all lines.
std::optional<Source> readText(const std::string& file)
{
  const int handle = FOPEN_(file);
  if (handle < 0) {
    ui().alert("Unable to open '" + file + "'");
    return std::nullopt;
  }
  std::vector<std::string> lines;
  while (!FEOF(handle))
    lines.push_back(FREADLINE(handle));
  FCLOSE_(handle);
  // Asked once the file is read and closed, so no handle stays open during the dialog or after a
  // cancel.
  const std::optional<std::string> delimiter = askDelimiter();
  if (!delimiter)
    return std::nullopt;
  Source source;
  // An empty file gives no names and so no key column, which importFile then refuses.
  std::vector<std::string> names = lines.empty() ? std::vector<std::string>() : SpeciesDB::CleanArray(CDADELIMIT(lines[0], *delimiter));
  for (size_t i = 1; i < lines.size(); ++i)
    if (!xbase_text::trim(lines[i]).empty()) {
      source.rows.push_back(SpeciesDB::CleanArray(CDADELIMIT(lines[i], *delimiter)));
      source.lines.push_back(static_cast<long>(i + 1));
    }
  ui().waitMessage("Scanning data...", "", [&](WaitMessage&) {
    for (size_t c = 0; c < names.size(); ++c) {
      std::vector<std::string> values;
      // Short rows count as empty here, which fieldFor passes over; writeRows leaves them out
      // later.
      for (const auto& row : source.rows)
        values.push_back(c < row.size() ? row[c] : std::string());
      source.fields.push_back(headtable::fieldFor(codepage::upper(names[c]), values, 1));
      // The first column with this name is the key, should the name appear twice.
      if (source.fields.back().name == "RELEVE_NR" && source.keyColumn < 0)
        source.keyColumn = static_cast<int>(c);
    }
  });
  return source;
}

// Adds the source fields the header table lacks, each as the user agrees.
bool addFields(const Source& source, bool addUnknown)
{
  const WorkArea& hab = *Workspace::instance().area("hab");
  std::vector<DbfField> wanted;
  for (const DbfField& f : source.fields) {
    // Names the table format cannot take are passed over without a question; writeRows finds no
    // target for them and skips their columns.
    if (hab.fieldIndex(f.name) >= 0 || f.name.size() > kMaxFieldName || !CHKFIELD(f.name))
      continue;
    // With addUnknown set the question is not put, and every usable missing field is added.
    if (addUnknown || ui().yesNo("Field `" + f.name + "' not found. Add to database ?"))
      wanted.push_back(f);
  }
  return addMissingFields(wanted);
}

// Writes one value; the reason it could not be stored, empty when it was.
std::string writeValue(WorkArea& hab, int field, const std::string& value, long releveNr)
{
  const DbfField& def = hab.fields()[static_cast<size_t>(field)];
  TableStatus status;
  switch (def.type) {
  case 'N':
  case 'F':
    if (!value.empty() && !isNumber(value))
      return "not a number: " + value;
    // An empty value is no value: the field is left blank, not 0.
    status = value.empty() ? hab.putBlank(field)
                           : hab.putDouble(field, xbase_text::val(xbase_text::replaceAll(value, ",", ".")));
    break;
  case 'D': {
    const XDate date = XDate::fromDtos(value);
    // An empty value passes and stores an empty date; other text must be readable as yyyymmdd.
    if (!value.empty() && date.isEmpty())
      return "not a date: " + value;
    status = hab.putDate(field, date);
    break;
  }
  // Only the first letter decides: "True", "yes" and "Ja" are true, while an empty value and any
  // other start are false.
  case 'L': status = hab.putBool(field, !value.empty() && std::string("TtYyJj").find(value[0]) != std::string::npos); break;
  case 'M': status = hab.putMemo(field, codepage::ansiToOem(value)); break;
  default:
    status = hab.putString(field, codepage::ansiToOem(value));
    // Remarks are handed to SAVEREMARKS as well, after the header field has accepted them; a
    // failure there is returned as the reason.
    if (status.isOk() && field == kRemarksField && !SAVEREMARKS(releveNr, codepage::OemText::fromAnsi(value)))
      return "the remarks could not be saved";
  }
  return status.isOk() ? std::string() : status.message();
}

void writeRows(const Source& source, Meter& meter)
{
  WorkArea& hab = *Workspace::instance().area("hab");
  // Maps source columns to header fields once for all rows, with -1 where the header table has no
  // such field. It is built after addFields, so new fields are found.
  std::vector<int> targets;
  for (const DbfField& f : source.fields)
    targets.push_back(hab.fieldIndex(f.name));
  meter.setTotal(static_cast<long>(source.rows.size()));
  // Cancelling takes effect between rows: a record already begun still gets its remaining values
  // and its commit.
  for (size_t r = 0; r < source.rows.size() && !meter.cancelled(); ++r) {
    meter.set(static_cast<long>(r + 1));
    const auto& row = source.rows[r];
    const std::string key = static_cast<size_t>(source.keyColumn) < row.size() ? row[static_cast<size_t>(source.keyColumn)] : "";
    // A line cut short (a damaged file) is left out whole.
    if (!source.lines.empty() && row.size() < source.fields.size()) {
      ImportSession::log(key, "Line " + std::to_string(source.lines[r]) + " holds fewer values than the first line names: left out");
      continue;
    }
    const long number = static_cast<long>(xbase_text::val(key));
    hab.seek(releveNrKey(number));
    // A blank key reads as 0 and is logged here like an unknown number; unlike the header table
    // import, no relevé is added.
    if (number <= 0 || !hab.found()) {
      ImportSession::log(key, kReleveNotFound);
      continue;
    }
    for (size_t c = 0; c < row.size() && c < targets.size(); ++c) {
      // The key column has served to find the record and is not written. The test on targets
      // leaves out missing fields (-1) and header field 0.
      if (static_cast<int>(c) == source.keyColumn || targets[c] <= 0)
        continue;
      const std::string why = writeValue(hab, targets[c], row[c], number);
      if (!why.empty())
        ImportSession::log(key, "Input error field " + source.fields[c].name + " (" + codepage::ansiToOem(why) + ")");
    }
    // One commit per relevé, after its last value.
    hab.commit();
  }
}

} // namespace

namespace ascii_import {

const char* const kDelimiterNames[4] = {"Comma", "Tab", "Semicolon", "Blank"};

std::string delimiterOf(int choice)
{
  static const char* const kDelimiters[] = {",", "\t", ";", " "};
  // A choice outside 0 to 3 gives an empty delimiter instead of reading past the array.
  return choice >= 0 && choice < 4 ? kDelimiters[choice] : std::string();
}

// The static inside the function exists from the first call on, so a dialog can be installed
// during program start whatever the order of initialisation.
std::function<void()>& dialog()
{
  static std::function<void()> installed;
  return installed;
}

std::function<std::optional<int>()>& delimiterDialog()
{
  static std::function<std::optional<int>()> installed;
  return installed;
}

bool importFile(const std::string& file, bool addUnknown, Meter& meter)
{
  if (!Workspace::instance().area("hab"))
    return false;
  // The table attempt must come first: the text reader would also accept the bytes of a dBase file
  // and ask for a delimiter.
  std::optional<Source> source = readTable(file);
  const bool dbase = source.has_value();
  if (!dbase)
    source = readText(file);
  if (!source)
    return false;
  if (source->keyColumn < 0) {
    ui().stop(dbase ? "Field 'RELEVE_NR' not found in dbase file" : "Field 'RELEVE_NR' not found in ASCII file");
    return false;
  }
  // Fields are added before the lock is taken; only fields the table has are written.
  if (!addFields(*source, addUnknown))
    return false;
  WorkArea* hab = Workspace::instance().area("hab");
  // Noted before writeRows moves the record pointer, so that showReleve can return to this relevé;
  // 0 stands for a pointer at the end of the table.
  const long current = hab->eof() ? 0 : static_cast<long>(hab->getDouble("RELEVE_NR"));
  {
    meter.setText("Importing...");
    // Its block closes before showReleve is called, so the session has ended by the time the
    // display is renewed.
    ImportSession session;
    if (!session.locked()) {
      ui().alert("Unable to lock the database");
      return false;
    }
    writeRows(*source, meter);
  }
  ImportSession::showReleve(current);
  return true;
}

} // namespace ascii_import

void IMP_ASCII()
{
  // Does nothing while no dialog is installed.
  if (ascii_import::dialog())
    ascii_import::dialog()();
}
