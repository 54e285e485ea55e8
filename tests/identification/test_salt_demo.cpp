// The salt-marsh key and its table on the sample installation: the relevés
// the key wrote are the columns of the table the export dialog writes.
#include <filesystem>

#include <gtest/gtest.h>

#include "databases/opendatabase.h"
#include "demo_installation.h"
#include "export_front/export.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "foundation/office/xlsx_reader.h"
#include "identification/tsalt.h"
#include "platform/table/work_area.h"
#include "releves/releve_species.h"
#include "releves/selection.h"
#include "salt_fixture.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Species 55 of the sample list (Calluna vulgaris) stands in for a code of group W here.
constexpr int kCoded = 55;

// The caller closes the table once it is filled, which the test does before the key or the export
// runs.
std::unique_ptr<WorkArea> createTable(const std::string& path, const std::vector<DbfField>& fields)
{
  EXPECT_TRUE(WorkArea::create(path, fields).isOk()) << path;
  TableStatus status;
  return WorkArea::open(path, "fill", {false, false}, status);
}

// The key fills SALT2009 in the header table and the export shows it, while the expected columns
// are worked out from the species records alone.
TEST(SaltDemo, TheTableOfTheExportDialogHoldsTheTypesTheKeyWrote)
{
  TempDir dir;
  TestUi ui;
  DemoInstallation demo(dir.path());
  ASSERT_TRUE(demo.ok) << demo.error;
  OACCESS()->programDir = dir.path() + "bin/";
  const std::string salt = dir.path() + "Salt/";
  salt_fixture::writeKeyTables(salt, {{kCoded, "Zoste mar"}}, {{"W", "Zoste mar"}});
  auto types = createTable(salt + "salttypen.dbf", {{"SALT08DEF", 'C', 12, 0}, {"HOOFDTYPE", 'C', 10, 0}});
  types->appendBlank();
  types->putString("SALT08DEF", "Wzm");
  types->putString("HOOFDTYPE", "Water");
  types->close();
  auto order = createTable(salt + "saltspeciesorder.dbf",
                           {{"SPECIES_NR", 'N', 5, 0}, {"LAYER", 'N', 1, 0}, {"SRTGROEP", 'C', 1, 0}});
  order->appendBlank();
  order->putDouble("SPECIES_NR", kCoded);
  order->putDouble("LAYER", 6);
  order->putString("SRTGROEP", "A");
  order->close();

  DbEntry entry = demo.demo();
  std::vector<long> numbers;
  for (long n = entry.firstReleve; n < entry.firstReleve + 8; ++n)
    numbers.push_back(n);
  OSELECT()->Clear();
  demo.select(numbers);
  ASSERT_TRUE(OPENDATABASE_(entry));
  OGLOBAL()->aDbfSels = {entry};
  // dialog is a static hook, so it outlives this test unless reset; it runs the key at once
  // instead of waiting for a user and is cleared after the command.
  TSalt::dialog = [](TSalt& key) {
    SilentMeter meter;
    EXPECT_TRUE(key.Identify(meter));
  };
  SALTIDENTIFICATION();
  TSalt::dialog = nullptr;

  // A relevé with the coded species is "Wzm"; one without any code cannot be placed.
  WorkArea* hab = Workspace::instance().area("hab");
  WorkArea* abu = Workspace::instance().area("abu");
  ASSERT_TRUE(hab && abu && hab->fieldIndex("SALT2009") >= 0);
  std::vector<std::string> expected;
  long unplaced = 0;
  for (const long n : numbers) {
    hab->setOrder("releve_nr");
    hab->seek(ReleveSpecies::key(n));
    ASSERT_TRUE(hab->found()) << n;
    bool coded = false;
    abu->clearScope();
    abu->setOrder("releve_nr");
    // In relevé order the records of one relevé lie together, so the walk may stop at the first
    // other number.
    for (abu->seek(ReleveSpecies::key(n)); abu->found() && !abu->eof() && abu->getDouble("RELEVE_NR") == n; abu->skip())
      coded = coded || abu->getDouble("SPECIES_NR") == kCoded;
    const std::string type = coded ? "Wzm" : "???";
    EXPECT_EQ(xbase_text::trim(hab->getString("SALT2009")), type) << n;
    unplaced += coded ? 0 : 1;
    // "???" sorts before "Water" + "Wzm".
    expected.insert(coded ? expected.end() : expected.begin() + unplaced - 1, type);
  }
  // With only one kind of result the column order would prove nothing.
  ASSERT_GT(unplaced, 0);
  ASSERT_LT(unplaced, static_cast<long>(numbers.size()));

  const std::string file = dir.path() + "salt.xlsx";
  ui.clear();
  // The answer must be queued before the export asks for a file name.
  ui.answerText(file);
  EXPORT_(38);
  const SheetRead read = readXlsx(file);
  ASSERT_TRUE(read.ok) << read.error;
  std::vector<std::string> shown;
  // Relevé columns start at 3, after the label in column 2, so eight relevés fill columns 3 to 10.
  for (int row = 1; row <= read.sheet.rows(); ++row)
    if (read.sheet.cell(row, 2).text == "Salt-code")
      for (int column = 3; column < 3 + static_cast<int>(numbers.size()); ++column)
        shown.push_back(read.sheet.cell(row, column).text);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(ui.texts("info"), std::vector<std::string>{"Salttype niet gevonden in opzoektabel bij " +
                                                       std::to_string(unplaced) +
                                                       " opname(n); zie het berichtenvenster"});
}

} // namespace
