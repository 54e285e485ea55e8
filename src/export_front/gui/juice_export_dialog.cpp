/*
 * Gathers the options for an export to JUICE: one base name, an optional choice of header fields
 * and the layers to combine. The selected rows of the field list are the shared state: picked()
 * turns them into positions, which updateButtons() tests, savePreferences() stores in the ini file
 * and collectOptions() passes to the exporter. Changes of the selection or of the header check box
 * lead to updateButtons(), which decides what can be pressed.
 */
#include "export_front/gui/juice_export_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <sstream>

#include "export_front/export.h"
#include "foundation/settings/access.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/name_checks.h"
#include "foundation/files/option_slots.h"
#include "foundation/text/xbase_text.h"
#include "platform/ini/ini_file.h"
#include "releves/gui/layer_dialogs.h"
#include "species/flora.h"

namespace {

constexpr int kHelpTopic = 122;
const char* const kSection = "Preferences";
const char* const kFieldsKey = "Header data";
// The dialog's own slot after those of the header part: whether the header file is written.
constexpr size_t kHeaderSlot = 7;
constexpr int kSdfFormat = 1;

// Empty when there is no ACCESS object; updateButtons() then keeps Load disabled.
std::string iniPath()
{
  const ACCESS* access = OACCESS();
  return access ? access->cIniFile : std::string();
}

} // namespace

JuiceExportDialog::JuiceExportDialog(EXPORT& exporter, QWidget* parent)
    : ExportDialog(exporter, "Export to JUICE", kHelpTopic, {}, parent)
{
  QVBoxLayout* layout = optionsLayout();
  auto* baseRow = new QHBoxLayout;
  baseRow->addWidget(new QLabel("Base name for all files", this));
  m_base = new QLineEdit("qdexport", this);
  m_base->setObjectName(dialog_controls::controlName(104));
  baseRow->addWidget(m_base, 1);
  layout->addLayout(baseRow);
  m_header = new QCheckBox("Include header data", this);
  m_header->setObjectName(dialog_controls::controlName(102));
  m_header->setChecked(true);
  layout->addWidget(m_header);
  m_fields = new QListWidget(this);
  m_fields->setObjectName(dialog_controls::controlName(103));
  m_fields->setSelectionMode(QAbstractItemView::MultiSelection);
  for (const DictEntry& entry : exporter.aComHabFlds)
    m_fields->addItem(toQt(export_front::fieldLabel(entry)));
  layout->addWidget(m_fields);
  auto* buttons = new QHBoxLayout;
  m_load = dialog_controls::numberedButton("Load", 107, this);
  m_load->setToolTip("Load preferences");
  m_save = dialog_controls::numberedButton("Save", 108, this);
  m_save->setToolTip("Save preferences");
  m_layers = dialog_controls::numberedButton("Combine/Exclude layers >>", 105, this);
  const FLORA* flora = OFLORA();
  // Combining layers makes sense only when the flora distinguishes them, so the button stays
  // disabled without a flora or without layers.
  m_layers->setEnabled(flora && flora->lIsLayer);
  buttons->addWidget(m_load);
  buttons->addWidget(m_save);
  buttons->addStretch(1);
  buttons->addWidget(m_layers);
  layout->addLayout(buttons);
  connect(m_header, &QCheckBox::toggled, this, &JuiceExportDialog::updateButtons);
  connect(m_fields, &QListWidget::itemSelectionChanged, this, &JuiceExportDialog::updateButtons);
  connect(m_load, &QPushButton::clicked, this, &JuiceExportDialog::loadPreferences);
  connect(m_save, &QPushButton::clicked, this, &JuiceExportDialog::savePreferences);
  // The constructor's parameter hides the method of the same name, so this-> is needed to reach
  // exporter() here.
  connect(m_layers, &QPushButton::clicked, this, [this] { runCombineLayers(this->exporter().aCombine, this); });
  // The check box was set before its signal was connected, so the first button states have to be
  // worked out by hand.
  updateButtons();
}

// Positions count from 1 and come in list order, not in the order of clicking: with the first and
// fourth rows selected the result is 1, 4.
std::vector<int> JuiceExportDialog::picked() const
{
  std::vector<int> positions;
  for (int i = 0; i < m_fields->count(); ++i)
    if (m_fields->item(i)->isSelected())
      positions.push_back(i + 1);
  return positions;
}

void JuiceExportDialog::updateButtons()
{
  const bool header = m_header->isChecked();
  m_fields->setEnabled(header);
  const std::string ini = iniPath();
  // The ini file is read again at each call, so Load follows what is stored at that moment.
  // Without a stored list there is nothing to load.
  m_load->setEnabled(header && !ini.empty() && !IniFile::read(ini, kSection, kFieldsKey).empty());
  m_save->setEnabled(header && !picked().empty());
  // Control 1001 is not created in this class, so it is looked up by name and skipped when absent.
  // It is enabled unless header data is wanted and no field is selected.
  if (QPushButton* run = findChild<QPushButton*>(dialog_controls::controlName(1001)))
    run->setEnabled(!header || !picked().empty());
}

// The stored list replaces the present selection. Text that is not a number becomes 0 through atoi
// and is skipped, as are positions beyond the list: with ten fields, "2,x,12" selects just the
// second. Positions are stored rather than field names, so a changed field order makes the same
// list select other fields.
void JuiceExportDialog::loadPreferences()
{
  std::istringstream list(IniFile::read(iniPath(), kSection, kFieldsKey));
  m_fields->clearSelection();
  for (std::string item; std::getline(list, item, ',');) {
    const int position = std::atoi(item.c_str());
    if (position >= 1 && position <= m_fields->count())
      m_fields->item(position - 1)->setSelected(true);
  }
}

void JuiceExportDialog::savePreferences()
{
  std::string list;
  // The comma goes before each item but the first, giving for example "1,4", the form that
  // loadPreferences() splits again.
  for (const int p : picked())
    list += (list.empty() ? "" : ",") + std::to_string(p);
  IniFile::write(iniPath(), kSection, kFieldsKey, list);
  // Saving does not change the selection and so sends no signal; this call enables Load for the
  // list just written.
  updateButtons();
}

bool JuiceExportDialog::checkOptions() { return VALIDFILENAME(fromQt(m_base->text())); }

void JuiceExportDialog::collectOptions()
{
  using option_slots::put;
  std::vector<XbValue>& info = exporter().aInfo;
  const std::string base = xbase_text::trim(fromQt(m_base->text()));
  // Both names come from the trimmed base name: "qdexport" gives qdexport.exp and qdexport.str.
  put(info, 2, XbValue::text(base + ".exp"));
  put(info, 3, XbValue::text(base + ".str"));
  put(info, 4, XbValue::logical(true));
  put(info, 5, XbValue::number(kSdfFormat));
  // This is the number of all header fields; the chosen ones travel separately in aHabPicks.
  put(info, 6, XbValue::number(static_cast<double>(exporter().aComHabFlds.size())));
  put(info, kHeaderSlot, XbValue::logical(m_header->isChecked()));
  // The list keeps its selection while it is disabled, so the picks are emptied here when no
  // header data is wanted.
  exporter().aHabPicks = m_header->isChecked() ? picked() : std::vector<int>{};
}
