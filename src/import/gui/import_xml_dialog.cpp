/*
 * Lets the user choose the species list, the dictionary and the parts to take over from an XML
 * file. The dialog works on a copy of the offered choice: choice() lays the state of the controls
 * over it, importClicked() has it checked, and the checked one is kept for accepted(). The hook
 * set by install() copies that to the caller, whose own choice is left alone on Cancel.
 */
#include "import/gui/import_xml_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"

namespace {

constexpr int kHelpTopic = 135;

// The field is read-only rather than disabled, so the name can still be selected and copied.
QLineEdit* shownName(const std::string& name, int number, QWidget* parent)
{
  auto* field = new QLineEdit(toQt(name), parent);
  field->setObjectName(dialog_controls::controlName(number));
  field->setReadOnly(true);
  return field;
}

QComboBox* namesBox(const std::vector<std::string>& names, const std::string& current, int number, QWidget* parent)
{
  auto* box = new QComboBox(parent);
  box->setObjectName(dialog_controls::controlName(number));
  // A new name may be typed.
  box->setEditable(true);
  // Typed text counts as the current text but is not added to the list.
  box->setInsertPolicy(QComboBox::NoInsert);
  for (const std::string& name : names)
    box->addItem(toQt(name));
  // Set after the items, because the first item added to an empty box becomes the current one. In
  // an editable box the text is shown even when no item has that name.
  box->setCurrentText(toQt(current));
  box->setMinimumContentsLength(28);
  return box;
}

} // namespace

ImportXmlDialog::ImportXmlDialog(const XmlImportChoice& offer, QWidget* parent) : QDialog(parent), m_offer(offer)
{
  setObjectName("Import_xml");
  setWindowTitle("Import Standard Quadrell XML file");
  m_list = namesBox(offer.speciesLists, offer.speciesList, 101, this);
  m_dictionary = namesBox(offer.dictionaries, offer.dictionary, 106, this);
  auto* form = new QFormLayout;
  form->addRow("Species list in XML file", shownName(offer.fileSpeciesList, 102, this));
  form->addRow("Import into species list", m_list);
  form->addRow("Dictionary in XML file", shownName(offer.fileDictionary, 107, this));
  form->addRow("Import into dictionary", m_dictionary);
  using dialog_controls::numberedCheckBox;
  m_updateList = numberedCheckBox("Update species list", 109, offer.updateSpeciesList, this);
  m_updatePopups = numberedCheckBox("Update popup lists", 110, offer.updatePopupLists, this);
  m_releveData = numberedCheckBox("Import releve data (header and species data)", 108, offer.importReleveData, this);
  const dialog_controls::ButtonRow buttons = dialog_controls::buttonRow(this, "&Import", true, kHelpTopic);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(m_updateList);
  layout->addWidget(m_updatePopups);
  layout->addWidget(m_releveData);
  layout->addLayout(buttons.layout);
  connect(buttons.ok, &QPushButton::clicked, this, &ImportXmlDialog::importClicked);
}

XmlImportChoice ImportXmlDialog::choice() const
{
  // Starting from the offer keeps what no control can change, such as the names of the file's own
  // list and dictionary.
  XmlImportChoice choice = m_offer;
  choice.speciesList = fromQt(m_list->currentText());
  choice.dictionary = fromQt(m_dictionary->currentText());
  choice.updateSpeciesList = m_updateList->isChecked();
  choice.updatePopupLists = m_updatePopups->isChecked();
  choice.importReleveData = m_releveData->isChecked();
  return choice;
}

void ImportXmlDialog::importClicked()
{
  XmlImportChoice checked = choice();
  // A question answered No keeps the dialog open.
  if (!imp_xml::acceptChoice(checked))
    return;
  // The object that passed the check is stored, so the hook does not read the controls again.
  m_accepted = checked;
  accept();
}

void ImportXmlDialog::install()
{
  imp_xml::importDialog() = [](XmlImportChoice& choice) {
    ImportXmlDialog dialog(choice);
    if (dialog.exec() != QDialog::Accepted)
      return false;
    choice = dialog.accepted();
    return true;
  };
}
