#pragma once
// FrozenColumns: keeps the first columns of a table view in place while the others scroll sideways.

#include <QObject>

class QTableView;

// A second view over the same model and selection, laid over the first
// columns of `view`. Clicks on the frozen columns arrive at overlay()'s
// signals and at the view's (pressed, clicked, doubleClicked, activated, and
// the header's section signals), so a window listens to its view alone.
class FrozenColumns : public QObject
{
  Q_OBJECT
public:
  FrozenColumns(QTableView* view, int columns);

  QTableView* overlay() const { return m_frozen; }
  // Shows the overlay's columns again after the model changed its columns.
  void refresh();
  // Lays the overlay over the frozen columns again.
  void place();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The sideways scroll from `value` (moved from `previous`) on to the next
  // place at which a column begins right at the frozen columns' edge; the
  // ends of the bar are kept as they are.
  int alignedScroll(int value, int previous) const;

  QTableView* m_view;
  QTableView* m_frozen;
  int m_columns;
  int m_across = 0;  // the last sideways scroll, aligned
};
