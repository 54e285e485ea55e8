/*
 * Collects the options of the condensed species file: layout, transformation, code length, label
 * and data fields, title, and the layers and species to leave out. Handlers keep dependent
 * controls consistent while the user works, checkOptions refuses a title that is too long, and
 * collectOptions writes the result into the exporter's option array. Combo box positions are
 * translated back to fields by index, so the exporter's field lists must not change while the
 * dialog is open.
 */
#include "export_front/gui/cornell_export_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "exchange/cornell_layout.h"
#include "exchange/exp_cornell.h"
#include "export_front/export.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/settings/gui/global_dialogs.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "releves/gui/layer_dialogs.h"
#include "species/flora.h"

namespace {

constexpr int kHelpTopic = 28;
// The title field shows this many columns; the file's title line holds 70.
constexpr int kTitleWidth = 75;
// Id of "User defined", the second transformation button; it has to follow if the buttons are
// reordered.
constexpr int kUserDefined = 2;
// Species fields of the cumulative list from this position on can be exported instead of the cover.
constexpr size_t kFirstExtraSpeciesField = 5;

// Numbers the buttons from 1 in list order, and collectOptions uses these ids as option values:
// "CANOCO", second in its list, becomes variant 2. Reordering a list therefore changes the export.
// The list must not be empty, since button 1 is checked at the end.
QGroupBox* radioGroup(const QString& title, const std::vector<std::pair<const char*, int>>& buttons, QButtonGroup*& group,
                      QWidget* parent)
{
  auto* box = new QGroupBox(title, parent);
  auto* layout = new QVBoxLayout(box);
  group = new QButtonGroup(box);
  int id = 0;
  for (const auto& [text, number] : buttons) {
    auto* button = new QRadioButton(text, box);
    button->setObjectName(dialog_controls::controlName(number));
    group->addButton(button, ++id);
    layout->addWidget(button);
  }
  // With one button checked from the start in an exclusive group, checkedId does not return -1.
  group->button(1)->setChecked(true);
  return box;
}

QCheckBox* checkBox(const char* text, int number, bool checked, QWidget* parent)
{
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(dialog_controls::controlName(number));
  box->setChecked(checked);
  return box;
}

std::string capitalised(std::string name)
{
  // Turns "COVER" into "Cover". The cast to unsigned char below is needed because toupper is
  // undefined for negative char values, which letters beyond ASCII can have.
  name = codepage::lower(name);
  if (!name.empty())
    name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

} // namespace

CornellExportDialog::CornellExportDialog(EXPORT& exporter, QWidget* parent)
    : ExportDialog(exporter, "Export to Cornell condensed species file", kHelpTopic, "qdexport.cc!", parent)
{
  buildChoices();
  buildFields();
}

void CornellExportDialog::buildChoices()
{
  auto* row = new QHBoxLayout;
  row->addWidget(radioGroup("Format", {{"Classic ", 104}, {"CANOCO", 125}, {"VESPAN", 110}}, m_variant, this));
  row->addWidget(radioGroup("Transformation",
                            {{"Percentages", 108}, {"User defined", 109}, {"Logarithmic", 113}, {"Square root", 115},
                             {"Stand. to site total", 116}, {"Absence/Presence", 124}},
                            m_transformation, this));
  QGroupBox* codes = radioGroup("Species codes", {{"7 characters", 120}, {"8 characters", 121}}, m_codeLength, this);
  const FLORA* flora = OFLORA();
  // Without a loaded species list, or without its lOldCode flag, the box is disabled with "7
  // characters" still checked, so the export then uses seven.
  codes->setEnabled(flora && flora->flags().lOldCode);
  row->addWidget(codes);
  optionsLayout()->addLayout(row);
  // idClicked reacts to clicks, not to setChecked, so the preset button opens no dialog; clicking
  // "User defined" again opens its dialog once more.
  connect(m_transformation, &QButtonGroup::idClicked, this, &CornellExportDialog::transformationChosen);
}

void CornellExportDialog::buildFields()
{
  QVBoxLayout* layout = optionsLayout();
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Releve codes from field", this), 0, 0);
  m_label = new QComboBox(this);
  m_label->setObjectName(dialog_controls::controlName(105));
  // Each field gets an item, in list order, so that the combo index equals the position in
  // aComHabFlds; collectOptions depends on this.
  for (const DictEntry& entry : exporter().aComHabFlds)
    m_label->addItem(toQt(export_front::fieldLabel(entry)));
  grid->addWidget(m_label, 0, 1);
  grid->addWidget(new QLabel("Species data from field", this), 1, 0);
  m_parameter = new QComboBox(this);
  m_parameter->setObjectName(dialog_controls::controlName(117));
  m_parameter->addItem("Cover abundance");
  // The position counts from 1, hence the index i - 1. Six species fields add the fifth and sixth;
  // four or fewer add none, and the box stays disabled with cover as its one entry.
  for (size_t i = kFirstExtraSpeciesField; i <= exporter().aCumAbuFlds.size(); ++i)
    m_parameter->addItem(toQt(capitalised(exporter().aCumAbuFlds[i - 1].name)));
  m_parameter->setEnabled(m_parameter->count() > 1);
  grid->addWidget(m_parameter, 1, 1);
  grid->addWidget(new QLabel("Title", this), 2, 0);
  m_title = new QLineEdit(this);
  m_title->setObjectName(dialog_controls::controlName(106));
  m_title->setMaxLength(kTitleWidth);
  grid->addWidget(m_title, 2, 1);
  layout->addLayout(grid);
  m_skipEmpty = checkBox("Exclude empty releves", 118, true, this);
  m_dummy = checkBox("Add a dummy species in case of an empty releve", 123, false, this);
  // Set by hand because the toggle handler is connected later and has not run for the preset check
  // mark.
  m_dummy->setEnabled(false);
  layout->addWidget(m_skipEmpty);
  layout->addWidget(m_dummy);
  auto* buttons = new QHBoxLayout;
  m_layers = dialog_controls::numberedButton("Combine/Exclude layers >>", 111, this);
  const FLORA* flora = OFLORA();
  m_layers->setEnabled(flora && flora->lIsLayer);
  m_exclude = dialog_controls::numberedButton("Exclude species >>", 122, this);
  m_exclude->setEnabled(flora && !flora->aEco.empty());
  buttons->addWidget(m_layers);
  buttons->addWidget(m_exclude);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  connect(m_skipEmpty, &QCheckBox::toggled, this, &CornellExportDialog::skipEmptyToggled);
  // Connected after the items are added, since the first addItem changes the current index and
  // would already call the handler.
  connect(m_parameter, qOverload<int>(&QComboBox::currentIndexChanged), this, &CornellExportDialog::parameterChanged);
  // The layer choice is kept in the exporter, not in a member of the dialog, and collectOptions
  // reads it from there.
  connect(m_layers, &QPushButton::clicked, this, [this] { runCombineLayers(exporter().aCombine, this); });
  // The species list is fetched anew at each click instead of keeping the pointer from
  // construction. The previous exclusion is passed in and replaced by the result.
  connect(m_exclude, &QPushButton::clicked, this, [this] {
    if (const FLORA* f = OFLORA())
      m_exclusion = Exclude(f->aEco, m_exclusion, this);
  });
}

void CornellExportDialog::skipEmptyToggled(bool on)
{
  // Disabling a check box does not clear it, and collectOptions reads the mark whether or not the
  // box is enabled.
  if (on)
    m_dummy->setChecked(false);
  m_dummy->setEnabled(!on);
}

void CornellExportDialog::parameterChanged(int index)
{
  const FLORA* flora = OFLORA();
  // Layers can be combined only for cover, entry 0; the species list must also have layers.
  m_layers->setEnabled(index == 0 && flora && flora->lIsLayer);
}

void CornellExportDialog::transformationChosen(int id)
{
  if (id == kUserDefined)
    runPerc2Ord();
}

bool CornellExportDialog::checkOptions()
{
  // The title line holds 70 columns: a longer title is refused, not cut.
  if (xbase_text::trimRight(fromQt(m_title->text())).size() > kCornellTitleWidth) {
    ui().alert("The title may hold at most " + std::to_string(kCornellTitleWidth) + " characters");
    m_title->setFocus();
    return false;
  }
  return true;
}

void CornellExportDialog::collectOptions()
{
  CornellExportOptions options = CornellExportOptions::fromInfo(exporter().aInfo);
  options.variant = static_cast<CornellVariant>(m_variant->checkedId());
  options.transformation = m_transformation->checkedId();
  const int label = m_label->currentIndex();
  const DictGroup& fields = exporter().aComHabFlds;
  // Guards against index -1, which an empty combo box returns, and against a field name that is no
  // text; both give an empty label field.
  options.labelField = label >= 0 && static_cast<size_t>(label) < fields.size() &&
                               dict::at(fields[static_cast<size_t>(label)], dict::kFieldName).isText()
                           ? xbase_text::trim(dict::at(fields[static_cast<size_t>(label)], dict::kFieldName).asText())
                           : std::string();
  options.title = fromQt(m_title->text());
  options.combine = exporter().aCombine;
  options.skipEmpty = m_skipEmpty->isChecked();
  // Cover at index 0 becomes 1, and the fifth species field, at index 1, becomes 2.
  options.parameter = m_parameter->currentIndex() + 1;
  options.speciesFields = exporter().aCumAbuFlds;
  options.eightCharacterCodes = m_codeLength->checkedId() == 2;
  options.exclusion = m_exclusion;
  options.dummySpecies = m_dummy->isChecked();
  // Both slots must be copied before toInfo rewrites the array.
  const XbValue folder = exporter().aInfo[0];
  const XbValue file = exporter().aInfo[1];
  options.toInfo(exporter().aInfo);
  // The folder and file slots stay padded as the dialog put them.
  exporter().aInfo[0] = folder;
  exporter().aInfo[1] = file;
}
