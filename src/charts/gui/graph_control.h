#pragma once
// The chart control: shows a TGraph it owns, opens its popup menu, copies it to the clipboard and prints it.

#include <QWidget>
#include <functional>
#include <memory>

#include "charts/tgraph.h"

class QMenu;
class QPrinter;
class QTimer;

class GraphControl : public QWidget
{
  Q_OBJECT
public:
  explicit GraphControl(std::unique_ptr<TGraph> graph, QWidget* parent = nullptr);
  ~GraphControl() override;

  TGraph& graph() { return *m_graph; }

  // The rectangle a screen paint uses: top 1, left 5 + the 3D depth, the
  // control's height, its width (less 10 in a window rather than a dialog).
  GraRect paintRect() const;
  // The chart drawn as the screen shows it, into a picture of the control's size.
  QImage picture();

  // The popup menu of display options, chart types and background picture,
  // opened at a position of the control; a given timer pauses meanwhile.
  void PopMenu(const QPoint& at, QTimer* timer = nullptr);
  // The menu PopMenu shows, for the caller to run or inspect.
  QMenu* buildPopMenu(QWidget* parent);
  // What the popup menu's print item runs; without one the menu has no such item.
  void setPrintAction(std::function<void()> print) { m_print = std::move(print); }
  // Puts a picture of the chart on the clipboard; alerts when there is none.
  void Copy2ClipBoard();
  // One page: the chart in the rectangle (printer pixels) with fonts and pens scaled.
  void Print(QPrinter& printer, double top, double left, double width, double height);

signals:
  // The chart's type or options changed through the popup menu.
  void changed();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  void addToggle(QMenu* menu, const char* text, bool checked, std::function<void()> toggle);

  std::unique_ptr<TGraph> m_graph;
  std::function<void()> m_print;
};
