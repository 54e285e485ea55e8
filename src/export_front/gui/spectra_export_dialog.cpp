/*
 * Builds the options page for an analysis by ecological parameters and turns its controls into the
 * values the exporter reads. The constructor lays out a title, a multi-selection list and two
 * radio pairs, and connects signals that keep the export button and the strip box in step with the
 * choices. collectOptions puts the picked list positions in the exporter's aEcoPicks and the other
 * choices in numbered slots through fillInfo. As the dialog stays open, afterRun resets the
 * selection for the next analysis.
 */
#include "export_front/gui/spectra_export_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "export_front/export.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/files/option_slots.h"

using dialog_controls::controlName;

namespace {

constexpr int kHelpTopic = 122;
constexpr int kTitleWidth = 255;

// Adding the buttons to the box's layout also makes the box their parent, and the button group
// lets only one of the two be checked. The constructor boxes the first pair before it creates the
// second, so checking "Nominal" cannot clear "Analysis per releve".
QGroupBox* pair(const QString& title, QRadioButton* first, QRadioButton* second, QWidget* parent)
{
  auto* box = new QGroupBox(title, parent);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(first);
  layout->addWidget(second);
  auto* group = new QButtonGroup(box);
  group->addButton(first);
  group->addButton(second);
  return box;
}

} // namespace

SpectraExportDialog::SpectraExportDialog(EXPORT& exporter, const std::vector<std::string>& ecoLabels, QWidget* parent)
    : ExportDialog(exporter, "Analysis of ecological parameters", kHelpTopic, "qdexport.del", parent)
{
  setObjectName("Dialog_Export_Spectra");
  setStaysOpen(true);
  QVBoxLayout* layout = optionsLayout();
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(new QLabel("Title", this));
  m_title = dialog_controls::paddedEntry(103, "", kTitleWidth, this);
  titleRow->addWidget(m_title, 1);
  layout->addLayout(titleRow);
  auto* columns = new QHBoxLayout;
  m_fields = new QListWidget(this);
  m_fields->setObjectName(controlName(110));
  m_fields->setSelectionMode(QAbstractItemView::MultiSelection);
  for (const std::string& label : ecoLabels)
    m_fields->addItem(toQt(label));
  auto* fieldBox = new QVBoxLayout;
  fieldBox->addWidget(new QLabel("Ecological parameters", this));
  fieldBox->addWidget(m_fields, 1);
  columns->addLayout(fieldBox, 1);
  auto* choices = new QVBoxLayout;
  m_perReleve = dialog_controls::numberedRadioButton("Analysis per releve", 122, true, this);
  m_overall = dialog_controls::numberedRadioButton("Overall analysis ", 123, false, this);
  choices->addWidget(pair("Analysis", m_perReleve, m_overall, this));
  m_nominal = dialog_controls::numberedRadioButton("Nominal", 131, true, this);
  m_numerical = dialog_controls::numberedRadioButton("Numerical", 132, false, this);
  choices->addWidget(pair("Treat values as", m_nominal, m_numerical, this));
  m_strip = dialog_controls::numberedCheckBox("Remove non-numerical characters", 133, false, this);
  choices->addWidget(m_strip);
  choices->addStretch();
  columns->addLayout(choices);
  layout->addLayout(columns, 1);
  // Nothing is selected at first, and the connection below reacts only to a change, so the
  // starting state has to be set here.
  exportButton()->setEnabled(false);
  connect(m_fields, &QListWidget::itemSelectionChanged, this,
          [this] { exportButton()->setEnabled(!m_fields->selectedItems().isEmpty()); });
  // Numbers are read from the values: a numerical analysis always strips them.
  connect(m_numerical, &QRadioButton::toggled, this, [this](bool numerical) {
    // Only the numerical direction sets the mark. Going back to nominal enables the box again but
    // leaves it checked until the user clears it.
    if (numerical)
      m_strip->setChecked(true);
    m_strip->setEnabled(!numerical);
  });
  resize(560, 460);
}

void SpectraExportDialog::collectOptions()
{
  // List rows count from 0 and the picks from 1, so selected rows 0 and 2 give {1, 3}. Walking the
  // rows keeps the picks in list order, whatever order they were clicked in.
  std::vector<int> picked;
  for (int i = 0; i < m_fields->count(); ++i)
    if (m_fields->item(i)->isSelected())
      picked.push_back(i + 1);
  exporter().aEcoPicks = picked;
  fillInfo([this](std::vector<XbValue>& info) {
    // Each radio pair is stored as 1 for its first button and 2 for its second: an overall,
    // nominal analysis puts 2 in slot 3 and 1 in slot 5.
    option_slots::put(info, 3, XbValue::number(m_overall->isChecked() ? 2 : 1));
    option_slots::put(info, 5, XbValue::number(m_numerical->isChecked() ? 2 : 1));
    option_slots::put(info, 6, XbValue::logical(m_strip->isChecked()));
    option_slots::put(info, 7, XbValue::text(export_front::padded(dialog_controls::trimmedText(m_title), kTitleWidth)));
  });
}

void SpectraExportDialog::afterRun()
{
  // Repeats the rule of the toggled handler, which does not run here because the radio button has
  // not changed.
  m_strip->setEnabled(!m_numerical->isChecked());
  // Clearing a selection emits itemSelectionChanged, which disables the export button until a
  // parameter is picked again. Title and radio choices are kept.
  m_fields->clearSelection();
}
