#include "species/convertusingbotanexuseu.h"

#include <gtest/gtest.h>

#include "../foundation/mariadb_server.h"
#include "foundation/files/program_ini.h"
#include "foundation/office/odbc_connection.h"
#include "platform/ini/ini_file.h"
#include "platform/table/work_area.h"
#include "species/species_list_table.h"
#include "species_fixture.h"

namespace {

// Rows {flora_list, qd_synonym, qd_species_nr, bnx_species_nr} of the number table.
const std::vector<std::vector<int>> kNumberTable = {
    {2, 0, 100, 5000}, {2, 0, 101, 5001}, {2, 1, 102, 5000}, {9, 0, 900, 5000}, {9, 0, 901, 5001}};

class BotanexusConverter : public SpeciesFixture
{
protected:
  void SetUp() override
  {
    access.cIniFile = dir.file("qdmain.ini");
    setProgramIniPath(access.cIniFile);
    makeList("Floraned", {{104, "POA ANN", "Poa annua", "Poa annua", false, 104}});
    flora.cAlias = "Floraned";
    // The developer's relevé species table and the fallback numbers.
    auto abu = createTable("abund.dbf", {{"RELEVE_NR", 'N', 6, 0}, {"SPECIES_NR", 'N', 5, 0}});
    for (const int number : {100, 101, 102, 103, 104, 104}) {
      abu->appendBlank();
      abu->putDouble("RELEVE_NR", 1);
      abu->putDouble("SPECIES_NR", number);
    }
    abu->close();
    auto fallback = createTable("nedlat.dbf", {{"NED", 'N', 5, 0}, {"LAT", 'N', 5, 0}});
    fallback->appendBlank();
    fallback->putDouble("NED", 103);
    fallback->putDouble("LAT", 903);
    fallback->close();
    IniFile ini(access.cIniFile);
    ini.set("Botanexus", "Species table", dir.file("abund.dbf"));
    ini.set("Botanexus", "Fallback table", dir.file("nedlat.dbf"));
    ini.set("Botanexus", "Report", dir.file("report.txt"));
  }

  std::unique_ptr<WorkArea> createTable(const std::string& name, const std::vector<DbfField>& fields)
  {
    EXPECT_TRUE(WorkArea::create(dir.file(name), fields).isOk());
    TableStatus status;
    return WorkArea::open(dir.file(name), "fill", {false, false}, status);
  }

  std::vector<int> speciesNumbers()
  {
    std::vector<int> numbers;
    TableStatus status;
    auto abu = WorkArea::open(dir.file("abund.dbf"), "look", {true, true}, status);
    for (abu->goTop(); !abu->eof(); abu->skip())
      numbers.push_back(intField(*abu, "SPECIES_NR"));
    return numbers;
  }
};

} // namespace

TEST_F(BotanexusConverter, RenumbersThroughTheServerAndTheFallbackAndReportsTheRest)
{
  const MariaDbServer server(dir.path());
  ASSERT_TRUE(server.ready()) << server.error();
  {
    OdbcConnection admin;
    ASSERT_TRUE(admin.open(server.connectionText())) << admin.lastError();
    ASSERT_TRUE(admin.execute("CREATE DATABASE bnx"));
    ASSERT_TRUE(admin.execute("CREATE TABLE bnx.species_list (flora_list INT, qd_synonym INT, qd_species_nr INT, "
                              "bnx_species_nr INT)"));
    for (const std::vector<int>& row : kNumberTable)
      ASSERT_TRUE(admin.execute("INSERT INTO bnx.species_list VALUES (?, ?, ?, ?)",
                                {std::to_string(row[0]), std::to_string(row[1]), std::to_string(row[2]),
                                 std::to_string(row[3])}));
  }
  // The socket stands for the server's host; the account is the server's own.
  const std::string socket = dir.path() + "mysqld.sock";
  IniFile(access.cIniFile).set("Botanexus", "Server", socket);
  IniFile(access.cIniFile).set("Botanexus", "Database", "bnx");
  IniFile(access.cIniFile).set("Botanexus", "User", "root");

  botanexus::CONVERTSPECIES numbers;
  EXPECT_FALSE(numbers.lIsConnected);
  ASSERT_TRUE(numbers.Connect(socket, 3306, "bnx", "root", ""));
  const struct
  {
    int number, from, to, expected;
  } cases[] = {{100, 2, 9, 900}, {101, 2, 9, 901}, {102, 2, 9, 0}, {900, 9, 2, 100}, {555, 2, 9, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(numbers.Convert(c.number, c.from, c.to), c.expected);
  }
  numbers.Disconnect();
  EXPECT_EQ(numbers.Convert(100, 2, 9), 0) << "not connected";

  ASSERT_TRUE(CONVERTUSINGBOTANEXUSEU());
  EXPECT_EQ(speciesNumbers(), (std::vector<int>{900, 901, 102, 903, 104, 104}));
  EXPECT_EQ(TempDir::read(dir.file("report.txt")), "102\r\n104  Poa annua\r\n");
}

TEST_F(BotanexusConverter, WithoutTheServerNothingChanges)
{
  IniFile(access.cIniFile).set("Botanexus", "Server", dir.path() + "no-server.sock");
  const std::string before = TempDir::read(dir.file("abund.dbf"));
  EXPECT_FALSE(CONVERTUSINGBOTANEXUSEU());
  EXPECT_EQ(testUi.texts("alert"), std::vector<std::string>{"Unable to connect to the database"});
  EXPECT_EQ(TempDir::read(dir.file("abund.dbf")), before);
  EXPECT_TRUE(TempDir::read(dir.file("report.txt")).empty());
}
