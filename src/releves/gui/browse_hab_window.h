#pragma once
// The header window of the open database: the relevés of "hab" with marks, toolbar, sort list and message bar.

#include <functional>
#include <string>

#include <QWidget>

class BROWSE;
class QAction;
class QComboBox;
class QPlainTextEdit;
class QMdiArea;
class FrozenColumns;
class QTableView;
class BrowseAbuWindow;
class HabMessageBar;
class WorkAreaModel;

class BrowseHabWindow : public QWidget
{
  Q_OBJECT

public:
  BrowseHabWindow(BROWSE& browse, QMdiArea* mdi, QWidget* parent = nullptr);
  ~BrowseHabWindow() override;

  // Lets BROWSE::OpenHab build the windows as MDI children of `mdi`.
  static void install(QMdiArea* mdi);

  QTableView* view() const { return m_view; }
  QTableView* frozenView() const { return m_frozen; }
  WorkAreaModel* model() const { return m_model; }
  BrowseAbuWindow* speciesWindow() const { return m_abu; }
  // Moves the grid to a row and runs the row-change steps.
  void goToRow(int row);
  // Runs a move of the current row with the grid's sideways position kept.
  void keepingColumns(const std::function<void()>& move);

  // Leading columns: databank quality (hidden), deletion mark, selection mark.
  static constexpr int kQualityColumn = 0;
  static constexpr int kDeletedColumn = 1;
  static constexpr int kSelectedColumn = 2;
  static constexpr int kFirstDataColumn = 3;

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void createToolBar();
  // The action of a toolbar button, by its bitmap name.
  void connectButton(QAction* action);
  void connectCommand(QAction* action, const std::string& command);
  void connectMapButton(QAction* action);
  void createGrid();
  void installRowColours();
  void setColumnWidths();
  // The mark columns and the first data column (two in a monitoring-network
  // database) stay in place: a second view over the same model lies on top.
  void createFrozenView();
  void installView();
  void rowChanged();
  void followCurrentRecord();
  void showFilterItem(bool on);

  BROWSE& m_browse;
  QMdiArea* m_mdi = nullptr;
  WorkAreaModel* m_model = nullptr;
  QTableView* m_view = nullptr;
  QTableView* m_frozen = nullptr;
  FrozenColumns* m_frozenPlace = nullptr;
  int m_frozenColumns = 0;
  QComboBox* m_sort = nullptr;
  HabMessageBar* m_messages = nullptr;
  BrowseAbuWindow* m_abu = nullptr;
  QPlainTextEdit* m_identification = nullptr;
  bool m_closing = false;
};
