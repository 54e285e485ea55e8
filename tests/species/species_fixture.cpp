#include "species_fixture.h"

#include <filesystem>

#include "foundation/text/cdencode.h"
#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "species/species_list_table.h"

SpeciesFixture::SpeciesFixture()
{
  species = dir.path() + "SPECIES/";
  std::filesystem::create_directories(species);
  std::filesystem::create_directories(dir.path() + "tmp");
  access.cFloraDir = species;
  access.nLevel = 0;
  global.cTempDir = dir.path() + "tmp/";
  setOACCESS(&access);
  setOGLOBAL(&global);
  setOFLORA(&flora);
}

SpeciesFixture::~SpeciesFixture()
{
  Workspace::instance().closeAll();
  setOFLORA(nullptr);
  setOGLOBAL(nullptr);
  setOACCESS(nullptr);
}

void SpeciesFixture::makeList(const std::string& name, const std::vector<TaxonRow>& rows, bool ownNumbers,
                              bool scrambled, bool withGroup)
{
  std::filesystem::create_directories(folder(name));
  std::vector<DbfField> fields = newListFields();
  if (ownNumbers)
    fields.push_back({"VALID_NR", 'N', 5, 0});
  if (withGroup)
    fields.push_back({"GROUP", 'N', 1, 0});
  ASSERT_TRUE(WorkArea::create(table(name), fields).isOk());
  TableStatus status;
  auto area = WorkArea::open(table(name), "fill", {false, false}, status);
  ASSERT_TRUE(area) << status.message();
  for (const TaxonRow& row : rows) {
    area->appendBlank();
    area->putDouble("SPECIES_NR", row.number);
    area->putString("LETTERCODE", row.letterCode);
    area->putString("SHORTNAME", codepage::ansiToOem(row.shortName));
    std::string stored = codepage::ansiToOem(row.name);
    stored.resize(56, ' ');
    area->putString("ABBREVIAT", scrambled ? CDENCODE(stored, kScramblerKey) : stored);
    area->putBool("SYNONYM", row.synonym);
    if (ownNumbers)
      area->putDouble("VALID_NR", row.validNr);
    if (withGroup)
      area->putDouble("GROUP", row.group);
    if (!row.author.empty())
      area->putMemo("AUTHOR", codepage::ansiToOem(row.author));
  }
  ASSERT_TRUE(area->close().isOk());
}

std::string SpeciesFixture::storedName(const std::string& list, int number) const
{
  TableStatus status;
  auto area = WorkArea::open(table(list), "peek", {true, true}, status);
  for (area->goTop(); !area->eof(); area->skip())
    if (intField(*area, "SPECIES_NR") == number)
      return area->getString("ABBREVIAT");
  return {};
}

std::vector<std::vector<int>> SpeciesFixture::numbers(const std::string& list) const
{
  std::vector<std::vector<int>> rows;
  TableStatus status;
  auto area = WorkArea::open(paths::resolve(table(list)), "peek", {true, true}, status);
  if (!area)
    return rows;
  for (area->goTop(); !area->eof(); area->skip())
    rows.push_back({intField(*area, "SPECIES_NR"), intField(*area, "VALID_NR"), area->getBool("SYNONYM") ? 1 : 0});
  return rows;
}

std::vector<TaxonRow> meadowRows()
{
  return {
      {1, "ACHIMIL", "Achillea millefolium", "Achillea millefolium", false, 1, "Achillea millefolium L.", 1},
      {2, "ANTHODO", "Anthoxanthum odoratum", "Anthoxanthum odoratum", false, 2, "Anthoxanthum odoratum L.", 1},
      {3, "ARRHELA", "Arrhenatherum elatius", "Arrhenatherum elatius", false, 3, "", 1},
      {4, "FESTRUB", "Festuca rubra", "Festuca rubra", false, 4, "Festuca rubra L.", 1},
      {50001, "FESTRUB", "Festuca rubra", "Festuca rubra subsp. commutata", true, 4, "", 1},
      {5, "RHYTSQU", "Rhytidiadelphus squa", "Rhytidiadelphus squarrosus", false, 5, "", 3},
      {50002, "RHYTSQU", "Rhytidiadelphus squa", "Hylocomium squarrosum", true, 5, "", 3},
      {6, "CLADPOR", "Cladonia portentosa", "Cladonia portentosa", false, 6, "", 4},
  };
}
