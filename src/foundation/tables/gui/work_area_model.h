#pragma once
// A table model over a work area in its active order: rows read on demand, a page at a time.

#include <QAbstractTableModel>

#include <functional>
#include <string>
#include <vector>

class WorkArea;

// Rows are the records the area visits in its active order (and scope): the
// keys of the order, or, while the area steps over some of its records
// (deleted ones it hides, those its filter refuses), the records it visits,
// listed once at a reset. The model never moves the area's current record
// for good: it reads a page of rows and returns to the record it found. Only
// the pages shown recently are kept, so memory does not grow with the table.
class WorkAreaModel : public QAbstractTableModel
{
  Q_OBJECT

public:
  struct Column
  {
    std::string title;                          // ANSI
    std::function<std::string(WorkArea&)> text; // ANSI text of the current record
    int width = 0;                              // pixels; 0 lets the view decide
    QVariant headerForeground = {};             // header text colour, default when invalid
  };
  // A number read with each row (flags such as "selected"), kept with the page.
  using RowState = std::function<int(WorkArea&)>;
  // Any role but DisplayRole of a cell, from its row state and column.
  using RoleData = std::function<QVariant(int state, int column, int role)>;

  // `alias` is looked up in the workspace whenever the model reads.
  WorkAreaModel(std::string alias, std::vector<Column> columns, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  void setRowState(RowState state, RoleData roleData);
  // In-grid editing: which columns take edits, and the write of a cell's
  // text (ANSI) into the row's record; a refused write leaves the stored value.
  // A record that the write moves to another row takes the views' cursor and
  // selection along.
  void setEditor(std::function<bool(int column)> editable, std::function<bool(int column, const std::string&)> write);
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  // Rereads everything (after the table changed).
  void reset();
  // Rereads the rows shown (same rows, changed values or marks).
  void refreshRows();
  // The row of the area's current record, -1 at eof.
  int currentRow() const;
  // Moves the area's current record to a row.
  bool goToRow(int row);
  const std::vector<Column>& columns() const { return m_columns; }

private:
  static constexpr int kPageRows = 64;
  static constexpr size_t kPagesKept = 8;
  // Orders up to this many keys are listed by a run over them at each reset.
  static constexpr uint64_t kRunRows = 4096;
  // A run over a key costs about as much as reading this many deletion
  // marks: a scope this much smaller than its table is run over instead.
  static constexpr uint64_t kKeysPerScan = 16;
  struct Page
  {
    int first;
    std::vector<std::vector<QString>> rows;
    std::vector<int> states;
  };
  WorkArea* area() const;
  const Page* page(int row) const;
  void readRow(WorkArea& a, Page& p) const;
  // Works out how rows lead to records, once after each reset.
  void countRows() const;
  // The row of the record `recno` (the area stays on it); -1 when it has none.
  int rowOfRecord(uint32_t recno);
  // After a write into the record `recno`, shown at `before` among `rows` rows.
  void followRecord(uint32_t recno, int before, int rows);
  void moveRow(int from, int to);

  std::string m_alias;
  std::vector<Column> m_columns;
  RowState m_rowState;
  RoleData m_roleData;
  std::function<bool(int)> m_editable;
  std::function<bool(int, const std::string&)> m_write;
  mutable std::vector<Page> m_pages;  // most recently used last
  mutable bool m_counted = false;
  mutable bool m_listed = false;           // rows are m_records, not key positions
  mutable std::vector<uint32_t> m_records;
};
