/*
 * Copies the relevés of one reserve, and of one year if given, from an ODBC database into the work
 * areas hab and abu. IMP_BOSDYNAM opens the source and checks its tables before it shows the
 * dialog, then hands connection and choice to importChoice. That function runs the query under an
 * ImportSession and passes the rows to ProjectImport: header() adds the hab record, and species()
 * follows for a row that header() accepted. Refused rows go to the import log and the run
 * continues. Source columns are read by position, so the column order of both tables matters.
 */
#include "import/imp_bosdynam.h"

#include <algorithm>
#include <set>

#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/office/odbc_connection.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/access_source.h"
#include "import/header_values.h"
#include "import/import_session.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/grid_code_link.h"
#include "releves/releve_key.h"

namespace {

// Counted from 1, so reserveChoices() subtracts one to get the index.
constexpr int kReservesList = 7;
constexpr const char* kHeaderTable = "tblBosVegKop";
constexpr const char* kSpeciesTable = "tblBosVegDat";
constexpr long kFirstYear = 1851;

// Header columns (1-based) and the fields they fill.
struct Column
{
  size_t column;
  const char* field;
  double factor;
};
// Positions in the result of SELECT *. Columns 1, 2, 7 to 9 and 18 are absent because header()
// treats them itself; 10 and 11 are copied here and used there again for BLOK.
const Column kPlainColumns[] = {
    {3, "PQ_NR", 1},       {4, "PQ_TYPE", 1},     {5, "COVERSCALE", 1},  {6, "AUTHOR", 1},
    {10, "KM_HOK_X", 1},   {11, "KM_HOK_Y", 1},   {14, "LENGTH", 1},     {15, "WIDTH", 1},
    {16, "SURF_AREA", 1},  {17, "EXPOSITION", 1}, {19, "COV_TOTAL", 1},  {20, "COV_TREES", 1},
    {21, "B_BOOML2", 1},   {22, "COV_SHRUBS", 1}, {23, "B_STRUIKL2", 1}, {24, "COV_HERBS", 1},
    {25, "B_KRUIDL2", 1},  {26, "COV_MOSSES", 1}, {27, "COV_LITTER", 1}, {28, "TREE_HIGH", 0.1},
    {29, "TREE_LOW", 0.1}, {30, "SHRUB_HIGH", 0.1}, {31, "SHRUB_LOW", 0.1}, {32, "HERB_HIGH", 1},
    {33, "HERB_LOW", 1},   {34, "HERB_MAX", 1},
};

// Keys are exactly two characters, single letters filled up with a blank, because layerOf() pads
// its input the same way before it compares.
const std::pair<const char*, int> kLayers[] = {{"b1", 1}, {"b2", 2}, {"s1", 4}, {"s2", 5}, {"k1", 6},
                                               {"k2", 6}, {"d ", 6}, {"j ", 7}, {"z ", 8}, {"m ", 9}};

// Gives an empty text for a database null and for a column the row does not have, so callers need
// no check of their own.
std::string cell(const OdbcRow& row, size_t column)
{
  return column >= 1 && column <= row.size() && row[column - 1] ? xbase_text::trim(*row[column - 1]) : std::string();
}

long wholeNumber(const std::string& text) { return static_cast<long>(xbase_text::val(text)); }

// A sign or decimal point is refused. Nine digits reach 999999999, which fits a 32-bit long; ten
// could overflow it.
bool isWholeNumber(const std::string& text)
{
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() <= 9;
}

// Runs a query whose conditions are whole numbers: bound as parameters, or,
// for a driver that cannot bind them, written in as the numbers they are.
bool queryNumbers(OdbcConnection& connection, const std::string& statement, const std::vector<long>& values,
                  std::vector<OdbcRow>& rows)
{
  std::vector<OdbcValue> parameters;
  for (const long v : values)
    parameters.emplace_back(std::to_string(v));
  // Any failure leads to the second attempt, not just a failed binding, so an error read
  // afterwards belongs to the literal query.
  if (connection.query(statement, parameters, rows))
    return true;
  std::string literal = statement;
  // Each pass replaces the first ? still left, so values must match the placeholders in number and
  // order: "rsv_code=? AND jaar=?" with 12 and 1990 becomes "rsv_code=12 AND jaar=1990".
  for (const long v : values)
    literal.replace(literal.find('?'), 1, std::to_string(v));
  return connection.query(literal, {}, rows);
}

bool hasTables(OdbcConnection& connection)
{
  std::vector<std::string> tables;
  if (!connection.tables(tables))
    return false;
  std::set<std::string> names;
  for (const std::string& t : tables)
    names.insert(codepage::upper(t));
  return names.count(codepage::upper(kHeaderTable)) && names.count(codepage::upper(kSpeciesTable));
}

class ProjectImport
{
public:
  explicit ProjectImport(OdbcConnection& connection) : m_connection(connection) {}
  // Adds one relevé of a header row; false when the row was left out.
  bool header(const OdbcRow& row);
  void species(long number);

private:
  OdbcConnection& m_connection;
  ReleveRange m_range = ImportSession::newReleveRange();
};

// The refusals all come before appendReleve, so a refused row leaves no half-filled record behind.
bool ProjectImport::header(const OdbcRow& row)
{
  WorkArea& hab = *Workspace::instance().area("hab");
  const std::string id = cell(row, 1);
  const long number = wholeNumber(id);
  if (number <= 0) {
    ImportSession::log(id, "Opnamenummer (ACCESS_ID) moet > 0 zijn");
    return false;
  }
  if (!m_range.contains(number)) {
    ImportSession::log(id, m_range.outside());
    return false;
  }
  hab.setOrder("releve_nr");
  hab.seek(releveNrKey(number));
  if (hab.found()) {
    ImportSession::log(id, "Opnamenummer (=ACCESS_ID) reeds in gebruik");
    return false;
  }
  ImportSession::appendReleve(number);
  if (!cell(row, 2).empty())
    header_values::put(hab, "RES_CODE", header_values::zeroPadded(wholeNumber(cell(row, 2)), 3));
  // A number its field cannot hold is logged and left empty.
  for (const Column& c : kPlainColumns)
    if (const TableStatus put = header_values::put(hab, c.field, cell(row, c.column), c.factor);
        put.code() == TableStatus::TooWide)
      ImportSession::log(id, put.message());
  hab.putString("DATE", bosdynam::dateOf(wholeNumber(cell(row, 7)), wholeNumber(cell(row, 8)), wholeNumber(cell(row, 9))));
  const double x = xbase_text::val(cell(row, 10)), y = xbase_text::val(cell(row, 11));
  // BLOK is derived only when both coordinates are positive; an empty coordinate therefore leaves
  // it unset.
  if (x > 0 && y > 0)
    header_values::put(hab, "BLOK", gridCodeLink().code(x, y));
  const std::string slope = cell(row, 18);
  // A slope of zero or less is stored as empty, not as 0.
  header_values::put(hab, "INCLINATIO", xbase_text::val(slope) > 0 ? slope : std::string());
  hab.commit();
  return true;
}

// Call it after header() returned true for the same number. When the query fails the reason is
// logged and the relevé stays without species.
void ProjectImport::species(long number)
{
  std::vector<OdbcRow> rows;
  if (!queryNumbers(m_connection, "SELECT * FROM " + m_connection.quoteIdentifier(kSpeciesTable) + " WHERE access_id=?",
                    {number}, rows)) {
    ImportSession::log(std::to_string(number), m_connection.lastError());
    return;
  }
  WorkArea& abu = *Workspace::instance().area("abu");
  const bool layers = abu.fieldIndex("LAYER") >= 0;
  for (const OdbcRow& row : rows)
    ImportSession::appendSpecies(number, wholeNumber(cell(row, 2)), codepage::ansiToOem(cell(row, 3)),
                                 bosdynam::layerOf(row.size() > 3 && row[3] ? *row[3] : std::string()), layers);
}

} // namespace

namespace bosdynam {

std::string databasePath()
{
  const ACCESS* access = OACCESS();
  return access ? xbase_text::trim(IniFile(access->cIniFile).get(kSection, kKey)) : std::string();
}

std::vector<std::string> reserveChoices()
{
  std::vector<std::string> items;
  const GLOBAL* g = OGLOBAL();
  if (!g || g->aHelpLst.size() < kReservesList)
    return items;
  for (const PopupRow& row : g->aHelpLst[kReservesList - 1])
    if (row.size() >= 2 && row[0].isText() && row[1].isText())
      items.push_back(xbase_text::trim(row[0].asText()) + " - " + xbase_text::trim(row[1].asText()));
  return items;
}

// Cuts at the first separator, so "12 - Oost - West" gives "12". Without a separator find()
// returns npos and the whole text is taken, so a bare code passes too.
std::string reserveCode(const std::string& choice)
{
  return xbase_text::trim(choice.substr(0, choice.find(" - ")));
}

bool choiceOke(const BosdynamChoice& choice)
{
  if (!xbase_text::trim(choice.reserve).empty())
    return true;
  ui().alert("Reservaatcode is verplicht");
  return false;
}

std::function<bool(BosdynamChoice&)>& dialog()
{
  static std::function<bool(BosdynamChoice&)> installed;
  return installed;
}

// Case and outer blanks do not matter: "M" becomes "m " and gives 9. An empty code becomes two
// blanks, matches no key and gives 0.
int layerOf(const std::string& code)
{
  const std::string key = xbase_text::padRight(codepage::lower(xbase_text::trim(code)), 2);
  for (const auto& [text, layer] : kLayers)
    if (key == text)
      return layer;
  return 0;
}

// A missing part drops the parts after it: 1990, 5, 0 gives "199005", and 1990, 0, 12 gives "1990"
// although the day is valid. A year before 1851 gives an empty date.
std::string dateOf(long year, long month, long day)
{
  if (year < kFirstYear || year > 9999)
    return {};
  std::string date = std::to_string(year);
  if (month < 1 || month > 12)
    return date;
  date += header_values::zeroPadded(month, 2);
  if (day < 1 || day > 31)
    return date;
  return date + header_values::zeroPadded(day, 2);
}

bool importChoice(OdbcConnection& connection, const BosdynamChoice& choice)
{
  const std::string reserve = xbase_text::trim(choice.reserve);
  // The query compares whole numbers, so a reserve with letters is refused here as well as an
  // empty one.
  if (!isWholeNumber(reserve) || choice.year < 0) {
    ui().alert("Reservaatcode is verplicht");
    return false;
  }
  std::string statement = "SELECT * FROM " + connection.quoteIdentifier(kHeaderTable) + " WHERE rsv_code=?";
  std::vector<long> values{wholeNumber(reserve)};
  if (choice.year > 0) {
    statement += " AND jaar=?";
    values.push_back(choice.year);
  }
  bool written = false;
  ui().waitMessage("Gegevens worden geimporteerd...", "", [&](WaitMessage&) {
    // The session lives inside the lambda and ends with it, before showReleve() runs. The early
    // returns leave just the lambda, so showReleve() also runs after a failed lock or query.
    ImportSession session;
    if (!session.locked()) {
      ui().alert("Unable to lock the database");
      return;
    }
    std::vector<OdbcRow> rows;
    if (!queryNumbers(connection, statement, values, rows)) {
      ui().alert(connection.lastError());
      return;
    }
    ProjectImport project(connection);
    for (const OdbcRow& row : rows)
      if (project.header(row)) {
        project.species(wholeNumber(cell(row, 1)));
        written = true;
      }
  });
  ImportSession::showReleve();
  return written;
}

} // namespace bosdynam

void IMP_BOSDYNAM()
{
  const std::string path = bosdynam::databasePath();
  if (path.empty() || !paths::isFile(paths::resolve(paths::fromDos(path)))) {
    ui().alert("Geen toegang tot '" + path + "'");
    return;
  }
  OdbcConnection connection;
  std::string why;
  if (!openAccessSource(connection, path, why)) {
    ui().alert("ODBC session not successfully initialized, aborting...");
    return;
  }
  if (!hasTables(connection)) {
    ui().alert("Een of twee benodigde tabellen ontbreken in de database");
    return;
  }
  BosdynamChoice choice;
  // An import needs an installed dialog that returns true; Cancel ends here with nothing written.
  if (bosdynam::dialog() && bosdynam::dialog()(choice))
    bosdynam::importChoice(connection, choice);
}
