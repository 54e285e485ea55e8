#include "export/exp_salttable.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <set>
#include <unordered_map>

#include "export/text_export.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/office/write2excel.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/selection_walker.h"
#include "species/flora.h"

namespace {

using namespace text_export;

constexpr const char* kTypesAlias = "vegtypen";
constexpr const char* kOrderAlias = "tmp";
constexpr const char* kTypeField = "SALT2009";
// A type is sought in the type table padded to the width of the table's type field.
constexpr int kTypeKeyWidth = 12;

// Where a header row takes a relevé's value from.
enum class Source { Header, Type, Year, Month, SpeciesCount, Never };

struct HeaderLine
{
  const char* title;
  Source source;
  const char* field;  // of the header table, or of the type table
};

// The header rows in their order. "Never" rows stay empty, so they are left
// out of the output; the last one, without a title, gives the empty line
// between the header rows and the species.
const std::array<HeaderLine, 27> kHeaderLines = {{
    {"Opnamenummer", Source::Header, "RELEVE_NR"},
    {"Hoofdtype", Source::Type, "HOOFDTYPE"},
    {"Salt-code", Source::Header, "SALT2009"},
    {"Jaar", Source::Year, "DATE"},
    {"Maand", Source::Month, "DATE"},
    {"Lengte", Source::Header, "LENGTH"},
    {"Breedte", Source::Header, "WIDTH"},
    {"Bedekking totaal, excl. algen (%)", Source::Header, "COV_TOTAL"},
    {"Bedekking kaal, incl. algen (%)", Source::Never, ""},
    {"Bedekking lage struiklaag (%)", Source::Never, ""},
    {"Hoogte lage struiklaag (m)", Source::Header, "SHRUB_LOW"},
    {"Bedekking hoge kruidlaag (%)", Source::Never, ""},
    {"Gem. hoogte hoge kruidl (cm)", Source::Header, "HERB_HIGH"},
    {"Bedekking lage kruidlaag (%)", Source::Never, ""},
    {"Gem. hoogte lage kruidl. (cm)", Source::Header, "HERB_LOW"},
    {"Bedekking moslaag (%)", Source::Header, "COV_MOSSES"},
    {"Bedekking algenlaag (%)", Source::Header, "COV_ALGAE"},
    {"Bedekking strooisellaag (%)", Source::Header, "COV_LITTER"},
    {"Dikte strooisellaag (cm)", Source::Never, ""},
    {"Aspect structuur(type)", Source::Never, ""},
    {"Aantal soorten", Source::SpeciesCount, ""},
    {"VMH-type", Source::Type, "VMH_TYPE"},
    {"Syntaxon VvN", Source::Type, "SYNTAX_VVN"},
    {"Bedreigingscategorie", Source::Type, "BEDR_VVN"},
    {"TMap-code", Source::Type, "TMAP_CODE"},
    {"AnnexI", Source::Type, "HABITATCOD"},
    {"", Source::Never, ""},
}};

// The titles of the species groups "A" to "P"; "P" also takes the species
// the order table lacks and the rows of a letter outside the range.
constexpr char kFirstGroup = 'A';
constexpr char kOtherSpecies = 'P';
const std::array<const char*, 16> kGroupTitles = {
    "Zoute watervegetatie",
    "Pioniersoorten van de kwelder",
    "Soorten van de lage kwelder",
    "Soorten van de middelhoge kwelder",
    "Soorten van de hoge kwelder",
    "Soorten van duinvoeten",
    "Pioniersoorten van embryonale duintjes",
    "Soorten van nitrofiele plaatsen",
    "Brakke watervegetatie",
    "Pioniersoorten van de brakke kwelde}",
    "Soorten van de brakke kwelder",
    "Zoete kwelsoorten",
    "Restsoorten - vallei",
    "Restsoorten - droge duinen",
    "Overige mossen",
    "Overige soorten",
};

// A numbered relevé of the selection as the first pass noted it.
struct Noted
{
  long releveNr = 0;
  std::string type;  // SALT2009 as stored; empty when the relevé was not found
  std::string sortKey;
};

WorkArea* area(const char* alias) { return Workspace::instance().area(alias); }

std::string speciesKey(int valid, int layer)
{
  return str(valid, 5) + (layer > 0 ? std::to_string(layer) : std::string());
}

// A header or type field as the table shows it: trimmed, a numeric 0 as empty.
std::string shown(const WorkArea& table, const char* field)
{
  const int index = table.fieldIndex(field);
  if (index < 0)
    return {};
  const char type = table.fields()[static_cast<size_t>(index)].type;
  if ((type == 'N' || type == 'F') && table.getDouble(index) == 0)
    return {};
  return xbase_text::trim(codepage::oemToAnsi(table.getString(index)));
}

bool seekType(const std::string& type)
{
  WorkArea* types = area(kTypesAlias);
  if (!types)
    return false;
  types->seek(xbase_text::padRight(type, kTypeKeyWidth));
  return types->found() && !types->eof();
}

// First pass: every numbered relevé with its type. False (after the alert)
// when a database of the selection lacks the type field.
bool noteReleves(std::vector<Noted>& noted)
{
  SilentMeter silent;
  StoppableMeter walk(silent);
  bool missing = false;
  SelectionWalker(&walk).walk([&](const SelectedReleve& row, const DbEntry&, bool) {
    ui().processEvents();
    Noted releve;
    releve.releveNr = row.releveNr;
    if (seekReleve(row.releveNr)) {
      const WorkArea& hab = *area("hab");
      if (!hasField(hab, kTypeField)) {
        missing = true;
        walk.stop();
        return;
      }
      releve.type = hab.getString(kTypeField);
    }
    noted.push_back(releve);
  });
  if (missing)
    ui().alert("Veld 'SALT2009' ontbreekt in de database. Export wordt afgebroken");
  return !missing;
}

// The column of each noted relevé: its place when sorted by main type and
// type, relevés of one key in the order of the selection. Types the type
// table lacks are named in the message log; their number is returned.
long sortColumns(std::vector<Noted>& noted, std::vector<size_t>& columnOf, RunLog& log)
{
  long unknown = 0;
  for (Noted& releve : noted) {
    if (seekType(releve.type)) {
      releve.sortKey = area(kTypesAlias)->getString("HOOFDTYPE") + releve.type;
      continue;
    }
    releve.sortKey = releve.type;
    log.write(releve.releveNr, "Salttype '" + xbase_text::trimRight(codepage::oemToAnsi(releve.type)) +
                                   "' niet gevonden in opzoektabel");
    ++unknown;
  }
  std::vector<size_t> order(noted.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return noted[a].sortKey < noted[b].sortKey; });
  columnOf.assign(noted.size(), 0);
  for (size_t place = 0; place < order.size(); ++place)
    columnOf[order[place]] = place;
  return unknown;
}

std::string headerValue(const HeaderLine& line, const WorkArea& hab, bool typeFound, long releveNr)
{
  switch (line.source) {
  case Source::Header: return shown(hab, line.field);
  case Source::Type: return typeFound ? shown(*area(kTypesAlias), line.field) : std::string();
  case Source::Year: return xbase_text::trim(xbase_text::left(storedField(hab, line.field), 4));
  case Source::Month: {
    const std::string date = storedField(hab, line.field);
    return date.size() < 6 ? std::string() : xbase_text::trim(date.substr(4, 2));
  }
  case Source::SpeciesCount: {
    const long count = AANTALSOORTEN(releveNr);
    return count > 0 ? std::to_string(count) : std::string();
  }
  case Source::Never: break;
  }
  return {};
}

// Fills the relevé's column: its header values, and the shown cover code of
// each species record in the row of its valid number and layer (a row is
// added at the end for a key the order table lacks).
void fillColumn(std::vector<SaltTableRow>& rows, std::unordered_map<std::string, size_t>& rowOf, size_t column,
                const Noted& releve)
{
  const WorkArea& hab = *area("hab");
  const bool typeFound = seekType(releve.type);
  for (size_t i = 0; i < kHeaderLines.size(); ++i)
    rows[i].cells[column] = headerValue(kHeaderLines[i], hab, typeFound, releve.releveNr);
  TCOVER scale(coverScales());
  scale.Set(scaleCode(hab));
  FLORA* flora = OFLORA();
  const size_t columns = rows.front().cells.size();
  forEachSpeciesRow(releve.releveNr, [&](WorkArea& abu) {
    const int species = static_cast<int>(abu.getDouble("SPECIES_NR"));
    const int valid = flora ? flora->ValidNr(species) : species;
    const std::string key = speciesKey(valid, static_cast<int>(abu.getDouble("LAYER")));
    auto [at, added] = rowOf.emplace(key, rows.size());
    if (added) {
      SaltTableRow row;
      row.key = key;
      row.title = flora ? flora->GetSpeciesName(valid) : std::to_string(valid);
      row.cells.assign(columns, std::string());
      rows.push_back(std::move(row));
    }
    // Tables store packed bytes for some scales: the cell holds the code as the scale shows it.
    rows[at->second].cells[column] = xbase_text::trim(scale.RestCode(abu.getString("COVER_CODE")));
  });
}

// Second pass: the columns of the numbered relevés found in their databases.
void fillColumns(std::vector<SaltTableRow>& rows, const std::vector<Noted>& noted, const std::vector<size_t>& columnOf)
{
  std::unordered_map<std::string, size_t> rowOf;
  for (size_t i = kHeaderLines.size(); i < rows.size(); ++i)
    rowOf.emplace(rows[i].key, i);
  size_t k = 0;
  SelectionWalker().walk([&](const SelectedReleve& row, const DbEntry&, bool) {
    ui().processEvents();
    const size_t at = k++;
    if (at < noted.size() && seekReleve(row.releveNr))
      fillColumn(rows, rowOf, columnOf[at], noted[at]);
  });
}

bool hasValue(const SaltTableRow& row)
{
  return std::any_of(row.cells.begin(), row.cells.end(), [](const std::string& cell) { return !cell.empty(); });
}

std::string line(const std::string& key, const std::string& title, const std::vector<std::string>& cells = {})
{
  std::string text = key + "\t" + title + "\t";
  for (const std::string& cell : cells)
    text += cell + "\t";
  return text + "\r\n";
}

// The shown rows: header rows with a value and the empty line below them,
// then the species rows with a cover, each group's title above its first
// shown row.
std::string outputText(const std::vector<SaltTableRow>& rows)
{
  std::string text;
  char previous = 0;
  for (const SaltTableRow& row : rows) {
    if (row.kind == SaltTableRow::Header) {
      if (hasValue(row) || row.title.empty())
        text += line("", row.title, row.cells);
      continue;
    }
    if (!hasValue(row))
      continue;
    if (row.group != previous)
      text += line("", kGroupTitles[static_cast<size_t>(row.group - kFirstGroup)]);
    previous = row.group;
    text += line(row.key, row.title, row.cells);
  }
  return text;
}

} // namespace

std::string saltFolder()
{
  const ACCESS* access = OACCESS();
  const std::string base = access ? access->BaseDir(access->programDir) : paths::baseDir(paths::exeDir());
  return paths::withSlash(paths::resolve(base + "Salt"));
}

bool OPENVEGETATIONTYPES()
{
  const std::string table = saltFolder() + "salttypen";
  if (OPENDBASE(table, kTypesAlias, true, true, false, true, {{"salt08def", "salt08def", "", "! Deleted()"}})) {
    area(kTypesAlias)->setHideDeleted(true);
    return true;
  }
  ui().alert("Unable to open '" + paths::asOnDisk(table + ".dbf") + "'");
  return false;
}

void CLOSEVEGETATIONTYPES() { Workspace::instance().close(kTypesAlias); }

bool READSPECIESORDER(std::vector<SaltTableRow>& rows, size_t columns)
{
  const std::string table = saltFolder() + "saltspeciesorder";
  if (!OPENDBASE(table, kOrderAlias, true, true, false, true)) {
    ui().alert("Unable to open '" + paths::asOnDisk(table + ".dbf") + "'");
    return false;
  }
  WorkArea& order = *area(kOrderAlias);
  order.setHideDeleted(true);
  FLORA* flora = OFLORA();
  std::vector<SaltTableRow> others;
  for (order.goTop(); !order.eof(); order.skip()) {
    const int species = static_cast<int>(order.getDouble("SPECIES_NR"));
    const int valid = flora ? flora->ValidNr(species) : species;
    SaltTableRow row;
    row.key = speciesKey(valid, static_cast<int>(order.getDouble("LAYER")));
    row.title = flora ? flora->GetSpeciesName(valid) : std::to_string(valid);
    row.cells.assign(columns, std::string());
    const std::string group = order.getString("SRTGROEP");
    const char letter = group.empty() ? ' ' : group[0];
    const bool titled = letter >= kFirstGroup && letter <= kOtherSpecies;
    row.group = titled ? letter : kOtherSpecies;
    (titled ? rows : others).push_back(std::move(row));
  }
  Workspace::instance().close(kOrderAlias);
  rows.insert(rows.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
  return true;
}

long AANTALSOORTEN(long releveNr)
{
  std::set<long> species;
  forEachSpeciesRow(releveNr, [&](WorkArea& abu) { species.insert(static_cast<long>(abu.getDouble("SPECIES_NR"))); });
  return static_cast<long>(species.size());
}

bool saltTableText(std::string& text)
{
  text.clear();
  if (!OPENVEGETATIONTYPES())
    return false;
  RunLog log;
  std::vector<Noted> noted;
  std::vector<size_t> columnOf;
  long unknown = 0;
  std::vector<SaltTableRow> rows;
  for (const HeaderLine& header : kHeaderLines)
    rows.push_back({SaltTableRow::Header, "", header.title, kOtherSpecies, {}});
  bool made = noteReleves(noted);
  if (made) {
    unknown = sortColumns(noted, columnOf, log);
    for (SaltTableRow& row : rows)
      row.cells.assign(noted.size(), std::string());
    made = READSPECIESORDER(rows, noted.size());
  }
  if (made)
    fillColumns(rows, noted, columnOf);
  CLOSEVEGETATIONTYPES();
  if (!made)
    return false;
  text = outputText(rows);
  if (unknown > 0)
    ui().info("Salttype niet gevonden in opzoektabel bij " + std::to_string(unknown) +
              " opname(n); zie het berichtenvenster");
  return true;
}

bool EXP_SALTTABLE(const std::string& file)
{
  std::string text;
  return saltTableText(text) && WRITE2EXCEL(file, text);
}

void runSaltTableExport()
{
  const std::string ext = ISEXCEL2007INSTALLED() || ISEXCEL2010INSTALLED() ? "xlsx" : "xls";
  const GLOBAL* g = OGLOBAL();
  int chosen = 0;
  const std::string file = ui().chooseFile("Excel table (*." + ext + ") |*." + ext + "|", "Save as Excel file",
                                           g ? g->cExportDir : std::string(), true, chosen);
  if (file.empty())
    return;
  ui().waitMessage("Export to SALT table...", "", [&](WaitMessage&) { EXP_SALTTABLE(file); });
}
