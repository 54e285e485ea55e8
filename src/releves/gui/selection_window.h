#pragma once
// The window of the selected-relevé set: the rows of "sel" with their toolbar and position.

#include <QWidget>

class QLabel;
class QTableView;
class SELECTION;
class WorkAreaModel;

class SelectionWindow : public QWidget
{
  Q_OBJECT

public:
  explicit SelectionWindow(SELECTION& selection, QWidget* parent = nullptr);
  ~SelectionWindow() override;

  // Title, rows and position after the table changed.
  void refresh(bool reset);
  QTableView* view() const { return m_view; }

protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void fitColumns();
  void updatePosition();

  SELECTION& m_selection;
  WorkAreaModel* m_model = nullptr;
  QTableView* m_view = nullptr;
  QLabel* m_position = nullptr;
};
