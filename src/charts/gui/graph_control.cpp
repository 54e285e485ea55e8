#include "charts/gui/graph_control.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QTimer>

#include "charts/gui/qt_canvas.h"
#include "foundation/ui/ui.h"

GraphControl::GraphControl(std::unique_ptr<TGraph> graph, QWidget* parent)
    : QWidget(parent), m_graph(graph ? std::move(graph) : std::make_unique<TGraph>())
{
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setMinimumSize(100, 100);
}

GraphControl::~GraphControl() = default;

GraRect GraphControl::paintRect() const
{
  bool inDialog = qobject_cast<const QDialog*>(window()) != nullptr;
  return {1, 5.0 + std::max(m_graph->nDeep3D, 0), double(height()), double(width() - (inDialog ? 0 : 10))};
}

void GraphControl::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  QtCanvas canvas(painter);
  m_graph->Display(canvas, paintRect());
}

QImage GraphControl::picture()
{
  QImage image(size(), QImage::Format_RGB32);
  image.fill(palette().window().color());
  QPainter painter(&image);
  QtCanvas canvas(painter);
  m_graph->Display(canvas, paintRect());
  return image;
}

void GraphControl::mousePressEvent(QMouseEvent* event)
{
  if (event->button() == Qt::RightButton && m_graph->lPopUp) {
    PopMenu(event->position().toPoint());
    return;
  }
  QWidget::mousePressEvent(event);
}

void GraphControl::addToggle(QMenu* menu, const char* text, bool checked, std::function<void()> toggle)
{
  QAction* a = menu->addAction(QString::fromLatin1(text));
  a->setCheckable(true);
  a->setChecked(checked);
  connect(a, &QAction::triggered, this, [this, toggle] {
    toggle();
    update();
    emit changed();
  });
}

QMenu* GraphControl::buildPopMenu(QWidget* parent)
{
  TGraph& g = *m_graph;
  auto* menu = new QMenu(parent);
  QMenu* look = menu->addMenu("&Opmaak");
  addToggle(look, "&3D", g.l3D, [&g] { g.l3D = !g.l3D; });
  addToggle(look, "&Gevuld", g.lFill, [&g] { g.lFill = !g.lFill; });
  addToggle(look, "&Titel", g.oTitle.lShow, [&g] { g.oTitle.lShow = !g.oTitle.lShow; });
  addToggle(look, "&Subtitel", g.oSubTitle.lShow, [&g] { g.oSubTitle.lShow = !g.oSubTitle.lShow; });
  if (!g.IsGTypePie()) {
    addToggle(look, "&Waarden X-as", g.oAxisX.lShow, [&g] { g.oAxisX.lShow = !g.oAxisX.lShow; });
    addToggle(look, "&Lijnen X-as", g.oAxisX.lGrid, [&g] { g.oAxisX.lGrid = !g.oAxisX.lGrid; });
    addToggle(look, "&Waarden Y-as Links", g.oAxisYL.lShow, [&g] { g.oAxisYL.lShow = !g.oAxisYL.lShow; });
    addToggle(look, "&Lijnen Y-as Links", g.oAxisYL.lGrid, [&g] { g.oAxisYL.lGrid = !g.oAxisYL.lGrid; });
    if (!g.aSeriesYR.empty()) {
      addToggle(look, "&Waarden Y-as Rechts", g.oAxisYR.lShow, [&g] { g.oAxisYR.lShow = !g.oAxisYR.lShow; });
      addToggle(look, "&Lijnen Y-as Rechts", g.oAxisYR.lGrid, [&g] { g.oAxisYR.lGrid = !g.oAxisYR.lGrid; });
    }
    addToggle(look, "&Data", g.lViewVal, [&g] { g.lViewVal = !g.lViewVal; });
  }
  addToggle(look, "&Legenda", g.oLegend.lShow, [&g] { g.oLegend.lShow = !g.oLegend.lShow; });

  QMenu* types = menu->addMenu("&Grafiektype");
  auto type = [&](const char* text, bool current, std::function<void()> set) { addToggle(types, text, current, set); };
  type("&Staven", g.IsGTypeBar(), [&g] { g.GTypeBar(); });
  type("&Lijnen", g.IsGTypeLine(), [&g] { g.GTypeLine(); });
  type("&Punten", g.IsGTypePoint(), [&g] { g.GTypePoint(); });
  type("&Gecombineerd", g.IsGTypeAll(), [&g] { g.GTypeAll(); });
  types->addSeparator();
  type("Sectoren (Kolommen)", g.IsGPieSerie(), [&g] { g.GPieSerie(); });
  type("Sectoren (Rijen)", g.IsGPiePeriod(), [&g] { g.GPiePeriod(); });
  types->addSeparator();
  type("&XY", g.IsGTypeXY(), [&g] { g.GTypeXY(); });
  type("&Max-Min", g.IsGTypeMaxMin(), [&g] { g.GTypeMaxMin(); });
  type("&Gestapeld", g.IsGTypeStack(), [&g] { g.GTypeStack(); });
  type("&Gestapeld (%)", g.IsGStackPer(), [&g] { g.GStackPer(); });
  type("&Gebied", g.IsGTypeArea(), [&g] { g.GTypeArea(); });

  QMenu* back = menu->addMenu("&Achtergrond");
  connect(back->addAction("&Selecteer"), &QAction::triggered, this, [this] {
    int filter = 0;
    std::string file = ui().chooseFile("Bitmaps|*.bmp", "Select background image", {}, false, filter);
    if (!file.empty()) {
      m_graph->cBitmap = file;
      update();
    }
  });
  connect(back->addAction("&Verwijder"), &QAction::triggered, this, [this] {
    m_graph->cBitmap.clear();
    update();
  });
  if (m_print) {
    menu->addSeparator();
    connect(menu->addAction("&Afdrukken..."), &QAction::triggered, this, [this] { m_print(); });
  }
  return menu;
}

void GraphControl::PopMenu(const QPoint& at, QTimer* timer)
{
  bool running = timer && timer->isActive();
  if (running)
    timer->stop();
  QMenu* menu = buildPopMenu(this);
  menu->exec(mapToGlobal(at));
  delete menu;
  if (running)
    timer->start();
}

void GraphControl::Copy2ClipBoard()
{
  QClipboard* clipboard = QApplication::clipboard();
  if (!clipboard) {
    ui().alert("The clipboard is not available now!");
    return;
  }
  clipboard->setImage(picture());
}

void GraphControl::Print(QPrinter& printer, double top, double left, double width, double height)
{
  QPainter painter(&printer);
  // Printer pixels per inch over 72, times the share of the page width the chart takes.
  double sx = printer.logicalDpiX() / 72.0 * (width / std::max(1, printer.width()));
  double sy = printer.logicalDpiY() / 72.0 * (height / std::max(1, printer.height()));
  QtCanvas canvas(painter);
  m_graph->Print(canvas, top, left, width, height, sx, sy);
}
