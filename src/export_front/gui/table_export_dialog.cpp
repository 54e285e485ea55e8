/*
 * Gathers the options of a table export and translates them to the numbers that TableExportOptions
 * works with. The constructor builds the controls and connects them: the two field combos drive
 * updateEnabled, and choosing a format gives the file name a matching extension. collectOptions
 * writes the options and two further slots through fillInfo, then hands the picked header and
 * ecological fields to the exporter. The layer button works on the exporter's aCombine directly.
 */
#include "export_front/gui/table_export_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "export/exp_table.h"
#include "export_front/export.h"
#include "export_front/gui/field_picker.h"
#include "foundation/settings/global.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/settings/gui/global_dialogs.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/files/option_slots.h"
#include "foundation/text/text_functions.h"
#include "foundation/office/write2excel.h"
#include "releves/gui/layer_dialogs.h"
#include "species/flora.h"

namespace {

constexpr int kHelpTopic = 35;
// Slots the dialog fills besides the options struct's.
constexpr size_t kNumbersSlot = 3;
constexpr size_t kFieldCountSlot = 7;
// The extra species fields start at this position of the cumulative species structure.
constexpr size_t kFirstExtraSpeciesField = 5;
// The order matters: an entry's index plus 1 is the format number that is stored, compared with
// TableExportOptions::Spreadsheet and passed to fileForFormat. New entries must keep to that
// numbering.
const char* const kFormats[] = {"MS Excel", "TAB delimited", "Semicolon delimited", "Comma delimited"};

// Adding the buttons to the layout moves them from the dialog into the box. From then on, checking
// one affects just the buttons of its own box.
QGroupBox* radioGroup(const char* title, QWidget* parent, std::initializer_list<QRadioButton*> buttons)
{
  auto* box = new QGroupBox(title, parent);
  auto* layout = new QVBoxLayout(box);
  auto* group = new QButtonGroup(box);
  for (QRadioButton* b : buttons) {
    layout->addWidget(b);
    group->addButton(b);
  }
  return box;
}

} // namespace

// The spreadsheet format gets xlsx when either of the two Excel tests succeeds and xls otherwise;
// every other format gets sht.
std::string TableExportDialog::fileForFormat(const std::string& file, int format)
{
  const std::string extension = format == TableExportOptions::Spreadsheet
                                    ? (ISEXCEL2007INSTALLED() || ISEXCEL2010INSTALLED() ? "xlsx" : "xls")
                                    : "sht";
  // Only the part after the last point is replaced: for a text format "table.v2.xls" becomes
  // "table.v2.sht". A name without a point gets one added, so "table" becomes "table.sht".
  const size_t point = file.rfind('.');
  return (point == std::string::npos ? file + "." : file.substr(0, point + 1)) + extension;
}

// m_format is null until the constructor body has created the combo box, and until then the name
// is returned unchanged. Text formats also keep the name as entered, and an empty name is not
// passed to excelFileName.
std::string TableExportDialog::targetFile() const
{
  const std::string file = fileName();
  const bool workbook = m_format && m_format->currentIndex() + 1 == TableExportOptions::Spreadsheet;
  return workbook && !file.empty() ? excelFileName(file) : file;
}

QRadioButton* TableExportDialog::radio(const char* text, int number, bool checked)
{
  auto* button = new QRadioButton(text, this);
  button->setObjectName(dialog_controls::controlName(number));
  button->setChecked(checked);
  return button;
}

TableExportDialog::TableExportDialog(EXPORT& exporter, const std::vector<std::string>& ecoLabels, QWidget* parent)
    : ExportDialog(exporter, "Export to spreadsheet table", kHelpTopic, "qdexport.xls", parent)
{
  setObjectName("_Dialog_Export_Table32");
  const FLORA* flora = OFLORA();
  // Kept in a member because updateEnabled needs it again at each change of the two combos. It is
  // false when there is no species list.
  m_listLayers = flora && flora->lIsLayer;
  auto* grid = new QGridLayout;
  optionsLayout()->addLayout(grid);
  m_numbers = new QCheckBox("Add species numbers", this);
  m_numbers->setObjectName(dialog_controls::controlName(104));
  // Checked and then disabled, so the user sees the setting but cannot change it, and
  // collectOptions reads it as true.
  m_numbers->setChecked(true);
  m_numbers->setEnabled(false);
  m_vertical = radio("Vertical", 110, false);
  m_horizontal = radio("Horizontal", 111, true);
  // Checking this button clears m_horizontal, because all five radio buttons still have the dialog
  // as parent. That is why both are checked again once they are in their boxes.
  m_codes = radio("Original codes", 122, true);
  m_percentages = radio("Percentages (0-100)", 105, false);
  m_ordinals = radio("Ordinal values (0-9)", 106, false);
  grid->addWidget(radioGroup("Header data", this, {m_vertical, m_horizontal}), 0, 0);
  grid->addWidget(radioGroup("Species data", this, {m_codes, m_percentages, m_ordinals}), 0, 1);
  // Checked once in their groups: radio buttons of one parent exclude each other.
  m_horizontal->setChecked(true);
  m_codes->setChecked(true);
  connect(m_ordinals, &QRadioButton::clicked, this, [] { runPerc2Ord(); });
  auto* choices = new QGridLayout;
  m_cover = new QComboBox(this);
  m_cover->setObjectName(dialog_controls::controlName(123));
  m_cover->addItem("Cover abundance");
  m_sociability = new QComboBox(this);
  m_sociability->setObjectName(dialog_controls::controlName(126));
  // This single entry before the extra fields matches "Cover abundance" in the other combo, so an
  // extra field has the same index in both.
  m_sociability->addItem("");
  // i counts from 1, so the first field taken is aCumAbuFlds[4], which lands at combo index 1.
  // With fewer than five fields the loop adds nothing.
  for (size_t i = kFirstExtraSpeciesField; i <= exporter.aCumAbuFlds.size(); ++i) {
    const QString name = toQt(STRCAPFIRST(exporter.aCumAbuFlds[i - 1].name));
    m_cover->addItem(name);
    m_sociability->addItem(name);
  }
  m_format = new QComboBox(this);
  m_format->setObjectName(dialog_controls::controlName(125));
  for (const char* f : kFormats)
    m_format->addItem(f);
  choices->addWidget(new QLabel("Species parameter", this), 0, 0);
  choices->addWidget(m_cover, 0, 1);
  choices->addWidget(new QLabel("Sociability", this), 1, 0);
  choices->addWidget(m_sociability, 1, 1);
  choices->addWidget(new QLabel("Format", this), 2, 0);
  choices->addWidget(m_format, 2, 1);
  grid->addLayout(choices, 1, 0, 1, 2);
  m_recorded = new QCheckBox("Export original species names", this);
  m_recorded->setObjectName(dialog_controls::controlName(124));
  grid->addWidget(m_numbers, 2, 0);
  grid->addWidget(m_recorded, 2, 1);
  m_layers = dialog_controls::numberedButton("Combine/Exclude layers >>", 109, this);
  grid->addWidget(m_layers, 3, 0);
  connect(m_layers, &QPushButton::clicked, this, [this] { runCombineLayers(this->exporter().aCombine, this); });
  auto* lists = new QHBoxLayout;
  auto* headerColumn = new QVBoxLayout;
  headerColumn->addWidget(new QLabel("Header data", this));
  m_header = new FieldPicker(FieldPicker::labelsOf(exporter.aComHabFlds), 103, 107, 108, "Header data", this);
  headerColumn->addWidget(m_header, 1);
  auto* ecoColumn = new QVBoxLayout;
  ecoColumn->addWidget(new QLabel("Ecological data", this));
  m_eco = new FieldPicker(ecoLabels, 117, 118, 119, "Ecological data", this);
  m_eco->setEnabled(!ecoLabels.empty());
  ecoColumn->addWidget(m_eco, 1);
  lists->addLayout(headerColumn, 1);
  lists->addLayout(ecoColumn, 1);
  optionsLayout()->addLayout(lists, 1);
  // The format is passed as its 1-based number: with "TAB delimited" chosen and three fields
  // picked, the call is CHECKMAXCOLS(2, 3).
  connect(m_eco, &FieldPicker::changed, this,
          [this] { CHECKMAXCOLS(m_format->currentIndex() + 1, static_cast<int>(m_eco->picked().size())); });
  // activated is emitted only when the user chooses an entry, so filling the combo box leaves the
  // file name alone. Choosing "Comma delimited" turns "qdexport.xls" into "qdexport.sht".
  connect(m_format, &QComboBox::activated, this,
          [this](int index) { setFileName(fileForFormat(fileName(), index + 1)); });
  // Connected last on purpose. Adding the first item to a combo box already changes its index from
  // -1 to 0, and updateEnabled would then use m_layers before it exists.
  connect(m_cover, &QComboBox::currentIndexChanged, this, [this] { updateEnabled(); });
  connect(m_sociability, &QComboBox::currentIndexChanged, this, [this] { updateEnabled(); });
  // The connections react only to changes, so the first state of the layer button and radio
  // buttons is set here.
  updateEnabled();
}

// Layers and the choice between codes, percentages and ordinals are open only while both combos
// are on their first entry. The test <= 0 also covers -1, Qt's index for no current item. Disabled
// radio buttons keep their marks, so collectOptions still stores the last species data choice.
void TableExportDialog::updateEnabled()
{
  const bool coverCodes = m_cover->currentIndex() <= 0 && m_sociability->currentIndex() <= 0;
  m_layers->setEnabled(coverCodes && m_listLayers);
  for (QRadioButton* b : {m_codes, m_percentages, m_ordinals})
    b->setEnabled(coverCodes);
}

void TableExportDialog::collectOptions()
{
  // Read from the current slots first, so option fields not assigned below survive the round trip.
  TableExportOptions options = TableExportOptions::fromInfo(exporter().aInfo);
  options.orientation = m_vertical->isChecked() ? 1 : 2;
  // Ordinals give 3 and percentages 2; the original codes are the remaining case, 1.
  options.speciesData = m_ordinals->isChecked() ? 3 : m_percentages->isChecked() ? 2 : 1;
  // Stored counting from 1: "Cover abundance" is 1 and the first extra species field is 2. The
  // sociability field below is numbered the same way.
  options.coverField = m_cover->currentIndex() + 1;
  options.recordedNames = m_recorded->isChecked();
  options.format = m_format->currentIndex() + 1;
  options.sociabilityField = m_sociability->currentIndex() + 1;
  // The two slots follow toInfo so that the dialog's own values are the ones that remain.
  fillInfo([&](std::vector<XbValue>& info) {
    options.toInfo(info);
    option_slots::put(info, kNumbersSlot, XbValue::logical(m_numbers->isChecked()));
    // This counts all header fields the exporter offers, not the ones picked; the picks go to
    // aHabPicks.
    option_slots::put(info, kFieldCountSlot, XbValue::number(static_cast<double>(exporter().aComHabFlds.size())));
  });
  exporter().aHabPicks = m_header->picked();
  exporter().aEcoPicks = m_eco->picked();
}
