#include "foundation/tables/gui/work_area_model.h"

#include <algorithm>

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
  if (!a)
    return 0;
  countRows();
  return m_listed ? static_cast<int>(m_records.size()) : static_cast<int>(a->keyCount());
}

void WorkAreaModel::countRows() const
{
  WorkArea* a = area();
  if (m_counted || !a)
    return;
  m_counted = true;
  m_records.clear();
  // Key positions count the records the area steps over too: the rows are
  // then the records it visits, found in one run over the order. A short
  // order (a scope, a small table) is run over at once; a long one only when
  // the area may step over records, which reading the table's deletion
  // marks tells faster than a run would.
  const uint64_t keys = a->keyCount();
  m_listed = keys <= kRunRows || keys * kKeysPerScan <= a->recCount() || a->hidesRecords();
  if (!m_listed)
    return;
  const uint32_t at = a->recno();
  const WorkArea::ReadRun run(*a);
  for (a->goTop(); !a->eof(); a->skip())
    m_records.push_back(a->recno());
  a->goTo(at);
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
  countRows();
  Page p{first, {}, {}};
  const uint32_t at = a->recno();
  {
    // The page is read in one run: a shared table's index lock is taken
    // once for its rows rather than at every row.
    const WorkArea::ReadRun run(*a);
    if (m_listed) {
      const size_t end = std::min(m_records.size(), static_cast<size_t>(first + kPageRows));
      for (size_t row = static_cast<size_t>(first); row < end && a->goTo(m_records[row]).isOk() && !a->eof(); ++row)
        readRow(*a, p);
    } else if (a->goToKeyPosition(static_cast<uint32_t>(first) + 1).isOk()) {
      for (int i = 0; i < kPageRows && !a->eof(); ++i) {
        readRow(*a, p);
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

void WorkAreaModel::readRow(WorkArea& a, Page& p) const
{
  std::vector<QString> cells;
  for (const Column& c : m_columns)
    cells.push_back(toQt(c.text(a)));
  p.rows.push_back(std::move(cells));
  p.states.push_back(m_rowState ? m_rowState(a) : 0);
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
  const int rows = rowCount();
  if (!goToRow(index.row()))
    return false;
  const uint32_t recno = area()->recno();
  const bool ok = m_write(index.column(), fromQt(value.toString()));
  // Written or refused, the row shows what the table holds, where it now stands.
  followRecord(recno, index.row(), rows);
  return ok;
}

void WorkAreaModel::followRecord(uint32_t recno, int before, int rows)
{
  m_pages.clear();
  m_counted = false;
  const int after = rowOfRecord(recno);
  if (after < 0 || rowCount() != rows) {
    // The record left the rows, or others came or went: nothing to follow.
    reset();
    return;
  }
  if (after != before)
    moveRow(before, after);
  emit dataChanged(index(after, 0), index(after, columnCount() - 1));
}

// The rows between the two places close up behind the record, and every
// index that views keep (their cursor, selection and open editor) goes
// with its row.
void WorkAreaModel::moveRow(int from, int to)
{
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList kept = persistentIndexList();
  QModelIndexList moved;
  for (const QModelIndex& i : kept) {
    int row = i.row();
    if (row == from)
      row = to;
    else if (from < to && row > from && row <= to)
      --row;
    else if (to < from && row >= to && row < from)
      ++row;
    moved.push_back(index(row, i.column()));
  }
  changePersistentIndexList(kept, moved);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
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
  m_counted = false;
  endResetModel();
}

int WorkAreaModel::currentRow() const
{
  WorkArea* a = area();
  if (!a || a->eof())
    return -1;
  countRows();
  if (m_listed) {
    const auto at = std::find(m_records.begin(), m_records.end(), a->recno());
    return at == m_records.end() ? -1 : static_cast<int>(at - m_records.begin());
  }
  // A record outside the scope has a position outside the rows.
  const int row = static_cast<int>(a->keyPosition()) - 1;
  return row < static_cast<int>(a->keyCount()) ? row : -1;
}

int WorkAreaModel::rowOfRecord(uint32_t recno)
{
  WorkArea* a = area();
  if (!a || !a->goTo(recno).isOk())
    return -1;
  return currentRow();
}

bool WorkAreaModel::goToRow(int row)
{
  WorkArea* a = area();
  if (!a || row < 0)
    return false;
  countRows();
  if (m_listed)
    return row < static_cast<int>(m_records.size()) && a->goTo(m_records[static_cast<size_t>(row)]).isOk() &&
           !a->eof();
  return a->goToKeyPosition(static_cast<uint32_t>(row) + 1).isOk() && !a->eof();
}
