/*
 * Runs the species table import as a modal dialog over a SPECTABLE, whose nWizard tells the
 * current step. Most controls are read together by takeControls() just before Next() or
 * Complete(), while clicks and keys in the browse change the table at once. TableBrowse() then
 * rebuilds the display from the table. From step 2 on the browse has two extra columns in front,
 * so the handlers subtract kFirstSourceColumn to get a source column. A second dialog asks what
 * should replace a cover code.
 */
#include "import/gui/scanned_species_wizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/ui/gui/qt_convert.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/ui/ui.h"
#include "import/gui/scanned_grid_model.h"
#include "import/scanned_text.h"

namespace {

constexpr int kHelpTopic = 94;
constexpr int kCoverHelpTopic = 97;
// The species number and layer come before the source columns from step 2 on.
constexpr int kFirstSourceColumn = 2;

} // namespace

ScannedSpeciesWizard::ScannedSpeciesWizard(SPECTABLE& table, QWidget* parent) : QDialog(parent), m_table(table)
{
  setObjectName("Import_Scanned_Species");
  createControls();
  // Needs the controls made by the line before.
  TableBrowse();
  resize(900, 560);
}

void ScannedSpeciesWizard::install()
{
  spectable::wizard() = [](SPECTABLE& table) {
    ScannedSpeciesWizard wizard(table, QApplication::activeWindow());
    return wizard.exec() == QDialog::Accepted;
  };
  // The result of exec() is not used: the answer alone tells the caller what was chosen. Cancel
  // leaves m_answer as it was before the dialog opened.
  spectable::coverQuestion() = [](const std::string& code, const TCOVER& scale) {
    ScannedCoverDialog dialog(code, scale, QApplication::activeWindow());
    dialog.exec();
    return dialog.answer();
  };
}

void ScannedSpeciesWizard::createControls()
{
  m_format = createFormatChoice(this);
  m_scale = new QComboBox(this);
  m_scale->setObjectName("c102");
  for (const std::string& item : m_table.scaleChoices())
    m_scale->addItem(toQt(item));
  m_species = new QSpinBox(this);
  m_species->setObjectName("c107");
  m_layer = new QSpinBox(this);
  m_layer->setObjectName("c110");
  m_addField = new QComboBox(this);
  m_addField->setObjectName("c111");
  for (const std::string& item : m_table.addFieldChoices())
    m_addField->addItem(toQt(item));
  m_separator = new QLineEdit(QString(QChar(m_table.cSeparator)), this);
  m_separator->setObjectName("c114");
  m_separator->setMaxLength(1);
  m_separator->setMaximumWidth(30);
  m_doubleSpaces = new QCheckBox("Remove double spaces from species names", this);
  m_doubleSpaces->setObjectName("c105");
  m_doubleSpaces->setChecked(m_table.lRemoveDoubleSpaces);
  m_addValues = new QCheckBox("Table contains additional values", this);
  m_addValues->setObjectName("c113");
  m_model = new ScannedGridModel(this);
  m_browse = new QTableView(this);
  // Editing starts only where the wizard says so (a double click or Enter on a cover cell).
  m_browse->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_browse->setObjectName("c101");
  m_browse->setModel(m_model);
  // Space, F5 and Enter have to be caught before the table view and the dialog react to them.
  m_browse->installEventFilter(this);
  // With this policy a right click in the browse emits customContextMenuRequested, which
  // contextMenu() answers.
  m_browse->setContextMenuPolicy(Qt::CustomContextMenu);
  m_browse->setWordWrap(false);
  m_browse->horizontalHeader()->setSectionsClickable(true);
  m_previous = wizardButton("&Previous", "c1001", this);
  m_next = wizardButton("&Next", "c1002", this);
  m_complete = wizardButton("&Complete", "c1003", this);
  auto* cancel = wizardButton("Cancel", "c2", this);
  auto* help = wizardButton("&Help", "c998", this);

  auto* choices = new QGridLayout;
  choices->addWidget(new QLabel("Format", this), 0, 0);
  choices->addWidget(m_format, 0, 1);
  choices->addWidget(new QLabel("Cover scale", this), 0, 2);
  choices->addWidget(m_scale, 0, 3);
  choices->addWidget(new QLabel("Species column", this), 1, 0);
  choices->addWidget(m_species, 1, 1);
  choices->addWidget(new QLabel("Layer column", this), 1, 2);
  choices->addWidget(m_layer, 1, 3);
  choices->addWidget(m_doubleSpaces, 2, 0, 1, 2);
  choices->addWidget(m_addValues, 2, 2, 1, 2);
  choices->addWidget(new QLabel("Field for additional values", this), 3, 0);
  choices->addWidget(m_addField, 3, 1);
  choices->addWidget(new QLabel("Separator", this), 3, 2);
  choices->addWidget(m_separator, 3, 3);
  layOutWizard(*this, choices, *m_browse, help, {m_previous, m_next, m_complete, cancel});

  // Entry 0 is layout 1. The whole display is rebuilt, because the lines and columns depend on the
  // layout.
  connect(m_format, &QComboBox::activated, this, [this](int index) {
    m_table.source.SetLayout(index + 1);
    TableBrowse();
  });
  connect(m_browse->horizontalHeader(), &QHeaderView::sectionClicked, this, &ScannedSpeciesWizard::headerClicked);
  connect(m_browse, &QTableView::doubleClicked, this, &ScannedSpeciesWizard::doubleClicked);
  connect(m_browse, &QTableView::customContextMenuRequested, this, &ScannedSpeciesWizard::contextMenu);
  connect(m_previous, &QPushButton::clicked, this, &ScannedSpeciesWizard::previous);
  connect(m_next, &QPushButton::clicked, this, &ScannedSpeciesWizard::next);
  connect(m_complete, &QPushButton::clicked, this, &ScannedSpeciesWizard::complete);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { ui().showHelpTopic(kHelpTopic); });
}

void ScannedSpeciesWizard::TableBrowse()
{
  // `t` refers to the table itself, so the callbacks that capture it remain valid after this
  // function ends.
  SPECTABLE& t = m_table;
  setWindowTitle(toQt(t.title()));
  const int step = t.nWizard;
  m_format->setEnabled(step == 1);
  m_format->setCurrentIndex(t.source.layout() - 1);
  m_species->setEnabled(step == 2);
  m_layer->setEnabled(step == 2);
  // Column numbers count from 1, and 0 stands for no column. The limits are set on each call
  // because the number of source columns can change; a value above the new limit is cut down to
  // it.
  m_species->setRange(0, t.source.columns());
  m_layer->setRange(0, t.source.columns());
  m_scale->setEnabled(step >= 3);
  m_previous->setEnabled(t.canPrevious());
  m_next->setEnabled(step < 4);
  m_complete->setEnabled(t.canComplete());
  if (step == 1) {
    showLines(*m_browse, *m_model, t.source);
    return;
  }
  // Undoes the fixed-pitch font that showLines() sets in step 1.
  m_browse->setFont(font());
  ScannedGridView view;
  view.rows = [&t] { return static_cast<int>(t.source.rows().size()); };
  view.columns = [&t] { return kFirstSourceColumn + t.source.columns(); };
  // Column 0 is the species number, column 1 the layer, and column 5 is source column 3. speciesNr
  // and layer are indexed by source row, so from step 2 on they must hold an entry for each row.
  view.cell = [&t](int row, int column) {
    if (column == 0)
      return std::to_string(t.speciesNr[static_cast<size_t>(row)]);
    if (column == 1)
      return std::to_string(t.layer[static_cast<size_t>(row)]);
    return t.source.cell(static_cast<size_t>(row), column - kFirstSourceColumn);
  };
  view.header = [&t](int column) {
    if (column < kFirstSourceColumn)
      return std::string(column == 0 ? "Nr" : "Layer");
    // A releve column is headed "*" and another source column by its number from 1: browse column
    // 2 is source column 0 and is headed "1".
    const int source = column - kFirstSourceColumn;
    return t.isReleve(source) ? std::string("*") : std::to_string(source + 1);
  };
  // The number 0 marks a name not matched yet. In step 2 no row is coloured, whatever its number.
  view.signal = [&t](int row) { return t.nWizard >= 3 && t.speciesNr[static_cast<size_t>(row)] == 0; };
  // From step 3 the cells right of the species column are typed into in place.
  view.editable = [&t](int, int column) { return t.nWizard >= 3 && column - kFirstSourceColumn >= t.nColSpec; };
  view.setCell = [&t](int row, int column, const std::string& text) {
    t.EditCell(static_cast<size_t>(row), column - kFirstSourceColumn, text);
  };
  // Has to come before the widths are set, as the name column is measured from the cells of this
  // view.
  m_model->show(view);
  m_browse->horizontalHeader()->setDefaultSectionSize(80);
  // The name column is as wide as its longest name; the rest keep one width, however many there are.
  if (t.nColSpec > 0)
    m_browse->resizeColumnToContents(kFirstSourceColumn + t.nColSpec - 1);
}

// Copies the controls into the table, including those disabled in the current step, which still
// hold their earlier entry. It has to run before Next() and Complete(), because most of these
// controls have no connection that would pass on a change.
void ScannedSpeciesWizard::takeControls()
{
  m_table.nColSpec = m_species->value();
  m_table.nColLayer = m_layer->value();
  // The choice shows descriptive items, so the table turns the entry's position back into a scale
  // code.
  m_table.cScale = m_table.scaleCodeOf(m_scale->currentIndex());
  m_table.cAddField = fromQt(m_addField->currentText());
  m_table.lRemoveDoubleSpaces = m_doubleSpaces->isChecked();
  m_table.lContainaAddValues = m_addValues->isChecked();
  const std::string separator = fromQt(m_separator->text());
  // An emptied box gives '.', so there is always a separator character.
  m_table.cSeparator = separator.empty() ? '.' : separator[0];
}

void ScannedSpeciesWizard::next()
{
  takeControls();
  // When Next() returns false the step stays as it is and the display is left alone, though the
  // control values have already been taken over.
  if (m_table.Next())
    TableBrowse();
}

// Going back does not read the controls. What they show is taken over by the next Next or
// Complete.
void ScannedSpeciesWizard::previous()
{
  if (m_table.Previous())
    TableBrowse();
}

void ScannedSpeciesWizard::complete()
{
  takeControls();
  // Blocks input while Complete() works on the table. The accept() below then makes the installed
  // function return true.
  setEnabled(false);
  m_table.Complete();
  accept();
}

void ScannedSpeciesWizard::headerClicked(int section)
{
  if (m_table.nWizard == 1)
    toggleAt(section);
  else if (section > kFirstSourceColumn)
    toggleAt(section);
}

// `column` is a browse column. In step 1 it is the character position itself; later, column 5
// toggles source column 3, and the number and layer columns toggle nothing.
void ScannedSpeciesWizard::toggleAt(int column)
{
  if (m_table.nWizard == 1)
    m_table.source.ToggleStart(column);
  else if (column >= kFirstSourceColumn)
    m_table.ToggleReleve(column - kFirstSourceColumn);
  // The "*" marks are in the headings, which are read again only after a refresh.
  m_model->refresh();
}

bool ScannedSpeciesWizard::eventFilter(QObject* watched, QEvent* event)
{
  if (watched != m_browse || event->type() != QEvent::KeyPress)
    return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const QModelIndex current = m_browse->currentIndex();
  if (key->key() == Qt::Key_Space && current.isValid()) {
    toggleAt(current.column());
    // In step 1 Space also moves one character to the right, so holding a row and pressing it
    // repeatedly walks along the line. The index is built anew because the refresh has cleared the
    // current cell.
    if (m_table.nWizard == 1)
      m_browse->setCurrentIndex(m_model->index(current.row(), current.column() + 1));
    return true;
  }
  // F5 acts on the whole row, whichever column is current, and is available from step 2.
  if (key->key() == Qt::Key_F5 && current.isValid() && m_table.nWizard >= 2) {
    m_table.ToggleUnmappable(static_cast<size_t>(current.row()));
    m_model->refresh();
    return true;
  }
  // Enter does the same as a double click. Returning true keeps it from reaching the dialog, where
  // it could press a default button.
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && current.isValid() && m_table.nWizard >= 3) {
    doubleClicked(current);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void ScannedSpeciesWizard::doubleClicked(const QModelIndex& index)
{
  if (!index.isValid() || m_table.nWizard < 3)
    return;
  const int source = index.column() - kFirstSourceColumn;
  const size_t row = static_cast<size_t>(index.row());
  // nColSpec counts from 1 and `source` from 0. With nColSpec = 2, source columns 0 and 1 pick a
  // species, and so do the number and layer columns, which come out as -2 and -1; from source
  // column 2 on the cell is edited.
  if (source < m_table.nColSpec) {
    if (m_table.PickSpecies(row))
      m_browse->setCurrentIndex(m_model->index(index.row() + 1, index.column()));
    m_model->refresh();
  } else {
    // An explicit edit() works although the edit triggers are off, provided the cell has the
    // editable flag. The typed text returns through the model's setData() to EditCell().
    m_browse->edit(index);
  }
}

void ScannedSpeciesWizard::contextMenu(const QPoint& at)
{
  if (m_table.nWizard < 3 || m_table.nColSpec <= 0)
    return;
  QMenu menu(this);
  QAction* proper = menu.addAction("Replace species with proper names");
  // The position is relative to the viewport and not to the browse with its headings, so it is
  // mapped from there. exec() gives null when the menu is dismissed, which matches no action.
  if (menu.exec(m_browse->viewport()->mapToGlobal(at)) == proper) {
    m_table.ProperNames();
    m_model->refresh();
  }
}

// Offers the codes of `scale` as a replacement for `code` and keeps the choice in m_answer.
ScannedCoverDialog::ScannedCoverDialog(const std::string& code, const TCOVER& scale, QWidget* parent) : QDialog(parent)
{
  setObjectName("Import_Scanned_Cover");
  setWindowTitle(toQt("Replace cover code '" + code + "' with..."));
  auto* list = new QListWidget(this);
  list->setObjectName("c101");
  for (const std::string& c : scale.aCode()) {
    list->addItem(toQt(c));
    // Codes of the scale may be padded, so they are trimmed for the comparison: an entry "r " is
    // preselected for the code "r". The code itself is compared as it came.
    if (toQt(c).trimmed() == toQt(code))
      list->setCurrentRow(list->count() - 1);
  }
  // Without a match the first code is selected, so that Replace all has an item to take.
  if (list->currentRow() < 0 && list->count() > 0)
    list->setCurrentRow(0);
  // Replace and Ignore are shown but disabled: each code is answered once for the whole table.
  auto* replace = wizardButton("&Replace", "c102", this);
  auto* replaceAll = wizardButton("Replace &all", "c103", this);
  auto* ignore = wizardButton("&Ignore", "c104", this);
  auto* ignoreAll = wizardButton("I&gnore all", "c105", this);
  auto* cancel = wizardButton("Cancel", "c2", this);
  auto* help = wizardButton("&Help", "c998", this);
  replace->setEnabled(false);
  ignore->setEnabled(false);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {replace, replaceAll, ignore, ignoreAll, cancel, help})
    buttons->addWidget(b);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(list);
  layout->addLayout(buttons);
  // `list` is captured by value: the local pointer ends with the constructor, while the widget
  // lives as long as the dialog. The answer is trimmed, so padding in the scale's codes does not
  // reach the caller.
  connect(replaceAll, &QPushButton::clicked, this, [this, list] {
    if (list->currentItem())
      m_answer = fromQt(list->currentItem()->text().trimmed());
    accept();
  });
  // Ignoring is answered with an empty text, set explicitly, whereas Cancel does not touch
  // m_answer.
  connect(ignoreAll, &QPushButton::clicked, this, [this] {
    m_answer = std::string();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { ui().showHelpTopic(kCoverHelpTopic); });
}
