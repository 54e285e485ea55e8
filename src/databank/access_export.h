#pragma once
// AccessExport: one run of the database export over an open connection: its tables, the relevés, the lookup tables and the species list.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "databank/exp_access.h"
#include "foundation/office/odbc_connection.h"

class ErrorBatch;
class Meter;
class TCOVER;
class WorkArea;
struct SelectedReleve;

class AccessExport
{
public:
  // `header` and `species` are the fields the tables get (standard or every field).
  AccessExport(OdbcConnection& db, Meter& progress, ErrorBatch& log, const AccessExportOptions& options,
               std::vector<DbfField> header, std::vector<DbfField> species);

  // The tables and their indexes; false (after the alert) when one cannot be made.
  bool createTables();
  void COPYLOOKUPTABLES();
  // The walk over the selection; false when it was cancelled.
  bool EXPORTRELEVES();
  void COPYSPECLIST();
  // Runs one statement; a failure is logged under `key` with the statement and false returned.
  bool SQLEXECUTE(const std::string& statement, const std::vector<OdbcValue>& values = {},
                  const std::string& key = {});
  bool anySpecies() const { return !m_speciesUsed.empty(); }

private:
  // Table creation.
  bool createTable(const std::string& name, const std::vector<std::pair<std::string, std::string>>& columns);
  bool createIndex(const std::string& name, const std::string& table, const std::vector<std::string>& columns);
  std::vector<std::pair<std::string, std::string>> headerColumns() const;
  std::vector<std::pair<std::string, std::string>> speciesColumns() const;

  // The relevés.
  void exportReleve(const SelectedReleve& row, WorkArea& hab, WorkArea& abu);
  bool COPYHEADER(long releveNr, WorkArea& hab);
  bool headerValue(WorkArea& hab, size_t position, const DbfField& column, const std::string& key, OdbcValue& value);
  void checkMandatory(WorkArea& hab, const std::string& key);
  void copySpecies(long releveNr, WorkArea& hab, WorkArea& abu);
  void copyAssocia(long releveNr);

  // The lookup tables.
  void copyLiterature();
  void copyCoverScales();
  void addAbundanceCode(const std::string& scale, const std::string& code, double percentage);
  void copyPopupList(const std::string& base);

  std::string quoted(const std::string& name) const;
  std::string insertStatement(const std::string& table, const std::vector<std::string>& columns) const;

  OdbcConnection& m_db;
  Meter& m_progress;
  ErrorBatch& m_log;
  const AccessExportOptions& m_options;
  std::vector<DbfField> m_header;   // the columns of headerdata, dates left out
  std::vector<DbfField> m_speciesFields;  // the species fields after the standard four
  std::vector<std::string> m_references;            // codes written to literature (ANSI)
  std::map<std::string, long> m_abundanceIds;       // scale + code to the abundancecodes ID
  std::set<std::string> m_scales;                   // IDs written to abundancescales
  std::set<int> m_speciesUsed;                      // species numbers written to speciesdata
  long m_lastCode = 0;                              // the last abundancecodes ID given
  long m_lookupRows = 0;                            // lookup rows copied, for the progress bar
};
