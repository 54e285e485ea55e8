#include "charts/gui/grawnd.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLayout>
#include <QMenu>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "charts/gui/graph_control.h"
#include "charts/gui/print_setup_dialog.h"
#include "charts/gui/qt_canvas.h"
#include "charts/gui/tool_icons.h"
#include "foundation/ui/gui/qt_convert.h"

QToolBar* GraWnd::ToolBar(const std::vector<std::string>& choices)
{
  delete m_bar;
  m_bar = new QToolBar(oWnd);
  m_bar->setIconSize(QSize(22, 22));
  m_bar->setFixedHeight(26 + 4);
  oWnd->layout()->setMenuBar(m_bar);
  TGraph& g = graph();
  auto add = [this](const char* bitmap, const char* tip, bool group, std::function<void()> run) {
    if (group)
      m_bar->addSeparator();
    QAction* a = m_bar->addAction(toolIcon(bitmap), QString::fromLatin1(tip));
    a->setToolTip(QString::fromLatin1(tip));
    a->setObjectName(bitmap);
    connect(a, &QAction::triggered, this, run);
    return a;
  };
  add("Menu", "Menu", false, [this] { oGraph->PopMenu(QPoint(1, 1), oTimer); });
  add("Copy", "Klembord", true, [this] { oGraph->Copy2ClipBoard(); });
  auto* types = new QActionGroup(m_bar);
  auto typeButton = [&](const char* bitmap, const char* tip, bool group, std::function<void()> run) {
    QAction* a = add(bitmap, tip, group, run);
    a->setCheckable(true);
    types->addAction(a);
    return a;
  };
  typeButton("Bars", "Staven", true, [this] { GTypeBar(); });
  typeButton("Lines", "Lijnen", false, [this] { GTypeLine(); });
  typeButton("Points", "Punten", false, [this] { GTypePoint(); });
  QAction* pie = typeButton("Pie", "Sectoren", false, [this] { GPiePeriod(); });
  auto* pieMenu = new QMenu(m_bar);
  connect(pieMenu->addAction("Sectoren"), &QAction::triggered, this, [this] { GPiePeriod(); syncTypeButtons(); });
  connect(pieMenu->addAction("Series"), &QAction::triggered, this, [this] { GPieSerie(); syncTypeButtons(); });
  pie->setMenu(pieMenu);
  if (auto* button = qobject_cast<QToolButton*>(m_bar->widgetForAction(pie)))
    button->setPopupMode(QToolButton::MenuButtonPopup);
  auto toggle = [&](const char* bitmap, const char* tip, bool group, bool on, std::function<void()> run) {
    QAction* a = add(bitmap, tip, group, run);
    a->setCheckable(true);
    a->setChecked(on);
  };
  toggle("3D", "3D-opmaak", true, g.l3D, [this] { Effect3D(); });
  toggle("undo", "XY-as omdraaien", false, g.lAxisInv, [this] { AxisInv(); });
  toggle("yGrid", "Grid X-as", true, g.oAxisX.lGrid, [this] { graph().oAxisX.lGrid = !graph().oAxisX.lGrid; refresh(); });
  toggle("xGrid", "Grid Y-as", false, g.oAxisYL.lGrid, [this] { graph().oAxisYL.lGrid = !graph().oAxisYL.lGrid; refresh(); });
  add("_closedoor", "Venster sluiten", true, [this] { close(); });
  syncTypeButtons();
  if (!choices.empty()) {
    oMethod = new QComboBox(m_bar);
    oMethod->setFont(QtCanvas::qtFont(GraFont{"MS Sans Serif", 12}));
    oMethod->setFixedWidth(250);
    for (const auto& c : choices)
      oMethod->addItem(toQt(c));
    oMethod->setCurrentIndex(0);
    m_bar->addWidget(oMethod);
    connect(oMethod, &QComboBox::currentIndexChanged, this, [this](int index) {
      if (bMethod)
        bMethod(index + 1);
    });
  }
  return m_bar;
}

QAction* GraWnd::toolAction(const QString& toolTip) const
{
  if (!m_bar)
    return nullptr;
  for (QAction* a : m_bar->actions())
    if (a->toolTip() == toolTip)
      return a;
  return nullptr;
}

void GraWnd::syncTypeButtons()
{
  const TGraph& g = oGraph->graph();
  const char* tips[] = {"Staven", "Lijnen", "Punten", "Sectoren"};
  bool on[] = {g.IsGTypeBar(), g.IsGTypeLine(), g.IsGTypePoint(), g.IsGTypePie()};
  for (int i = 0; i < 4; ++i)
    if (QAction* a = toolAction(tips[i]))
      a->setChecked(on[i]);
}

void GraWnd::GetPrtCoors()
{
  bool running = oTimer->isActive();
  if (running)
    oTimer->stop();
  PrintSetupDialog dialog(PrintBox{}, oWnd);
  if (dialog.exec() == QDialog::Accepted)
    printPage(dialog.box());
  if (running)
    oTimer->start();
}

void GraWnd::printPage(const PrintBox& asked)
{
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName("TGraph");
  printer.setFullPage(true);
  printer.setPageOrientation(asked.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  QPrintPreviewDialog preview(&printer, oWnd);
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this, asked](QPrinter* p) {
    QSizeF page = p->pageLayout().fullRect(QPageLayout::Millimeter).size() / 10;
    PrintBox box = limitPrintBox(asked, page.width(), page.height());
    double dpiX = p->resolution(), dpiY = p->resolution();
    oGraph->Print(*p, cmToPixels(box.top, dpiY), cmToPixels(box.left, dpiX), cmToPixels(box.width, dpiX),
                  cmToPixels(box.height, dpiY));
  });
  preview.exec();
}
