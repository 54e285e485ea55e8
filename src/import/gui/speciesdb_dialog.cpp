/*
 * Lets the user translate the species names, layer codes and cover codes held by a SpeciesDB. The
 * three tables are plain views: activating a cell asks for a new value, writes it to the SpeciesDB
 * and fills the table again from there. Table row i is element i of the matching vector, so a row
 * index can be used on both. Cover codes can be translated once a scale is chosen, as the scale
 * decides what may be entered. The dialog closes with success when the SpeciesDB accepts the
 * result, while Cancel leaves the changes made so far in the SpeciesDB.
 */
#include "import/gui/speciesdb_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/settings/global.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"

namespace {

constexpr int kHelpTopic = 126;
const QColor kUnmatched(255, 200, 200);

// Starts with no rows, as the fill methods set the row count. Editing in the cells is off, so a
// value changes just through the activate methods, which write to the SpeciesDB first.
QTableWidget* browse(int number, const QStringList& headers, QWidget* parent)
{
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setObjectName(dialog_controls::controlName(number));
  table->setHorizontalHeaderLabels(headers);
  table->horizontalHeader()->setStretchLastSection(true);
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  return table;
}

QTableWidgetItem* item(const std::string& text) { return new QTableWidgetItem(toQt(text)); }

// The scales for which activateCover asks for a typed value; for the others it offers the codes of
// the scale.
bool numberScale(const std::string& code) { return code == "00" || code == "98" || code == "99"; }

} // namespace

SpeciesDbDialog::SpeciesDbDialog(SpeciesDB& db, QWidget* parent) : QDialog(parent), m_db(db)
{
  setObjectName("Import_SpeciesDB");
  setWindowTitle("Import species database table");
  m_species = browse(101, {"Species no.", "Name source", "Name Quadrell"}, this);
  m_layers = browse(102, {"Source", "Quadrell"}, this);
  m_covers = browse(103, {"Source", "Quadrell"}, this);
  m_scale = new QComboBox(this);
  m_scale->setObjectName(dialog_controls::controlName(104));
  // The blank first entry stands for no scale, and scaleChosen counts on it being at index 0.
  m_scale->addItem(QString());
  for (const std::string& choice : SpeciesDB::scaleChoices())
    m_scale->addItem(toQt(choice));
  fillSpecies();
  fillMappings(m_layers, m_db.aLayer);
  fillMappings(m_covers, m_db.aCover);
  // The column is dropped, as each cell of a species row opens the same picker. The layer and
  // cover tables do pass it on, because there just the second column can be changed.
  connect(m_species, &QTableWidget::cellActivated, this, [this](int row, int) { activateSpecies(row); });
  connect(m_layers, &QTableWidget::cellActivated, this, &SpeciesDbDialog::activateLayer);
  connect(m_covers, &QTableWidget::cellActivated, this, &SpeciesDbDialog::activateCover);
  connect(m_scale, &QComboBox::activated, this, &SpeciesDbDialog::scaleChosen);

  auto* layers = new QGroupBox("Vegetation layers", this);
  (new QVBoxLayout(layers))->addWidget(m_layers);
  auto* covers = new QGroupBox("Cover abundance values", this);
  auto* coverLayout = new QVBoxLayout(covers);
  coverLayout->addWidget(new QLabel("Cover scales", covers));
  coverLayout->addWidget(m_scale);
  coverLayout->addWidget(m_covers);
  auto* right = new QVBoxLayout;
  right->addWidget(layers, 1);
  right->addWidget(covers, 2);
  auto* top = new QHBoxLayout;
  top->addWidget(m_species, 3);
  top->addLayout(right, 2);
  QPushButton* complete = dialog_controls::numberedButton("&Complete", 1001, this);
  QPushButton* cancel = dialog_controls::numberedButton("Cancel", 2, this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(complete);
  buttons->addWidget(cancel);
  buttons->addWidget(dialog_controls::helpButton(kHelpTopic, this));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);
  // Goes through complete rather than straight to accept, so that a refusal keeps the dialog open.
  // Cancel closes without a question.
  connect(complete, &QPushButton::clicked, this, &SpeciesDbDialog::complete);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(900, 560);
}

void SpeciesDbDialog::install()
{
  // The caller gets true just when complete accepted the dialog.
  speciesdb::dialog() = [](SpeciesDB& db) {
    SpeciesDbDialog dialog(db, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
  };
}

void SpeciesDbDialog::fillSpecies()
{
  m_species->setRowCount(static_cast<int>(m_db.tmpspec.size()));
  for (int row = 0; row < m_species->rowCount(); ++row) {
    const TmpSpecRow& r = m_db.tmpspec[static_cast<size_t>(row)];
    m_species->setItem(row, 0, item(std::to_string(r.speciesNr)));
    m_species->setItem(row, 1, item(r.nameSource));
    m_species->setItem(row, 2, item(r.nameQd));
    // A row without a positive species number is coloured as unmatched. The empty brush gives a
    // matched row the table's normal background.
    for (int c = 0; c < 3; ++c)
      m_species->item(row, c)->setBackground(r.speciesNr > 0 ? QBrush() : QBrush(kUnmatched));
  }
  m_species->resizeColumnsToContents();
}

// Serves both the layer and the cover table. Setting the row count first makes the table follow
// the vector, also when that is empty.
void SpeciesDbDialog::fillMappings(QTableWidget* table, const std::vector<CodeMapping>& rows)
{
  table->setRowCount(static_cast<int>(rows.size()));
  for (int row = 0; row < table->rowCount(); ++row) {
    table->setItem(row, 0, item(rows[static_cast<size_t>(row)].source));
    table->setItem(row, 1, item(rows[static_cast<size_t>(row)].target));
  }
  // Fitting the source column is enough, since the last column takes the remaining width.
  table->resizeColumnToContents(0);
}

void SpeciesDbDialog::activateSpecies(int row)
{
  // PickSpecies changes the row in the SpeciesDB itself; the table is filled again when it returns
  // true.
  if (m_db.PickSpecies(static_cast<size_t>(row)))
    fillSpecies();
}

void SpeciesDbDialog::activateLayer(int row, int column)
{
  // Column 0 holds the code from the source, which is the key of the translation and must stay as
  // it is.
  if (column != 1) {
    ui().alert("Column not editable");
    return;
  }
  const std::vector<std::string>& texts = speciesdb::layerTexts();
  const int chosen = ui().chooseFromList(texts, "Vegetation layers", "OK");
  // A negative index means that nothing was chosen, and the old target stays.
  if (chosen < 0)
    return;
  // The index is that of the list just shown, so the stored target is exactly one of the layer
  // texts.
  m_db.aLayer[static_cast<size_t>(row)].target = texts[static_cast<size_t>(chosen)];
  fillMappings(m_layers, m_db.aLayer);
}

void SpeciesDbDialog::activateCover(int row, int column)
{
  if (column != 1) {
    ui().alert("Column not editable");
    return;
  }
  CodeMapping& cover = m_db.aCover[static_cast<size_t>(row)];
  // Without a scale there is neither a code list to offer nor a way to tell whether a number is
  // wanted.
  if (m_db.cScale.empty()) {
    ui().alert("No cover scale selected");
    return;
  }
  if (numberScale(m_db.cScale)) {
    // The question works on a copy, so the target changes only when the user confirms.
    std::string value = xbase_text::trim(cover.target);
    if (ui().getText("Cover abundance values", cover.source, value))
      cover.target = xbase_text::trim(value);
  } else {
    static const CoverScaleList kNone;
    TCOVER scale(OGLOBAL() ? OGLOBAL()->aCoverScales : kNone);
    scale.Set(m_db.cScale);
    std::vector<std::string> codes;
    // The codes are trimmed before they are shown, and the chosen one is stored from this same
    // list, so index and text belong together and the target has no padding.
    for (const std::string& code : scale.aCode())
      codes.push_back(xbase_text::trim(code));
    const int chosen = ui().chooseFromList(codes, "Cover abundance values", "OK");
    if (chosen >= 0)
      cover.target = codes[static_cast<size_t>(chosen)];
  }
  // Also runs after a cancelled question, and then shows the same values again.
  fillMappings(m_covers, m_db.aCover);
}

void SpeciesDbDialog::scaleChosen(int index)
{
  const std::string choice = fromQt(m_scale->itemText(index));
  // The code is the part before the first " - ": from "07 - Some scale" find gives 2, and the
  // first two characters are "07". Without that separator the whole text is taken.
  m_db.SelectScale(xbase_text::trim(choice.substr(0, choice.find(" - "))));
  // The blank entry must leave the scale empty whatever SelectScale does with an empty code,
  // because activateCover tests for that.
  if (index == 0)
    m_db.cScale.clear();
  // Shows the targets as SelectScale left them.
  fillMappings(m_covers, m_db.aCover);
}

void SpeciesDbDialog::complete()
{
  // Complete runs only after InputOke has agreed. If either says no the dialog stays open and the
  // user can go on editing.
  if (!m_db.InputOke() || !m_db.Complete())
    return;
  accept();
}
