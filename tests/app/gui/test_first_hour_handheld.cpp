// The handheld project file and the return of handheld relevés, walked
// through their own dialogs in the program as plotdesk starts it.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "export_front/gui/xml_ce_export_dialog.h"
#include "foundation/tables/workspace.h"
#include "import/gui/xml_ce_import_dialog.h"
#include "platform/table/work_area.h"
#include "releves/selection.h"
#include "first_hour_frame.h"
#include "modal.h"

namespace {

// Records and declines as the walk's Ui does, and picks `answer` when asked for a file.
class FileChoosingUi : public FirstHourUi
{
public:
  // Constructing the object makes it the program's Ui, so it must outlive the commands run
  // meanwhile, and another Ui has to be set once it is gone.
  explicit FileChoosingUi(std::string answer) : m_answer(std::move(answer)) { setUi(this); }
  std::string chooseFile(const std::string& filter, const std::string& title, const std::string&, bool save,
                         int&) override
  {
    // Each request is recorded before the same fixed answer is returned; the integer reference is
    // left untouched.
    asked.push_back({filter, title, save});
    return m_answer;
  }
  struct Asked
  {
    std::string filter;
    std::string title;
    bool save;
  };
  std::vector<Asked> asked;

private:
  std::string m_answer;
};

bool xmllintAccepts(const std::string& path)
{
  // Only exit status 0 counts, so a missing xmllint also gives false. The quotes keep a path with
  // spaces in one piece; the path itself must hold no single quote.
  return std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()) == 0;
}

long releves()
{
  WorkArea* hab = Workspace::instance().area("hab");
  // Without an open header table the result is -1, which differs from the 0 of an empty one.
  return hab ? static_cast<long>(hab->recCount()) : -1;
}

} // namespace

TEST_F(FirstHour, HandheldProjectFileAndReturnedRelevesGoThroughTheirDialogs)
{
  ASSERT_NO_FATAL_FAILURE(open(demo));
  OSELECT()->AddRows({1, 2, 3, 4, 5}, demo.name, OGLOBAL()->SetFolder(demo), demo.area);
  const std::string folder = dir.path() + "handheld/";
  std::filesystem::create_directories(folder);

  onModal<XmlCeExportDialog>([&](XmlCeExportDialog* dialog) {
    screenshot(dialog, "export32_dialog");
    // The folder ends in a slash because the file name is appended to it directly below.
    child<QLineEdit>(dialog, "c101")->setText(QString::fromStdString(folder));
    child<QPushButton>(dialog, "c1001")->click();
  });
  ASSERT_TRUE(CommandRegistry::instance().run("_EXPORT:32"));
  settle();
  EXPECT_TRUE(xmllintAccepts(folder + "qdexportce.xml"));
  // Comparing the whole list also proves that no other alert was given.
  EXPECT_EQ(ui.texts("alert"),
            std::vector<std::string>{"Copy the QdexportCE.XML file from the folder '" + folder +
                                     "' on the desktop computer\r\nto the '..\\QuadrellCE\\Import' folder on the PocketPC"});

  // Counted before the import, since the demo already holds relevés and only the difference
  // matters.
  const long before = releves();
  const std::string returned = testDataDir() + "import/imp_xml_ce/releves_demo.xml";
  {
    FileChoosingUi chooser(returned);
    onModal<XmlCeImportDialog>([&](XmlCeImportDialog* dialog) {
      screenshot(dialog, "import15_dialog");
      child<QCheckBox>(dialog, "c102")->setChecked(false);
      child<QPushButton>(dialog, "c1")->click();
    });
    ASSERT_TRUE(CommandRegistry::instance().run("_IMPORT:15"));
    settle();
    EXPECT_EQ(chooser.texts("stop"), std::vector<std::string>{});
    // Stops the test here unless exactly one file was asked for, so that the entry read below
    // exists.
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0].title, "Select XML file to import");
    EXPECT_NE(chooser.asked[0].filter.find("releves_*.xml"), std::string::npos);
    EXPECT_FALSE(chooser.asked[0].save);
  }
  // The chooser ended with the block above, so the fixture's own Ui goes back in before anything
  // else can report to it.
  setUi(&ui);
  EXPECT_EQ(releves(), before + 1);
  // The import leaves its source file in place.
  EXPECT_TRUE(std::filesystem::exists(returned));
}
