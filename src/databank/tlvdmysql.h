#pragma once
// TLvdMySQL: the upload of the selected relevés, and of the popup lists and cover scales, into the MySQL edition of the national vegetation databank.

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ErrorBatch;
class Meter;
class OdbcConnection;
class WorkArea;

// The databank account: settings of section "LVD" of the program's ini
// file, with the documented values as defaults. The password is never
// logged or shown.
struct LvdMySqlSettings
{
  std::string server;                  // "Server": the in-house databank server; none built in
  int port = 3306;                     // "Port"
  std::string socket;                  // "Socket": the local server's socket; empty for the driver's own
  std::string database = "lvd";        // "Database"
  std::string user = "lvd";            // "User"
  std::string password = "pantograf";  // "Password"
  std::string driver = "MariaDB Unicode";  // "Driver": the unixODBC driver name
  bool requireTls = false;             // "Require TLS"

  static LvdMySqlSettings fromSettings();
};

class TLvdMySQL
{
public:
  // New. `serverChoice` 1 is the local databank ("localhost"), any other the configured server.
  TLvdMySQL(int serverChoice, LvdMySqlSettings settings);
  ~TLvdMySQL();

  bool Connect();
  // Empties the relevé tables and writes the selection into them.
  void Export(Meter& progress);
  // Writes the cover scales and the other popup lists of the dictionary.
  void UpdatePopupLists(Meter& progress);
  void DisConnect();

  std::unique_ptr<OdbcConnection> oCon;
  std::string cServer;

private:
  std::string connectionText() const;
  void exportReleve(long releveNr, const std::string& database);
  // Ends the open transaction; with `more` the next one starts.
  void commit(bool more);
  void insertSpecies(long releveNr);
  void insertIdentification(long releveNr);
  void coverScales(WorkArea& pop, Meter& progress);
  void popupTable(WorkArea& pop, const std::string& name, Meter& progress);
  bool createOrEmpty(const std::string& table, const std::string& definition);
  void logFailure(const std::string& key, const std::string& message);

  LvdMySqlSettings m_settings;
  bool m_local = true;
  ErrorBatch* m_log = nullptr;
  // The extra header fields of the open database (0-based field numbers).
  std::vector<int> m_extraFields;
};

// The upload of export 29 under the dialog's meter: nothing for a user
// above the manager level; "Unable to connect to the database (" + server
// + ")" when the databank does not answer.
void EXP_LVD_MYSQL(Meter& progress, int serverChoice, bool updatePopupLists,
                   const LvdMySqlSettings& settings = LvdMySqlSettings::fromSettings());

// The kopgegevens row of the current record of `hab`: 43 values by position,
// nothing (NULL) for a blank number or date.
std::vector<std::optional<std::string>> lvdHeaderRow(const WorkArea& hab, const std::string& database,
                                                     const std::string& remarks, const std::vector<int>& extraFields);
// The extra header fields of a header table: field 36 on, without ASSOCIA_01 and ASSOCIA_02.
std::vector<int> lvdExtraFields(const WorkArea& hab);
