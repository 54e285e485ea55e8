#pragma once
// One small database of three relevés with chosen header values and species records, selected with a fourth number it lacks, for the header-data and table exports.

#include <map>
#include <string>
#include <vector>

#include "../export_front/scan_fixture.h"
#include "export/table_species.h"
#include "foundation/log/errors.h"
#include "temp_dir.h"
#include "test_ui.h"

// A species list in memory.
class FakeTableSpecies : public TableSpeciesSource
{
public:
  bool hasIdTaxon() override { return idTaxon; }
  bool hasGroup() override { return true; }
  bool hasNativeNames() override { return false; }
  bool hasAuthors() override { return true; }
  bool recordsLayers() override { return true; }
  std::optional<TableSpeciesRow> row(int species, int layer, bool recordedName) override;
  std::string ecoValue(int species, int field) override;
  std::string ecoDescription(int field) override { return field == 1 ? "Moisture" : "Light"; }
  bool idTaxon = false;
};

// A dictionary entry with its label.
DictEntry labelled(const std::string& name, char type, int length, int decimals, const std::string& label);

class HeaderTableFixture
{
public:
  explicit HeaderTableFixture(const std::string& root);
  ~HeaderTableFixture();

  // The header fields offered to the pickers, by position:
  // 1 RELEVE_NR, 2 TABLE_NR, 3 _YEAR_, 4 REMARKS, 5 ALTITUDE, 6 KM_HOK_X, 7 NR_OF_SPEC, 8 SURF_AREA.
  DictGroup fields;
  // The database's dictionary: the test dictionary with SOCIAB and _ORIG_NAME in the species table.
  DbDictionary dictionary;
  ScanFixture scan;
  FakeTableSpecies species;
  ERRORS log;
  std::string out;  // the export folder
  DbEntry database;  // the database "Heide"

private:
  void fillHeader(const std::string& folder);
  void fillSpecies(const std::string& folder);
};

// The golden file `name` of tests/data/export/<unit>/.
std::string golden(const std::string& unit, const std::string& name);
