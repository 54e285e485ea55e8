#pragma once
// The text exports' two-database fixture with the sample data dictionary and its popup lists loaded, for the databank exports.

#include <string>
#include <vector>

#include "../export/text_export_fixture.h"
#include "foundation/office/odbc_connection.h"

class DatabankTest : public TextExportTest
{
protected:
  DatabankTest();

  // Loads the sample dictionary and its lists, as start-up does; after the
  // databases are built (building installs the test dictionary).
  void loadDictionary();

  // The identification results of database `name`: {relevé, syntaxon, index, value} rows.
  struct ResultRow
  {
    long releve;
    std::string syntaxon;
    int index;
    double value;
  };
  void writeAssocia(const std::string& name, const std::vector<ResultRow>& rows);
  // The provenance rows of database `name`: {relevé, GUID, modification date yyyymmdd}.
  struct ProvenanceRow
  {
    long releve;
    std::string guid;
    std::string modified;
  };
  void writeProvenance(const std::string& name, const std::vector<ProvenanceRow>& rows);
  // The folder of database `name`.
  std::string folderOf(const std::string& name) const;
};

// What a shell command prints on its standard output.
std::string commandOutput(const std::string& command);
// What sqlite3 prints for `sql` on the database file, one row a line, cells joined by "|".
std::vector<std::string> sqliteRows(const std::string& file, const std::string& sql);
