#include "foundation/tables/gui/work_area_model.h"

#include "foundation/ui/gui/qt_convert.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"

WorkAreaModel::WorkAreaModel(std::string alias, std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_alias(std::move(alias)), m_columns(std::move(columns))
{
}

WorkArea* WorkAreaModel::area() const { return Workspace::instance().area(m_alias); }

int WorkAreaModel::rowCount(const QModelIndex& parent) const
{
  if (parent.isValid())
    return 0;
  WorkArea* a = area();
  return a ? static_cast<int>(a->keyCount()) : 0;
}

int WorkAreaModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

const WorkAreaModel::Page* WorkAreaModel::page(int row) const
{
  const int first = row / kPageRows * kPageRows;
  for (size_t i = 0; i < m_pages.size(); ++i) {
    if (m_pages[i].first == first) {
      std::rotate(m_pages.begin() + static_cast<long>(i), m_pages.begin() + static_cast<long>(i) + 1, m_pages.end());
      return &m_pages.back();
    }
  }
  WorkArea* a = area();
  if (!a)
    return nullptr;
  Page p{first, {}, {}};
  const uint32_t at = a->recno();
  {
    // The page is read in one run: a shared table's index lock is taken
    // once for its rows rather than at every row.
    const WorkArea::ReadRun run(*a);
    if (a->goToKeyPosition(static_cast<uint32_t>(first) + 1).isOk()) {
      for (int i = 0; i < kPageRows && !a->eof(); ++i) {
        std::vector<QString> cells;
        for (const Column& c : m_columns)
          cells.push_back(toQt(c.text(*a)));
        p.rows.push_back(std::move(cells));
        p.states.push_back(m_rowState ? m_rowState(*a) : 0);
        a->skip();
      }
    }
    a->goTo(at);
  }
  if (m_pages.size() >= kPagesKept)
    m_pages.erase(m_pages.begin());
  m_pages.push_back(std::move(p));
  return &m_pages.back();
}

QVariant WorkAreaModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid() || index.column() >= static_cast<int>(m_columns.size()))
    return {};
  const bool text = role == Qt::DisplayRole || role == Qt::EditRole;
  if (!text && !m_roleData)
    return {};
  const Page* p = page(index.row());
  if (!p)
    return {};
  const int offset = index.row() - p->first;
  if (offset < 0 || offset >= static_cast<int>(p->rows.size()))
    return {};
  if (!text)
    return m_roleData(p->states[static_cast<size_t>(offset)], index.column(), role);
  return p->rows[static_cast<size_t>(offset)][static_cast<size_t>(index.column())];
}

void WorkAreaModel::setRowState(RowState state, RoleData roleData)
{
  beginResetModel();
  m_rowState = std::move(state);
  m_roleData = std::move(roleData);
  m_pages.clear();
  endResetModel();
}

void WorkAreaModel::setEditor(std::function<bool(int)> editable, std::function<bool(int, const std::string&)> write)
{
  m_editable = std::move(editable);
  m_write = std::move(write);
}

Qt::ItemFlags WorkAreaModel::flags(const QModelIndex& index) const
{
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.isValid() && m_editable && m_editable(index.column()))
    f |= Qt::ItemIsEditable;
  return f;
}

bool WorkAreaModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
  if (!index.isValid() || role != Qt::EditRole || !m_write || !(flags(index) & Qt::ItemIsEditable))
    return false;
  const bool ok = goToRow(index.row()) && m_write(index.column(), fromQt(value.toString()));
  // Written or refused, the row shows what the table holds.
  m_pages.clear();
  emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
  return ok;
}

void WorkAreaModel::refreshRows()
{
  m_pages.clear();
  if (rowCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant WorkAreaModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  const bool column = orientation == Qt::Horizontal && section >= 0 && section < static_cast<int>(m_columns.size());
  if (column && role == Qt::ForegroundRole)
    return m_columns[static_cast<size_t>(section)].headerForeground;
  if (role != Qt::DisplayRole)
    return {};
  if (column)
    return toQt(m_columns[static_cast<size_t>(section)].title);
  if (orientation == Qt::Vertical)
    return section + 1;
  return {};
}

void WorkAreaModel::reset()
{
  beginResetModel();
  m_pages.clear();
  endResetModel();
}

int WorkAreaModel::currentRow() const
{
  WorkArea* a = area();
  if (!a || a->eof())
    return -1;
  return static_cast<int>(a->keyPosition()) - 1;
}

bool WorkAreaModel::goToRow(int row)
{
  WorkArea* a = area();
  return a && row >= 0 && a->goToKeyPosition(static_cast<uint32_t>(row) + 1).isOk() && !a->eof();
}
