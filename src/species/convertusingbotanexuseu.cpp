#include "species/convertusingbotanexuseu.h"

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "foundation/files/aside_file.h"
#include "foundation/files/program_ini.h"
#include "foundation/office/odbc_connection.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

const char* const kSection = "Botanexus";
const char* const kDriver = "MariaDB Unicode";
// The shipped lists as Botanexus numbers them: the Dutch list and the European one.
constexpr int kFromList = 2;
constexpr int kToList = 9;

struct Settings
{
  std::string server, database, user, password, speciesTable, fallbackTable, report;
  int port = 3306;
};

Settings readSettings()
{
  const IniFile ini(programIniPath());
  Settings s;
  s.server = ini.get(kSection, "Server", "localhost");
  s.port = static_cast<int>(xbase_text::val(ini.get(kSection, "Port", "3306")));
  s.database = ini.get(kSection, "Database", "vezavavovoradoz");
  s.user = ini.get(kSection, "User");
  s.password = ini.get(kSection, "Password");
  s.speciesTable = paths::fromDos(ini.get(kSection, "Species table"));
  s.fallbackTable = paths::fromDos(ini.get(kSection, "Fallback table"));
  s.report = paths::fromDos(ini.get(kSection, "Report"));
  return s;
}

int firstNumber(const std::vector<OdbcRow>& rows)
{
  if (rows.empty() || rows.front().empty() || !rows.front().front())
    return 0;
  return static_cast<int>(std::lround(xbase_text::val(*rows.front().front())));
}

// NED to LAT of the fallback table; empty when it cannot be read.
std::map<int, int> fallbackNumbers(const std::string& path, bool& opened)
{
  std::map<int, int> numbers;
  TableStatus status;
  auto table = WorkArea::open(path, "__fallback", {true, true}, status);
  opened = table != nullptr;
  if (table)
    for (table->goTop(); !table->eof(); table->skip())
      numbers.emplace(intField(*table, "NED"), intField(*table, "LAT"));
  return numbers;
}

// The report's line of a number: with its short name when the current list knows it.
std::string reportLine(int number)
{
  std::string line = std::to_string(number);
  FLORA* flora = OFLORA();
  if (flora && !flora->cAlias.empty()) {
    const std::string name = flora->GetSpeciesName(number);
    if (name != std::to_string(number))
      line += "  " + name;
  }
  return line;
}

} // namespace

namespace botanexus {

CONVERTSPECIES::CONVERTSPECIES() = default;

CONVERTSPECIES::~CONVERTSPECIES() { Disconnect(); }

bool CONVERTSPECIES::Connect(const std::string& server, int port, const std::string& database,
                             const std::string& user, const std::string& password)
{
  Disconnect();
  cServer = server.empty() ? "localhost" : server;
  cDatabase = database;
  const std::string where = cServer.starts_with('/')
                                ? "SOCKET=" + OdbcConnection::connectionValue(cServer) + ";"
                                : "SERVER=" + OdbcConnection::connectionValue(cServer) +
                                      ";PORT=" + std::to_string(port) + ";";
  oConnection = std::make_unique<OdbcConnection>();
  lIsConnected = oConnection->open(std::string("DRIVER=") + kDriver + ";" + where +
                                   "DATABASE=" + OdbcConnection::connectionValue(database) +
                                   ";UID=" + OdbcConnection::connectionValue(user) +
                                   ";PWD=" + OdbcConnection::connectionValue(password) + ";");
  if (!lIsConnected)
    oConnection.reset();
  return lIsConnected;
}

void CONVERTSPECIES::Disconnect()
{
  if (oConnection)
    oConnection->close();
  oConnection.reset();
  lIsConnected = false;
}

int CONVERTSPECIES::Convert(int nNumber, int nFromList, int nToList)
{
  if (!lIsConnected)
    return 0;
  std::vector<OdbcRow> rows;
  if (!oConnection->query("SELECT bnx_species_nr FROM species_list WHERE flora_list = ? AND qd_synonym = 0 AND "
                          "qd_species_nr = ?",
                          {std::to_string(nFromList), std::to_string(nNumber)}, rows))
    return 0;
  const int common = firstNumber(rows);
  if (common <= 0)
    return 0;
  rows.clear();
  if (!oConnection->query("SELECT qd_species_nr FROM species_list WHERE bnx_species_nr = ? AND flora_list = ?",
                          {std::to_string(common), std::to_string(nToList)}, rows))
    return 0;
  return firstNumber(rows);
}

} // namespace botanexus

bool CONVERTUSINGBOTANEXUSEU()
{
  const Settings s = readSettings();
  bool fallbackOpened = false;
  const std::map<int, int> fallback = fallbackNumbers(s.fallbackTable, fallbackOpened);
  TableStatus status;
  auto abu = fallbackOpened ? WorkArea::open(s.speciesTable, "abu", {false, false}, status) : nullptr;
  if (!abu) {
    ui().alert("Unable to open " + codepage::upper(fallbackOpened ? s.speciesTable : s.fallbackTable));
    return false;
  }
  botanexus::CONVERTSPECIES converter;
  if (!converter.Connect(s.server, s.port, s.database, s.user, s.password)) {
    ui().alert("Unable to connect to the database");
    return false;
  }
  if (FLORA* flora = OFLORA(); flora && !flora->cAlias.empty())
    flora->Set(flora->cAlias);
  std::vector<std::string> report;
  std::set<int> reported;
  for (abu->goTop(); !abu->eof(); abu->skip()) {
    const int number = intField(*abu, "SPECIES_NR");
    int converted = converter.Convert(number, kFromList, kToList);
    if (converted == 0) {
      const auto found = fallback.find(number);
      converted = found == fallback.end() ? 0 : found->second;
    }
    // A number that maps to nothing keeps its value and is reported.
    if (converted > 0)
      abu->putDouble("SPECIES_NR", converted);
    else if (reported.insert(number).second)
      report.push_back(reportLine(number));
  }
  const bool closed = abu->close().isOk();
  AsideFile out(s.report);
  if (!out.isOpen())
    return false;
  for (const std::string& line : report)
    out.stream() << line << "\r\n";
  return out.commit() && closed;
}
