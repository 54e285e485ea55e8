// A species list imported from a dBase table and exported, a popup list edited and a field
// added to the demo database, each through its own dialogs in plotdesk as it starts.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <deque>
#include <string>

#include <gtest/gtest.h>

#include "databases/gui/edit_popups_dialog.h"
#include "databases/gui/modify_structure_dialog.h"
#include "first_hour_frame.h"
#include "foundation/tables/workspace.h"
#include "modal.h"
#include "platform/table/work_area.h"
#include "species/flora.h"
#include "species/gui/export_species_list_dialog.h"
#include "species/gui/import_species_list_dialog.h"

namespace {

// Records and declines as the walk's Ui does, and picks the queued files when asked for one.
class FileQueueUi : public FirstHourUi
{
public:
  // Construction calls setUi with this object, so the moment it is created decides which Ui
  // answers the program.
  FileQueueUi() { setUi(this); }
  // The title is recorded even when no file is left, so a test can see that a chooser was asked
  // for. Each request uses up one queued path. With the queue empty the answer is an empty string,
  // and the last argument is left as it came.
  std::string chooseFile(const std::string&, const std::string& title, const std::string&, bool, int&) override
  {
    asked.push_back(title);
    if (files.empty())
      return {};
    const std::string file = files.front();
    files.pop_front();
    return file;
  }
  std::deque<std::string> files;
  std::vector<std::string> asked;
};

class Lists : public FirstHour
{
protected:
  void SetUp() override
  {
    FirstHour::SetUp();
    // Created after the base set-up, so that its setUi call is the later one and file choosers
    // draw on the queue.
    files = std::make_unique<FileQueueUi>();
  }
  void TearDown() override
  {
    // The base tear-down goes first, while the registered Ui still exists. Resetting the pointer
    // earlier would leave anything that reports during the tear-down with a destroyed object.
    FirstHour::TearDown();
    files.reset();
  }

  std::unique_ptr<FileQueueUi> files;
};

QPushButton* button(QWidget* d, const char* name) { return child<QPushButton>(d, name); }

} // namespace

TEST_F(Lists, AListIsImportedFromATableAndExported)
{
  const std::string source = dir.file("heath.dbf");
  ASSERT_TRUE(WorkArea::create(source, {{"TAXON", 'C', 40, 0}, {"SYN", 'L', 1, 0}}).isOk());
  {
    // The inner block closes the area before the import opens the same table.
    TableStatus status;
    auto area = WorkArea::open(source, "fill", {false, false}, status);
    // Three records, of which only the middle one has SYN true, so the import meets both values of
    // the synonym column.
    for (const auto& [name, synonym] : {std::pair<const char*, bool>{"Calluna vulgaris", false},
                                        {"Erica vulgaris", true}, {"Erica tetralix", false}}) {
      area->appendBlank();
      area->putString("TAXON", name);
      area->putBool("SYN", synonym);
    }
    area->close();
  }
  // Just one path is queued here. The export path follows after the import, so that neither dialog
  // can take the other's file.
  files->files = {source};
  // The handler is registered before the command runs, because a modal dialog holds up its caller
  // until it is closed.
  onModal<ImportSpeciesListDialog>([](ImportSpeciesListDialog* d) {
    QTest::keyClicks(child<QLineEdit>(d, "c24"), "Heath");
    child<QCheckBox>(d, "c16")->setChecked(true);
    // On a combo box that is not editable, setCurrentText picks the entry with this text and
    // changes nothing if there is none, so SYN has to be among the columns offered by then.
    child<QComboBox>(d, "c17")->setCurrentText("SYN");
    button(d, "c1")->click();
  });
  ASSERT_TRUE(CommandRegistry::instance().run("FLORA:ImportDlg"));
  settle();
  const std::vector<std::string>& lists = OFLORA()->aFloras;
  ASSERT_NE(std::find(lists.begin(), lists.end(), "Heath"), lists.end());

  // The editor of the new list, from the recently used lists, writes it out.
  const std::string exported = dir.file("heath.txt");
  files->files = {exported};
  onModal<QDialog>([](QDialog* editor) {
    EXPECT_EQ(editor->objectName(), "Species_Edit");
    // Registered from within the editor's handler and before the click on c107, which brings up
    // the export dialog. The editor itself is left through c2 afterwards.
    onModal<ExportSpeciesListDialog>([](ExportSpeciesListDialog* d) { button(d, "c1")->click(); });
    button(editor, "c107")->click();
    button(editor, "c2")->click();
  });
  ASSERT_TRUE(CommandRegistry::instance().run("OPENMRUSPECIES:Heath"));
  settle();
  const std::string text = TempDir::read(exported);
  EXPECT_NE(text.find("S 50001 "), std::string::npos) << text;
  EXPECT_NE(text.find("Erica tetralix"), std::string::npos) << text;
  // Covers the import and the export together, as the recorded messages are not cleared in
  // between.
  EXPECT_TRUE(files->texts("alert").empty() && files->texts("stop").empty());
}

TEST_F(Lists, APopupListIsEditedAndAFieldAddedToTheDemo)
{
  onModal<EditPopupsDialog>([](EditPopupsDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Edit popup list 'Countries'");
    button(d, "c102")->click();
    auto* grid = child<QTableView>(d, "c101");
    // The new row has no code yet, so it comes first; its code then moves it.
    EXPECT_TRUE(grid->model()->setData(grid->model()->index(0, 1), "Nowhere"));
    // The code has to be written last. Writing it first would move the row, and index(0, 1) could
    // then put the name into another country's row.
    EXPECT_TRUE(grid->model()->setData(grid->model()->index(0, 0), "XX"));
    button(d, "c2")->click();
  });
  ASSERT_TRUE(CommandRegistry::instance().run("OPENMRUPOPUP:Countries"));
  settle();
  bool found = false;
  // Both cells must match in the same row; a code and a name found in different rows do not count.
  for (const PopupRow& row : OGLOBAL()->aHelpLst[1])
    found = found || (row[0].asText() == "XX" && row[1].asText() == "Nowhere");
  EXPECT_TRUE(found) << "the lists are loaded again with the new country";

  ASSERT_NO_FATAL_FAILURE(open(demo));
  // Only the count is kept, not the area, because changing the structure closes the database and
  // opens it again. The area is looked up anew afterwards.
  const uint32_t releves = Workspace::instance().area("hab")->recCount();
  onModal<ModifyStructureDialog>([](ModifyStructureDialog* d) {
    // The search is limited to the first tab page, so a control with the same number on another
    // page cannot be picked by mistake.
    QWidget* page = child<QTabWidget>(d, "c151")->widget(0);
    QTest::keyClicks(child<QLineEdit>(page, "c110"), "soil");
    child<QSpinBox>(page, "c130")->setValue(12);
    button(d, "c150")->click();
    button(d, "c220")->click();
  });
  ASSERT_TRUE(CommandRegistry::instance().run("MODISTRUCT"));
  settle();
  WorkArea* hab = Workspace::instance().area("hab");
  ASSERT_NE(hab, nullptr) << "the demo is open again";
  // The name was typed in lower case and is looked up in upper case. Zero is a valid position; a
  // negative index means that the field is not there.
  EXPECT_GE(hab->fieldIndex("SOIL"), 0);
  EXPECT_EQ(hab->recCount(), releves);
  EXPECT_TRUE(hab->shared());
  EXPECT_NE(header(), nullptr) << "with its header window";
  screenshot(frame.get(), "demo_with_soil");
}
