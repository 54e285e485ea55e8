// The demo selection as a species checklist, as herbarium labels and as labels in a template, through the Export menu as a user does it.
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>

#include <set>

#include <xlsxwriter.h>

#include "first_hour_frame.h"
#include "foundation/settings/access.h"
#include "foundation/ui/command_registry.h"
#include "foundation/tables/workspace.h"
#include "foundation/office/xlsx_reader.h"
#include "modal.h"
#include "platform/table/work_area.h"
#include "releves/selection.h"
#include "species/flora.h"

namespace {

// A leaf code of five figures.
std::string leaf(int number)
{
  const std::string figures = std::to_string(number);
  return std::string(5 - figures.size(), '0') + figures;
}

size_t count(const std::string& text, const std::string& what)
{
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

class FirstHourLabels : public FirstHour
{
protected:
  // Runs export `mode`; its dialog gets `step` and then its Export button.
  void exportThrough(int mode, const char* dialogName, const std::function<void(QDialog*)>& step)
  {
    QString shown;
    onModal<QDialog>([&](QDialog* d) {
      shown = d->objectName();
      step(d);
      screenshot(d, d->objectName().toStdString());
      child<QPushButton>(d, "c1001")->click();
    });
    ASSERT_TRUE(CommandRegistry::instance().run("_EXPORT:" + std::to_string(mode)));
    settle();
    EXPECT_EQ(shown, dialogName);
  }

  // Runs the template labels for the first species of the open database's
  // first relevé, with a template of `blocks` blocks whose second line is `secondLine`.
  void runTemplateLabels(const std::string& name, const std::string& secondLine, int blocks)
  {
    WorkArea* abu = Workspace::instance().area("abu");
    ASSERT_NE(abu, nullptr);
    abu->goTop();
    SelectRow row;
    row.number = static_cast<long>(abu->getDouble("SPECIES_NR"));
    row.name = "Query species";
    OFLORA()->aSelectedRows = {row};
    const std::string layout = dir.path() + name;
    lxw_workbook* book = workbook_new(layout.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Labels");
    worksheet_write_string(sheet, 0, 0, "RowBlockCount=2", nullptr);
    worksheet_write_string(sheet, 0, 1, "ColBlockCount=1", nullptr);
    worksheet_write_string(sheet, 0, 2, "BlockCount=1", nullptr);
    for (lxw_row_t block = 0; block < static_cast<lxw_row_t>(blocks); ++block) {
      worksheet_write_string(sheet, 1 + 2 * block, 0, "[SPECIES_NAME]", nullptr);
      worksheet_write_string(sheet, 2 + 2 * block, 0, secondLine.c_str(), nullptr);
    }
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
    ui.chooseNextFile(layout);
    ASSERT_TRUE(CommandRegistry::instance().run("_EXPORT:39"));
    settle();
  }
};

} // namespace

TEST_F(FirstHourLabels, TheDemoSelectionBecomesAChecklistAndLabels)
{
  ASSERT_NO_FATAL_FAILURE(open(demo));
  ASSERT_TRUE(CommandRegistry::instance().run("SELECTION:SelectAll"));
  settle();
  const long selected = OSELECT()->count();
  ASSERT_GT(selected, 0);
  const std::string folder = dir.path() + "exports/";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  OGLOBAL()->cExportDir = folder;

  exportThrough(18, "Dialog_Export_CheckList", [](QDialog* d) { child<QCheckBox>(d, "c109")->setChecked(true); });
  const std::string checklist = TempDir::read(folder + "checklst.txt");
  ASSERT_FALSE(checklist.empty()) << "no checklist in " << folder;
  EXPECT_EQ(checklist.substr(0, checklist.find("\r\n")), "Species no\tSpecies name\tFamily");
  EXPECT_GT(count(checklist, "\r\n"), 10u) << "one line a taxon";

  exportThrough(19, "Dialog_Export_Etikettes", [](QDialog* d) { child<QRadioButton>(d, "c105")->setChecked(true); });
  const std::string labels = TempDir::read(folder + "etikette.txt");
  EXPECT_EQ(count(labels, "no: QD"), static_cast<size_t>(selected));
  EXPECT_EQ(count(labels, "\f"), static_cast<size_t>(selected / 5));
  EXPECT_NE(labels.find(" N   "), std::string::npos) << "northern latitudes";

  // Labels from a template for a species of the first demo relevé, as a query on it leaves the species list.
  ASSERT_NO_FATAL_FAILURE(runTemplateLabels("labels.xlsx", "Collected: [DATE]", 200));
  const std::string stored = OGLOBAL()->cTempDir + "HerbariumEtiquettes.xlsx";
  ASSERT_FALSE(ui.texts("info").empty());
  EXPECT_EQ(ui.texts("info").back(), "The herbarium etiquettes are stored in '" + stored + "'");
  const SheetRead read = readXlsx(stored);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_NE(read.sheet.cell(1, 1).text.find(' '), std::string::npos) << "a species name: " << read.sheet.cell(1, 1).text;
  EXPECT_EQ(read.sheet.cell(2, 1).text.substr(0, 11), "Collected: ");
  EXPECT_NE(read.sheet.cell(2, 1).text, "Collected: [DATE]");
}

// A "[AUTHOR]" cell of the template shows the author's name from the
// dictionary's popup list, with its accented letters, for every label.
TEST_F(FirstHourLabels, TemplateLabelsNameTheAuthorAsTheListSpellsIt)
{
  ASSERT_NO_FATAL_FAILURE(open(demo));
  ASSERT_TRUE(CommandRegistry::instance().run("SELECTION:SelectAll"));
  settle();
  ASSERT_NO_FATAL_FAILURE(runTemplateLabels("authors.xlsx", "[AUTHOR]", 100));
  const SheetRead read = readXlsx(OGLOBAL()->cTempDir + "HerbariumEtiquettes.xlsx");
  ASSERT_TRUE(read.ok) << read.error;
  std::multiset<std::string> authors;
  for (int r = 2; r <= read.sheet.rows(); r += 2)
    if (read.sheet.cell(r, 1).text != "[AUTHOR]")  // blocks no label took keep their template
      authors.insert(read.sheet.cell(r, 1).text);
  EXPECT_GT(authors.count("T\xFCxen"), 0u);
  EXPECT_EQ(authors.count("T\xFCxen") + authors.count("Westhoff") + authors.count("Braun-Blanquet"), authors.size())
      << ::testing::PrintToString(authors);
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR"))
    QFile::copy(QString::fromStdString(OGLOBAL()->cTempDir + "HerbariumEtiquettes.xlsx"),
                QString::fromStdString(std::string(folder) + "/HerbariumEtiquettes.xlsx"));
}

TEST_F(FirstHourLabels, TheEditMenuGivesTheMeanPhylogeneticDistance)
{
  ASSERT_NO_FATAL_FAILURE(open(demo));
  // A phylogeny of the demo's species: two branches below one root.
  WorkArea* abu = Workspace::instance().area("abu");
  ASSERT_NE(abu, nullptr);
  std::set<int> numbers;
  for (abu->goTop(); !abu->eof(); abu->skip())
    numbers.insert(static_cast<int>(abu->getDouble("SPECIES_NR")));
  const std::string table = OACCESS()->cPopUpDir + "phylogen.dbf";
  ASSERT_TRUE(WorkArea::create(table, {{"SPECIES_NR", 'N', 5, 0}, {"PHYLOGEN", 'C', 12, 0}}).isOk());
  {
    TableStatus status;
    auto phylogeny = WorkArea::open(table, "fill", {false, false}, status);
    ASSERT_TRUE(phylogeny);
    for (const int n : numbers)
      for (const std::string& node : {std::string("R"), std::string(n % 2 ? "RA" : "RB"), (n % 2 ? "RA" : "RB") + leaf(n)}) {
        phylogeny->appendBlank();
        phylogeny->putDouble("SPECIES_NR", n);
        phylogeny->putString("PHYLOGEN", node);
      }
    phylogeny->close();
  }
  ASSERT_TRUE(CommandRegistry::instance().run("MEANPHYLOGENETICDISTANCE"));
  settle();
  ASSERT_FALSE(ui.texts("wait").empty());
  EXPECT_EQ(ui.texts("wait").back(), "Calculating mean phylogenitic distance...");
  WorkArea* hab = Workspace::instance().area("hab");
  ASSERT_NE(hab, nullptr);
  ASSERT_GE(hab->fieldIndex("PHYLO_DIST"), 0);
  hab->goTop();
  // Leaves of two branches lie 13 apart, of one branch 3 to 11: every mean lies between.
  const double mean = hab->getDouble("PHYLO_DIST");
  EXPECT_GE(mean, 3);
  EXPECT_LE(mean, 13);
  EXPECT_GT(hab->getDouble("PHYLO_STDV"), 0);
  EXPECT_NE(header(), nullptr) << "the header window stays open";
}
