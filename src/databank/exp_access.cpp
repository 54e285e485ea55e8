/*
 * Builds a database file from the selected relevés and holds the table layouts and statement texts
 * for it. The options travel to and from a numbered array, and the target path is made from them.
 * The export creates a file under a temporary name, lays out tables and indexes, fills them in one
 * transaction and renames the result. Column types come from the table fields through one
 * function, whose empty answer drops a field. Names pass through one quoting function before they
 * enter a statement. Layout errors are shown at once, while failed statements sent through
 * SQLEXECUTE go to the message log.
 */
#include "databank/exp_access.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "databank/access_export.h"
#include "foundation/files/option_slots.h"
#include "foundation/log/errors.h"
#include "foundation/office/access_database.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"

namespace {

// Option slots (1-based).
constexpr size_t kFolderSlot = 1;
// fromInfo and toInfo share these slot numbers; a changed number moves the option in both, but
// arrays filled with the old layout would then be misread.
constexpr size_t kFileSlot = 2;
constexpr size_t kPopupSlot = 3;
constexpr size_t kHeaderSlot = 4;
constexpr size_t kSpeciesSlot = 5;
constexpr size_t kSpeciesListSlot = 6;
constexpr size_t kVersionSlot = 7;

// The standard structures: the first 36 header fields, the four species fields.
constexpr size_t kStandardHeader = 36;
// The names are in capitals because field names are converted to upper case before they are looked
// up here.
const std::string kStandardSpeciesFields[] = {"RELEVE_NR", "SPECIES_NR", "COVER_CODE", "LAYER"};
// Numeric fields up to these lengths fit a byte and a small integer.
constexpr int kByteLength = 2;
// Four characters hold -999 to 9999, well inside 16 bits, and two characters hold at most 99,
// which fits a byte.
constexpr int kSmallLength = 4;

// The fields a table gets: all or the standard ones, without the types that are left out.
std::vector<DbfField> structure(const std::vector<DbfField>& fields, bool every, size_t standard)
{
  // The limit counts the source fields, before any are dropped: a date among the first 36 header
  // fields leaves 35 columns and does not let the 37th field in. With `every` set the limit plays
  // no part.
  std::vector<DbfField> kept;
  for (size_t i = 0; i < fields.size() && (every || i < standard); ++i)
    if (!EXTENDSQL(fields[i]).empty())
      kept.push_back(fields[i]);
  return kept;
}

void removeFile(const std::string& path)
{
  // The error_code form does not throw when the file cannot be removed, and a file that is not
  // there is no error. The result is dropped because callers use this only to tidy up.
  std::error_code error;
  std::filesystem::remove(paths::toDisk(path), error);
}

} // namespace

AccessExportOptions AccessExportOptions::fromInfo(const std::vector<XbValue>& info)
{
  // The members start with their defaults, and most reads below pass the current member as the
  // fallback value. The folder has no such fallback.
  AccessExportOptions o;
  o.folder = xbase_text::trim(option_slots::text(info, kFolderSlot));
  o.file = xbase_text::trim(option_slots::text(info, kFileSlot, o.file));
  o.popupLists = option_slots::flag(info, kPopupSlot, o.popupLists);
  o.headerStructure = option_slots::number(info, kHeaderSlot, o.headerStructure);
  o.speciesStructure = option_slots::number(info, kSpeciesSlot, o.speciesStructure);
  o.speciesList = option_slots::flag(info, kSpeciesListSlot, o.speciesList);
  o.version = option_slots::number(info, kVersionSlot, o.version);
  return o;
}

void AccessExportOptions::toInfo(std::vector<XbValue>& info) const
{
  option_slots::put(info, kFolderSlot, XbValue::text(folder));
  option_slots::put(info, kFileSlot, XbValue::text(file));
  option_slots::put(info, kPopupSlot, XbValue::logical(popupLists));
  option_slots::put(info, kHeaderSlot, XbValue::number(headerStructure));
  option_slots::put(info, kSpeciesSlot, XbValue::number(speciesStructure));
  option_slots::put(info, kSpeciesListSlot, XbValue::logical(speciesList));
  option_slots::put(info, kVersionSlot, XbValue::number(version));
}

std::string AccessExportOptions::targetPath() const
{
  return paths::withSlash(paths::fromDos(xbase_text::trimRight(folder))) + xbase_text::trimRight(file);
}

std::string EXTENDSQL(const DbfField& field)
{
  switch (field.type) {
  case 'C': return "TEXT(" + std::to_string(field.length) + ")";
  case 'L': return "BIT";
  case 'N':
  case 'F':
    // Decimals decide before the length does: a field of length 4 with 1 decimal becomes REAL, not
    // SMALLINT.
    if (field.decimals > 0)
      return "REAL";
    // Without decimals the length chooses: 2 gives BYTE, 3 and 4 give SMALLINT, 5 and more give
    // INTEGER.
    return field.length <= kByteLength ? "BYTE" : field.length <= kSmallLength ? "SMALLINT" : "INTEGER";
  case 'M': return "LONGTEXT";
  // structure() takes the empty text as the sign to leave the field out.
  default: return {};
  }
}

std::string EXP_ACCESS(Meter& progress, const AccessExportOptions& options, const std::vector<DbfField>& aCumHabFlds,
                       const std::vector<DbfField>& aCumAbuFlds, bool newerApplication)
{
  // The log lives until the inner export has returned, so it collects the messages of the whole
  // run.
  ErrorBatch log;
  return EXP_ACCESS_(progress, options, aCumHabFlds, aCumAbuFlds, newerApplication, log);
}

std::string EXP_ACCESS_(Meter& progress, const AccessExportOptions& options, const std::vector<DbfField>& aCumHabFlds,
                        const std::vector<DbfField>& aCumAbuFlds, bool newerApplication, ErrorBatch& log)
{
  const std::string target = options.targetPath();
  // The database is made beside its place and takes the name only when
  // complete: a cancel or a failure leaves no half database.
  const std::string building = target + ".part";
  // The name is tested before anything is created, so a refusal here has nothing to remove.
  if (accessConnectionText(target, true).empty()) {
    ui().info("The database file name " + target + " may not hold a \";\"");
    return {};
  }
  progress.setText("Opening Access database...");
  OdbcConnection db;
  // A database that cannot be created has been named to the user already.
  if (!CREATEACCESSDATABASE(building, options.version, newerApplication)) {
    removeFile(building);
    return {};
  }
  // From here on a file may exist under the temporary name, so each way out that fails has to
  // remove it.
  if (!OPENACCESSDATABASE(db, building)) {
    removeFile(building);
    ui().alert("Unable to create " + paths::asOnDisk(target));
    return {};
  }
  // Only the value 2 asks for every field; any other number gives the standard structure.
  const std::vector<DbfField> header = structure(aCumHabFlds, options.headerStructure == 2, kStandardHeader);
  // The species fields beyond the standard ones (the list may lack LAYER).
  std::vector<DbfField> species;
  // speciesColumns() supplies the standard columns itself, so they are filtered out here; a second
  // RELEVE_NR would make CREATE TABLE fail. The 0 has no effect because `every` is true.
  if (options.speciesStructure == 2)
    for (const DbfField& f : structure(aCumAbuFlds, true, 0))
      if (std::find(std::begin(kStandardSpeciesFields), std::end(kStandardSpeciesFields), codepage::upper(f.name)) ==
          std::end(kStandardSpeciesFields))
        species.push_back(f);
  // The tables have to exist before rows are written, so createTables() comes first, and its
  // failure skips the whole filling step.
  AccessExport run(db, progress, log, options, header, species);
  bool complete = run.createTables();
  if (complete) {
    // One transaction for the rows: a file database writes them at once.
    const bool transaction = db.execute("BEGIN");
    // Lookup tables are optional: leaving them out, or a problem while copying them, does not
    // change `complete`.
    if (!progress.cancelled() && options.popupLists)
      run.COPYLOOKUPTABLES();
    // A cancel is turned into an incomplete export here. That matters because createTables()
    // returns true when it was cancelled.
    complete = !progress.cancelled() && run.EXPORTRELEVES();
    if (complete && options.speciesList && run.anySpecies())
      run.COPYSPECLIST();
    // COMMIT stands first in the expression so that it is sent even when the export is already
    // incomplete; the transaction is then ended before the connection closes. A failed COMMIT
    // makes the export incomplete too. When BEGIN failed, no COMMIT is sent and the rows are
    // written without a common transaction.
    if (transaction)
      complete = run.SQLEXECUTE("COMMIT") && complete;
  }
  if (complete) {
    progress.setText("Compressing Access database...");
    if (!newerApplication)
      COMPRESSACCESSDATABASE(db);
  }
  // The connection is closed before the file is renamed or removed, since an open database file
  // can block both on Windows.
  db.close();
  std::error_code error;
  // The rename replaces an older file of the same name in one step, so that file stays in place
  // until the new one is complete.
  if (complete)
    std::filesystem::rename(paths::toDisk(building), paths::toDisk(target), error);
  // `error` can only be set by the rename. A cancelled run therefore cleans up without an alert,
  // while a failed rename tells the user.
  if (!complete || error) {
    removeFile(building);
    if (error)
      ui().alert("Unable to create " + paths::asOnDisk(target));
    return {};
  }
  return target;
}

AccessExport::AccessExport(OdbcConnection& db, Meter& progress, ErrorBatch& log, const AccessExportOptions& options,
                           std::vector<DbfField> header, std::vector<DbfField> species)
    : m_db(db), m_progress(progress), m_log(log), m_options(options), m_header(std::move(header)),
      m_speciesFields(std::move(species))
{
}

// An empty result means the name is refused: "2NDLAYER" starts with a digit and "PH-KCL" holds a
// hyphen, while "PH_KCL" passes. createTable() tests its column names for this.
std::string AccessExport::quoted(const std::string& name) const
{
  // Names come from table structures and file names: only plain names of
  // letters, digits and "_" reach a statement, quoted as identifiers.
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
    return {};
  // The cast is needed because isalnum is undefined for negative values, which a plain char can
  // have for accented letters.
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
      return {};
  return m_db.quoteIdentifier(name);
}

// Puts one question mark for each column, so the values have to be bound in the order of
// `columns`. Quotes aside, columns ID and CODE give "(ID, CODE) VALUES (?, ?)".
std::string AccessExport::insertStatement(const std::string& table, const std::vector<std::string>& columns) const
{
  std::string names, marks;
  for (const std::string& c : columns) {
    names += (names.empty() ? "" : ", ") + quoted(c);
    marks += marks.empty() ? "?" : ", ?";
  }
  return "INSERT INTO " + quoted(table) + " (" + names + ") VALUES (" + marks + ")";
}

bool AccessExport::SQLEXECUTE(const std::string& statement, const std::vector<OdbcValue>& values,
                              const std::string& key)
{
  // A failure is logged under `key` and returned, without an alert, so the caller decides whether
  // to go on. The logged text shows the statement with its marks, not the bound values.
  if (m_db.execute(statement, values))
    return true;
  m_log.write(key, "Error executing SQL statement '" + statement + "'");
  return false;
}

std::vector<std::pair<std::string, std::string>> AccessExport::headerColumns() const
{
  std::vector<std::pair<std::string, std::string>> columns;
  for (size_t i = 0; i < m_header.size(); ++i) {
    const DbfField& f = m_header[i];
    // The remarks column takes the relevé's whole remarks, longer than its field.
    const bool remarks = codepage::upper(f.name) == "REMARKS";
    // The first column is INTEGER whatever its field says, and this comes before the remarks test.
    // createTables() builds the unique header index on that same column.
    columns.push_back({f.name, i == 0 ? "INTEGER" : remarks ? "LONGTEXT" : EXTENDSQL(f)});
  }
  return columns;
}

std::vector<std::pair<std::string, std::string>> AccessExport::speciesColumns() const
{
  // A number-scale cover is written as the count it shows, up to five digits.
  std::vector<std::pair<std::string, std::string>> columns = {
      {"RELEVE_NR", "INTEGER"},     {"SPECIES_NR", "INTEGER"}, {"LAYER", "BYTE"},
      {"COVER_CODE", "TEXT(5)"},    {"COVER_PERC", "DOUBLE"},  {"ABUNDANCECODE_ID", "INTEGER"}};
  // The extra fields follow the fixed columns in the order of the list, so an insert has to give
  // its values in that order as well.
  for (const DbfField& f : m_speciesFields)
    columns.push_back({f.name, EXTENDSQL(f)});
  return columns;
}

bool AccessExport::createTable(const std::string& name,
                               const std::vector<std::pair<std::string, std::string>>& columns)
{
  std::string list;
  for (const auto& [column, type] : columns) {
    const std::string q = quoted(column);
    // The names are tested while the list is built, before any statement is sent, so a refused
    // field name leaves no table behind. The alert names the field.
    if (q.empty()) {
      ui().alert("Unable to create tables\nThe field name " + column + " cannot name a column");
      return false;
    }
    list += (list.empty() ? "" : ", ") + q + " " + type;
  }
  // The database's own error text is shown here, because a failed layout ends the export and is
  // not written to the message log.
  if (m_db.execute("CREATE TABLE " + quoted(name) + " (" + list + ")"))
    return true;
  ui().alert("Unable to create tables\n" + m_db.lastError());
  return false;
}

bool AccessExport::createIndex(const std::string& name, const std::string& table,
                               const std::vector<std::string>& columns)
{
  std::string list;
  // The order of the columns sets the order of the index, and uniqueness applies to their
  // combination, not to each column alone.
  for (const std::string& c : columns)
    list += (list.empty() ? "" : ", ") + quoted(c);
  // A primary index: its key is unique.
  if (m_db.execute("CREATE UNIQUE INDEX " + quoted(name) + " ON " + quoted(table) + " (" + list + ")"))
    return true;
  ui().alert("Unable to create tables\n" + m_db.lastError());
  return false;
}

bool AccessExport::createTables()
{
  // The chain stops at the first table or index that fails. The helper has then already alerted
  // the user, so this method only returns false.
  if (!createTable("headerdata", headerColumns()) || !createTable("speciesdata", speciesColumns()) ||
      !createTable("literature", {{"REFERENCE", "TEXT(6)"},
                                  {"AUTHOR", "TEXT(80)"},
                                  {"YEAR", "TEXT(4)"},
                                  {"TITLE", "TEXT(200)"},
                                  {"PUBLISHED", "TEXT(200)"}}) ||
      !createTable("associadata", {{"RELEVE_NR", "INTEGER"},
                                   {"SYNTAXON", "TEXT(7)"},
                                   {"COMBINED_INDEX", "DOUBLE"},
                                   {"NORMALIZED_LIKELYHOOD", "DOUBLE"},
                                   {"INCOMPLETENESS", "DOUBLE"},
                                   {"WEIRDNESS", "DOUBLE"}}) ||
      !createTable("abundancescales", {{"ID", "TEXT(2)"}, {"DESCRIPTION", "TEXT(56)"}}) ||
      !createIndex("abundancescalesindex", "abundancescales", {"ID"}))
    return false;
  // A cancel is not a layout failure, so it returns true without the remaining tables and indexes.
  // EXP_ACCESS_ tests the cancel flag itself before it writes rows.
  if (m_progress.cancelled())
    return true;
  m_progress.setText("Creating indexes...");
  // The indexes are made while the tables are still empty, so a duplicate key fails at its insert.
  // With this key species 12 may occur twice in a relevé in layers 1 and 6, but not twice in layer
  // 1. The order of the chain also matters for abundancecodes, whose table must precede its index.
  return createIndex("headerindex", "headerdata", {m_header.empty() ? "RELEVE_NR" : m_header.front().name}) &&
         createIndex("speciesindex", "speciesdata", {"RELEVE_NR", "SPECIES_NR", "LAYER"}) &&
         createIndex("literatureindex", "literature", {"REFERENCE"}) &&
         createIndex("associaindex", "associadata", {"RELEVE_NR", "SYNTAXON"}) &&
         createTable("abundancecodes", {{"ID", "INTEGER"},
                                        {"ID_ABUNDANCESCALE", "TEXT(2)"},
                                        {"CODE", "TEXT(2)"},
                                        {"PERCENTAGE", "DOUBLE"}}) &&
         createIndex("abundancecodesindex", "abundancecodes", {"ID"});
}
