/*
 * Shows a form for the metadata of a Darwin Core Archive and moves its contents between the ini
 * file, the widgets and the exporter's aInfo array. The constructor fills the text entries and the
 * language from the ini section. options() is the one place that reads the widgets back;
 * checkOptions() applies its result to a copy of the array, collectOptions() to the array itself
 * after saving the texts to the ini file. The key strings tie these steps together: each must be
 * spelled the same in the constructor and in options().
 */
#include "export_front/gui/darwin_core_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "databank/darwin_core_options.h"
#include "export_front/export.h"
#include "export_front/gui/export_controls.h"
#include "foundation/settings/access.h"
#include "foundation/text/locale_info.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "platform/ini/ini_file.h"

namespace {

constexpr int kHelpTopic = 164;
const char* const kSection = "PreferencesDarwinCore";
constexpr int kShort = 100;
constexpr int kLong = 500;

// Empty when there is no ACCESS object; both users of the path take empty as "no ini file" and
// skip reading or writing.
std::string iniPath()
{
  const ACCESS* access = OACCESS();
  return access ? access->cIniFile : std::string();
}

// Without an ini path every entry starts blank; otherwise surrounding blanks are trimmed before
// the value reaches a widget.
std::string stored(const char* key)
{
  const std::string ini = iniPath();
  return ini.empty() ? std::string() : xbase_text::trim(IniFile::read(ini, kSection, key));
}

} // namespace

DarwinCoreDialog::DarwinCoreDialog(EXPORT& exporter, QWidget* parent)
    : ExportDialog(exporter, "Export to Darwin Core Archive", kHelpTopic, "", parent)
{
  setObjectName("Dialog_Export_DarwinCore");
  auto* grid = new QGridLayout;
  int row = 0;
  textEntry(grid, row++, "Given name", 102, "GivenName_provider", kShort);
  textEntry(grid, row++, "Surname", 113, "SurName_provider", kShort);
  textEntry(grid, row++, "E-mail address", 111, "Email_provider", kShort);
  textEntry(grid, row++, "Position", 121, "Position", kShort);
  textEntry(grid, row++, "Institution name", 116, "InstitutionName", kShort);
  textEntry(grid, row++, "Institution code", 115, "InstitutionID", kShort);
  textEntry(grid, row++, "Dataset name", 117, "DatasetName", kShort);
  textEntry(grid, row++, "Dataset identifier", 127, "DatasetID", kShort);
  textEntry(grid, row++, "Dataset description", 109, "DatasetDescription", kLong);
  textEntry(grid, row++, "Keywords (separated by ;)", 120, "Keywords", kShort);
  textEntry(grid, row++, "Additional information", 123, "AdditionalInformation", kLong);
  textEntry(grid, row++, "General taxonomic coverage", 124, "GeneralTaxCover", kLong);
  textEntry(grid, row++, "Purpose", 125, "Purpose", kLong);
  textEntry(grid, row++, "Intellectual rights", 126, "IntellectualRights", kLong);
  // The label uses the row without advancing it and the combo box below does the row++, so both
  // land on the same grid row.
  grid->addWidget(new QLabel("Metadata language", this), row, 0);
  m_language = new QComboBox(this);
  m_language->setObjectName(dialog_controls::controlName(118));
  for (const std::string& language : LOADLANGUAGES())
    m_language->addItem(toQt(language));
  // A stored language that is not in the list gives index -1, which leaves the combo box without a
  // selection and options() with an empty language.
  m_language->setCurrentIndex(m_language->findText(toQt(stored("Language"))));
  grid->addWidget(m_language, row++, 1);
  grid->addWidget(new QLabel("Character set", this), row, 0);
  m_characterSet = new QComboBox(this);
  m_characterSet->setObjectName(dialog_controls::controlName(119));
  for (const std::string& e : exporter.aEncoding)
    m_characterSet->addItem(toQt(e));
  // The combo box is not editable, so this selects only an exact match; if the default encoding is
  // not listed, the first item stays current.
  m_characterSet->setCurrentText(toQt(DEFAULTENCODING()));
  grid->addWidget(m_characterSet, row++, 1);
  m_longitude = fieldChoice(grid, row++, "Longitude field", 106);
  m_latitude = fieldChoice(grid, row++, "Latitude field", 103);
  m_precision = fieldChoice(grid, row++, "Precision field", 107);
  m_locality = fieldChoice(grid, row++, "Locality field", 110);
  grid->setColumnStretch(1, 1);
  QVBoxLayout* layout = optionsLayout();
  layout->addLayout(grid);
  m_mail = export_controls::checkBox("Send archive as e-mail attachment", 104, false, this);
  m_submit = export_controls::checkBox("Submit archive to the NLBIF ftp server", 105, false, this);
  m_lessAccuracy = export_controls::checkBox(
      "Export locality of seriously threatened or very rare species with less accuracy", 122, false, this);
  m_lessAccuracy->setEnabled(false);
  for (QCheckBox* box : {m_mail, m_submit, m_lessAccuracy})
    layout->addWidget(box);
  setMinimumWidth(export_controls::kDialogWidth + 120);
}

// Adds a labelled line edit that starts with the ini value of the key, and registers the pair in
// m_entries, from where options() and collectOptions() find it. The key is kept as a pointer, not
// copied, so it must outlive the dialog, as string literals do.
QLineEdit* DarwinCoreDialog::textEntry(QGridLayout* grid, int row, const char* label, int number, const char* key,
                                       int width)
{
  grid->addWidget(new QLabel(label, this), row, 0);
  auto* edit = new QLineEdit(toQt(stored(key)), this);
  edit->setObjectName(dialog_controls::controlName(number));
  // Also cuts a longer stored value: with a width of 100, an ini text of 120 characters loses its
  // last 20.
  edit->setMaxLength(width);
  grid->addWidget(edit, row, 1);
  m_entries.push_back({edit, key});
  return edit;
}

QComboBox* DarwinCoreDialog::fieldChoice(QGridLayout* grid, int row, const char* label, int number)
{
  grid->addWidget(new QLabel(label, this), row, 0);
  auto* combo = new QComboBox(this);
  combo->setObjectName(dialog_controls::controlName(number));
  // The blank item makes index 0 mean "no field" and shifts the rest by one: aComHabFlds[2] is
  // item 3. Dropping it would move every position that options() reports.
  combo->addItem("");
  for (const DictEntry& entry : exporter().aComHabFlds)
    combo->addItem(toQt(export_front::fieldLabel(entry)));
  grid->addWidget(combo, row, 1);
  return combo;
}

DarwinCoreOptions DarwinCoreDialog::options() const
{
  // Starting from the current array keeps whatever it holds that this form has no widget for.
  DarwinCoreOptions o = DarwinCoreOptions::fromInfo(exporter().aInfo);
  // Looks an entry up by its ini key. A key that no textEntry() call registered gives an empty
  // string without any error, so a misspelling here silently blanks the option.
  const auto text = [this](const char* key) {
    for (const Entry& e : m_entries)
      if (std::string(e.key) == key)
        return dialog_controls::trimmedText(e.edit);
    return std::string();
  };
  o.givenName = text("GivenName_provider");
  o.surname = text("SurName_provider");
  o.email = text("Email_provider");
  o.position = text("Position");
  o.institutionName = text("InstitutionName");
  o.institutionCode = text("InstitutionID");
  o.datasetName = text("DatasetName");
  o.datasetId = text("DatasetID");
  o.description = text("DatasetDescription");
  o.keywords = text("Keywords");
  o.additionalInformation = text("AdditionalInformation");
  o.taxonomicCoverage = text("GeneralTaxCover");
  o.purpose = text("Purpose");
  o.rights = text("IntellectualRights");
  o.language = fromQt(m_language->currentText());
  o.characterSet = fromQt(m_characterSet->currentText());
  // The first item of a field choice is the empty one: the index is the field's position.
  o.longitudeField = m_longitude->currentIndex();
  o.latitudeField = m_latitude->currentIndex();
  o.precisionField = m_precision->currentIndex();
  o.localityField = m_locality->currentIndex();
  o.sendMail = m_mail->isChecked();
  o.submit = m_submit->isChecked();
  o.lessAccuracy = m_lessAccuracy->isChecked();
  return o;
}

bool DarwinCoreDialog::checkOptions()
{
  // The check runs on a copy, so a refused form leaves the exporter's array as it was.
  std::vector<XbValue> candidate = exporter().aInfo;
  options().toInfo(candidate);
  return REQUEREDFIELDSFILLEDIN(candidate);
}

void DarwinCoreDialog::collectOptions()
{
  const DarwinCoreOptions o = options();
  if (const std::string ini = iniPath(); !ini.empty()) {
    // The text entries and the language are remembered for the next time; the character set, the
    // field choices and the check boxes are not written and start afresh with each dialog.
    for (const Entry& e : m_entries)
      IniFile::write(ini, kSection, e.key, dialog_controls::trimmedText(e.edit));
    IniFile::write(ini, kSection, "Language", xbase_text::trimRight(o.language));
  }
  // The options started from the array, so its folder stays.
  o.toInfo(exporter().aInfo);
}
