#pragma once
// The summary window of several open databases: their names, relevé counts and check status, with a toolbar.

#include <QWidget>

#include "releves/checkdatabases.h"

class BROWSE;
class QMdiArea;
class QTableWidget;

class BrowseMultiWindow : public QWidget
{
  Q_OBJECT

public:
  BrowseMultiWindow(BROWSE& browse, QWidget* parent = nullptr);
  ~BrowseMultiWindow() override;

  // Lets BROWSE::OpenMultipleDbfs show the check dialog over `mdi` and this
  // window as an MDI child of it.
  static void install(QMdiArea* mdi);

  // The grid of databases: columns "Database", "# of releves", "Status", 80, 80 and 100 pixels wide.
  static void setUpGrid(QTableWidget* grid);
  static void addRow(QTableWidget* grid, const CheckedDatabase& database);

  QTableWidget* grid() const { return m_grid; }

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void createToolBar();

  BROWSE& m_browse;
  QTableWidget* m_grid = nullptr;
  bool m_closing = false;
};
