/*
 * Brings relevés recorded on a handheld device into the open database's header table (hab) and
 * species table (abu). IMP_XML_CE gets the choices and a file, from the transfer tool or from the
 * user, and hands it to IMPORTXMLCE. That reads the whole file, checks its field definitions, adds
 * the fields the tables lack, and only then locks the tables and writes. Within the lock the
 * relevés must be written before the species, because HandheldImport accepts species rows just for
 * relevé numbers it has written in this run. Once the lock is gone, a database with the monitoring
 * network's fields may be switched to that network's dictionary and opened again.
 */
#include "import/imp_xml_ce.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "databases/exclusive_use.h"
#include "databases/opendatabase.h"
#include "databases/tadmin.h"
#include "foundation/settings/access.h"
#include "foundation/tables/db_settings.h"
#include "foundation/ui/get_file.h"
#include "foundation/settings/global.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/settings/temp_folder.h"
#include "foundation/office/transfer_tool.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/extenddbase.h"
#include "import/handheld_file.h"
#include "import/import_session.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "platform/table/xdate.h"
#include "platform/xbase/xb_number_format.h"
#include "releves/releve_key.h"
#include "releves/browse.h"
#include "releves/remarks.h"

namespace {

// Relevé numbers run from 1 to this value; writeReleve logs and skips a record outside that range.
constexpr long kHighestReleve = 999999;
// Characters of a remark kept in the header's own REMARKS field; the full text goes to
// SAVEREMARKS.
constexpr size_t kRemarksFieldLength = 56;
constexpr size_t kNameLength = 10;
const char* const kReleveFiles = "releves_*.xml";
const char* const kNetworkDictionary = "lmf";

// A header value of `from` or more is replaced by the text `stored`: a width of 120 becomes 99.99,
// while 99.5 is left as it is.
struct Limit
{
  const char* field;
  double from;
  const char* stored;
};
// Values the handheld allows that the header fields cannot hold.
const Limit kLimits[] = {{"width", 100, "99.99"}, {"length", 1000, "999.99"}, {"surf_area", 100000, "99999.99"}};

// The table's name of a field of the file: cut to ten characters, as the dictionary's fields were added.
std::string fieldName(const std::string& name) { return codepage::upper(name.substr(0, kNameLength)); }

// Header names, in the file's lower case, whose "true" and "false" become J and N when the table
// field is not a logical one.
bool isYesNoField(const std::string& name) { return name == "pq" || name == "moss_ident" || name == "lich_ident"; }

// Accepts only a text that is a number to its last character: "12" and " 12 " pass, "12a" and an
// empty text fail. A sign is accepted, so the caller has to check the range itself.
bool wholeNumber(const std::string& text, long& number)
{
  const std::string trimmed = xbase_text::trim(text);
  char* end = nullptr;
  number = std::strtol(trimmed.c_str(), &end, 10);
  return !trimmed.empty() && end && *end == '\0';
}

// Unlike wholeNumber, an empty text counts as zero and succeeds, so an empty value from the file
// can go into a numeric field without an error message. Text left over after the number, as in
// "3.5m", makes it fail.
bool numberOf(const std::string& text, double& number)
{
  const std::string trimmed = xbase_text::trim(text);
  char* end = nullptr;
  number = std::strtod(trimmed.c_str(), &end);
  return trimmed.empty() ? (number = 0, true) : end && *end == '\0';
}

// "yyyy-mm-dd", possibly followed by a time, as "yyyymmdd"; empty when it is no such date.
std::string storedDate(const std::string& value)
{
  // The loop stops at the first "T" or space, so "2021-05-14T10:30" gives "20210514". Slashes are
  // dropped like dashes, any other character refuses the value, and anything but eight digits
  // gives empty: "2021-5-14" has seven. Month and day are not checked here.
  std::string digits;
  for (const char c : value.substr(0, value.find_first_of("T ")))
    if (c >= '0' && c <= '9')
      digits += c;
    else if (c != '-' && c != '/')
      return {};
  return digits.size() == 8 ? digits : std::string();
}

// Definitions gathered from the file's dictionary, kept apart because they go into two different
// tables.
struct CollectedFields
{
  std::vector<DbfField> header;
  std::vector<DbfField> species;
};

// Adds a checked definition once; false, with the reason, when it cannot be added.
bool addDefinition(std::vector<DbfField>& fields, std::vector<std::string>& originals, const std::string& name,
                   const HandheldFieldDef& def, std::string& refusal)
{
  // `fields` and `originals` run in parallel: originals[i] is the uncut name behind fields[i].
  // Both must grow together, or the comparison below would pair the wrong names.
  std::string why;
  const std::optional<DbfField> field = imp_xml_ce::tableField(name, def.type, def.length, why);
  if (!field) {
    refusal = "The QuadrellCE file defines a field that cannot be added: '" + name + "' (" + why + ")";
    return false;
  }
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == field->name) {
      // The same full name met again is no conflict; the first definition stays and the later one
      // is ignored. Different names with one cut form are refused, such as "vegetation_type" and
      // "vegetation_kind", which both become VEGETATION, because their values would land in one
      // field.
      if (originals[i] == name)
        return true;
      refusal = "The QuadrellCE file defines the fields '" + originals[i] + "' and '" + name +
                "', which are the same in their first ten characters";
      return false;
    }
  fields.push_back(*field);
  originals.push_back(name);
  return true;
}

// The header fields after `remarks` and the species fields from the next `releve_nr` on.
bool collectFields(const HandheldFile& file, CollectedFields& collected, std::string& refusal)
{
  // The order of the dictionary decides which table a definition belongs to. Everything up to and
  // including `remarks` is skipped, and the `releve_nr` that ends the header part is itself not
  // added. A dictionary without `remarks` therefore yields no fields at all.
  enum { Before, Header, Species } state = Before;
  std::vector<std::string> headerNames, speciesNames;
  for (const HandheldFieldDef& def : file.dictionary) {
    std::string name = codepage::lower(xbase_text::trimRight(def.name));
    if (state == Before) {
      if (name == "remarks")
        state = Header;
      continue;
    }
    if (state == Header && name == "releve_nr") {
      state = Species;
      continue;
    }
    // writeSpecies stores the value called `cover` in COVER_CODE, so the definition has to take
    // that name too; otherwise a separate COVER field would be added.
    if (state == Species && name == "cover")
      name = "cover_code";
    const bool ok = state == Header ? addDefinition(collected.header, headerNames, name, def, refusal)
                                    : addDefinition(collected.species, speciesNames, name, def, refusal);
    if (!ok)
      return false;
  }
  return true;
}

// Compares by name only: a field the table already has keeps its own type and length, whatever the
// file defines, and store later converts the values to that type.
std::vector<DbfField> missingFields(const std::vector<DbfField>& collected, const WorkArea& area)
{
  std::vector<DbfField> missing;
  for (const DbfField& f : collected)
    if (area.fieldIndex(f.name) < 0)
      missing.push_back(f);
  return missing;
}

// Table 2 is the species table, any other number the header table. With nothing to add it succeeds
// at once and EXTENDDBASE is not called.
bool extendTable(const std::vector<DbfField>& added, int table)
{
  const WorkArea* area = Workspace::instance().area(table == 2 ? "abu" : "hab");
  GLOBAL* g = OGLOBAL();
  if (added.empty() || !area || !g || g->aDbfSels.empty())
    return true;
  // EXTENDDBASE is given the complete structure, the present fields in their order followed by the
  // new ones, not just the additions.
  std::vector<DbfField> fields = area->fields();
  fields.insert(fields.end(), added.begin(), added.end());
  DbEntry entry = g->aDbfSels.front();
  return EXTENDDBASE(entry, fields, table);
}

// The writing of the relevés and species of a read file into the locked tables.
class HandheldImport
{
public:
  HandheldImport(WorkArea& hab, WorkArea& abu, bool overwrite) : m_hab(hab), m_abu(abu), m_overwrite(overwrite) {}

  void writeReleve(const HandheldRecord& record);
  void writeSpecies(const HandheldRecord& record);

private:
  void deleteSpecies(long releveNr);
  // Expects m_hab to stand on the record of `releveNr`, as writeReleve leaves it.
  void storeHeader(long releveNr, const std::string& name, const std::string& value);
  bool store(WorkArea& area, int field, const std::string& value);
  void report(long releveNr, const std::string& value, const std::string& name) const;

  WorkArea& m_hab;
  WorkArea& m_abu;
  bool m_overwrite;
  // Filled by writeReleve and read by writeSpecies. A number missing here was refused or passed
  // over, and its species rows are ignored.
  std::map<long, std::string> m_written;  // relevé number -> its cover scale
};

void HandheldImport::report(long releveNr, const std::string& value, const std::string& name) const
{
  ui().alert("Releve " + std::to_string(releveNr) + ": error importing '" + value + "' into field '" + name + "'");
}

// Converts by the type of the table's field, not by the type the file declares. False means that
// the text does not fit the type or that the table refused the value; the caller then reports it
// and goes on with the next field.
bool HandheldImport::store(WorkArea& area, int field, const std::string& value)
{
  const DbfField& def = area.fields()[static_cast<size_t>(field)];
  double number = 0;
  switch (def.type) {
  case 'N':
  case 'F': return numberOf(value, number) && area.putDouble(field, number).isOk();
  // An empty value is allowed and is put as the date made from an empty text, while a text that is
  // no date fails. Without the test on `value` the two would look alike, since storedDate gives
  // empty for both.
  case 'D': {
    const std::string date = storedDate(value);
    return (value.empty() || !date.empty()) && area.putDate(field, XDate::fromDtos(date)).isOk();
  }
  // Any other text, "false" and empty included, stores false; a logical field never fails for its
  // text.
  case 'L': return area.putBool(field, value == "true" || value == "1" || value == "J").isOk();
  case 'M': return area.putMemo(field, codepage::ansiToOem(value)).isOk();
  default: return area.putString(field, codepage::ansiToOem(value)).isOk();
  }
}

void HandheldImport::storeHeader(long releveNr, const std::string& name, const std::string& value)
{
  // The text is converted before it is cut, so the length counts characters as the table stores
  // them. The header field gets the beginning, SAVEREMARKS the whole text.
  if (name == "remarks") {
    const std::string oem = codepage::ansiToOem(value);
    m_hab.putString("REMARKS", oem.substr(0, kRemarksFieldLength));
    SAVEREMARKS(releveNr, codepage::OemText::stored(oem));
    return;
  }
  // A name the table has no field for is dropped without a message.
  const int field = m_hab.fieldIndex(fieldName(name));
  if (field < 0)
    return;
  const char type = m_hab.fields()[static_cast<size_t>(field)].type;
  std::string stored = value;
  // A date kept in a field of another type is stored as eight digits. A real date field is left to
  // store, which does the same conversion itself.
  if (name == "date" && type != 'D') {
    stored = storedDate(value);
    if (stored.empty() && !value.empty())
      return report(releveNr, value, name);
  } else if (isYesNoField(name) && type != 'L') {
    // Anything but "true" or "false" leaves the field empty, so an unknown answer does not turn
    // into a no.
    stored = value == "false" ? "N" : value == "true" ? "J" : "";
  }
  double number = 0;
  // Runs after the conversions and overrides them. The bound itself is replaced too: a length of
  // exactly 1000 becomes 999.99, the highest value the limit allows.
  for (const Limit& limit : kLimits)
    if (name == limit.field && numberOf(value, number) && number >= limit.from)
      stored = limit.stored;
  // The message shows the value as it stood in the file, not the converted text.
  if (!store(m_hab, field, stored))
    report(releveNr, value, name);
}

// Removes the species rows of one relevé, so that those of the file replace them instead of being
// added to them. With no such rows the lists stay empty and nothing is deleted.
void HandheldImport::deleteSpecies(long releveNr)
{
  // The record numbers are collected first and the rows deleted afterwards, so the walk along the
  // releve_nr order is over before any row of it changes.
  std::vector<uint32_t> records;
  m_abu.setOrder("releve_nr");
  m_abu.seek(releveNrKey(releveNr));
  for (; m_abu.found() && !m_abu.eof() && static_cast<long>(m_abu.getDouble("RELEVE_NR")) == releveNr; m_abu.skip())
    records.push_back(m_abu.recno());
  for (const uint32_t recno : records) {
    m_abu.goTo(recno);
    m_abu.deleteRecord();
  }
  m_abu.commit();
}

// Creates or overwrites one header record. When overwriting is off, an existing number is left
// entirely alone, its species too, because it returns before deleteSpecies and before m_written is
// filled. This also holds for a number repeated within the file: the first record is written and
// the second passed over.
void HandheldImport::writeReleve(const HandheldRecord& record)
{
  long number = 0;
  if (!wholeNumber(record.releveNr, number) || number < 1 || number > kHighestReleve) {
    // The log keeps six characters of a number: a longer one goes into the message.
    const bool fits = record.releveNr.size() <= 6;
    ImportSession::log(fits ? record.releveNr : std::string(),
                       "Releve number not valid" + (fits ? std::string() : " (" + record.releveNr + ")"));
    return;
  }
  m_hab.setOrder("releve_nr");
  // After the seek, or after appendBlank for a new number, the header table stands on the record
  // that storeHeader fills. Steps added in between must not move it.
  m_hab.seek(releveNrKey(number));
  const bool exists = m_hab.found();
  if (exists && !m_overwrite)
    return;
  TADMIN* admin = OADMIN();
  if (!exists) {
    // The number is put and committed before the administration is told of the new relevé, so the
    // record already carries it by then.
    m_hab.appendBlank();
    m_hab.putDouble("RELEVE_NR", static_cast<double>(number));
    m_hab.commit();
    if (admin && admin->lOpen)
      admin->Append(number);
    // Remarks rows a deleted relevé of this number left behind go.
    SAVEREMARKS(number, {});
  }
  // Done for new numbers as well, since rows of an earlier relevé with this number may still be in
  // the species table.
  deleteSpecies(number);
  for (const auto& [name, value] : record.values)
    storeHeader(number, name, value);
  m_hab.commit();
  if (exists && admin && admin->lOpen)
    admin->Update();
  // Read after the file's values are stored, so a cover scale given by the file counts, and
  // otherwise the one already in the record. writeSpecies needs it to turn cover values into
  // codes.
  m_written[number] = xbase_text::trim(m_hab.getString("COVERSCALE"));
}

// Appends one row for each species record. It never looks for an existing row, because writeReleve
// has already emptied the relevé's species.
void HandheldImport::writeSpecies(const HandheldRecord& record)
{
  long number = 0;
  if (!wholeNumber(record.releveNr, number))
    return;
  const auto releve = m_written.find(number);
  if (releve == m_written.end())
    return;
  const GLOBAL* g = OGLOBAL();
  static const CoverScaleList kNoScales;
  TCOVER cover(g ? g->aCoverScales : kNoScales);
  // The cover value means something only within its relevé's scale, so the scale noted by
  // writeReleve is set before SaveCode is called.
  cover.Set(releve->second);
  m_abu.appendBlank();
  m_abu.putDouble("RELEVE_NR", static_cast<double>(number));
  for (const auto& [name, value] : record.values) {
    if (name == "cover") {
      m_abu.putString("COVER_CODE", cover.SaveCode(xbase_text::trim(value)));
      continue;
    }
    const int field = m_abu.fieldIndex(fieldName(name));
    if (field >= 0 && !store(m_abu, field, value))
      report(number, value, name);
  }
  m_abu.commit();
}

// A database of the monitoring network takes the network's own dictionary,
// when the installation has it and it is not the one in use: the database
// is opened again, exclusively first, then shared with a new browse.
void useMonitoringDictionary()
{
  // All six fields must be present in the header table; a single missing one leaves the database
  // with its present dictionary.
  static const char* const kNetworkFields[] = {"FGR", "BEGR_TYPE", "BEHEER1", "BEHEER2", "PQ_NR", "STARTJAAR"};
  const WorkArea* hab = Workspace::instance().area("hab");
  GLOBAL* g = OGLOBAL();
  const ACCESS* access = OACCESS();
  if (!hab || !g || !access || g->aDbfSels.empty())
    return;
  for (const char* field : kNetworkFields)
    if (hab->fieldIndex(field) < 0)
      return;
  const std::string folder = paths::withSlash(paths::fromDos(access->cPopUpDir)) + kNetworkDictionary;
  // Stops when the folder is absent or the dictionary is already in use. The latter keeps every
  // later import from closing and opening the database again.
  if (!paths::isDir(folder) || codepage::lower(g->cDefDict) == kNetworkDictionary)
    return;
  // A copy, because the list of databases is read again below and the entry is still needed after
  // that.
  DbEntry entry = g->aDbfSels.front();
  DbSettings settings;
  readDbSettings(entry.folder, settings);
  settings.dictionary = "Lmf";
  if (!writeDbSettings(entry.folder, settings))
    return;
  g->ReadDatabases();
  // Looked up again so that the entry carries the settings just written; if it is not found, the
  // copy from before is used.
  if (const DbEntry* known = g->DbfInfo(entry.name, g->SetFolder(entry), entry.area))
    entry = *known;
  const bool hadBrowse = OBROWSE() != nullptr;
  closeOpenDatabase(hadBrowse);
  DbEntry exclusive = entry;
  if (OPENDATABASE_(exclusive, true, false))
    CLOSEDATABASE(true);
  giveBackShared(entry, true);
}

// Tells the user why a file was not read and returns true; a file read properly gives false
// without a message.
bool refused(HandheldRead read, const std::string& file, const std::string& detail)
{
  switch (read) {
  case HandheldRead::Ok: return false;
  case HandheldRead::CannotOpen: ui().stop("Unable to open '" + file + "'"); break;
  case HandheldRead::NotHandheld: ui().stop("This is NOT a QuadrellCE export file"); break;
  case HandheldRead::NoDictionary: ui().stop("This is NOT a proper QuadrellCE export file (dictionary is missing)"); break;
  case HandheldRead::Damaged:
    ui().stop("The QuadrellCE file is damaged or incomplete" + detail + ": nothing was imported");
    break;
  }
  return true;
}

} // namespace

namespace imp_xml_ce {

// Returns a reference to the one stored function, so assigning to the result installs a dialog. It
// starts out empty and has to be tested before it is called.
std::function<bool(XmlCeImportChoice&)>& importDialog()
{
  static std::function<bool(XmlCeImportChoice&)> dialog;
  return dialog;
}

std::optional<DbfField> tableField(const std::string& name, const std::string& type, const std::string& length,
                                   std::string& why)
{
  const std::string cut = fieldName(xbase_text::trimRight(name));
  // The test is on the cut, upper-case form, so a wrong character after the tenth does not matter.
  // A name starting with a digit or "_" is refused, as is an empty one.
  const bool legal = !cut.empty() && cut[0] >= 'A' && cut[0] <= 'Z' &&
                     std::all_of(cut.begin(), cut.end(), [](char c) {
                       return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
                     });
  if (!legal) {
    why = "not a field name";
    return std::nullopt;
  }
  long width = 0;
  // Every kind needs a length of at least 1, so this comes before the type is looked at.
  if (!wholeNumber(length, width) || width < 1) {
    why = "length '" + length + "'";
    return std::nullopt;
  }
  const std::string kind = codepage::lower(xbase_text::trim(type));
  static const char* const kWhole[] = {"int", "integer", "smallint", "tinyint", "bigint"};
  static const char* const kDecimal[] = {"float", "real", "double", "decimal", "numeric", "money"};
  const auto among = [&](const auto& list) {
    return std::any_of(std::begin(list), std::end(list), [&](const char* k) { return kind == k; });
  };
  if (among(kWhole)) {
    if (width > 20) {
      why = "length '" + length + "'";
      return std::nullopt;
    }
    return DbfField{cut, 'N', static_cast<int>(width), 0};
  }
  // The seven extra places are for the decimal point and six decimals: length 5 gives a width of
  // 12, and length 10 is held to 15 instead of 17.
  if (among(kDecimal))
    return DbfField{cut, 'N', static_cast<int>(std::min(width + 7, 15L)), 6};
  if (width > 254) {
    why = "length '" + length + "'";
    return std::nullopt;
  }
  return DbfField{cut, 'C', static_cast<int>(width), 0};
}

} // namespace imp_xml_ce

// A file that cannot be read or whose definitions are refused is turned away before either table
// is changed. Adding fields comes before the session's lock, and useMonitoringDictionary after its
// end.
bool IMPORTXMLCE(const std::string& file, bool overwrite, bool coordinates)
{
  HandheldFile content;
  std::string detail;
  // `detail` is passed by reference, so refused sees what the reader put into it, in whatever
  // order the arguments are evaluated.
  if (refused(readHandheldFile(file, content, detail), file, detail))
    return false;
  CollectedFields collected;
  std::string refusal;
  if (!collectFields(content, collected, refusal)) {
    ui().stop(refusal);
    return false;
  }
  Workspace& ws = Workspace::instance();
  if (!ws.area("hab") || !ws.area("abu"))
    return false;
  std::vector<DbfField> header = missingFields(collected.header, *ws.area("hab"));
  // X_COORD counts as present when the table has it or when the file is about to add it; adding it
  // again would give the table two fields of one name.
  const bool hasX = ws.area("hab")->fieldIndex("X_COORD") >= 0 ||
                    std::any_of(header.begin(), header.end(), [](const DbfField& f) { return f.name == "X_COORD"; });
  if (coordinates && !hasX) {
    header.push_back(DbfField{"X_COORD", 'N', 12, 3});
    header.push_back(DbfField{"Y_COORD", 'N', 12, 3});
  }
  if (!extendTable(header, 1) || !extendTable(missingFields(collected.species, *ws.area("abu")), 2))
    return false;
  {
    // The session's end commits and unlocks the tables.
    ImportSession session;
    // The areas are fetched here and not kept from above, since extendTable may have changed the
    // tables in the meantime.
    WorkArea* hab = ws.area("hab");
    WorkArea* abu = ws.area("abu");
    if (!session.locked() || !hab || !abu) {
      ui().stop("Unable to lock the database");
      return false;
    }
    // A scope left on the species table would hide rows from deleteSpecies, and old species would
    // remain beside the new ones.
    abu->clearScope();
    HandheldImport import(*hab, *abu, overwrite);
    // All relevés go first: writeSpecies finds its relevé number and cover scale in what this loop
    // notes.
    for (const HandheldRecord& record : content.plots)
      import.writeReleve(record);
    for (const HandheldRecord& record : content.species)
      import.writeSpecies(record);
  }
  useMonitoringDictionary();
  return true;
}

void DELETEFILES()
{
  const std::string folder = paths::withSlash(workTempFolder());
  std::error_code error;
  // The error code keeps a file that cannot be removed from raising an exception, and the loop
  // goes on with the others.
  for (const std::string& name : transfer_tool::filesMatching(folder, kReleveFiles))
    std::filesystem::remove(folder + name, error);
}

void IMP_XML_CE()
{
  WorkArea* hab = Workspace::instance().area("hab");
  if (!hab)
    return;
  XmlCeImportChoice choice;
  // With an empty header table there is nothing to protect, so overwriting is set and fixed before
  // the dialog is shown.
  choice.overwriteFixed = hab->recCount() == 0;
  choice.overwrite = choice.overwriteFixed;
  if (imp_xml_ce::importDialog() && !imp_xml_ce::importDialog()(choice))
    return;
  const std::string folder = paths::withSlash(workTempFolder());
  const std::string filter = "QuadrellCE file (releves_*.xml) |releves_*.xml|";
  const std::string title = "Select XML file to import";
  std::string file;
  bool handedOver = false;
  if (choice.scanDevice) {
    const ProgramRun run = transfer_tool::run("import");
    const std::vector<std::string> found = transfer_tool::filesMatching(folder, kReleveFiles);
    // The transfer counts only when the tool started, ended with 0 and left at least one file.
    // Otherwise the user picks a file as if no scan had been asked for.
    handedOver = run.started && run.exitCode == 0 && !found.empty();
    // One file is taken without asking; with several the user chooses in the hand-over folder.
    // Cancelling there ends the import, since handedOver stays true and no second file dialog
    // follows.
    if (handedOver)
      file = found.size() == 1 ? folder + found.front() : GETFILE(filter, title, folder);
  }
  if (!handedOver)
    file = GETFILE(filter, title);
  if (file.empty())
    return;
  ui().waitMessage("Importing QuadrellCE file...", "", [&](WaitMessage&) {
    IMPORTXMLCE(paths::fromDos(file), choice.overwrite || choice.overwriteFixed, true);
  });
  // The hand-over folder's copies go; a file the user picked elsewhere stays.
  DELETEFILES();
  // Area and browse are asked for anew, because the import may have closed and reopened the
  // database.
  if (WorkArea* h = Workspace::instance().area("hab"))
    h->goTop();
  if (BROWSE* browse = OBROWSE())
    browse->Reset();
}
