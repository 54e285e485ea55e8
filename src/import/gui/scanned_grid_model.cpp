/*
 * Turns a set of callbacks into a Qt table model, so that an import wizard can show its state
 * without copying it into the model. A wizard fills a ScannedGridView with functions and hands it
 * to show(); from then on counts, texts, headings and colours are asked of those functions
 * whenever the view needs them. As nothing is cached, a change of the wizard's state has to be
 * followed by refresh() or show(). The free functions build the controls and the layout that
 * wizards share.
 */
#include "import/gui/scanned_grid_model.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <QPushButton>
#include <QTableView>

#include "foundation/ui/gui/qt_convert.h"
#include "import/scanned_table.h"
#include "import/scanned_text.h"

QPushButton* wizardButton(const QString& text, const char* name, QWidget* parent)
{
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  return b;
}

QComboBox* createFormatChoice(QWidget* parent)
{
  auto* format = new QComboBox(parent);
  format->setObjectName("c103");
  for (const char* text : scanned_text::kLayoutTexts)
    format->addItem(text);
  return format;
}

void layOutWizard(QWidget& wizard, QLayout* choices, QTableView& browse, QPushButton* help,
                  std::initializer_list<QPushButton*> steps)
{
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(help);
  buttons->addStretch();
  for (QPushButton* b : steps)
    buttons->addWidget(b);
  auto* layout = new QVBoxLayout(&wizard);
  layout->addLayout(choices);
  layout->addWidget(&browse, 1);
  layout->addLayout(buttons);
}

void showLines(QTableView& browse, ScannedGridModel& model, const ScannedTable& table)
{
  // The font goes first because the section width below is measured from browse.font().
  browse.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  model.show(linesView(table));
  browse.horizontalHeader()->setDefaultSectionSize(QFontMetrics(browse.font()).horizontalAdvance('W') + 8);
}

// The callbacks hold a reference to `table`, so it must outlive the model's use of this view.
ScannedGridView linesView(const ScannedTable& table)
{
  ScannedGridView view;
  view.rows = [&table] { return static_cast<int>(table.lines().size()); };
  view.columns = [&table] { return table.lineWidth(); };
  view.cell = [&table](int row, int column) {
    const std::string& line = table.lines()[static_cast<size_t>(row)];
    // A line of 5 characters fills columns 0 to 4; from column 5 on the cell is empty instead of
    // reading past the end.
    return column < static_cast<int>(line.size()) ? std::string(1, line[static_cast<size_t>(column)]) : std::string();
  };
  view.header = [&table](int column) { return std::string(table.isStart(column) ? "*" : " "); };
  return view;
}

void ScannedGridModel::show(ScannedGridView view)
{
  beginResetModel();
  m_view = std::move(view);
  endResetModel();
}

// A full reset, since the counts and headings may have changed along with the cells. It also
// clears the view's current cell, so a caller that wants to keep it must set it again.
void ScannedGridModel::refresh()
{
  beginResetModel();
  endResetModel();
}

int ScannedGridModel::rowCount(const QModelIndex& parent) const
{
  // The table is flat, so a valid parent has no rows. Before the first show() the callback is
  // empty, and calling it would throw.
  return parent.isValid() || !m_view.rows ? 0 : m_view.rows();
}

int ScannedGridModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() || !m_view.columns ? 0 : m_view.columns();
}

QVariant ScannedGridModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid() || !m_view.cell)
    return {};
  if (role == Qt::DisplayRole || role == Qt::EditRole)
    return toQt(m_view.cell(index.row(), index.column()));
  if (role == Qt::BackgroundRole && m_view.signal && m_view.signal(index.row()))
    return QBrush(QColor(255, 200, 200));
  return {};
}

QVariant ScannedGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (role != Qt::DisplayRole)
    return {};
  if (orientation == Qt::Vertical)
    return section + 1;
  return m_view.header ? toQt(m_view.header(section)) : QVariant();
}

Qt::ItemFlags ScannedGridModel::flags(const QModelIndex& index) const
{
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // Both callbacks are needed: setData() relies on this flag alone before it calls setCell.
  if (index.isValid() && m_view.editable && m_view.setCell && m_view.editable(index.row(), index.column()))
    flags |= Qt::ItemIsEditable;
  return flags;
}

bool ScannedGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
    return false;
  m_view.setCell(index.row(), index.column(), fromQt(value.toString()));
  emit dataChanged(index, index);
  return true;
}
