#include "db_builder.h"

#include <cstdio>
#include <fstream>
#include <memory>

#include <sys/stat.h>

#include "foundation/settings/global.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"

DictEntry makeDef(int tableNr, const std::string& name, char type, int length, int decimals)
{
  return {XbValue::number(tableNr), XbValue::text(name), XbValue::text(std::string(1, type)), XbValue::number(length),
          XbValue::number(decimals)};
}

DbDictionary testDictionary(int extraHeader)
{
  struct Core
  {
    const char* name;
    char type;
    int length, decimals;
  };
  static const Core kCore[] = {
      {"RELEVE_NR", 'N', 6, 0},  {"REFERENCE", 'C', 6, 0},  {"TABLE_NR", 'C', 8, 0},  {"NR_IN_TAB", 'C', 8, 0},
      {"DATE", 'C', 8, 0},       {"COVERSCALE", 'C', 2, 0}, {"KM_HOK_X", 'N', 7, 3},  {"KM_HOK_Y", 'N', 7, 3},
      {"BLOK", 'C', 8, 0},       {"AUTHOR", 'C', 4, 0},     {"SYNTAXON", 'C', 12, 0}, {"COUNTRY", 'C', 2, 0},
      {"ALTITUDE", 'N', 5, 0},   {"EXPOSITION", 'C', 3, 0}, {"INCLINATIO", 'N', 2, 0}, {"COV_TOTAL", 'N', 3, 0},
      {"COV_TREES", 'N', 3, 0},  {"COV_SHRUBS", 'N', 3, 0}, {"COV_HERBS", 'N', 3, 0}, {"COV_MOSSES", 'N', 3, 0},
      {"COV_LICHEN", 'N', 3, 0}, {"COV_ALGAE", 'N', 3, 0},  {"COV_LITTER", 'N', 3, 0}, {"COV_WATER", 'N', 3, 0},
      {"COV_ROCK", 'N', 3, 0},   {"TREE_HIGH", 'N', 4, 0},  {"SHRUB_HIGH", 'N', 4, 1}, {"HERB_HIGH", 'N', 4, 0},
      {"HERB_LOW", 'N', 4, 0},   {"CRYPT_HIGH", 'N', 4, 0}, {"SURF_AREA", 'N', 7, 1}, {"LENGTH", 'N', 5, 1},
      {"WIDTH", 'N', 5, 1},      {"PROJECT", 'C', 6, 0},    {"MOSSES_ID", 'L', 1, 0}, {"REMARKS", 'C', 56, 0}};
  DbDictionary d;
  for (const Core& c : kCore)
    d.header.push_back(makeDef(2, c.name, c.type, c.length, c.decimals));
  for (int i = 1; i <= extraHeader; ++i)
    d.header.push_back(makeDef(2, "EXTRA" + std::to_string(i), 'C', 10));
  d.species = {makeDef(3, "RELEVE_NR", 'N', 6), makeDef(3, "SPECIES_NR", 'N', 5), makeDef(3, "COVER_CODE", 'C', 2),
               makeDef(3, "LAYER", 'N', 1)};
  d.remarks = {makeDef(4, "RELEVE_NR", 'N', 6), makeDef(4, "REMARKS", 'C', 25)};
  return d;
}

void installDictionary(GLOBAL& global, const DbDictionary& dictionary)
{
  global.aDict = {DictGroup{}, dictionary.header, dictionary.species, dictionary.remarks};
}

std::vector<DbfField> fieldsOf(const DictGroup& defs, int count)
{
  std::vector<DbfField> fields;
  for (const DictEntry& def : defs) {
    if (count >= 0 && static_cast<int>(fields.size()) == count)
      break;
    fields.push_back({dict::at(def, dict::kFieldName).asText(), dict::at(def, dict::kFieldType).asText()[0],
                      static_cast<int>(dict::at(def, dict::kFieldLen).asNumber()),
                      static_cast<int>(dict::at(def, dict::kFieldDec).asNumber())});
  }
  return fields;
}

std::unique_ptr<WorkArea> createAndOpen(const std::string& path, const std::vector<DbfField>& fields)
{
  // An index left by the table this one replaces would not match it.
  std::remove(paths::replaceExtension(path, ".cdx").c_str());
  WorkArea::create(path, fields);
  TableStatus status;
  return WorkArea::open(path, "build", {false, false}, status);
}

bool markLanguageDriver(const std::string& path, unsigned char mark)
{
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(DbfFile::kLanguageDriverAt));
  file.put(static_cast<char>(mark));
  return file.good();
}

void buildDatabase(const std::string& folder, const DbDictionary& dictionary, int releves, int speciesPer)
{
  auto hab = createAndOpen(folder + "qdhabita.dbf", fieldsOf(dictionary.header));
  auto abu = createAndOpen(folder + "qdabund.dbf", fieldsOf(dictionary.species));
  auto rem = createAndOpen(folder + "remarks.dbf", fieldsOf(dictionary.remarks));
  for (int r = 1; r <= releves; ++r) {
    hab->appendBlank();
    hab->putDouble("RELEVE_NR", r);
    hab->putString("AUTHOR", "JS");
    hab->putDouble("ALTITUDE", 10 + r % 90);
    for (int s = 0; s < speciesPer; ++s) {
      abu->appendBlank();
      abu->putDouble("RELEVE_NR", r);
      abu->putDouble("SPECIES_NR", 100 + s);
      abu->putString("COVER_CODE", "3");
      abu->putDouble("LAYER", 6);
    }
    rem->appendBlank();
    rem->putDouble("RELEVE_NR", r);
    rem->putString("REMARKS", "remark " + std::to_string(r));
  }
  hab->close();
  abu->close();
  rem->close();
}

DbEnvironment::DbEnvironment(const std::string& folder, const DbDictionary& dictionary) : access(folder)
{
  installDictionary(global, dictionary);
  setOGLOBAL(&global);
  access.nLevel = 0;
  access.cPopUpDir = folder + "popup/";
  access.cLocQdDir = folder + "Local/";
  access.cRemQdDir = folder + "remote/";
  for (const std::string& dir : {access.cPopUpDir, access.cLocQdDir, access.cRemQdDir})
    ::mkdir(dir.c_str(), 0755);
  std::ofstream(access.cPopUpDir + "dbasedic.dbf");
  setOACCESS(&access);
}

DbEnvironment::~DbEnvironment()
{
  setOACCESS(nullptr);
  setOGLOBAL(nullptr);
}
