/*
 * Copies the dictionary's popup tables to the databank over the open connection. UpdatePopupLists
 * goes over the tables twice, first to add up their records for the progress total, then to send
 * them: the cover scales are split over two fixed tables, and each other popup table becomes a
 * table of its own name and fields. Each target is created or emptied before it is filled.
 * Failures go to the message log and the run carries on with what is left.
 */
#include "databank/tlvdmysql.h"

#include <cctype>

#include "databank/lvd_values.h"
#include "foundation/log/errors.h"
#include "foundation/office/odbc_connection.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"

namespace {

constexpr const char* kPopupAlias = "pop";
// The databank's scale names are 25 characters wide.
constexpr size_t kScaleNameWidth = 25;
// Cover-scale records: scale code, name, identifiers, then from field 4 the
// codes, each followed by its percentage (and in the four-field layout by
// its class bounds).
constexpr int kFirstCodeField = 4;

const char* const kScaleNames =
    "CREATE TABLE schaalnamen (schaalID varchar(2) NOT NULL, naam varchar(25), "
    "PRIMARY KEY (schaalid), KEY schaalid (schaalid))";
const char* const kScaleCodes =
    "CREATE TABLE schaalcodes (schaalID varchar(2) NOT NULL, code varchar(2) NOT NULL, percentage tinyint, "
    "PRIMARY KEY (schaalid, code), KEY schaalid (schaalid), KEY code (code))";

// A table or field name the databank takes as it is: letters, digits and underscores.
bool plainName(const std::string& name)
{
  // An empty name is refused here, as the loop below would let it pass. The cast matters because
  // isalnum is undefined for negative char values, which ANSI letters can have.
  if (name.empty())
    return false;
  for (const char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
      return false;
  return true;
}

std::string storedText(const WorkArea& pop, int field)
{
  return codepage::oemToAnsi(xbase_text::trimRight(pop.getString(field)));
}

// The popup tables of the dictionary: {row number, table path without
// extension}. The list of popup files holds each table's path as the
// dictionary's loading made it (the dictionary folder already in front).
std::vector<std::pair<int, std::string>> popupTables()
{
  std::vector<std::pair<int, std::string>> tables;
  const GLOBAL* g = OGLOBAL();
  if (!g)
    return tables;
  // Row numbers count from 1 and the vector from 0. An empty entry is skipped without shifting the
  // numbers after it, so UpdatePopupLists can still tell the cover scales by their row.
  for (size_t i = dict::kFirstPopupRow - 1; i < g->aFiles.size(); ++i) {
    const std::string file = xbase_text::trim(dict::at(g->aFiles[i], 2).asText());
    if (!file.empty())
      tables.emplace_back(static_cast<int>(i + 1), paths::replaceExtension(paths::fromDos(file), ""));
  }
  return tables;
}

} // namespace

bool TLvdMySQL::createOrEmpty(const std::string& table, const std::string& definition)
{
  // CREATE TABLE fails when the table is already there, and then its rows are deleted instead; the
  // existing table keeps its layout. When creating failed for another reason the DELETE fails too,
  // and the caller gets false.
  if (oCon->execute(definition))
    return true;
  return oCon->execute("DELETE FROM " + oCon->quoteIdentifier(table));
}

void TLvdMySQL::UpdatePopupLists(Meter& progress)
{
  if (!oCon)
    return;
  ErrorBatch log;
  // logFailure is called while m_log points to this local batch; the pointer is cleared at the
  // end, before the batch goes out of scope.
  m_log = &log;
  progress.setText("[" + cServer + "]  Updating popup lists...");
  const std::vector<std::pair<int, std::string>> tables = popupTables();
  long total = 0;
  for (const auto& [row, path] : tables) {
    if (OPENDBASE(path, kPopupAlias, true, true, false, true))
      total += Workspace::instance().area(kPopupAlias)->recCount();
    // Both passes use the one alias, so each table is closed before the next is opened.
    Workspace::instance().close(kPopupAlias);
  }
  progress.setTotal(total);
  long position = 0;
  for (const auto& [row, path] : tables) {
    // A table that can't be opened was not counted in the total either.
    if (!OPENDBASE(path, kPopupAlias, true, true, false, true))
      continue;
    WorkArea& pop = *Workspace::instance().area(kPopupAlias);
    pop.setOrder("");
    const long before = position;
    if (row == dict::kCoverScaleRow)
      coverScales(pop, progress);
    else
      popupTable(pop, paths::fileName(paths::fromDos(path)), progress);
    position = before + pop.recCount();
    progress.set(position);
    Workspace::instance().close(kPopupAlias);
  }
  m_log = nullptr;
}

void TLvdMySQL::coverScales(WorkArea& pop, Meter& progress)
{
  if (!createOrEmpty("schaalcodes", kScaleCodes))
    logFailure("", "Error updating popup list schaalcodes");
  if (!createOrEmpty("schaalnamen", kScaleNames))
    logFailure("", "Error updating popup list schaalnamen");
  const int fields = static_cast<int>(pop.fields().size());
  // The four-field layout has a number after each code's percentage.
  const int step = fields >= 6 && pop.fields()[5].type == 'N' ? 4 : 2;
  long done = 0;
  for (pop.goTop(); !pop.eof(); pop.skip()) {
    progress.set(++done);
    const std::string scale = storedText(pop, 0);
    const std::string name = xbase_text::left(storedText(pop, 1), kScaleNameWidth);
    if (!oCon->execute("INSERT INTO schaalnamen VALUES (?,?)", {scale, name}))
      logFailure("", "Error updating popup list schaalnamen");
    // n is the code's position counted from 1 and so also the percentage's index from 0; n <
    // fields keeps that index inside the record.
    for (int n = kFirstCodeField; n < fields; n += step) {
      const std::string code = storedText(pop, n - 1);
      // An unused code place is passed over, and the places after it are still read.
      if (code.empty())
        continue;
      const std::string percentage = lvd::numberText(pop.getDouble(n));
      // The key is scale and code together, so a code that comes twice within a scale is refused
      // the second time and logged.
      if (!oCon->execute("INSERT INTO schaalcodes VALUES (?,?,?)", {scale, code, percentage}))
        logFailure("", "Error updating popup list schaalcodes");
    }
  }
}

void TLvdMySQL::popupTable(WorkArea& pop, const std::string& name, Meter& progress)
{
  const std::vector<DbfField>& fields = pop.fields();
  // Table and field names become part of the statement text and can't be bound as values, so a
  // single name that isn't plain drops the whole table. The check for fields also guards fields[0]
  // below.
  bool plain = plainName(name) && !fields.empty();
  std::string columns;
  for (size_t i = 0; i < fields.size(); ++i) {
    const DbfField& f = fields[i];
    plain = plain && plainName(f.name);
    const std::string type = f.type == 'C' ? "varchar(" + std::to_string(f.length) + ")"
                             : f.type == 'L' ? "tinyint"
                                             : "float";
    // Each column ends in a comma because the PRIMARY KEY clause follows. Fields of 5 and 30
    // characters give "varchar(5) NOT NULL, " and "varchar(30), " after their names; the first
    // field is the key.
    columns += oCon->quoteIdentifier(f.name) + " " + type + (i == 0 ? " NOT NULL, " : ", ");
  }
  if (!plain) {
    logFailure("", "Error updating popup list " + name);
    return;
  }
  const std::string table = oCon->quoteIdentifier(name), first = oCon->quoteIdentifier(fields[0].name);
  if (!createOrEmpty(name, "CREATE TABLE " + table + " (" + columns + "PRIMARY KEY (" + first + "), KEY " + first +
                               " (" + first + "))")) {
    logFailure("", "Error updating popup list " + name);
    return;
  }
  std::string marks;
  // Three fields give "?,?,?".
  for (size_t i = 0; i < fields.size(); ++i)
    marks += i ? ",?" : "?";
  long done = 0;
  bool failed = false;
  for (pop.goTop(); !pop.eof(); pop.skip()) {
    progress.set(++done);
    // The INSERT names no columns, so the values have to stand in the order of the fields.
    std::vector<OdbcValue> values;
    for (size_t i = 0; i < fields.size(); ++i) {
      const int at = static_cast<int>(i);
      if (fields[i].type == 'C')
        values.push_back(xbase_text::replaceAll(storedText(pop, at), "'", ""));
      else if (fields[i].type == 'L')
        values.push_back(pop.getBool(at) ? "1" : "0");
      else
        values.push_back(lvd::numberText(pop.getDouble(at), fields[i].decimals));
    }
    // The execute stands before the ||, so the rows after a failed one are still sent. The
    // failures of a table are gathered into one message after the loop.
    failed = !oCon->execute("INSERT INTO " + table + " VALUES (" + marks + ")", values) || failed;
  }
  if (failed)
    logFailure("", "Error updating popup list " + name);
}
