#include "make_sample/sample_species.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "foundation/settings/access.h"
#include "foundation/files/file_functions.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "species/convertspecieslist.h"
#include "species/eco_config.h"
#include "species/flora.h"
#include "species/flora_getspecname.h"
#include "species/flora_shorten.h"
#include "species/species_list_table.h"

const char* const kSampleSpeciesList = "W_europe";

namespace {

struct SampleTaxon
{
  int number = 0;
  bool synonym = false;
  std::string name;    // program text
  std::string author;
  int group = 0;
  std::string nativeName;
};

std::vector<std::string> splitFields(const std::string& line)
{
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t at; (at = line.find(';', start)) != std::string::npos; start = at + 1)
    fields.push_back(line.substr(start, at - start));
  fields.push_back(line.substr(start));
  return fields;
}

// The fields of each data line of a text source (UTF-8 turned into the
// program's text; "#" lines and empty ones skipped), handed to `take` with
// the line number; `take` false stops with `error` naming the line.
bool readDataLines(const std::string& source, const std::string& layout, std::string& error,
                   const std::function<bool(const std::vector<std::string>&)>& take)
{
  std::ifstream in(source);
  if (!in) {
    error = "Unable to read " + source;
    return false;
  }
  std::string line;
  for (int lineNr = 1; std::getline(in, line); ++lineNr) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.empty() || line[0] == '#')
      continue;
    if (!take(splitFields(codepage::utf8ToAnsi(line)))) {
      error = source + ": line " + std::to_string(lineNr) + " is not " + layout;
      return false;
    }
  }
  return true;
}

bool readSource(const std::string& source, std::vector<SampleTaxon>& taxa, std::string& error)
{
  return readDataLines(source, "number;status;name;author;group;vernacular name", error,
                       [&taxa](const std::vector<std::string>& f) {
                         if (f.size() != 6 || std::atoi(f[0].c_str()) <= 0 || (f[1] != "A" && f[1] != "S"))
                           return false;
                         taxa.push_back({std::atoi(f[0].c_str()), f[1] == "S", f[2], f[3], std::atoi(f[4].c_str()), f[5]});
                         return true;
                       });
}

// The shared-number model: the synonyms of a number stand before its accepted row.
std::vector<SampleTaxon> inListOrder(const std::vector<SampleTaxon>& taxa)
{
  std::vector<SampleTaxon> rows;
  for (const SampleTaxon& accepted : taxa) {
    if (accepted.synonym)
      continue;
    for (const SampleTaxon& synonym : taxa)
      if (synonym.synonym && synonym.number == accepted.number)
        rows.push_back(synonym);
    rows.push_back(accepted);
  }
  return rows;
}

std::string fullName(const SampleTaxon& taxon)
{
  return taxon.author.empty() ? taxon.name : taxon.name + " " + taxon.author;
}

// The name in the short form the lists store (rank words abbreviated), fitted to a name field.
std::string storedName(const std::string& name, int width)
{
  return codepage::ansiToOem(FLORA_SHORTEN(FLORA_GETSPECNAME(name, false), width));
}

void writeRow(WorkArea& area, const SampleTaxon& row, const SampleTaxon& accepted)
{
  area.appendBlank();
  area.putDouble("SPECIES_NR", row.number);
  area.putString("SHORTNAME", storedName(accepted.name, kShortNameWidth));
  area.putString("ABBREVIAT", storedName(row.name, kAbbreviatWidth));
  area.putString("NATIVENAME", codepage::ansiToOem(row.nativeName));
  // The author text of an imported synonym continues with that of its valid taxon.
  const std::string author = row.synonym ? fullName(row) + " = " + fullName(accepted) : fullName(row);
  area.putMemo("AUTHOR", codepage::ansiToOem(author));
  area.putBool("SYNONYM", row.synonym);
  area.putDouble("GROUP", row.group);
  area.commit();
}

// Synonym rows carry the letter code of their valid taxon.
void copyCodesToSynonyms(WorkArea& area)
{
  std::map<int, std::string> codes;
  for (area.goTop(); !area.eof(); area.skip())
    if (!area.getBool("SYNONYM"))
      codes[intField(area, "SPECIES_NR")] = area.getString("LETTERCODE");
  for (area.goTop(); !area.eof(); area.skip())
    if (area.getBool("SYNONYM"))
      area.putString("LETTERCODE", codes[intField(area, "SPECIES_NR")]);
  area.commit();
}

bool fillList(FLORA& flora, const std::string& table, const std::vector<SampleTaxon>& taxa, std::string& error)
{
  std::vector<DbfField> fields = newListFields();
  // Taxon groups let the pickers offer mosses and lichens for the moss layer.
  fields.push_back({"GROUP", 'N', 1, 0});
  if (!WorkArea::create(table, fields).isOk()) {
    error = "Unable to create " + table;
    return false;
  }
  TableStatus status;
  WorkArea* area = Workspace::instance().open(table, "tar", {false, false}, status);
  if (!area) {
    error = status.message();
    return false;
  }
  std::map<int, SampleTaxon> accepted;
  for (const SampleTaxon& taxon : taxa)
    if (!taxon.synonym)
      accepted[taxon.number] = taxon;
  for (const SampleTaxon& row : inListOrder(taxa))
    writeRow(*area, row, accepted[row.number]);
  flora.CreateCode(nullptr, {}, "tar");
  area->setOrder("");
  copyCodesToSynonyms(*area);
  Workspace::instance().close("tar");
  return true;
}

// The indicator columns of the sample's ecological table, in field order.
struct IndicatorColumn
{
  const char* field;
  const char* longAlias;
};
const IndicatorColumn kIndicators[] = {{"L", "Light"}, {"F", "Moisture"}, {"R", "Reaction"}, {"N", "Nutrients"}};

// The list's ecological table (zudidedo.dbf and its configuration) from the
// text source: number;L;F;R;N;name. An empty value stays blank: no value.
bool writeIndicatorTable(const std::string& folder, const std::string& source, std::string& error)
{
  std::vector<DbfField> fields = {{kEcoKeyField, 'N', 5, 0}};
  for (const IndicatorColumn& c : kIndicators)
    fields.push_back({c.field, 'N', 2, 0});
  const std::string table = folder + kEcoTable + ".dbf";
  TableStatus status;
  std::unique_ptr<WorkArea> eco;
  if (!WorkArea::create(table, fields).isOk() || !(eco = WorkArea::open(table, "sample_eco", {false, false}, status))) {
    error = "Unable to create " + table;
    return false;
  }
  const bool read = readDataLines(source, "number;L;F;R;N;name", error, [&eco](const std::vector<std::string>& f) {
    if (f.size() != 6 || std::atoi(f[0].c_str()) <= 0)
      return false;
    eco->appendBlank();
    eco->putDouble(0, std::atoi(f[0].c_str()));
    for (size_t i = 1; i <= 4; ++i)
      if (!f[i].empty())
        eco->putDouble(static_cast<int>(i), std::atoi(f[i].c_str()));
    return true;
  });
  if (!read)
    return false;
  eco->close();
  EcoConfiguration config = alignEcoConfig({}, fields);
  config[0].key = true;
  for (size_t i = 1; i < config.size(); ++i) {
    config[i].calculate = true;
    config[i].longAlias = xbase_text::padRight(kIndicators[i - 1].longAlias, kEcoLongAlias);
    config[i].shortAlias = xbase_text::padRight(kIndicators[i - 1].field, kEcoShortAlias);
  }
  if (!writeEcoConfig(folder + kEcoTable + ".set", config)) {
    error = "Unable to write " + folder + kEcoTable + ".set";
    return false;
  }
  return true;
}

} // namespace

std::string sampleSpeciesSource() { return QD_SAMPLE_SPECIES_SOURCE; }

std::string sampleIndicatorSource() { return QD_SAMPLE_INDICATOR_SOURCE; }

bool buildSampleSpeciesList(const std::string& speciesFolder, const std::string& source, std::string& error)
{
  const std::string folder = paths::withSlash(speciesFolder) + kSampleSpeciesList + "/";
  if (paths::isFile(paths::resolve(folder + kSpeciesTable)))
    return true;
  std::vector<SampleTaxon> taxa;
  if (!readSource(source, taxa, error))
    return false;
  // The manager works on the species folder of an access object: both are
  // stood in for while the list is built, then the run's own are put back.
  ACCESS* const previousAccess = OACCESS();
  FLORA* const previousFlora = OFLORA();
  ACCESS access;
  access.cFloraDir = paths::withSlash(speciesFolder);
  FLORA flora;
  setOACCESS(&access);
  setOFLORA(&flora);
  bool ok = VALIDDIR(folder, false) && fillList(flora, folder + kSpeciesTable, taxa, error);
  if (ok && !CONVERTSPECIESLIST(kSampleSpeciesList)) {
    error = "Unable to convert the species list " + folder;
    ok = false;
  }
  if (ok && flora.Open(kSampleSpeciesList, true, true, false))
    flora.Close(kSampleSpeciesList);
  // Indicator values beside the list, so the indicator commands can be tried.
  if (ok)
    ok = writeIndicatorTable(folder, sampleIndicatorSource(), error);
  setOFLORA(previousFlora);
  setOACCESS(previousAccess);
  if (!ok && error.empty())
    error = "Unable to create " + folder;
  return ok;
}
