#pragma once
// The databank tests' installation: the text exports' databases, the percentage scale, the grid-code link, and the database servers shared by a test program.

#include <string>
#include <vector>

#include "../export/text_export_fixture.h"

class MariaDbServer;

// One row of the identification results: relevé, syntaxon, index (1 to 4), value.
struct ResultRow
{
  long releve;
  std::string syntaxon;
  int index;
  double value;
};

class DatabankTest : public TextExportTest
{
protected:
  DatabankTest();

  // The folder of fixture database `name`.
  std::string folderOf(const std::string& name) const;
  // Writes the identification results (associa.dbf) of database `name`.
  void writeResults(const std::string& name, const std::vector<ResultRow>& rows);
  // The header field `field` of relevé `releve` of database `name` as stored, trimmed.
  std::string headerField(const std::string& name, long releve, const std::string& field) const;
};

// The MariaDB server of the test program, started at the first call in a
// folder of its own and stopped when the program ends.
MariaDbServer& sharedMariaDb();
// Its socket.
std::string sharedMariaDbSocket();
