// The handheld project file and the return of handheld relevés, walked
// through their own dialogs in the program as plotdesk starts it.
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "export_front/gui/xml_ce_export_dialog.h"
#include "foundation/gui/qt_ui.h"
#include "foundation/workspace.h"
#include "import/gui/xml_ce_import_dialog.h"
#include "platform/table/work_area.h"
#include "releves/selection.h"
#include "first_hour_frame.h"
#include "modal.h"

namespace {

// Records and declines as the walk's Ui does, but shows the program's own file picker.
class FileChoosingUi : public FirstHourUi
{
public:
  FileChoosingUi() : m_qt(std::make_unique<QtUi>()) { setUi(this); }
  std::string chooseFile(const std::string& filter, const std::string& title, const std::string& folder, bool save,
                         int& chosenFilter) override
  {
    return m_qt->chooseFile(filter, title, folder, save, chosenFilter);
  }

private:
  std::unique_ptr<QtUi> m_qt;
};

bool xmllintAccepts(const std::string& path)
{
  return std::system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()) == 0;
}

long releves()
{
  WorkArea* hab = Workspace::instance().area("hab");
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
    child<QLineEdit>(dialog, "c101")->setText(QString::fromStdString(folder));
    child<QPushButton>(dialog, "c1001")->click();
  });
  ASSERT_TRUE(CommandRegistry::instance().run("_EXPORT:32"));
  settle();
  EXPECT_TRUE(xmllintAccepts(folder + "qdexportce.xml"));
  EXPECT_EQ(ui.texts("alert"),
            std::vector<std::string>{"Copy the QdexportCE.XML file from the folder '" + folder +
                                     "' on the desktop computer\r\nto the '..\\QuadrellCE\\Import' folder on the PocketPC"});

  const long before = releves();
  const std::string returned = testDataDir() + "import/imp_xml_ce/releves_demo.xml";
  {
    FileChoosingUi chooser;
    onModal<XmlCeImportDialog>([&](XmlCeImportDialog* dialog) {
      screenshot(dialog, "import15_dialog");
      child<QCheckBox>(dialog, "c102")->setChecked(false);
      onModal<QFileDialog>([&](QFileDialog* files) {
        EXPECT_EQ(files->windowTitle(), "Select XML file to import");
        EXPECT_TRUE(files->nameFilters().join(";").contains("releves_*.xml"));
        files->selectFile(QString::fromStdString(returned));
        screenshot(files, "import15_file_choice");
        static_cast<QDialog*>(files)->accept();
      });
      child<QPushButton>(dialog, "c1")->click();
    });
    ASSERT_TRUE(CommandRegistry::instance().run("_IMPORT:15"));
    settle();
    EXPECT_EQ(chooser.texts("stop"), std::vector<std::string>{});
  }
  setUi(&ui);
  EXPECT_EQ(releves(), before + 1);
  EXPECT_TRUE(std::filesystem::exists(returned));
}
