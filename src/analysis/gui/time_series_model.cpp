/*
 * Presents the rows of a TANALYSE to a Qt view without copying them: data() reads aTable on each
 * request, and toggleMark() and sortByColumn() change that same table and then tell the views. The
 * columns run mark, key, name, one for each legend entry, then six group columns. The analysis
 * must outlive the model, which holds only a reference.
 */
#include "analysis/gui/time_series_model.h"

#include <QColor>
#include <QIcon>

#include "analysis/gui/analysis_charts.h"
#include "foundation/ui/gui/qt_convert.h"

namespace {

// Items of a row as SORT counts them: 1 mark, 2 key, 3 name, then the relevés and the groups.
constexpr int kFirstItemColumn = 3;

} // namespace

TimeSeriesModel::TimeSeriesModel(TANALYSE& analysis, QObject* parent) : QAbstractTableModel(parent), m_analysis(analysis)
{
}

int TimeSeriesModel::rowCount(const QModelIndex& parent) const
{
  // A table has no child rows, so a valid parent gets 0, as QAbstractTableModel expects.
  return parent.isValid() ? 0 : static_cast<int>(m_analysis.aTable.size());
}

int TimeSeriesModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : kFirstItemColumn + static_cast<int>(m_analysis.aLegend.size()) + 6;
}

QVariant TimeSeriesModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid() || index.row() >= rowCount())
    return {};
  const TimeSeriesRow& row = m_analysis.aTable[static_cast<size_t>(index.row())];
  const int releves = static_cast<int>(m_analysis.aLegend.size());
  const int column = index.column();
  if (role == Qt::BackgroundRole && row.marked)
    return QColor(255, 255, 0);
  if (role == Qt::DecorationRole && column == kMarkColumn && row.marked)
    return markedIcon();
  if (role == Qt::TextAlignmentRole && column >= kFirstItemColumn && column < kFirstItemColumn + releves)
    return int(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole)
    return {};
  if (column == kKeyColumn)
    return toQt(row.key);
  if (column == kNameColumn)
    return toQt(row.name);
  if (column >= kFirstItemColumn && column < kFirstItemColumn + releves)
    return toQt(row.cells[static_cast<size_t>(column - kFirstItemColumn)]);
  // With 10 relevés the group columns start at 3 + 10 = 13, so column 14 reads groups[1].
  if (column >= kFirstItemColumn + releves)
    return toQt(row.groups[static_cast<size_t>(column - kFirstItemColumn - releves)]);
  return {};
}

QVariant TimeSeriesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (role != Qt::DisplayRole)
    return {};
  if (orientation == Qt::Vertical)
    return section + 1;
  if (section == kMarkColumn)
    return ".";
  if (section == kKeyColumn)
    return "";
  const std::vector<std::string> headers = m_analysis.headers();
  // The headers start at the name column: section 2 takes headers[0]. Sections 0 and 1 have
  // returned above, so the subtraction can't go below zero.
  const size_t at = static_cast<size_t>(section - kNameColumn);
  return at < headers.size() ? toQt(headers[at]) : QVariant();
}

void TimeSeriesModel::toggleMark(int row)
{
  if (row < 0 || row >= rowCount())
    return;
  TimeSeriesRow& r = m_analysis.aTable[static_cast<size_t>(row)];
  r.marked = !r.marked;
  // The whole row is reported, since the yellow background covers every column and not just the
  // mark.
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TimeSeriesModel::sortByColumn(int column)
{
  if (column < kNameColumn)
    return;
  beginResetModel();
  // SORT counts a row's items from 1, so the name in column 2 is its item 3. The reset around it
  // makes views drop their old indexes, as rows change places.
  SORT(m_analysis.aTable, column + 1);
  endResetModel();
}
