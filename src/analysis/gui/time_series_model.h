#pragma once
// TimeSeriesModel: the species-by-relevé table of a time series as the window's grid shows it.

#include <QAbstractTableModel>

#include "analysis/tanalyse.h"

// The table of a TANALYSE: mark, key (hidden), name, one column per relevé,
// the group and red-list columns. Marked rows are yellow.
class TimeSeriesModel : public QAbstractTableModel
{
  Q_OBJECT
public:
  static constexpr int kMarkColumn = 0;
  static constexpr int kKeyColumn = 1;
  static constexpr int kNameColumn = 2;

  explicit TimeSeriesModel(TANALYSE& analysis, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void toggleMark(int row);
  // A click on a header: the names sort ascending, later columns but the last descending.
  void sortByColumn(int column);

private:
  TANALYSE& m_analysis;
};
