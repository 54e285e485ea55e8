#pragma once
// TLvdPostGIS: the upload of the selected relevés with their location polygons into the PostGIS edition of the national vegetation databank.

#include <string>
#include <vector>

#include "databank/pg_connection.h"

class ErrorBatch;
class Meter;
class TCOVER;
struct SelectedReleve;

// The databank account: settings of section "LVD PostGIS" of the program's
// ini file, with the documented values as defaults. The password is never
// logged or shown.
struct LvdPostGisSettings
{
  std::string host = "localhost";               // "Host": a server name, or the folder of its socket
  int port = 5432;                              // "Port"
  std::string database = "lvd";                 // "Database": the databank
  std::string spatialDatabase = "sd_netherlands";  // "Spatial database": regions and Natura 2000 areas
  std::string user = "lvd";                     // "User"
  std::string password = "marquise";            // "Password"
  bool requireTls = false;                      // "Require TLS": otherwise TLS when the server offers it

  static LvdPostGisSettings fromSettings();
};

class TLvdPostGIS
{
public:
  explicit TLvdPostGIS(LvdPostGisSettings settings);

  // Both connections; false when either fails.
  bool Connect();
  void Disconnect();
  // Walks the selection into the databank; without `append` the tables are
  // made anew first and indexed at the end. Returns how many relevés were
  // not exported; -1 when the run could not start.
  int Export(bool append, Meter& progress);
  // The Natura 2000 area of a polygon: the header's NAT2000GEB when it holds
  // one (negative when uncertain), else the area that contains the polygon,
  // written back into NAT2000GEB; 0 when none.
  long N2k(const std::string& polygon);
  // The codes of the regions the polygon touches, joined with ",".
  std::string FGR(const std::string& polygon);
  // The gid of the polygon's location; -1 when the databank gives none.
  long long GetGid(const std::string& polygon);
  // The number of an exported relevé of the same date, precision, location,
  // syntaxon and incompleteness (only for precision classes 4 and 5),
  // written back into DOUBLE_REL; "NULL" when there is none.
  std::string DoubleReleve(long long gid, int precisionClass, const std::string& date, const std::string& syntaxon,
                           double incompleteness);

  PgConnection oServer1;  // the databank
  PgConnection oServer3;  // the spatial reference database

private:
  bool addDuplicateField();
  bool exportReleve(const SelectedReleve& row, TCOVER& scale);
  // The relevé's rows in one transaction: header, species, identification results.
  bool insertRows(long releveNr, const std::vector<std::string>& columns, const std::vector<PgValue>& values,
                  TCOVER& scale);
  enum class Stored { Yes, No, SpeciesRefused };
  Stored storeReleve(long releveNr, const std::string& header, const std::vector<PgValue>& values,
                     const std::vector<std::vector<PgValue>>& species, bool rowByRow);
  bool writeBack(const char* field, const std::string& value);
  void log(long releveNr, const std::string& message);

  LvdPostGisSettings m_settings;
  ErrorBatch* m_log = nullptr;
  // The header record may be written back: the database is open for writing.
  bool m_writable = false;
  long m_releveNr = 0;
};

// The upload of export 35 under the dialog's meter: nothing for a user above
// the manager level; "Unable to connect to the database (localhost)" when
// either database does not answer; at the end the count of relevés not
// exported in an alert. The popup-list option has nothing to write here.
void EXP_LVD_POSTGIS(Meter& progress, bool fromScratch, bool updatePopupLists,
                     const LvdPostGisSettings& settings = LvdPostGisSettings::fromSettings());

// The two-digit decade of a year text: "1987" -> "08", "2005" -> "10", "00" without a year.
std::string DECADE(const std::string& year);
// With `create`: the sequence and the four tables made anew (SQLBEGIN), or
// their indexes (SQLEND). False when a statement fails.
bool SQLBEGIN(PgConnection& connection, bool create);
bool SQLEND(PgConnection& connection, bool create);
