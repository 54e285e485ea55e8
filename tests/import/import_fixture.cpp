/*
 * Builds an installation in a temporary folder around global hooks and settings, makes databases
 * in it, and turns table files into text that tests can compare. The constructor points the
 * globals at this object's members and the destructor takes them back, so two fixtures must not
 * live at once. A test calls make() for the files and then open() to have that database in the
 * workspace.
 */
#include "import_fixture.h"

#include <filesystem>

#include "databases/opendatabase.h"
#include "foundation/tables/db_settings.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"

namespace fs = std::filesystem;

ImportFixture::ImportFixture()
{
  retryTiming() = {1, 1, 1, 1};
  setOADMIN(&admin);
  env.access.cIniFile = dir.path() + "qdmain.ini";
  env.global.cTempDir = dir.path() + "tmp/";
  fs::create_directories(env.global.cTempDir);
  speciesListSeam().set = [](const std::string&) { return true; };
  speciesListSeam().exists = [](const std::string&) { return true; };
  speciesListSeam().isLayer = [] { return true; };
  env.global.aDictHab = dictionary.header;
  log = std::make_unique<ERRORS>(env.global.cTempDir);
  setOERRORS(log.get());
}

ImportFixture::~ImportFixture()
{
  // Databases close while the log and the settings still exist. The members go only after this
  // body, so the global pointers are cleared before what they point to is destroyed.
  CLOSEDATABASE();
  Workspace::instance().closeAll();
  speciesListSeam() = {};
  setOADMIN(nullptr);
  setOERRORS(nullptr);
  retryTiming() = {};
}

DbEntry ImportFixture::make(const std::string& name, int releves, const DbDictionary& tables)
{
  DbEntry e;
  e.name = name;
  e.folder = env.access.cLocQdDir + name + "/";
  e.speciesList = "Floraned";
  fs::create_directories(e.folder);
  buildDatabase(e.folder, tables, releves, 2);
  writeDbSettings(e.folder, {"Floraned", 1, 999999, 0, 0, "", ""});
  return e;
}

bool ImportFixture::open(DbEntry& entry)
{
  if (!OPENDATABASE_(entry))
    return false;
  env.global.aDbfSels = {entry};
  return true;
}

std::string valueText(const WorkArea& area, int field)
{
  // A blank number and zero, a blank logical and false, are the same value to every reader.
  switch (area.fields()[static_cast<size_t>(field)].type) {
  case 'N':
  // std::to_string writes six decimals, so 12 becomes "12.000000" whatever decimals the field has.
  case 'F': return std::to_string(area.getDouble(field));
  case 'L': return area.getBool(field) ? "T" : "F";
  default: return area.getString(field);
  }
}

std::vector<std::string> fieldNames(const std::string& table)
{
  TableStatus status;
  auto area = WorkArea::open(table, "look", {true, true}, status);
  std::vector<std::string> names;
  if (area)
    for (const DbfField& f : area->fields())
      names.push_back(f.name);
  return names;
}

std::vector<std::string> records(const std::string& table)
{
  TableStatus status;
  auto area = WorkArea::open(table, "look", {true, true}, status);
  std::vector<std::string> rows;
  if (!area)
    return rows;
  for (area->goTop(); !area->eof(); area->skip()) {
    std::string row;
    // A bar ends each value, so a field added at the end only lengthens the text.
    for (size_t i = 0; i < area->fields().size(); ++i)
      row += valueText(*area, static_cast<int>(i)) + "|";
    rows.push_back(row);
  }
  return rows;
}
