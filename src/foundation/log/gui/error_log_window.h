#pragma once
// The message log window: the log's messages in a grid with a button bar to save, search, print and close.

#include <memory>

#include <QWidget>

#include "foundation/log/errors.h"

class QLabel;
class QMdiArea;
class QPrinter;
class QTableWidget;

class ErrorLogWindow : public QWidget
{
  Q_OBJECT
public:
  ErrorLogWindow(ERRORS& log, QWidget* parent = nullptr);

  void setCount(const QString& text);
  // Reloads the messages and moves to `row`.
  void refresh(size_t row);
  // Prints the messages as the text file shows them, 60 lines a page.
  bool printTo(QPrinter& printer);
  void Print();

protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  ERRORS& m_log;
  QTableWidget* m_grid;
  QLabel* m_count;
};

// The factory ERRORS uses: the window as an MDI child of `mdi` (a top-level
// window when `mdi` is nullptr), placed along the lower edge of the area.
std::unique_ptr<ErrorLogView> makeErrorLogView(ERRORS& log, QMdiArea* mdi);
