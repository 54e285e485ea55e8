// Typing into the entry fields of the export dialogs: the typed keys land in
// the field where the cursor stands and reach the export's option slots.

#include <functional>
#include <memory>
#include <ostream>

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "export_front/export.h"
#include "export_front/gui/fuzphy_dialog.h"
#include "export_front/gui/mulva_dialog.h"
#include "export_front/gui/quadrell_copy_dialog.h"
#include "export_front/gui/releve_sheets_dialog.h"
#include "export_front/gui/sdf_dialog.h"
#include "export_front/gui/taxal_dialog.h"
#include "export_front/gui/xml_export_dialog.h"
#include "foundation/files/option_slots.h"
#include "foundation/text/xbase_text.h"
#include "dialog_test_support.h"
#include "scan_fixture.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// One entry field of one dialog. The dialog is made through a function because it needs the
// exporter of the running test, which does not exist when the table below is built.
struct Case
{
  const char* name;
  std::function<std::unique_ptr<ExportDialog>(EXPORT&)> make;
  int control;
  size_t slot;  // 1-based option slot the field fills
};

// GoogleTest finds this function by the argument's type and uses it to print a case by name
// instead of as raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Wraps the construction of any dialog type; the pointer to T converts to a pointer to the common
// base.
template <class T>
std::function<std::unique_ptr<ExportDialog>(EXPORT&)> make()
{
  return [](EXPORT& e) { return std::make_unique<T>(e); };
}

// Control numbers and slots are separate numberings: the TAXAL title is control 110 but slot 5.
// The last case types into slot 1, which the fixture has already filled with the folder.
const Case kCases[] = {
    {"relevé sheets: output file", make<ReleveSheetsDialog>(), 102, 2},
    {"XML export: output file", make<XmlExportDialog>(), 102, 2},
    {"MULVA: title", make<MulvaDialog>(), 103, 3},
    {"TAXAL: title", make<TaxalDialog>(), 110, 5},
    {"FUZphy: species file", make<FuzphyDialog>(), 103, 3},
    {"SDF: species file", make<SdfDialog>(), 103, 3},
    {"SDF: information file", make<SdfDialog>(), 105, 5},
    {"copy: target database", make<QuadrellCopyDialog>(), 101, 1},
};

class EntryTyping : public ::testing::TestWithParam<Case>
{
protected:
  EntryTyping() { exporter.aInfo = {XbValue::text(export_front::padded(dir.path()))}; }
  TempDir dir;
  TestUi ui;
  ScanFixture fixture{dir.path()};
  EXPORT exporter;
};

TEST_P(EntryTyping, TypedKeysReachTheOptionSlot)
{
  const Case& c = GetParam();
  std::unique_ptr<ExportDialog> dialog = c.make(exporter);
  auto* entry = control<QLineEdit>(*dialog, c.control);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->text(), entry->text().trimmed()) << "the field shows the value without its padding";
  const std::string before = entry->text().toStdString();
  // Moves the cursor behind the default text, so the keys are appended: "qdexport.xml" becomes
  // "qdexport.xmlAuswahl".
  QTest::keyClick(entry, Qt::Key_End);
  QTest::keyClicks(entry, "Auswahl");
  EXPECT_EQ(entry->text().toStdString(), before + "Auswahl");
  dialog->setWriter([](Meter&) {});
  ASSERT_TRUE(dialog->exportNow()) << (ui.shown().empty() ? std::string() : ui.shown().back().text);
  // Trimmed because a slot may carry padding that the field does not show.
  EXPECT_EQ(xbase_text::trim(option_slots::text(exporter.aInfo, c.slot)), before + "Auswahl");
}

// Uses the index as the test name, since GoogleTest accepts only letters, digits and underscores
// there and the case names contain blanks and colons.
INSTANTIATE_TEST_SUITE_P(ExportDialogs, EntryTyping, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::to_string(info.index); });

} // namespace
