#pragma once
// Relevé databases with chosen species and covers, a cover scale of exact percentages, and a species list with its ecological side table.

#include <map>
#include <string>
#include <vector>

#include "foundation/dictionary/tcover.h"
#include "platform/table/dbf_file.h"
#include "species/eco_config.h"
#include "species_fixture.h"

namespace analysis_fixture {

struct Record
{
  int species;
  std::string code;  // a code of scale "01" (see scales())
  int layer = 6;
};

struct Releve
{
  long number;
  std::vector<Record> records;
  std::string date = "20240501";
  std::string scale = "01";
};

// A relevé by its header values (field name -> text as stored) and its species records.
struct HeaderRow
{
  long number;
  std::map<std::string, std::string> values;
  std::vector<Record> records;
};
// Writes qdhabita with the fields `header` (RELEVE_NR first), qdabund and
// remarks into `folder` (created).
void writeTables(const std::string& folder, const std::vector<DbfField>& header, const std::vector<HeaderRow>& rows);

// Scale "01": codes a 75, b 25, c 50, d 0.5, e 100, f 30, g 10, h 20, i 40, z 0 (%).
const CoverScaleList& scales();
// Writes qdhabita, qdabund and remarks into `folder` (created); the header
// table gets `extraHeader` after its own fields, left empty.
void writeDatabase(const std::string& folder, const std::vector<Releve>& releves,
                   const std::vector<DbfField>& extraHeader = {});
// Opens them under hab, abu and rem (prefix "_" gives _hab, _abu, _rem).
bool openDatabase(const std::string& folder, const std::string& prefix = "");

// One row of a side table: the species number and the texts of the further fields.
struct EcoRow
{
  int species;
  std::vector<std::string> values;
};
// Writes zudidedo.dbf (SPECIES_NR N 5, then `fields`) and, unless `config`
// is false, zudidedo.set with SPECIES_NR as key and every further field
// calculated (short alias its first four letters).
void writeEcoTable(const std::string& listFolder, const std::vector<DbfField>& fields, const std::vector<EcoRow>& rows,
                   bool config = true);

} // namespace analysis_fixture

// A species folder (SpeciesFixture) with a database folder beside it.
class AnalysisTest : public SpeciesFixture
{
protected:
  AnalysisTest();
  // Makes the database "Heide" of `releves`, opens it and makes it the open one.
  void openReleves(const std::vector<analysis_fixture::Releve>& releves, const std::vector<DbfField>& extraHeader = {});
  // Moves hab to a relevé.
  void goToReleve(long number);

  std::string database;
};
