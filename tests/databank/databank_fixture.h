#pragma once
// The databank tests' installation: the text exports' two databases with the
// sample data dictionary and its popup lists, the percentage scale, the
// grid-code link, and the database server shared by a test program.

#include <string>
#include <vector>

#include "../export/text_export_fixture.h"
#include "foundation/office/odbc_connection.h"

class MariaDbServer;

// One row of the identification results: relevé, syntaxon, index (1 to 4), value.
struct ResultRow
{
  long releve;
  std::string syntaxon;
  int index;
  double value;
};

// One provenance row: relevé, GUID (empty for none), databank quality and
// modification date (yyyymmdd, empty for none).
struct ProvenanceRow
{
  long releve;
  std::string guid;
  int quality = 0;
  std::string modified = {};
};

class DatabankTest : public TextExportTest
{
protected:
  DatabankTest();

  // Loads the sample dictionary and its lists, as start-up does; after the
  // databases are built (building installs the test dictionary).
  void loadDictionary();

  // The folder of fixture database `name`.
  std::string folderOf(const std::string& name) const;
  // Writes the identification results (associa.dbf, in the layout the
  // identification writes) of database `name`.
  void writeResults(const std::string& name, const std::vector<ResultRow>& rows);
  // Writes the provenance table (QdAdmin.dbf) of database `name`.
  void writeProvenance(const std::string& name, const std::vector<ProvenanceRow>& rows);
  // The header field `field` of relevé `releve` of database `name` as stored, trimmed.
  std::string headerField(const std::string& name, long releve, const std::string& field) const;
};

// What a shell command prints on its standard output.
std::string commandOutput(const std::string& command);
// What sqlite3 prints for `sql` on the database file, one row a line, cells joined by "|".
std::vector<std::string> sqliteRows(const std::string& file, const std::string& sql);

// The MariaDB server of the test program, started at the first call in a
// folder of its own and stopped when the program ends.
MariaDbServer& sharedMariaDb();
// Its socket.
std::string sharedMariaDbSocket();
