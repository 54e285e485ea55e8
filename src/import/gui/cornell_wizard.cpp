/*
 * Shows the species and cover values of a CORNELL import in two tables, lets the user correct them
 * and runs the import with the dialog itself as the progress meter. Edits go straight into the
 * CORNELL object passed in by reference, and the tables are filled from it. The constructor fills
 * both tables once; the cover translation follows in showEvent(). m_filling keeps the program's
 * own table writes from being taken for typing, and m_closing marks the one way out besides a
 * successful import, the Cancel button.
 */
#include "import/gui/cornell_wizard.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/ui/get_file.h"
#include "foundation/settings/global.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/cornell_shadow.h"
#include "platform/table/work_area.h"
#include "species/species.h"

namespace {

constexpr int kHelpTopic = 43;
// Species fields of the table from this position on can take the file's values.
constexpr size_t kFirstExtraSpeciesField = 5;
// The scale chosen (and fixed) when the values go into another species field.
constexpr int kFieldScalePosition = 5;

// Table items are editable by default, so the flag is taken away unless the caller asks for
// typing.
QTableWidgetItem* cell(const QString& text, bool editable = false)
{
  auto* item = new QTableWidgetItem(text);
  if (!editable)
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

QTableWidget* table(int number, const QStringList& captions, const std::vector<int>& widths, QWidget* parent)
{
  auto* t = new QTableWidget(0, captions.size(), parent);
  t->setObjectName(dialog_controls::controlName(number));
  t->setHorizontalHeaderLabels(captions);
  for (int i = 0; i < static_cast<int>(widths.size()); ++i)
    t->setColumnWidth(i, widths[static_cast<size_t>(i)]);
  t->verticalHeader()->setDefaultSectionSize(20);
  t->verticalHeader()->hide();
  int total = 0;
  for (const int w : widths)
    total += w;
  // Room for every column and the scroll bar.
  t->setMinimumWidth(total + 30);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  return t;
}

QComboBox* combo(int number, QWidget* parent)
{
  auto* box = new QComboBox(parent);
  box->setObjectName(dialog_controls::controlName(number));
  return box;
}

// Enter on the species browse runs the picker, as a double click does.
class EnterFilter : public QObject
{
public:
  // The table is the filter's parent and deletes it along with itself.
  EnterFilter(CornellWizard* wizard, QTableWidget* table) : QObject(table), m_wizard(wizard), m_table(table) {}
  bool eventFilter(QObject*, QEvent* event) override
  {
    if (event->type() != QEvent::KeyPress)
      return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Other keys, and Enter without a current row, go on to the table as usual.
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || m_table->currentRow() < 0)
      return false;
    m_wizard->CHANGE_SPECIES(m_table->currentRow());
    // Returning true consumes the key. Passed on, Enter could reach the dialog and press its
    // default button, Import.
    return true;
  }

private:
  CornellWizard* m_wizard;
  QTableWidget* m_table;
};

} // namespace

CornellWizard::CornellWizard(CORNELL& cornell, QWidget* parent)
    : QDialog(parent), m_cornell(cornell), m_scales(imp_cornell::coverScales())
{
  setWindowTitle("Import Cornell condensed species file");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(buildSpecies(), 3);
  top->addWidget(buildTranslation(), 2);
  layout->addLayout(top);
  m_status = new QLabel(this);
  m_status->setObjectName(dialog_controls::controlName(1102));
  layout->addWidget(m_status);
  m_progress = new QProgressBar(this);
  m_progress->setTextVisible(false);
  m_progress->setMaximumHeight(12);
  layout->addWidget(m_progress);
  auto* buttons = new QHBoxLayout;
  m_import = dialog_controls::numberedButton("&Import", 1001, this);
  m_import->setDefault(true);
  m_cancel = dialog_controls::numberedButton("&Cancel", 1002, this);
  buttons->addStretch(1);
  buttons->addWidget(m_import);
  buttons->addWidget(m_cancel);
  buttons->addWidget(dialog_controls::helpButton(kHelpTopic, this));
  layout->addLayout(buttons);
  // An import that fails leaves the dialog open, so the user can correct the tables and try again.
  connect(m_import, &QPushButton::clicked, this, [this] {
    if (importNow())
      accept();
  });
  connect(m_cancel, &QPushButton::clicked, this, &CornellWizard::cancelImport);
  showSpecies();
  showValues();
}

QWidget* CornellWizard::buildSpecies()
{
  auto* box = new QWidget(this);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  // The fourth column exists only when lLayers is set; showSpecies() tests the same flag before it
  // fills column 3.
  const bool layers = m_cornell.lLayers;
  m_species = table(101, layers ? QStringList{"Code", "Name", "Number", "Layer"} : QStringList{"Code", "Name", "Number"},
                    layers ? std::vector<int>{75, 150, 60, 50} : std::vector<int>{75, 150, 60}, box);
  m_species->installEventFilter(new EnterFilter(this, m_species));
  connect(m_species, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { CHANGE_SPECIES(row); });
  layout->addWidget(m_species, 1);
  auto* buttons = new QHBoxLayout;
  QPushButton* pick = dialog_controls::numberedButton("&Species list", 102, box);
  QPushButton* save = dialog_controls::numberedButton("&Export", 103, box);
  save->setToolTip("Write list to file");
  QPushButton* merge = dialog_controls::numberedButton("&Merge", 109, box);
  merge->setToolTip("Merge with other shadow list");
  for (QPushButton* b : {pick, save, merge})
    buttons->addWidget(b);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  layout->addWidget(new QLabel("Assign all species with layer code '0' to..", box));
  m_layer = combo(110, box);
  for (const std::string& label : SPECIES::layerLabels())
    m_layer->addItem(toQt(label));
  // Without layers the box is shown but locked, and its first entry is what importNow() passes on.
  m_layer->setEnabled(layers);
  layout->addWidget(m_layer);
  // currentRow() is -1 when no row is current, which max() turns into row 0. With an empty table
  // CHANGE_SPECIES() finds row 0 beyond the end and does nothing.
  connect(pick, &QPushButton::clicked, this, [this] { CHANGE_SPECIES(std::max(0, m_species->currentRow())); });
  connect(save, &QPushButton::clicked, this, [this] {
    const std::string file = GETFILE("Text files (*.txt) |*.txt|", "Enter file name");
    if (!file.empty())
      m_cornell.EXPORT_LIST(file);
  });
  connect(merge, &QPushButton::clicked, this, [] { MERGESHADOW(); });
  return box;
}

QWidget* CornellWizard::buildTranslation()
{
  auto* box = new QWidget(this);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel("Translate values using cover scale...", box));
  m_scale = combo(106, box);
  for (const auto& [code, name] : m_scales)
    m_scale->addItem(toQt(name));
  layout->addWidget(m_scale);
  m_values = table(105, {"Value in CC-file", "Cover code"}, {110, 80}, box);
  layout->addWidget(m_values, 1);
  layout->addWidget(new QLabel("Store cover values in field...", box));
  m_field = combo(108, box);
  m_field->addItem("Cover abundance");
  // Field positions count from 1, so position 5 is fields()[4] and becomes entry 1, after "Cover
  // abundance". Without the table "abu" only that first entry is left and the box is locked below.
  if (const WorkArea* abu = Workspace::instance().area("abu"))
    for (size_t i = kFirstExtraSpeciesField; i <= abu->fields().size(); ++i)
      m_field->addItem(toQt(abu->fields()[i - 1].name));
  m_field->setEnabled(m_field->count() > 1);
  layout->addWidget(m_field);
  layout->addWidget(new QLabel("Store releve identifiers in field...", box));
  m_label = combo(107, box);
  const GLOBAL* g = OGLOBAL();
  // Entry 0 stands for position kRemarksLabelField, not for position 0 or 1. importNow() adds the
  // same constant to the chosen index, so both places must use the same start.
  if (g)
    for (size_t i = CORNELL::kRemarksLabelField; i <= g->aDictHab.size(); ++i) {
      const XbValue& caption = dict::at(g->aDictHab[i - 1], dict::kCaption);
      m_label->addItem(toQt(caption.isText() ? xbase_text::trim(caption.asText()) : std::string()));
    }
  // A cField1 below the first offered position would give a negative index; max() selects the
  // first entry instead.
  m_label->setCurrentIndex(std::max(0, m_cornell.cField1 - CORNELL::kRemarksLabelField));
  m_label->setEnabled(m_label->count() > 1);
  layout->addWidget(m_label);
  for (size_t i = 0; i < m_scales.size(); ++i)
    if (m_scales[i].first == m_cornell.cScale)
      m_scale->setCurrentIndex(static_cast<int>(i));
  // The activated signal comes only from the user's own choice. Setting an index from code, as
  // above and in fieldChosen(), doesn't run these slots.
  connect(m_scale, qOverload<int>(&QComboBox::activated), this, &CornellWizard::scaleChosen);
  connect(m_field, qOverload<int>(&QComboBox::activated), this, &CornellWizard::fieldChosen);
  // Unlike activated, cellChanged also fires when code writes a cell, which is why codeEdited()
  // tests m_filling.
  connect(m_values, &QTableWidget::cellChanged, this, &CornellWizard::codeEdited);
  return box;
}

void CornellWizard::install()
{
  imp_cornell::wizard() = [](CORNELL& cornell) {
    CornellWizard wizard(cornell, QApplication::activeWindow());
    // The result of exec() is not used: what the user did is left in the CORNELL object.
    wizard.exec();
  };
}

void CornellWizard::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // The translation is made when the dialog is first painted.
  if (!m_painted) {
    // Later shows skip this block, so hiding and showing the dialog does not set the cover scale a
    // second time.
    m_painted = true;
    scaleChosen(m_scale->currentIndex());
    // This has to come last, because scaleChosen() has just moved the focus to the values table.
    m_species->setFocus();
  }
}

// Rebuilds the whole species table from oSpecies. setItem() deletes the item it replaces, so
// repeated calls leave nothing behind.
void CornellWizard::showSpecies()
{
  m_species->setRowCount(static_cast<int>(m_cornell.oSpecies.size()));
  for (int i = 0; i < m_species->rowCount(); ++i) {
    const CornellSpeciesRow& row = m_cornell.oSpecies[static_cast<size_t>(i)];
    m_species->setItem(i, 0, cell(toQt(row.code)));
    m_species->setItem(i, 1, cell(toQt(row.name)));
    m_species->setItem(i, 2, cell(QString::number(row.number)));
    if (m_cornell.lLayers)
      m_species->setItem(i, 3, cell(QString::number(row.layer)));
  }
}

// Rebuilds the values table from aCover. The edit mode of the object decides how the second column
// works: typed text, a box with the scale's codes, or read-only text in the remaining case.
void CornellWizard::showValues()
{
  // Each setItem() below fires cellChanged; without this flag codeEdited() would write the values
  // back as if they had been typed.
  m_filling = true;
  const CornellCodeEdit edit = m_cornell.codeEdit();
  m_values->setRowCount(static_cast<int>(m_cornell.aCover.size()));
  for (int i = 0; i < m_values->rowCount(); ++i) {
    const CornellValue& v = m_cornell.aCover[static_cast<size_t>(i)];
    m_values->setItem(i, 0, cell(toQt(xbase_text::numberText(v.value, 2))));
    // A box left from an earlier scale would otherwise stay on top of the cell when the new scale
    // is not one of choices.
    m_values->removeCellWidget(i, 1);
    m_values->setItem(i, 1, cell(toQt(v.code), edit == CornellCodeEdit::Typed));
    if (edit != CornellCodeEdit::Choice)
      continue;
    // A choice among the scale's codes.
    auto* choice = new QComboBox(m_values);
    for (const std::string& code : m_cornell.oCoverScale.aCode())
      choice->addItem(toQt(xbase_text::trim(code)));
    choice->setCurrentText(toQt(v.code));
    // The row index is captured by value, as the loop variable is gone by the time the user picks
    // a code.
    connect(choice, &QComboBox::textActivated, this, [this, i](const QString& code) {
      m_cornell.setCode(static_cast<size_t>(i), fromQt(code));
    });
    m_values->setCellWidget(i, 1, choice);
  }
  m_filling = false;
}

void CornellWizard::scaleChosen(int index)
{
  // An empty scale box has index -1, which showEvent() passes on unchanged.
  if (index < 0 || static_cast<size_t>(index) >= m_scales.size())
    return;
  // The scale is set first, because showValues() then asks the object for the edit mode, the
  // translated codes and the scale's list of codes.
  m_cornell.SetCover(m_scales[static_cast<size_t>(index)].first);
  showValues();
  if (m_painted)
    m_values->setFocus();
}

// Storing the values in another field than the cover fixes the scale: position 5 counts from 1 and
// so is index 4 of the box. Going back to the first field unlocks the box but keeps the scale that
// was set.
void CornellWizard::fieldChosen(int index)
{
  if (index > 0) {
    m_scale->setCurrentIndex(kFieldScalePosition - 1);
    // Called by hand, since setCurrentIndex() does not emit activated and the values would keep
    // their old translation.
    scaleChosen(kFieldScalePosition - 1);
  }
  m_scale->setEnabled(index == 0);
}

void CornellWizard::codeEdited(int row, int column)
{
  if (m_filling || column != 1)
    return;
  const std::string typed = fromQt(m_values->item(row, column)->text());
  if (!m_cornell.setCode(static_cast<size_t>(row), typed)) {
    // The refused text is replaced by the stored code. The flag keeps this write from coming back
    // here as a new edit.
    m_filling = true;
    m_values->item(row, column)->setText(toQt(m_cornell.aCover[static_cast<size_t>(row)].code));
    m_filling = false;
  }
}

// Opens the species picker for one row, stores the species picked and redraws the table. A row
// outside oSpecies is ignored, and a picker closed without a choice changes nothing.
void CornellWizard::CHANGE_SPECIES(int row)
{
  if (row < 0 || static_cast<size_t>(row) >= m_cornell.oSpecies.size())
    return;
  const CornellSpeciesRow& r = m_cornell.oSpecies[static_cast<size_t>(row)];
  std::optional<std::pair<long, int>> start;
  const bool digit = !r.code.empty() && std::isdigit(static_cast<unsigned char>(r.code.back()));
  // The picker gets a starting point when the row has a number or its code ends in a digit. The
  // row's own layer goes before that digit: code "ABC4" with number 0 and layer 0 starts at (0,
  // 4), with layer 2 at (0, 2). Number 12 without layer or digit starts at (12, 0).
  if (r.number > 0 || digit)
    start = std::make_pair(static_cast<long>(r.number), r.layer > 0 ? r.layer : (digit ? r.code.back() - '0' : 0));
  SPECIES species;
  if (const auto picked = species.Pick({}, start)) {
    m_cornell.setSpecies(static_cast<size_t>(row), static_cast<int>(picked->number), picked->layer);
    showSpecies();
    m_species->selectRow(row);
  }
}

void CornellWizard::setControlsEnabled(bool on)
{
  // findChildren() also goes into nested widgets, so the buttons and tables inside the two halves
  // are reached. The status line and the progress bar are left out because they report on the
  // running import.
  for (QWidget* w : findChildren<QWidget*>())
    if (w != m_status && w != m_progress && !qobject_cast<QLabel*>(w))
      w->setEnabled(on);
  // The loop has enabled everything, including boxes that must stay locked. The conditions of the
  // two build methods and of fieldChosen() are therefore applied again here and must be kept in
  // step with them.
  if (on) {
    m_layer->setEnabled(m_cornell.lLayers);
    m_field->setEnabled(m_field->count() > 1);
    m_label->setEnabled(m_label->count() > 1);
    m_scale->setEnabled(m_field->currentIndex() == 0);
  }
}

bool CornellWizard::importNow()
{
  // The progress calls handle window events during the import. With the controls locked, a click
  // can't start a second import or change a value halfway.
  setControlsEnabled(false);
  // Box indexes become positions: label entry 2 is passed as kRemarksLabelField + 2, and field
  // entry 0 as 1. An empty box has index -1, which max() turns into 0.
  const bool imported = m_cornell.Import(CORNELL::kRemarksLabelField + std::max(0, m_label->currentIndex()),
                                         m_field->currentIndex() + 1, std::max(0, m_layer->currentIndex()), *this);
  // After a successful import the controls stay locked, as the Import button then closes the
  // dialog.
  if (!imported) {
    setControlsEnabled(true);
    m_values->setFocus();
  }
  return imported;
}

void CornellWizard::cancelImport()
{
  // The answer only tells the object whether the import is to be finished later; the dialog closes
  // on Yes and on No.
  m_cornell.finishLater(ui().yesNo("Would you like to finish this import another time"));
  m_closing = true;
  // The base class is called directly, since this class's own reject() only acts once m_closing is
  // set.
  QDialog::reject();
}

void CornellWizard::reject()
{
  // Escape and the window's close box do not end the wizard: only its buttons do.
  if (m_closing)
    QDialog::reject();
}

// At least 1, because a progress bar whose minimum and maximum are both 0 turns into a busy
// indicator.
void CornellWizard::setTotal(long total) { m_progress->setMaximum(static_cast<int>(std::max(1L, total))); }

void CornellWizard::set(long position)
{
  // QProgressBar ignores a value outside its range, so a position past the total is cut to the
  // maximum and the bar still fills.
  m_progress->setValue(static_cast<int>(std::min<long>(position, m_progress->maximum())));
  // The import runs inside the button's click handler, so the window is repainted only when events
  // are handled here.
  ui().processEvents();
}

void CornellWizard::setText(const std::string& text)
{
  m_status->setText(toQt(text));
  ui().processEvents();
}
