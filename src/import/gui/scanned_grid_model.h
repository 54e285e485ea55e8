#pragma once
// ScannedGridModel: the browse of an import wizard, reading its cells, headers and row colours from the wizard's state on demand.

#include <functional>
#include <string>

#include <QAbstractTableModel>

// What the wizard's current step shows.
struct ScannedGridView
{
  std::function<int()> rows;
  std::function<int()> columns;
  std::function<std::string(int row, int column)> cell;
  std::function<std::string(int column)> header;
  // Rows shown in the signal colour (names not yet matched).
  std::function<bool(int row)> signal;
};

class ScannedTable;

// The first step of a text source: one column per character position,
// headed "*" where a column starts.
ScannedGridView linesView(const ScannedTable& table);

class ScannedGridModel : public QAbstractTableModel
{
public:
  explicit ScannedGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // Shows another view (or the same one after a change of the state).
  void show(ScannedGridView view);
  void refresh();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  ScannedGridView m_view;
};
