/*
 * Lets the user type a cover table into the work area "tab", while TableEntry stores, searches,
 * sorts and saves. AddTableWindow lays a WorkAreaModel and an AddTableGrid over "tab". A typed
 * code goes from the CoverDelegate's editor through the model's editor function to EVALEDIT, and
 * closeEditor then moves the cursor to the cell that nextCell chose. The letter, sort and delete
 * handlers call goToRow first, so that the work area stands on the grid's row. After adding,
 * deleting or sorting, the model is reset before showRow places the cursor. Saving, keeping and
 * cancelling end in finish(), which lets the window close.
 */
#include "releves/gui/add_table_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "foundation/settings/global.h"
#include "foundation/tables/gui/work_area_model.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/picture_entry.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"

using dialog_controls::numberedButton;

namespace {

constexpr int kHelpEntry = 74;
constexpr int kNamePixels = 150;
constexpr int kRowHeight = 18;
// Windows wider than this get the big entry window.
constexpr int kBigWindowWidth = 900;
const QColor kNameBackground(192, 192, 192);

// The cover cells' editor: a line edit fitted to the scale's picture,
// showing the trimmed code, so typing replaces it at once.
class CoverDelegate : public QStyledItemDelegate
{
public:
  // Keeps a reference, so the entry must outlive the delegate.
  CoverDelegate(const TableEntry& entry, QObject* parent) : QStyledItemDelegate(parent), m_entry(entry) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
  {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName("cell");
    applyPicture(edit, m_entry.cover().cPict(), false);
    // Set after the picture, so the cell width has the last word on the length.
    edit->setMaxLength(m_entry.cellWidth());
    return edit;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override
  {
    static_cast<QLineEdit*>(editor)->setText(index.data().toString().trimmed());
  }

private:
  const TableEntry& m_entry;
};

std::string nameOf(WorkArea& a) { return xbase_text::trimRight(codepage::oemToAnsi(a.getString("SPECNAME"))); }

// The cover columns: as wide as the scale asks, or wider where its widest
// code ("2m", a percentage, a count) would not show whole.
int coverPixels(const TableEntry& entry, const AddTableGrid& grid)
{
  QStringList codes;
  for (const std::string& code : entry.cover().aCode())
    codes << toQt(xbase_text::trim(codepage::oemToAnsi(code)));
  // Percentages and counts are not picked from a list of codes, so a row of zeros as long as the
  // cell stands for the widest entry: a cell width of 3 measures "000". The same serves a scale
  // without codes.
  if (entry.cover().lPerc() || entry.cover().lNumb() || codes.isEmpty())
    codes << QString(entry.cellWidth(), '0');
  int width = entry.cellPixels();
  // With a scale width of 18 and a code that needs 25 pixels the result is 25; if every code needs
  // less than 18, it stays 18.
  for (const QString& code : codes)
    width = std::max(width, grid.widthToShow(code));
  return width;
}

} // namespace

AddTableGrid::AddTableGrid(WorkAreaModel* model, QWidget* parent) : QTableView(parent), m_frozen(new QTableView(this))
{
  setObjectName(dialog_controls::controlName(105));
  setModel(model);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setShowGrid(true);
  // The minimum is lowered first: a header does not make a section smaller than its minimum, and
  // the style's own minimum can be wider than a narrow cover column or higher than these rows.
  horizontalHeader()->setMinimumSectionSize(kRowHeight);
  verticalHeader()->setMinimumSectionSize(kRowHeight);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The frozen name column: a second view over the same model and selection.
  m_frozen->setObjectName("frozen");
  m_frozen->setModel(model);
  // Must follow setModel, which gives a view a new selection model of its own. Sharing the grid's
  // makes both views show the same current cell.
  m_frozen->setSelectionModel(selectionModel());
  m_frozen->setFocusPolicy(Qt::NoFocus);
  m_frozen->verticalHeader()->hide();
  m_frozen->verticalHeader()->setMinimumSectionSize(kRowHeight);
  m_frozen->verticalHeader()->setDefaultSectionSize(kRowHeight);
  m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_frozen->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_frozen->setStyleSheet("QTableView { border: none; }");
  // The frozen view is a child of the grid, as the viewport is; it has to lie above the viewport
  // or the scrolling cells would cover it.
  viewport()->stackUnder(m_frozen);
  // The two scroll bars drive one another. This does not loop, because a scroll bar signals a
  // change only when its value differs from the one it has.
  connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(), &QAbstractSlider::setValue);
  connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(), &QAbstractSlider::setValue);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    if (section == 0) {
      m_frozen->setColumnWidth(0, size);
      placeFrozen();
    }
  });
  // Both name columns react, the first and the last. The frozen view's header lies over the grid's
  // header of column 0, so its clicks are connected as well.
  const auto headerClicked = [this](int section) {
    if ((section == 0 || section == this->model()->columnCount() - 1) && onNameHeader)
      onNameHeader();
  };
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, headerClicked);
  connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, this, headerClicked);
  syncFrozen();
}

// Needed again after the columns get their widths. The frozen view has the same columns as the
// grid, so those from 1 on are hidden and the name is left.
void AddTableGrid::syncFrozen()
{
  for (int column = 1; column < model()->columnCount(); ++column)
    m_frozen->setColumnHidden(column, true);
  m_frozen->setColumnWidth(0, columnWidth(0));
  placeFrozen();
  m_frozen->show();
}

void AddTableGrid::placeFrozen()
{
  // Starts right of the row selectors and inside the frame; with selectors of 30 pixels and a
  // frame of 1, x is 31. The height includes the column header, because the frozen view shows a
  // header of its own.
  m_frozen->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), columnWidth(0),
                        viewport()->height() + horizontalHeader()->height());
}

void AddTableGrid::resizeEvent(QResizeEvent* event)
{
  QTableView::resizeEvent(event);
  placeFrozen();
}

// The row selectors' width changes with the number of rows.
void AddTableGrid::updateGeometries()
{
  QTableView::updateGeometries();
  placeFrozen();
}

// Moving left keeps the cell out from under the frozen column.
QModelIndex AddTableGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
  const QModelIndex current = QTableView::moveCursor(action, modifiers);
  // The base class counts a cell under the frozen column as visible. With a name column of 150, a
  // scroll position of 200 and the cell at x 120, the new position is 200 + 120 - 150 = 170, which
  // puts the cell at 150, just beside the names.
  if (action == MoveLeft && current.column() > 0 && visualRect(current).topLeft().x() < m_frozen->columnWidth(0)) {
    const int x = horizontalScrollBar()->value() + visualRect(current).topLeft().x() - m_frozen->columnWidth(0);
    horizontalScrollBar()->setValue(x);
  }
  return current;
}

// Asks the style for the size of a cell holding the text, starting from the view's own options, so
// font and margins match what is drawn. The grid line takes one pixel more.
int AddTableGrid::widthToShow(const QString& text) const
{
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.text = text;
  option.features |= QStyleOptionViewItem::HasDisplay;
  return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width() + (showGrid() ? 1 : 0);
}

void AddTableGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
  if (index.column() > 0)
    QTableView::scrollTo(index, hint);
}

void AddTableGrid::keyPressEvent(QKeyEvent* event)
{
  const QString text = event->text();
  // Caught before the base class, whose AnyKeyPressed trigger would open the editor with the
  // letter. Digits and signs go on to the base class and do start an edit.
  if (state() != EditingState && text.size() == 1 && text[0].isLetter() && onLetter) {
    onLetter(text);
    return;
  }
  // Enter is used up here even on a name cell, so it does not travel on to the dialog. During an
  // edit it is left to the base class.
  if (state() != EditingState && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    if (model()->flags(currentIndex()) & Qt::ItemIsEditable)
      edit(currentIndex());
    return;
  }
  QTableView::keyPressEvent(event);
}

// The delegate commits the value before it closes the editor, so by now the model's editor
// function has set m_after if the value was stored. The base class gets NoHint, or Tab would move
// the cursor by its own rule as well. m_after is cleared in any case, so that a cancelled edit
// leaves no target for the next one.
void AddTableGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
  const bool stored = hint != QAbstractItemDelegate::RevertModelCache;
  QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
  if (stored && m_after)
    setCurrentIndex(model()->index(m_after->row, m_after->column));
  m_after.reset();
}

AddTableWindow::AddTableWindow(TableEntry& entry, QWidget* parent) : QDialog(parent), m_entry(entry)
{
  const GLOBAL* g = OGLOBAL();
  // A width of exactly 900 still gets the small window.
  const bool big = g && g->nWinWidth > kBigWindowWidth;
  setObjectName(big ? "Add_Table_Big" : "Add_Table_Small");
  setWindowTitle(toQt(entry.title()));
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  resize(big ? QSize(960, 620) : QSize(700, 460));
  auto* layout = new QHBoxLayout(this);
  // The order counts: the button column goes into the layout right of the grid, updateButtons
  // needs the buttons, and showRow needs the grid and its model.
  createGrid();
  layout->addWidget(m_grid, 1);
  createButtons();
  updateButtons();
  showRow(0, 1);
}

// Column 0 holds the names, column k the covers of relevé k, and the last column the names again.
// Three relevés make five columns, with last = 4. Because the numbers agree, a grid column can be
// passed to TableEntry as the relevé number.
void AddTableWindow::createGrid()
{
  std::vector<WorkAreaModel::Column> columns;
  columns.push_back({"Species", nameOf, kNamePixels});
  for (int k = 1; k <= m_entry.releves(); ++k) {
    // Copied into the lambda, which lives on in the model after this loop has ended.
    const std::string field = m_entry.cellField(k);
    columns.push_back({std::to_string(k), [field](WorkArea& a) { return xbase_text::trimRight(codepage::oemToAnsi(a.getString(field))); },
                       m_entry.cellPixels()});
  }
  columns.push_back({"Species", nameOf, kNamePixels});
  m_model = new WorkAreaModel("tab", columns, this);
  const int last = static_cast<int>(columns.size()) - 1;
  m_model->setRowState([](WorkArea&) { return 0; }, [last](int, int column, int role) -> QVariant {
    if (role == Qt::BackgroundRole && (column == 0 || column == last))
      return kNameBackground;
    return {};
  });
  // The first function says which columns can be edited, the second stores a text and reports
  // whether it was taken. They read m_grid and m_rowEdit when they run, so they can be set before
  // the grid exists.
  m_model->setEditor([this](int column) { return column >= 1 && column <= m_entry.releves(); },
                     [this](int column, const std::string& text) {
                       const TableCursor here{m_model->currentRow(), column};
                       const bool stored = m_entry.EVALEDIT(column, text, false);
                       // A refused text sets no target, so the cursor stays in the cell.
                       if (stored)
                         m_grid->moveAfterEdit(m_entry.nextCell(here, m_rowEdit));
                       return stored;
                     });
  m_grid = new AddTableGrid(m_model, this);
  m_grid->setItemDelegate(new CoverDelegate(m_entry, m_grid));
  // The widths are measured with the grid's style, so the grid must exist first. They replace the
  // cellPixels widths given to the cover columns above.
  const int cover = coverPixels(m_entry, *m_grid);
  for (int column = 0; column <= last; ++column)
    m_grid->setColumnWidth(column, column == 0 || column == last ? columns[static_cast<size_t>(column)].width : cover);
  m_grid->syncFrozen();
  m_grid->onLetter = [this](const QString& text) {
    // From a name column, or with no current cell, the search ends in column 1, the first cover
    // cell.
    const int column = std::max(1, m_grid->currentIndex().column());
    m_model->goToRow(m_grid->currentIndex().row());
    if (m_entry.INCRSEARCH(fromQt(text)))
      showRow(m_model->currentRow(), column);
  };
  m_grid->onNameHeader = [this] { sort(); };
}

void AddTableWindow::createButtons()
{
  auto* column = new QVBoxLayout;
  const auto button = [&](const char* text, int number, const char* tip, void (AddTableWindow::*slot)()) {
    QPushButton* b = numberedButton(text, number, this);
    if (tip)
      b->setToolTip(tip);
    // A dialog's push buttons are automatic defaults otherwise, and Enter could press one during
    // data entry.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, slot);
    column->addWidget(b);
    return b;
  };
  m_sort = button("S&ort", 107, nullptr, &AddTableWindow::sort);
  button("&Add", 101, "Add new species", &AddTableWindow::add);
  m_delete = button("&Delete", 102, "Delete species", &AddTableWindow::remove);
  m_save = button("&Save", 103, "Write table to database", &AddTableWindow::save);
  m_close = button("C&lose", 104, "Exit but preserve table", &AddTableWindow::keep);
  m_mode = button("C&olumn edit", 106, "Switch Row edit/Column edit ", &AddTableWindow::switchEditMode);
  column->addStretch();
  button("&Cancel", 2, nullptr, &AddTableWindow::cancel);
  QPushButton* help = dialog_controls::helpButton(kHelpEntry, this);
  help->setAutoDefault(false);
  column->addWidget(help);
  // The cast relies on the constructor having installed a QHBoxLayout.
  static_cast<QHBoxLayout*>(layout())->addLayout(column);
}

// With no species there is nothing to delete, save or keep. Cancel stays enabled, so an empty
// table can still be left.
void AddTableWindow::updateButtons()
{
  const bool rows = m_entry.rowCount() > 0;
  m_delete->setEnabled(rows);
  m_save->setEnabled(rows);
  m_close->setEnabled(rows);
}

void AddTableWindow::showRow(int row, int column)
{
  if (m_model->rowCount() == 0)
    return;
  // The clamp lets callers pass a row that is gone: after deleting row 4 of five rows, 4 becomes
  // 3, the new last row.
  const QModelIndex cell = m_model->index(std::clamp(row, 0, m_model->rowCount() - 1), column);
  m_grid->setCurrentIndex(cell);
  m_grid->scrollTo(cell);
  m_grid->setFocus();
}

void AddTableWindow::sort()
{
  // The column is read before the reset, which can lose the current cell.
  const int column = std::max(1, m_grid->currentIndex().column());
  m_model->goToRow(m_grid->currentIndex().row());
  const bool sorted = m_entry.SORT();
  // SORT tells whether the list is sorted now; the button then offers the opposite.
  m_sort->setText(sorted ? "Unsort" : "Sort");
  m_model->reset();
  showRow(m_model->currentRow(), column);
}

void AddTableWindow::add()
{
  if (!m_entry.ADDSPEC())
    return;
  m_model->reset();
  updateButtons();
  showRow(m_model->rowCount() - 1, 1);
}

void AddTableWindow::remove()
{
  const int row = m_grid->currentIndex().row();
  // Deletes only when the work area could be put on the grid's row; otherwise deleteCurrent would
  // act on some other record.
  if (!m_model->goToRow(row) || !m_entry.deleteCurrent())
    return;
  m_model->reset();
  updateButtons();
  showRow(row, std::max(1, m_grid->currentIndex().column()));
}

void AddTableWindow::save()
{
  if (!ui().yesNo("Are you sure you have finish the data entry and want to save the table?"))
    return;
  // If saving does not succeed the window stays open with the entries.
  if (m_entry.SAVETABLE())
    finish();
}

void AddTableWindow::keep()
{
  m_entry.EXITTABLE();
  finish();
}

void AddTableWindow::cancel()
{
  // An empty table is dropped without a question.
  if (m_entry.rowCount() > 0 && !ui().yesNo("Are you sure you want to quit without saving"))
    return;
  m_entry.discard();
  finish();
}

void AddTableWindow::switchEditMode()
{
  m_rowEdit = !m_rowEdit;
  // The label names the mode a click would switch to, not the present one.
  m_mode->setText(m_rowEdit ? "C&olumn edit" : "R&ow edit");
  m_grid->setFocus();
}

void AddTableWindow::finish()
{
  // Set before the dialog ends, since closeEvent refuses to close without it. The result is
  // Accepted after a cancel too; install() does not look at it.
  m_done = true;
  done(QDialog::Accepted);
}

void AddTableWindow::closeEvent(QCloseEvent* event)
{
  // Closing by the window system, for instance with the keyboard, is refused until finish() has
  // run.
  if (m_done)
    event->accept();
  else
    event->ignore();
}

void AddTableWindow::install()
{
  TableEntryDialogs::entry = [](TableEntry& entry) {
    // The window lives for this call only and works on the caller's entry by reference.
    AddTableWindow window(entry, QApplication::activeWindow());
    window.exec();
  };
}
