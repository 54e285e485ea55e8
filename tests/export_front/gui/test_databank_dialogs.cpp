#include <filesystem>

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

#include <gtest/gtest.h>

#include "databank/darwin_core_options.h"
#include "databank/exp_access.h"
#include "databank/exp_xml_esveg.h"
#include "dialog_test_support.h"
#include "export_front/export.h"
#include "export_front/export_writers.h"
#include "export_front/gui/access_export_dialog.h"
#include "export_front/gui/darwin_core_dialog.h"
#include "export_front/gui/esveg_export_dialog.h"
#include "export_front/gui/esveg_mapping_model.h"
#include "export_front/gui/export_commands.h"
#include "foundation/files/option_slots.h"
#include "foundation/ui/gui/qt_convert.h"
#include "platform/ini/ini_file.h"
#include "platform/table/work_area.h"
#include "scan_fixture.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

class DatabankDialogs : public ::testing::Test
{
protected:
  DatabankDialogs()
  {
    // The first slot holds the padded target folder before a dialog opens; the Darwin Core test
    // finds the same padded text again in its folder option.
    exporter.aInfo = {XbValue::text(export_front::padded(dir.path() + "out/"))};
    exporter.aEncoding = export_front::encodings();
  }
  // Presses Export with a writer that only notes that it ran; false when a check refused.
  bool exportNow(ExportDialog& dialog)
  {
    // Cleared on each call, because some tests press Export several times on one dialog and a
    // refused attempt must not inherit the flag of an earlier one.
    ran = false;
    dialog.setWriter([this](Meter&) { ran = true; });
    // True needs both: the dialog reports success and the writer was really called.
    return dialog.exportNow() && ran;
  }
  void headerFields(int count)
  {
    // Starts from the standard header fields and appends numeric fields EXTRA1, EXTRA2 and so on.
    // A count of 0 leaves only standard fields, which is the case in which the dialogs disable the
    // choices for extra fields.
    exporter.aCumHabFlds = fieldsOf(testDictionary(0).header);
    for (int i = 1; i <= count; ++i)
      exporter.aCumHabFlds.push_back({"EXTRA" + std::to_string(i), 'N', 4, 0});
  }
  // A mapping of the survey export as the dialog gets it: a stratum row, a
  // measured stratum row, a plain row, and a cover row.
  void mapping()
  {
    // The tests address these rows by index: 0 needs a stratum, 1 a field with a measure and a
    // stratum, 2 a plain field or a default value. The last member is the default value, held as
    // blanks of a fixed width per row (2, 20 and 4 here), and a cleared default must return to
    // that width.
    EsvegMapping& m = exporter.aEsvegMapping;
    m.plotRows = {{"stratumCode", "varchar_2", "st", "Observation", "Stratum", "", "", "  "},
                  {"stratumHeight", "float", "m", "Observation", "Height", "", "", std::string(20, ' ')},
                  {"soilPh", "tinyint", "", "Observation", "Soil pH", "", "", "    "}};
    m.coverRows = {{"sociability", "tinyint", "", "Cover", "Sociability", "", "", "    "}};
  }
  TempDir dir;
  TestUi ui;
  // Built from dir.path(), so dir has to be declared before it; members are constructed in the
  // order of declaration.
  ScanFixture fixture{dir.path()};
  EXPORT exporter;
  bool ran = false;
};

// Two dialogs are built on the same exporter, first with standard fields only and then with extra
// ones, to show that the structure choices follow the field lists.
TEST_F(DatabankDialogs, AccessDialogDefaultsAndSlots)
{
  headerFields(0);
  exporter.aCumAbuFlds = fieldsOf(testDictionary(0).species);
  {
    // The inner scope destroys this dialog before the field lists change, so the second one starts
    // from the new lists.
    AccessExportDialog dialog(exporter);
    EXPECT_EQ(dialog.objectName(), "Dialog_Export_Access");
    EXPECT_EQ(control<QLineEdit>(dialog, 102)->text().trimmed(), "qdexport.mdb");
    EXPECT_TRUE(control<QCheckBox>(dialog, 103)->isChecked());
    EXPECT_TRUE(control<QCheckBox>(dialog, 104)->isChecked());
    // Without extra fields there is nothing to choose: all four structure buttons are disabled,
    // yet 106 and 109 stay checked so that the options still get a value.
    for (const int number : {106, 107, 109, 110})
      EXPECT_FALSE(control<QRadioButton>(dialog, number)->isEnabled()) << number;
    EXPECT_TRUE(control<QRadioButton>(dialog, 106)->isChecked());
    EXPECT_TRUE(control<QRadioButton>(dialog, 109)->isChecked());
  }
  headerFields(2);
  exporter.aCumAbuFlds.push_back({"SOCIAB", 'N', 1, 0});
  AccessExportDialog dialog(exporter);
  screenshot(dialog, "dialog_export_access.png");
  // Two extra header fields move the preselection from 106 to 107, and the extra species field
  // enables 110.
  EXPECT_TRUE(control<QRadioButton>(dialog, 107)->isChecked());
  EXPECT_TRUE(control<QRadioButton>(dialog, 110)->isEnabled());
  // Picks the first species structure while the header keeps its preselected second one. The
  // options must therefore read 2 and 1, which would expose swapped groups.
  control<QRadioButton>(dialog, 109)->setChecked(true);
  control<QCheckBox>(dialog, 103)->setChecked(false);
  ASSERT_TRUE(exportNow(dialog));
  const AccessExportOptions o = AccessExportOptions::fromInfo(exporter.aInfo);
  EXPECT_EQ(o.file, "qdexport.mdb");
  EXPECT_FALSE(o.popupLists);
  EXPECT_EQ(o.headerStructure, 2);
  EXPECT_EQ(o.speciesStructure, 1);
  EXPECT_TRUE(o.speciesList);
  // Reads the raw slot too, so the position in the list is checked and not only the value that
  // fromInfo decodes.
  EXPECT_EQ(option_slots::number(exporter.aInfo, 7), 1);
}

TEST_F(DatabankDialogs, SurveyDialogShowsTheMappingAndTheFieldsItCanMap)
{
  headerFields(2);
  exporter.aCumAbuFlds = fieldsOf(testDictionary(0).species);
  exporter.aCumAbuFlds.push_back({"SOCIAB", 'N', 1, 0});
  mapping();
  EsvegExportDialog dialog(exporter);
  dialog.resize(900, 600);
  screenshot(dialog, "dialog_export_xml_esveg.png");
  EXPECT_EQ(control<QLineEdit>(dialog, 102)->text().trimmed(), "qdexport.xml");
  EXPECT_TRUE(control<QCheckBox>(dialog, 106)->isChecked());
  EXPECT_LE(control<QLineEdit>(dialog, 103)->text().size(), 6);
  QTableView* plots = control<QTableView>(dialog, 105);
  QTableView* covers = control<QTableView>(dialog, 136);
  // Both tables are dereferenced from here on, so a missing one has to end the test.
  ASSERT_TRUE(plots && covers);
  EXPECT_TRUE(plots->isEnabled());
  EXPECT_EQ(plots->model()->rowCount(), 3);
  // The fourth column is titled differently because a plot element can map to a stratum or a
  // field, a cover element only to a field.
  EXPECT_EQ(plots->model()->headerData(3, Qt::Horizontal).toString(), "Quadrell stratum/field");
  EXPECT_EQ(covers->model()->headerData(3, Qt::Horizontal).toString(), "Quadrell field");
  const auto* model = static_cast<EsvegMappingModel*>(plots->model());
  const auto choices = model->mappingChoices();
  // 1 empty choice, 9 strata and the 2 extra header fields make 12. Strata come before fields, so
  // index 6 is a stratum and the last entry is EXTRA2.
  ASSERT_EQ(choices.size(), 1u + 9u + 2u);
  EXPECT_EQ(choices[6].second, "hl - Herb layer");
  EXPECT_EQ(choices.back().first, "EXTRA2");
  const auto coverChoices = static_cast<EsvegMappingModel*>(covers->model())->mappingChoices();
  // The cover table offers no strata, just the empty choice and the one non-standard species
  // field.
  EXPECT_EQ(coverChoices, (std::vector<std::pair<std::string, std::string>>{{"", ""}, {"SOCIAB", "SOCIAB"}}));
  // Constructing the tester runs its consistency checks over the model; in this mode it reports
  // through Qt's warning log.
  QAbstractItemModelTester tester(plots->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
}

TEST_F(DatabankDialogs, SurveyFieldsText)
{
  // The caption counts the fields, switches between singular and plural, and lists the names in
  // lower case. The blank before the bracket appears in the zero case alone, and the texts are
  // compared exactly.
  const struct
  {
    std::vector<std::string> fields;
    const char* text;
  } kCases[] = {
      {{}, "Mapping of ESVeg elements to non-standard Quadrell fields (0 fields)"},
      {{"SOIL"}, "Mapping of ESVeg elements to non-standard Quadrell fields(1 field: soil)"},
      {{"SOIL", "PLOT_ID"}, "Mapping of ESVeg elements to non-standard Quadrell fields(2 fields: soil, plot_id)"}};
  for (const auto& c : kCases)
    EXPECT_EQ(EsvegExportDialog::fieldsText(c.fields), c.text);
  headerFields(0);
  mapping();
  EsvegExportDialog dialog(exporter);
  // The mapping has rows here, but with no extra header field the plot table stays disabled.
  EXPECT_FALSE(control<QTableView>(dialog, 105)->isEnabled());
}

// Edits cells through the model, as the table view would. A refused value is shown by an alert and
// an empty cell, not by setData returning false.
TEST_F(DatabankDialogs, SurveyCellsAreCheckedAsTheyAreEdited)
{
  headerFields(1);
  mapping();
  EsvegExportDialog dialog(exporter);
  QAbstractItemModel* model = control<QTableView>(dialog, 105)->model();
  // A reference into the exporter: the model writes its edits straight to this mapping, which the
  // check on rows[2] after the loop relies on.
  std::vector<EsvegMappingRow>& rows = exporter.aEsvegMapping.plotRows;
  struct Case
  {
    int row, column;
    const char* value;
    // The text the cell returns for editing afterwards; a null alert below means the edit must
    // pass silently.
    const char* kept;
    const char* alert;
  };
  // The cases share one model and depend on their order. For row 2, " -7 " is stored as -7 and
  // then blocks mapping to EXTRA1; clearing the default lets the same mapping through; and the
  // mapping in turn blocks the default 5. A field and a default value exclude each other.
  const Case kCases[] = {
      {0, EsvegMappingModel::Mapping, "EXTRA1", "", "You must select a stratum for this ESVeg element"},
      {0, EsvegMappingModel::Mapping, "hl", "hl", nullptr},
      {1, EsvegMappingModel::Mapping, "t1", "", "You must select a Quadrell field for this ESVeg element"},
      {1, EsvegMappingModel::Measure, "cm", "cm", nullptr},
      {2, EsvegMappingModel::Measure, "cm", "", "No need to select a measure for this ESVeg element"},
      {2, EsvegMappingModel::DefaultValue, "200", "", "Incorrect value"},
      {2, EsvegMappingModel::DefaultValue, "1.5", "", "Incorrect value"},
      {2, EsvegMappingModel::DefaultValue, " -7 ", "-7", nullptr},
      {2, EsvegMappingModel::Mapping, "EXTRA1", "", "You have already defined a default value to map with"},
      {2, EsvegMappingModel::DefaultValue, "", "", nullptr},
      {2, EsvegMappingModel::Mapping, "EXTRA1", "EXTRA1", nullptr},
      {2, EsvegMappingModel::DefaultValue, "5", "", "You have already selected a Quadrell field to map with"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.row) + "/" + std::to_string(c.column) + " " + c.value);
    // Drops the alerts of the previous case, so the comparison below sees those of this edit
    // alone.
    ui.clear();
    ASSERT_TRUE(model->setData(model->index(c.row, c.column), QString(c.value)));
    EXPECT_EQ(model->data(model->index(c.row, c.column), Qt::EditRole).toString().toStdString(), c.kept);
    EXPECT_EQ(ui.texts("alert"), c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{});
  }
  // The refused 5 leaves the stored default at its four blanks, although the edit role returned an
  // empty text.
  EXPECT_EQ(rows[2].defaultValue, "    ");
  // Without the edit role the model gives the display text, "centimeters", for the stored code
  // "cm".
  EXPECT_EQ(model->data(model->index(1, EsvegMappingModel::Measure)).toString(), "centimeters");
}

// Each attempt repairs just the problem reported before, which pins the order of the checks:
// project code, then measure, then stratum.
TEST_F(DatabankDialogs, SurveyExportChecksProjectMeasuresAndStrata)
{
  headerFields(1);
  mapping();
  EsvegExportDialog dialog(exporter);
  std::vector<EsvegMappingRow>& rows = exporter.aEsvegMapping.plotRows;
  control<QLineEdit>(dialog, 103)->setText("");
  EXPECT_FALSE(exportNow(dialog));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"You must enter a project code"});
  control<QLineEdit>(dialog, 103)->setText("Dunes1");
  // Changes the exporter's mapping behind the open dialog. The export must notice it, so its
  // checks work on this mapping and not on a copy made at construction.
  rows[1].mapping = "EXTRA1";
  ui.clear();
  EXPECT_FALSE(exportNow(dialog));
  EXPECT_EQ(ui.texts("alert"),
            std::vector<std::string>{"Problem with Quadrell field 'EXTRA1': select an appropriate value for 'measure'"});
  rows[1].measure = "cm";
  ui.clear();
  EXPECT_FALSE(exportNow(dialog));
  EXPECT_EQ(ui.texts("alert"),
            std::vector<std::string>{"Problem with Quadrell field 'EXTRA1': also select an appropriate stratum"});
  // The height in row 1 also needs to know its stratum; mapping row 0 to "hl" supplies it and
  // removes the last objection.
  rows[0].mapping = "hl";
  // The box starts checked, so clearing it proves that the state of the control reaches the slot.
  control<QCheckBox>(dialog, 106)->setChecked(false);
  ASSERT_TRUE(exportNow(dialog));
  const EsvegOptions o = EsvegOptions::fromInfo(exporter.aInfo);
  EXPECT_EQ(o.projectCode, "Dunes1");
  EXPECT_FALSE(o.validate);
}

TEST_F(DatabankDialogs, SurveyExportWithoutMappingTableStopsBeforeTheDialog)
{
  // Puts the option dialogs in the table that export_writers::dialog looks up by name; before that
  // the lookup below has nothing to find.
  registerExportCommands();
  const export_writers::OptionDialog* show = export_writers::dialog("Dialog_Export_Xml_ESVeg");
  ASSERT_NE(show, nullptr);
  // This test skips mapping(), so the function must return false after a stop message, without
  // waiting for input.
  EXPECT_FALSE((*show)(exporter, *export_writers::find(34)));
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"Unable to create export file"});
  // The registered dialogs live outside the fixture and would otherwise stay for later tests.
  export_writers::removeDialogs();
}

TEST_F(DatabankDialogs, DarwinCoreDialogKeepsItsPreferencesAndFillsTheSlots)
{
  // Five fields plus an empty first entry give the six items counted in the field boxes, so index
  // 2 is LONGITUDE, 3 LATITUDE, 4 PRECISION and 5 PLACE.
  for (const char* name : {"RELEVE_NR", "LONGITUDE", "LATITUDE", "PRECISION", "PLACE"})
    exporter.aComHabFlds.push_back(makeDef(2, name, 'C', 10));
  std::string error;
  const std::string ini = fixture.env.access.cIniFile;
  // Preferences and the language table must exist before the dialog is constructed, which is when
  // it reads them.
  IniFile::write(ini, "PreferencesDarwinCore", "InstitutionName", "Dune Institute");
  WorkArea::create(fixture.env.access.cPopUpDir + "Languages.dbf", {{"CODE", 'C', 3, 0}, {"DESCRIPTIO", 'C', 40, 0}});
  {
    TableStatus status;
    auto lang = WorkArea::open(fixture.env.access.cPopUpDir + "Languages.dbf", "fill", {false, false}, status);
    for (const auto& [code, name] : {std::pair{"en", "English"}, std::pair{"nl", "Dutch"}}) {
      lang->appendBlank();
      lang->putString("CODE", code);
      lang->putString("DESCRIPTIO", name);
    }
    // Closed before the dialog needs the table for its language list.
    lang->close();
  }
  // The preference holds code and description joined as the list shows them, not the bare code.
  IniFile::write(ini, "PreferencesDarwinCore", "Language", "nl - Dutch");
  DarwinCoreDialog dialog(exporter);
  dialog.resize(760, 900);
  screenshot(dialog, "dialog_export_darwincore.png");
  EXPECT_EQ(dialog.windowTitle(), "Export to Darwin Core Archive");
  EXPECT_EQ(control<QLineEdit>(dialog, 116)->text(), "Dune Institute");
  EXPECT_EQ(control<QComboBox>(dialog, 118)->currentText(), "nl - Dutch");
  EXPECT_EQ(control<QComboBox>(dialog, 106)->count(), 6);
  EXPECT_FALSE(control<QCheckBox>(dialog, 122)->isEnabled());
  // A blank text field refuses the export and writes no preference.
  ASSERT_FALSE(exportNow(dialog));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Sorry, the form is not completed"});
  // Preferences are saved after the checks have passed, so a refused export leaves this key empty.
  EXPECT_EQ(IniFile::read(ini, "PreferencesDarwinCore", "GivenName_provider"), "");
  // Entry 116 is missing from this list because the institution name was already filled from the
  // preferences.
  const std::pair<int, const char*> kTexts[] = {{102, "Jan"}, {113, "Smit"}, {111, "jan@example.org"},
                                                {121, "Curator"}, {115, "DI"}, {117, "Heath"}, {127, "ds-1"},
                                                {109, "Plots"}, {120, "heath;dune"}, {123, "None"}, {124, "Plants"},
                                                {125, "Survey"}, {126, "CC-BY"}};
  for (const auto& [number, text] : kTexts)
    control<QLineEdit>(dialog, number)->setText(text);
  // Three of the four field boxes are set; 110 stays empty so that the next attempt is refused for
  // that reason alone.
  control<QComboBox>(dialog, 106)->setCurrentIndex(2);
  control<QComboBox>(dialog, 103)->setCurrentIndex(3);
  control<QComboBox>(dialog, 107)->setCurrentIndex(4);
  ui.clear();
  EXPECT_FALSE(exportNow(dialog)) << "the locality field is still empty";
  control<QComboBox>(dialog, 110)->setCurrentIndex(5);
  control<QCheckBox>(dialog, 104)->setChecked(true);
  ASSERT_TRUE(exportNow(dialog));
  const DarwinCoreOptions o = DarwinCoreOptions::fromInfo(exporter.aInfo);
  EXPECT_EQ(o.longitudeField, 2);
  EXPECT_EQ(o.latitudeField, 3);
  EXPECT_EQ(o.precisionField, 4);
  EXPECT_EQ(o.localityField, 5);
  EXPECT_TRUE(o.sendMail);
  EXPECT_EQ(o.language, "nl - Dutch");
  EXPECT_EQ(o.folder, export_front::padded(dir.path() + "out/"));
  // This export produces no single file to name, and slot 2 carries the fixed text "Dummy".
  EXPECT_EQ(option_slots::text(exporter.aInfo, 2), "Dummy");
  EXPECT_EQ(IniFile::read(ini, "PreferencesDarwinCore", "GivenName_provider"), "Jan");
  EXPECT_EQ(IniFile::read(ini, "PreferencesDarwinCore", "IntellectualRights"), "CC-BY");
}

} // namespace
