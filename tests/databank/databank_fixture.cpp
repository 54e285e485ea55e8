#include "databank_fixture.h"

#include <cstdio>
#include <filesystem>

#include "make_sample/sample_dictionary.h"
#include "platform/table/work_area.h"
#include "platform/table/xdate.h"

namespace {
constexpr size_t kStandardHeader = 36;
}

DatabankTest::DatabankTest()
{
  // The environment leaves an empty dictionary table that would stop the sample's from being written.
  std::filesystem::remove(fixture.env.access.cPopUpDir + "dbasedic.dbf");
  std::string error;
  EXPECT_TRUE(buildSampleDictionary(fixture.env.access.cPopUpDir, sampleDictionarySources(), error)) << error;
}

void DatabankTest::loadDictionary()
{
  SilentMeter meter;
  GLOBAL& g = fixture.env.global;
  EXPECT_TRUE(g.ReadDictionary(meter));
  // The fixture's databases hold the standard header fields; the sample's
  // further ones would ask for a conversion.
  if (g.aDict.size() >= dict::kHeaderGroup && g.aDict[dict::kHeaderGroup - 1].size() > kStandardHeader)
    g.aDict[dict::kHeaderGroup - 1].resize(kStandardHeader);
  EXPECT_TRUE(g.ReadHlpLists(meter));
}

std::string DatabankTest::folderOf(const std::string& name) const
{
  return fixture.env.access.cLocQdDir + name + "/";
}

void DatabankTest::writeAssocia(const std::string& name, const std::vector<ResultRow>& rows)
{
  const std::string path = folderOf(name) + "associa.dbf";
  WorkArea::create(path, {{"RELEVE_NR", 'N', 6, 0}, {"SYNTAXON", 'C', 7, 0}, {"INDEX", 'N', 1, 0}, {"VALUE", 'N', 5, 1}});
  TableStatus status;
  auto table = WorkArea::open(path, "fill_ass", {false, false}, status);
  for (const ResultRow& r : rows) {
    table->appendBlank();
    table->putDouble("RELEVE_NR", static_cast<double>(r.releve));
    table->putString("SYNTAXON", r.syntaxon);
    table->putDouble("INDEX", r.index);
    table->putDouble("VALUE", r.value);
  }
  table->close();
}

void DatabankTest::writeProvenance(const std::string& name, const std::vector<ProvenanceRow>& rows)
{
  const std::string path = folderOf(name) + "QdAdmin.dbf";
  WorkArea::create(path, {{"RELEVE_NR", 'N', 6, 0}, {"SOURCE_DB", 'C', 38, 0}, {"GUID", 'C', 38, 0},
                          {"CREAT_USER", 'C', 25, 0}, {"CREAT_DATE", 'D', 8, 0}, {"MOD_USER", 'C', 25, 0},
                          {"MOD_DATE", 'D', 8, 0}, {"NDFF_QUAL", 'N', 1, 0}});
  TableStatus status;
  auto table = WorkArea::open(path, "fill_admin", {false, false}, status);
  for (const ProvenanceRow& r : rows) {
    table->appendBlank();
    table->putDouble("RELEVE_NR", static_cast<double>(r.releve));
    table->putString("GUID", r.guid);
    table->putDate("MOD_DATE", XDate::fromDtos(r.modified));
  }
  table->close();
}

std::string commandOutput(const std::string& command)
{
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
      out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

std::vector<std::string> sqliteRows(const std::string& file, const std::string& sql)
{
  const std::string out = commandOutput("sqlite3 -batch '" + file + "' \"" + sql + "\" 2>&1");
  std::vector<std::string> rows;
  size_t start = 0;
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    rows.push_back(out.substr(start, end - start));
  return rows;
}
