/*
 * Exports a species list to text files and compares them byte for byte with expected contents. The
 * fixture builds the list, makes it current and calls the exporter with a layout number, once for
 * a plain list and once for a scrambled one. A second test runs the whole command with prepared
 * answers and checks that the list's order and current record are as before.
 */
#include <gtest/gtest.h>

#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "species/flora_dialogs.h"
#include "species/flora_export.h"
#include "species/species_list_table.h"
#include "species_fixture.h"

namespace {

// Three rows in record order: an accepted row with a code, its synonym, and an accepted row without a code.
std::vector<TaxonRow> exportRows()
{
  return {{12, "POA ANN", "Poa annua", "Poa annua", false, 12, "Poa annua L.\r\nsecond line"},
          {50001, "POA ANN", "Poa annua", "Poa vulgaris", true, 12},
          {7, "", "Carex b\xEBx", "Carex b\xEBx", false, 7}};
}

// Resizing would also cut a longer text, so the width must be at least the length of the text
// given.
std::string pad(std::string text, size_t width)
{
  text.resize(width, ' ');
  return text;
}

class ListExport : public SpeciesFixture
{
protected:
  // The list is made current first because the exporter works on its open area. The file name
  // depends on the layout alone, so the second list is written over the files of the first.
  std::string exported(const std::string& list, int layout, bool scrambled)
  {
    EXPECT_TRUE(flora.Set(list));
    const std::string file = dir.file("list" + std::to_string(layout) + ".txt");
    EXPECT_TRUE(EXPORTFLORA_(*Workspace::instance().area(list), scrambled, file, layout, nullptr));
    return TempDir::read(file);
  }
};

} // namespace

TEST_F(ListExport, TheThreeLayoutsByteForByte)
{
  const std::string oemName = codepage::ansiToOem("Carex b\xEBx");
  // Sorted by name, which puts Carex first although it is the last record. A missing code still
  // takes its seven columns, and the line break in the author text becomes two blanks so that a
  // row stays on one line.
  const std::string full =
      "  " + std::string("    7 ") + "        " + pad("Carex b\xEBx", 56) + " " + pad("", 56) + " " + "\r\n" +
      "     12 POA ANN " + pad("Poa annua", 56) + " " + pad("", 56) + " Poa annua L.  second line\r\n" +
      "S 50001 POA ANN " + pad("Poa vulgaris", 56) + " " + pad("", 56) + " \r\n";
  const struct
  {
    const char* name;
    int layout;
    std::string expected;
  } cases[] = {
      {"full list", 1, full},
      {"JUICE", 2, "   12POA ANN" + pad("Poa annua", 38) + "\r\n50001POA ANN" + pad("Poa vulgaris", 38) + "\r\n"},
      {"TABWIN", 3, "POA .ANN  Poa annua\r\nPOA .ANN  Poa vulgaris\r\n"},
  };
  // If both code pages gave the same bytes, the comparison could not tell whether the export
  // converts the text.
  ASSERT_NE(oemName, "Carex b\xEBx") << "the fixture must hold a name that differs in the two code pages";
  // Both lists must give the same text, so a scrambled list is exported with readable names.
  for (const bool scrambled : {false, true}) {
    const std::string list = scrambled ? "Locked" : "Meadow";
    makeList(list, exportRows(), true, scrambled);
    for (const auto& c : cases) {
      SCOPED_TRACE(list + " " + c.name);
      EXPECT_EQ(exported(list, c.layout, scrambled), c.expected);
    }
  }
  EXPECT_EQ(std::string("   12POA ANN") + pad("Poa annua", 38), "   12POA ANNPoa annua" + std::string(29, ' '));
}

TEST_F(ListExport, TheCommandAsksLayoutAndFileAndKeepsTheListsPlace)
{
  makeList("Meadow", exportRows());
  ASSERT_TRUE(flora.Set("Meadow"));
  WorkArea* area = Workspace::instance().area("Meadow");
  area->setOrder(kNameOrder);
  // A place that is neither the first record nor the end, so that a restored position can be told
  // from an accidental one.
  area->goTo(2);
  const std::string file = dir.file("Limited.TXT");
  // Choices count from 0, so 2 is the third layout.
  testUi.answerChoice(2);
  testUi.answerText(file);
  ASSERT_TRUE(flora.Export());
  EXPECT_EQ(TempDir::read(file), "POA .ANN  Poa annua\r\nPOA .ANN  Poa vulgaris\r\n");
  EXPECT_EQ(testUi.texts("meter").back(), "Export to " + codepage::lower(file));
  EXPECT_EQ(codepage::lower(area->order()), kNameOrder);
  EXPECT_EQ(area->recno(), 2u);

  testUi.answerCancel();
  EXPECT_FALSE(flora.Export()) << "Cancel in the layout dialog";
  // The layout has to be answered first, or the file question would not be reached.
  testUi.answerChoice(0);
  testUi.answerCancel();
  EXPECT_FALSE(flora.Export()) << "Cancel in the file dialog";
}
