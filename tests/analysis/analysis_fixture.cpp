#include "analysis_fixture.h"

#include <filesystem>

#include "foundation/tables/index_def.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "db_builder.h"

namespace analysis_fixture {

const CoverScaleList& scales()
{
  static const CoverScaleList list{{std::string("01"), std::string("Exact"), std::string(""), std::string("a"), 75.0,
                                    std::string("b"), 25.0, std::string("c"), 50.0, std::string("d"), 0.5,
                                    std::string("e"), 100.0, std::string("f"), 30.0, std::string("g"), 10.0,
                                    std::string("h"), 20.0, std::string("i"), 40.0, std::string("z"), 0.0}};
  return list;
}

void writeTables(const std::string& folder, const std::vector<DbfField>& header, const std::vector<HeaderRow>& rows)
{
  std::filesystem::create_directories(folder);
  auto hab = createAndOpen(folder + "qdhabita.dbf", header);
  auto abu = createAndOpen(folder + "qdabund.dbf",
                    {{"RELEVE_NR", 'N', 6, 0}, {"SPECIES_NR", 'N', 5, 0}, {"COVER_CODE", 'C', 2, 0}, {"LAYER", 'N', 1, 0}});
  for (const HeaderRow& r : rows) {
    hab->appendBlank();
    hab->putDouble("RELEVE_NR", static_cast<double>(r.number));
    for (const auto& [name, value] : r.values)
      if (hab->fieldIndex(name) >= 0)
        hab->putString(name, value);
    for (const Record& s : r.records) {
      abu->appendBlank();
      abu->putDouble("RELEVE_NR", static_cast<double>(r.number));
      abu->putDouble("SPECIES_NR", s.species);
      abu->putString("COVER_CODE", s.code);
      abu->putDouble("LAYER", s.layer);
    }
  }
  hab->close();
  abu->close();
  createAndOpen(folder + "remarks.dbf", {{"RELEVE_NR", 'N', 6, 0}, {"REMARKS", 'C', 25, 0}})->close();
}

void writeDatabase(const std::string& folder, const std::vector<Releve>& releves, const std::vector<DbfField>& extraHeader)
{
  std::vector<HeaderRow> rows;
  for (const Releve& r : releves)
    rows.push_back({r.number, {{"DATE", r.date}, {"COVERSCALE", r.scale}}, r.records});
  std::vector<DbfField> header{{"RELEVE_NR", 'N', 6, 0}, {"DATE", 'D', 8, 0}, {"COVERSCALE", 'C', 2, 0}, {"AUTHOR", 'C', 20, 0}};
  header.insert(header.end(), extraHeader.begin(), extraHeader.end());
  writeTables(folder, header, rows);
  createAndOpen(folder + "qdadmin.dbf", {{"RELEVE_NR", 'N', 6, 0}})->close();
}

bool openDatabase(const std::string& folder, const std::string& prefix)
{
  for (const char* table : {"qdhabita", "qdabund", "remarks"}) {
    const std::string alias = prefix + (std::string(table) == "qdhabita" ? "hab" : std::string(table) == "qdabund" ? "abu" : "rem");
    if (!OPENDBASE(folder + table, alias, true, true, false, false, releveIndexDefs(table, folder + table)))
      return false;
  }
  return true;
}

void writeEcoTable(const std::string& listFolder, const std::vector<DbfField>& fields, const std::vector<EcoRow>& rows,
                   bool config)
{
  std::vector<DbfField> all{{kEcoKeyField, 'N', 5, 0}};
  all.insert(all.end(), fields.begin(), fields.end());
  auto eco = createAndOpen(listFolder + "zudidedo.dbf", all);
  for (const EcoRow& row : rows) {
    eco->appendBlank();
    eco->putDouble(0, row.species);
    // An empty value leaves the field blank.
    for (size_t i = 0; i < row.values.size(); ++i)
      if (!row.values[i].empty())
        eco->putString(static_cast<int>(i) + 1, row.values[i]);
  }
  eco->close();
  if (!config)
    return;
  EcoConfiguration set = alignEcoConfig({}, all);
  set[0].key = true;
  for (size_t i = 1; i < set.size(); ++i) {
    set[i].calculate = true;
    set[i].shortAlias = set[i].name.substr(0, 4);
  }
  writeEcoConfig(listFolder + "zudidedo.set", set);
}

} // namespace analysis_fixture

AnalysisTest::AnalysisTest() : database(dir.path() + "Heide/") {}

void AnalysisTest::openReleves(const std::vector<analysis_fixture::Releve>& releves,
                               const std::vector<DbfField>& extraHeader)
{
  analysis_fixture::writeDatabase(database, releves, extraHeader);
  ASSERT_TRUE(analysis_fixture::openDatabase(database));
  DbEntry entry;
  entry.name = "Heide";
  entry.folder = database;
  global.aDbfSels = {entry};
}

void AnalysisTest::goToReleve(long number)
{
  WorkArea* hab = Workspace::instance().area("hab");
  ASSERT_TRUE(hab);
  hab->setOrder("releve_nr");
  char key[16];
  std::snprintf(key, sizeof key, "%6ld", number);
  hab->seek(key);
  ASSERT_TRUE(hab->found()) << number;
}
