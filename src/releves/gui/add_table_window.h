#pragma once
// AddTableWindow: the entry window of "Add a table": species down the side, one cover column per relevé, the name column frozen.

#include <functional>
#include <optional>

#include <QDialog>
#include <QTableView>

#include "releves/table_entry.h"

class QPushButton;
class WorkAreaModel;

// The grid (105): the first column stays in view while the relevé columns
// scroll. Letters typed outside an edit search the names; Enter edits a
// cell; after an entry the cursor goes where the window says.
class AddTableGrid : public QTableView
{
  Q_OBJECT
public:
  AddTableGrid(WorkAreaModel* model, QWidget* parent);

  // Called with a typed letter outside an edit.
  std::function<void(const QString& text)> onLetter;
  // Called when a name column's header is clicked.
  std::function<void()> onNameHeader;
  // The cell to go to once the editor that is closing has stored its value.
  void moveAfterEdit(TableCursor cell) { m_after = cell; }
  QTableView* frozen() const { return m_frozen; }
  // Widths and hidden columns of the frozen view follow the grid's.
  void syncFrozen();
  // The frozen column is always in view: only the other columns scroll into it.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  // The width a column needs to show `text` in a cell whole: what the style
  // gives the cell's text and margins, and the grid line.
  int widthToShow(const QString& text) const;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void updateGeometries() override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
  void placeFrozen();

  QTableView* m_frozen;
  std::optional<TableCursor> m_after;
};

class AddTableWindow : public QDialog
{
  Q_OBJECT
public:
  AddTableWindow(TableEntry& entry, QWidget* parent = nullptr);

  // Installs the window as the entry of "Add a table".
  static void install();
  AddTableGrid* grid() const { return m_grid; }
  bool rowEdit() const { return m_rowEdit; }

protected:
  // The window closes only through its buttons.
  void reject() override {}
  void closeEvent(QCloseEvent* event) override;

private:
  void createGrid();
  void createButtons();
  void updateButtons();
  void showRow(int row, int column);
  void sort();
  void add();
  void remove();
  void save();
  void keep();
  void cancel();
  void switchEditMode();
  void finish();

  TableEntry& m_entry;
  WorkAreaModel* m_model = nullptr;
  AddTableGrid* m_grid = nullptr;
  QPushButton* m_sort = nullptr;
  QPushButton* m_delete = nullptr;
  QPushButton* m_save = nullptr;
  QPushButton* m_close = nullptr;
  QPushButton* m_mode = nullptr;
  bool m_rowEdit = true;
  bool m_done = false;
};
