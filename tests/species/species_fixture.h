#pragma once
// A species folder with small lists built in code, and the manager, access and global objects that read it.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "species/flora.h"
#include "temp_dir.h"
#include "test_ui.h"

// One row of a list fixture; validNr 0 leaves VALID_NR blank.
struct TaxonRow
{
  int number;
  std::string letterCode;
  std::string shortName;
  std::string name;  // ABBREVIAT, readable
  bool synonym = false;
  int validNr = 0;
  std::string author{};
  int group = 0;
};

class SpeciesFixture : public ::testing::Test
{
protected:
  SpeciesFixture();
  ~SpeciesFixture() override;

  // Writes a list's table. `ownNumbers` adds VALID_NR, `scrambled` stores
  // every ABBREVIAT scrambled, `withGroup` adds GROUP.
  void makeList(const std::string& name, const std::vector<TaxonRow>& rows, bool ownNumbers = true,
                bool scrambled = false, bool withGroup = false);
  // The list's folder and table path.
  std::string folder(const std::string& name) const { return species + name + "/"; }
  std::string table(const std::string& name) const { return folder(name) + "species.dbf"; }
  // Stored ABBREVIAT of the row numbered `number`, as bytes on file.
  std::string storedName(const std::string& list, int number) const;
  // Every row of a list's table in record order: {SPECIES_NR, VALID_NR, SYNONYM}.
  std::vector<std::vector<int>> numbers(const std::string& list) const;

  TempDir dir;
  std::string species;
  TestUi testUi;
  ACCESS access;
  GLOBAL global;
  FLORA flora;
};

// A small western European list in the own-number model, with two synonyms.
std::vector<TaxonRow> meadowRows();
