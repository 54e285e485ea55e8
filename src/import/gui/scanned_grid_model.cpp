#include "import/gui/scanned_grid_model.h"

#include <QBrush>
#include <QColor>

#include "foundation/gui/qt_convert.h"
#include "import/scanned_table.h"

ScannedGridView linesView(const ScannedTable& table)
{
  ScannedGridView view;
  view.rows = [&table] { return static_cast<int>(table.lines().size()); };
  view.columns = [&table] { return table.lineWidth(); };
  view.cell = [&table](int row, int column) {
    const std::string& line = table.lines()[static_cast<size_t>(row)];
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

void ScannedGridModel::refresh()
{
  beginResetModel();
  endResetModel();
}

int ScannedGridModel::rowCount(const QModelIndex& parent) const
{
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
  if (role == Qt::DisplayRole)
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
