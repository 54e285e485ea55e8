/*
 * Imports a Daduvuz csv file, checking first and writing afterwards. importFile tests the file's
 * species header, the conversion table, the species list and the number range before it extends
 * the database; writeFile then locks the tables and runs WaterBoardImport. The species pass
 * creates the relevés with their species records and remembers which relevé belongs to which
 * sampling key. The fields pass finds the relevé of a measurement by that key, so it has to come
 * second.
 */
#include "import/imp_daduvuz.h"

#include <map>
#include <unordered_map>

#include "foundation/ui/get_file.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/daduvuz_file.h"
#include "import/extenddbase.h"
#include "import/header_values.h"
#include "import/import_session.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/grid_code_link.h"
#include "releves/releve_key.h"
#include "releves/remarks.h"
#include "species/daduvuz_conversion.h"
#include "species/flora.h"

namespace {

constexpr const char* kScale = "05";
constexpr size_t kRemarksWidth = 56;
constexpr size_t kOldCodeWidth = 8;

// The header fields the import fills beyond the standard ones.
const std::vector<DbfField> kFields = {
    {"MEETPUNT", 'N', 5, 0}, {"BEDKROOS", 'N', 3, 0}, {"BEDDRIJV", 'N', 3, 0}, {"BEDEMER", 'N', 3, 0},
    {"BEDOEV", 'N', 3, 0},   {"BEDSUBM", 'N', 3, 0},  {"BEDWVEGT", 'N', 3, 0}, {"BRWATGEM", 'N', 6, 2},
    {"DWATMGEM", 'N', 6, 1}};

// Field measurements with a field and a conversion of their own.
struct Parameter
{
  // Compared with the name as the file gives it, percent sign included.
  const char* name;
  const char* field;
  // When true, both the field and the value must be numeric; when false, the text is handed on
  // without a factor.
  bool number;
  double factor;
};
const Parameter kParameters[] = {
    {"%BEDALGL", "COV_ALGAE", true, 1},     {"%BEDBOOML", "COV_TREES", true, 1},   {"%BEDKRUIDL", "COV_HERBS", true, 1},
    {"%BEDMOSL", "COV_MOSSES", true, 1},    {"%BEDSTROOIL", "COV_LITTER", true, 1}, {"%BEDSTRUIKL", "COV_SHRUBS", true, 1},
    {"EXPONBEM", "EXPOSITION", false, 1},   {"OEVHOEK", "INCLINATIO", false, 1},   {"HGTBOOML", "TREE_HIGH", true, 0.01},
    {"HGTSTRUIKLL", "SHRUB_HIGH", true, 0.01}, {"HGTKRUIDL", "HERB_HIGH", true, 1}};

// Accepts "12,5" and "-3" but not "<5" or a lone "-": the characters must belong to the set and
// include a digit. Their order is not looked at.
bool isNumber(const std::string& value)
{
  return value.find_first_not_of("0123456789-+., ") == std::string::npos &&
         value.find_first_of("0123456789") != std::string::npos;
}

class WaterBoardImport
{
public:
  WaterBoardImport(DaduvuzFile& file, const DaduvuzConversion& conversion, WorkArea& list, long last)
      : m_file(file), m_conversion(conversion), m_list(list), m_last(last)
  {
  }
  void species();
  void fields();

private:
  void newReleve(const std::vector<std::string>& row, const std::string& key);
  long speciesNumber(const std::string& code);
  void parameter(long releve, const std::string& name, const std::string& value);

  DaduvuzFile& m_file;
  const DaduvuzConversion& m_conversion;
  WorkArea& m_list;
  // The last number given out. newReleve raises it before use, so during the species pass it is
  // also the number of the current relevé.
  long m_last;
  // The first relevé of each sampling key: field rows go to it.
  std::map<std::string, long> m_samplings;
  std::unordered_map<std::string, long> m_numbers;
};

void WaterBoardImport::newReleve(const std::vector<std::string>& row, const std::string& key)
{
  const DaduvuzHeader& h = m_file.speciesHeader();
  WorkArea& hab = *Workspace::instance().area("hab");
  const long number = ++m_last;
  // An existing entry is left alone, so a key that returns later in the file starts another relevé
  // while its measurements still go to the first.
  m_samplings.emplace(key, number);
  ImportSession::appendReleve(number);
  hab.putString("DATE", DaduvuzFile::dateOf(h.value(row, "ewa.mdat")));
  hab.putString("COVERSCALE", kScale);
  const std::string remarks = h.value(row, "mpnomsch");
  hab.putString("REMARKS", codepage::ansiToOem(remarks.substr(0, kRemarksWidth)));
  const auto kilometres = [&](const char* column) {
    // Takes a decimal comma as well as a point: "155000,5" gives 155.0005.
    return xbase_text::val(xbase_text::replaceAll(h.value(row, column), ",", ".")) / 1000;
  };
  const double x = kilometres("mrfxcoor"), y = kilometres("mrfycoor");
  // A blank coordinate is no coordinate; one its field cannot hold is logged and left empty.
  const std::pair<const char*, const char*> coordinates[] = {{"KM_HOK_X", "mrfxcoor"}, {"KM_HOK_Y", "mrfycoor"}};
  for (const auto& [field, column] : coordinates) {
    if (xbase_text::trim(h.value(row, column)).empty())
      continue;
    const TableStatus put = header_values::putNumber(hab, field, kilometres(column));
    if (put.code() == TableStatus::TooWide)
      ImportSession::log(std::to_string(number), put.message());
  }
  // A blank coordinate counts as 0 here, so the grid code needs both coordinates to be filled and
  // positive.
  if (x > 0 && y > 0)
    header_values::put(hab, "BLOK", gridCodeLink().code(x, y));
  header_values::put(hab, "MEETPUNT", h.value(row, "mpnident"));
  hab.commit();
  // The REMARKS field takes the first 56 characters; a longer text is also kept whole through
  // SAVEREMARKS.
  if (remarks.size() > kRemarksWidth)
    SAVEREMARKS(number, codepage::OemText::fromAnsi(remarks));
}

// The valid number of the list entry whose old letter code the conversion gives; 0 when none.
long WaterBoardImport::speciesNumber(const std::string& code)
{
  // Misses are remembered as 0 too, so an unknown code is searched for once. The seek below relies
  // on the oldletcode order that writeFile sets.
  const auto known = m_numbers.find(code);
  if (known != m_numbers.end())
    return known->second;
  long number = 0;
  if (const DaduvuzTaxon* taxon = m_conversion.byEbCode(code)) {
    m_list.seek(codepage::ansiToOem(xbase_text::padRight(taxon->qdCode, kOldCodeWidth)));
    if (m_list.found())
      number = static_cast<long>(m_list.getDouble(m_list.fieldIndex("VALID_NR") >= 0 ? "VALID_NR" : "SPECIES_NR"));
  }
  m_numbers.emplace(code, number);
  return number;
}

void WaterBoardImport::species()
{
  const DaduvuzHeader& h = m_file.speciesHeader();
  std::string previous;
  bool first = true;
  m_file.forEachRow(DaduvuzFile::kSpeciesRow, [&](const std::vector<std::string>& row) {
    if (!DaduvuzFile::isVegetation(h, row))
      return;
    const std::string key = DaduvuzFile::keyOf(h, row);
    // Consecutive rows with the same key form one relevé. The flag covers a first row with an
    // empty key, which would otherwise equal the initial previous and get no relevé.
    if (first || key != previous)
      newReleve(row, key);
    first = false;
    previous = key;
    const std::string releve = std::to_string(m_last);
    const std::string code = h.value(row, "wns.wnsident");
    const long number = speciesNumber(code);
    if (number <= 0)
      ImportSession::log(releve, "Unknown species code '" + codepage::ansiToOem(code) + "'");
    const std::string cover = h.value(row, "mwawrden");
    const double value = xbase_text::val(cover);
    // A cover of "5" is stored as it is; "12" is logged and its species recorded with an empty
    // code. An empty cover or an unknown species drops the record further on, though the relevé
    // stays.
    const bool known = isNumber(cover) && value >= 1 && value <= 9;
    if (!known)
      ImportSession::log(releve, "Unknown cover code '" + codepage::ansiToOem(cover) + "'");
    if (number <= 0 || cover.empty())
      return;
    ImportSession::appendSpecies(m_last, number, known ? codepage::ansiToOem(cover) : std::string(), 0, false);
  });
}

void WaterBoardImport::parameter(long releve, const std::string& name, const std::string& value)
{
  WorkArea& hab = *Workspace::instance().area("hab");
  hab.seek(releveNrKey(releve));
  if (!hab.found())
    return;
  // A name missing from kParameters serves as the field name once its percent signs are gone, so
  // "%BEDKROOS" goes to BEDKROOS, as a number with factor 1. If hab has no such field, the
  // measurement is passed over without a log entry.
  std::string field = xbase_text::replaceAll(name, "%", "");
  bool number = true;
  double factor = 1;
  for (const Parameter& p : kParameters)
    if (name == p.name) {
      field = p.field;
      number = p.number;
      factor = p.factor;
    }
  const int at = hab.fieldIndex(field);
  // The relevé number is the import's own: no measurement may change it.
  if (at <= 0)
    return;
  const char type = hab.fields()[static_cast<size_t>(at)].type;
  const bool numeric = type == 'N' || type == 'F';
  // A number meant for a character field, or a text such as "<5" for a numeric one, is not stored
  // and ends up in the log.
  const bool stored = number ? numeric && isNumber(value) && header_values::put(hab, field, value, factor).isOk()
                             : header_values::put(hab, field, value).isOk();
  if (!stored)
    ImportSession::log(std::to_string(releve),
                       "Unable to import value '" + codepage::ansiToOem(value) + "' (" + field + ")");
  hab.commit();
}

void WaterBoardImport::fields()
{
  const DaduvuzHeader& h = m_file.fieldHeader();
  if (!h.found())
    return;
  m_file.forEachRow(DaduvuzFile::kFieldRow, [&](const std::vector<std::string>& row) {
    const std::string value = h.value(row, "mwa.d_mbx");
    if (value.empty())
      return;
    const std::string key = DaduvuzFile::keyOf(h, row);
    const auto releve = m_samplings.find(key);
    // A key is unknown when the species pass made no relevé for it, for instance because none of
    // its rows were vegetation.
    if (releve == m_samplings.end()) {
      ImportSession::log("", "Unable to find key '" + codepage::ansiToOem(key) + "'");
      return;
    }
    parameter(releve->second, h.value(row, "mwa.gegdatum"), value);
  });
}

// The species list of the run on its old letter codes; nullptr, after the message, for a list without them.
WorkArea* oldCodeList()
{
  FLORA* flora = OFLORA();
  WorkArea* list = flora ? Workspace::instance().area(flora->cAlias) : nullptr;
  if (list && flora->flags().lOldCode)
    return list;
  ui().alert("The species list " + codepage::upper(flora ? flora->cAlias : std::string()) +
             " holds no old letter codes\r\nThe Daduvuz file cannot be imported");
  return nullptr;
}

bool writeFile(DaduvuzFile& file, const DaduvuzConversion& conversion)
{
  ImportSession session;
  if (!session.locked()) {
    ui().alert("Unable to lock the database");
    return false;
  }
  // Read again under the lock, since the number may have changed after the check in importFile.
  // With 500 as the highest and 20 samplings, the range tested is 501 to 520.
  const long last = session.highestReleveNr();
  if (!ImportSession::newRelevesFit(last + 1, last + file.samplings()))
    return false;
  // Relies on importFile having accepted the list beforehand, as the pointer is used without a
  // test.
  WorkArea& list = *oldCodeList();
  const std::string order = list.order();
  list.setOrder("oldletcode");
  WaterBoardImport import(file, conversion, list, last);
  ui().waitMessage("Importing Daduvuz file...", "", [&](WaitMessage&) {
    import.species();
    import.fields();
  });
  // The list is shared with the rest of the program, so it gets back the order it had before the
  // seeks.
  list.setOrder(order);
  return true;
}

} // namespace

namespace daduvuz_import {

bool importFile(const std::string& file)
{
  // The file is checked whole, and everything the import needs found,
  // before the database changes.
  DaduvuzFile source;
  std::string error;
  if (!source.open(file, error)) {
    ui().alert(error);
    return false;
  }
  if (!source.speciesHeader().found()) {
    ui().alert("Soortgegevens ontbreken");
    return false;
  }
  DaduvuzConversion conversion;
  if (!conversion.load()) {
    ui().alert("Unable to open conversion table");
    return false;
  }
  if (!oldCodeList() || !ImportSession::newRelevesFit(ImportSession::highestInDatabase() + 1,
                                                      ImportSession::highestInDatabase() + source.samplings()))
    return false;
  // Comes after the checks, so that a file refused by them leaves the table structure as it was,
  // and before writeFile opens its session.
  if (!addMissingFields(kFields)) {
    ui().alert("Unable to extend the database");
    return false;
  }
  const bool written = writeFile(source, conversion);
  // Missing field data does not stop the import: the species are written, and the message follows.
  if (written && !source.fieldHeader().found())
    ui().alert("Veldgegevens ontbreken");
  ImportSession::showReleve();
  return written;
}

} // namespace daduvuz_import

void IMP_DADUVUZ()
{
  const std::string file = GETFILE("Daduvuz file (*.csv) |*.csv|", "Select file to import");
  if (!file.empty())
    daduvuz_import::importFile(file);
}
