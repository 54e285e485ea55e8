#include "charts/gui/grawnd.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "charts/gui/graph_control.h"
#include "charts/gui/qt_canvas.h"
#include "charts/gui/tool_icons.h"
#include "foundation/ui/gui/qt_convert.h"

namespace {

constexpr int kVkPageUp = 33, kVkPageDown = 34, kVkEnd = 35, kVkHome = 36;

} // namespace

GraWnd::GraWnd(std::unique_ptr<GraSource> data, const GraWndOptions& o, QWidget* parent)
    : cCaption(o.caption), lDialog(o.dialog), lAdjust(o.adjust), bToolBar(o.toolBar)
{
  int rowScale = o.pixel || o.dialog ? 1 : 16, colScale = o.pixel || o.dialog ? 1 : 8;
  nTop = o.top * rowScale;
  nLeft = o.left * colScale;
  nBottom = o.bottom * rowScale;
  nRight = o.right * colScale;
  if (o.dialog)
    oWnd = new QDialog(parent);
  else
    oWnd = new QWidget(parent, Qt::Window);
  oWnd->setAttribute(Qt::WA_DeleteOnClose);
  oWnd->setWindowTitle(toQt(cCaption));
  oWnd->setGeometry(nLeft, nTop, std::max(100, nRight - nLeft), std::max(100, nBottom - nTop));
  QPalette pal = oWnd->palette();
  pal.setColor(QPalette::Window, QColor(212, 208, 200));
  pal.setColor(QPalette::WindowText, Qt::black);
  oWnd->setPalette(pal);
  oWnd->setAutoFillBackground(true);
  oFont = QtCanvas::qtFont(GraFont{"Ms Sans Serif", 10});
  setParent(oWnd);

  TGraphOptions go;
  go.title = cCaption;
  oGraph = new GraphControl(std::make_unique<TGraph>(std::move(data), go), oWnd);
  oGraph->setGeometry(0, 26, std::max(100, nRight - nLeft), std::max(100, nBottom - nTop - 10));
  auto* layout = new QVBoxLayout(oWnd);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(oGraph, 1);

  if (o.timer) {
    oTimer = o.timer;
    m_timerHasWork = true;
  } else {
    oTimer = new QTimer(this);
    if (o.seconds > 0 || o.timerAction) {
      oTimer->setInterval((o.seconds > 0 ? o.seconds : 30) * 1000);
      auto action = o.timerAction ? o.timerAction : std::function<void()>([this] { UpdateView(); });
      connect(oTimer, &QTimer::timeout, this, action);
      m_timerHasWork = true;
    }
  }
  oWnd->installEventFilter(this);
  oGraph->installEventFilter(this);
  oGraph->setFocusPolicy(Qt::StrongFocus);
  connect(oGraph, &GraphControl::changed, this, [this] { refresh(); });
  oGraph->setPrintAction([this] { Print(); });
}

GraWnd::~GraWnd()
{
  if (oTimer)
    oTimer->stop();
}

TGraph& GraWnd::graph() { return oGraph->graph(); }

void GraWnd::Activate()
{
  if (bToolBar)
    bToolBar(*this);
  else
    ToolBar();
  if (m_timerHasWork)
    oTimer->start();
  if (auto* dialog = qobject_cast<QDialog*>(oWnd)) {
    dialog->exec();
    return;
  }
  oWnd->show();
}

void GraWnd::close() { oWnd->close(); }

bool GraWnd::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Home: KeyDown(kVkHome); return true;
    case Qt::Key_PageUp: KeyDown(kVkPageUp); return true;
    case Qt::Key_PageDown: KeyDown(kVkPageDown); return true;
    case Qt::Key_End: KeyDown(kVkEnd); return true;
    default: break;
    }
  }
  if (watched == oWnd && event->type() == QEvent::Close) {
    if (bValid && !bValid()) {
      event->ignore();
      return true;
    }
    oTimer->stop();
  }
  return QObject::eventFilter(watched, event);
}

void GraWnd::refresh()
{
  oGraph->update();
}

void GraWnd::Effect3D() { graph().l3D = !graph().l3D; refresh(); }
void GraWnd::EffectFill() { graph().lFill = !graph().lFill; refresh(); }
void GraWnd::Print() { GetPrtCoors(); }
void GraWnd::Rotate() { graph().lRotate = !graph().lRotate; refresh(); }
void GraWnd::AxisInv() { graph().lAxisInv = !graph().lAxisInv; refresh(); }
void GraWnd::GTypeBar() { graph().GTypeBar(); refresh(); }
void GraWnd::GTypeLine() { graph().GTypeLine(); refresh(); }
void GraWnd::GTypePoint() { graph().GTypePoint(); refresh(); }
void GraWnd::GTypeAll() { graph().GTypeAll(); refresh(); }
void GraWnd::GPieSerie() { graph().GPieSerie(); refresh(); }
void GraWnd::GPiePeriod() { graph().GPiePeriod(); refresh(); }
void GraWnd::GoTop() { graph().GoTop(); refresh(); }
void GraWnd::GoBottom() { graph().GoBottom(); refresh(); }
void GraWnd::MoveUp() { graph().MoveUp(1); refresh(); }
void GraWnd::MoveDown() { graph().MoveDown(1); refresh(); }
void GraWnd::PanHome() { graph().PanHome(); refresh(); }
void GraWnd::PanEnd() { graph().PanEnd(); refresh(); }
void GraWnd::MoveLeft() { graph().MoveLeft(1); refresh(); }
void GraWnd::MoveRight() { graph().MoveRight(1); refresh(); }
void GraWnd::PageUp() { graph().PageUp(); refresh(); }
void GraWnd::PageDown() { graph().PageDown(); refresh(); }
void GraWnd::PanLeft() { graph().PanLeft(); refresh(); }
void GraWnd::PanRight() { graph().PanRight(); refresh(); }
void GraWnd::ZoomInRow() { graph().ZoomIn(1, 0, 1, 1); refresh(); }
void GraWnd::ZoomOutRow() { graph().ZoomOut(1, 0); refresh(); }
void GraWnd::ZoomInCol() { graph().ZoomIn(0, 1, 1, 1); refresh(); }
void GraWnd::ZoomOutCol() { graph().ZoomOut(0, 1); refresh(); }
void GraWnd::UpdateView() { refresh(); }

void GraWnd::KeyDown(int key)
{
  switch (key) {
  case kVkHome: GoTop(); break;
  case kVkPageUp: PageUp(); break;
  case kVkPageDown: PageDown(); break;
  case kVkEnd: GoBottom(); break;
  default: break;
  }
}

void GraWnd::ForWard()
{
  TGraph& g = graph();
  GraSource& data = g.data();
  if (data.RecNo() + g.nRowView - 1 < data.RecCount()) {
    bool running = oTimer->isActive();
    if (running)
      oTimer->stop();
    data.GoBottom();
    g.PageUp();
    g.MoveDown(1);
    refresh();
    if (running)
      oTimer->start();
    return;
  }
  refresh();
}
