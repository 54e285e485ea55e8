#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMouseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cstdlib>

#include "charts/gui/graph_control.h"
#include "charts/gui/grawnd.h"
#include "charts/gui/print_setup_dialog.h"
#include "charts/gui/standard_chart.h"
#include "platform/ini/ini_file.h"
#include "../../foundation/gui/modal.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

std::vector<GraRow> monthRows(int n)
{
  std::vector<GraRow> rows;
  for (int i = 1; i <= n; ++i)
    rows.push_back({std::string("m") + std::to_string(i), double(i * 3 % 17 + 2), double(i * 5 % 11 + 4), double(i % 7 + 1)});
  return rows;
}

// A window (or dialog) at a pixel rectangle.
GraWndOptions placed(int top, int left, int bottom, int right, bool dialog = false)
{
  GraWndOptions o;
  o.pixel = true;
  o.dialog = dialog;
  o.top = top;
  o.left = left;
  o.bottom = bottom;
  o.right = right;
  return o;
}

std::unique_ptr<GraWnd, void (*)(GraWnd*)> openWindow(int rows = 12)
{
  GraWndOptions o = placed(10, 10, 490, 810);
  auto* w = new GraWnd(std::make_unique<GraServer>(monthRows(rows)), o);
  w->graph().AutoData();
  w->Activate();
  return {w, [](GraWnd* p) { delete p->window(); }};
}

QStringList toolTips(QToolBar* bar)
{
  QStringList out;
  for (QAction* a : bar->actions())
    if (!a->isSeparator() && !a->toolTip().isEmpty() && !a->objectName().isEmpty())
      out << a->toolTip();
  return out;
}

} // namespace

TEST(GraWnd, ToolbarButtonsAndTheTypeGroup)
{
  auto w = openWindow();
  QToolBar* bar = w->window()->findChild<QToolBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(toolTips(bar), (QStringList{"Menu", "Klembord", "Staven", "Lijnen", "Punten", "Sectoren", "3D-opmaak",
                                        "XY-as omdraaien", "Grid X-as", "Grid Y-as", "Venster sluiten"}));
  EXPECT_TRUE(w->toolAction("Staven")->isChecked());
  w->toolAction("Lijnen")->trigger();
  EXPECT_TRUE(w->graph().IsGTypeLine());
  EXPECT_TRUE(w->toolAction("Lijnen")->isChecked());
  EXPECT_FALSE(w->toolAction("Staven")->isChecked());

  QMenu* pieMenu = w->toolAction("Sectoren")->menu();
  ASSERT_NE(pieMenu, nullptr);
  ASSERT_EQ(pieMenu->actions().size(), 2);
  pieMenu->actions()[1]->trigger();
  EXPECT_TRUE(w->graph().IsGPieSerie());
  EXPECT_TRUE(w->toolAction("Sectoren")->isChecked());
  EXPECT_FALSE(w->toolAction("Lijnen")->isChecked());

  bool was3D = w->graph().l3D;
  w->toolAction("3D-opmaak")->trigger();
  EXPECT_NE(w->graph().l3D, was3D);
  w->toolAction("Grid Y-as")->trigger();
  EXPECT_FALSE(w->graph().oAxisYL.lGrid);
}

TEST(GraWnd, KeysPageThroughTheRows)
{
  auto w = openWindow(30);
  TGraph& g = w->graph();
  EXPECT_EQ(g.data().RecNo(), 1);
  struct Step { int key; long row; } steps[] = {{34, 11}, {34, 21}, {34, 30}, {33, 20}, {36, 1}, {35, 30}};
  for (const auto& s : steps) {
    w->KeyDown(s.key);
    EXPECT_EQ(g.data().RecNo(), s.row) << s.key;
  }
  g.data().GoTop();
  w->ForWard();
  EXPECT_EQ(g.data().RecNo(), 21);
}

TEST(GraWnd, PopupMenuOffersTheOptionsOfTheChart)
{
  auto w = openWindow();
  TGraph& g = w->graph();
  g.GetColGraph(3).lAxisYL = false;
  g.SetView();
  std::unique_ptr<QMenu> menu(w->control().buildPopMenu(nullptr));
  QStringList heads;
  for (QAction* a : menu->actions())
    heads << a->text();
  EXPECT_EQ(heads, (QStringList{"&Opmaak", "&Grafiektype", "&Achtergrond", "", "&Afdrukken..."}));
  QMenu* look = menu->actions()[0]->menu();
  QStringList items;
  for (QAction* a : look->actions())
    items << a->text();
  EXPECT_TRUE(items.contains("&Waarden Y-as Rechts"));
  EXPECT_EQ(items.last(), "&Legenda");
  QMenu* types = menu->actions()[1]->menu();
  QAction* bars = types->actions()[0];
  EXPECT_TRUE(bars->isChecked());
  for (QAction* a : types->actions())
    if (a->text() == "&Gebied")
      a->trigger();
  EXPECT_TRUE(g.IsGTypeArea());

  g.GPiePeriod();
  g.SetView();
  std::unique_ptr<QMenu> pieMenu(w->control().buildPopMenu(nullptr));
  QStringList pieItems;
  for (QAction* a : pieMenu->actions()[0]->menu()->actions())
    pieItems << a->text();
  EXPECT_EQ(pieItems, (QStringList{"&3D", "&Gevuld", "&Titel", "&Subtitel", "&Legenda"}));

  TestUi testUi;
  testUi.answerText("/tmp/none.bmp");
  for (QAction* a : pieMenu->actions()[2]->menu()->actions())
    if (a->text() == "&Selecteer")
      a->trigger();
  EXPECT_EQ(g.cBitmap, "/tmp/none.bmp");
  ASSERT_EQ(testUi.shown().size(), 1u);
  EXPECT_EQ(testUi.shown()[0].title, "Select background image");
}

TEST(GraWnd, RightClickOpensThePopupMenuOnlyWhenAsked)
{
  auto w = openWindow();
  GraphControl& control = w->control();
  int menus = 0;
  auto click = [&] {
    QTimer::singleShot(0, [&menus] {
      if (QWidget* popup = QApplication::activePopupWidget()) {
        ++menus;
        popup->close();
      }
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), control.mapToGlobal(QPointF(50, 50)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&control, &press);
    QApplication::processEvents();
  };
  click();
  EXPECT_EQ(menus, 0);
  w->graph().lPopUp = true;
  for (int i = 0; i < 3; ++i) {
    control.repaint();
    click();
  }
  // One menu per click however often the chart was painted in between.
  EXPECT_EQ(menus, 3);
}

// A right click on the chart, "Afdrukken..." in its menu, OK in the print
// set-up: the print preview shows the chart on one landscape page.
TEST(GraWnd, ThePopupMenuPrintsTheChartThroughItsPreview)
{
  // Chart windows an earlier test closed go first.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  auto w = openWindow();
  w->graph().lPopUp = true;
  GraphControl& control = w->control();
  QStringList items;
  bool setUpShown = false, previewShown = false;
  int pages = 0, paints = 0;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  onModal<QMenu>([&](QMenu* menu) {
    for (QAction* a : menu->actions())
      items << a->text();
    QAction* print = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == "&Afdrukken...")
        print = a;
    if (!print) {
      menu->close();
      return;
    }
    if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
      QTest::qWait(100);
      QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(folder) + "/chart_popup_menu.png");
    }
    onModal<PrintSetupDialog>([&](PrintSetupDialog* dialog) {
      setUpShown = true;
      onModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
        previewShown = true;
        auto* view = preview->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(view, nullptr);
        QObject::connect(view, &QPrintPreviewWidget::paintRequested, [&paints] { ++paints; });
        view->updatePreview();
        pages = view->pageCount();
        orientation = view->orientation();
        if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
          QTest::qWait(100);
          preview->grab().save(QString::fromLocal8Bit(folder) + "/chart_print_preview.png");
        }
        QTest::keyClick(preview, Qt::Key_Escape);
      });
      if (const char* folder = std::getenv("QD_SCREENSHOT_DIR"))
        dialog->grab().save(QString::fromLocal8Bit(folder) + "/chart_print_setup.png");
      for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == "&Aceptar")
          QTest::mouseClick(b, Qt::LeftButton);
    });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(print).center());
  });
  QTest::mouseClick(&control, Qt::RightButton, {}, QPoint(60, 60));
  QApplication::processEvents();
  EXPECT_TRUE(items.contains("&Afdrukken...")) << items.join("|").toStdString();
  EXPECT_TRUE(setUpShown);
  EXPECT_TRUE(previewShown);
  EXPECT_EQ(pages, 1);
  EXPECT_GE(paints, 1) << "the chart was drawn for the preview";
  EXPECT_EQ(orientation, QPageLayout::Landscape);
}

TEST(GraWnd, ClipboardGetsAPictureOfTheChart)
{
  auto w = openWindow();
  w->control().Copy2ClipBoard();
  QImage copied = QApplication::clipboard()->image();
  ASSERT_FALSE(copied.isNull());
  EXPECT_EQ(copied.size(), w->control().size());
}

TEST(GraWnd, TimerRunsTheActionWhileTheWindowIsOpen)
{
  int ticks = 0;
  GraWndOptions o;
  o.timerAction = [&ticks] { ++ticks; };
  auto* w = new GraWnd(std::make_unique<GraServer>(monthRows(3)), o);
  EXPECT_EQ(w->oTimer->interval(), 30000);
  w->Activate();
  EXPECT_TRUE(w->oTimer->isActive());
  w->oTimer->setInterval(1);
  QTimer::singleShot(50, [] { QApplication::instance()->exit(0); });
  QApplication::exec();
  EXPECT_GT(ticks, 0);
  QTimer* timer = w->oTimer;
  w->close();
  (void)timer;
}

TEST(StandardChart, IniOptionsOpenAndCloseTheChart)
{
  TempDir dir;
  std::string ini = dir.file("qdmain.ini");
  StandardChartOptions o;
  o.caption = "Aantal soorten";
  o.title = "Titel";
  o.subTitle = "Sub";
  o.picture = "999";
  o.seriesNames = {"Een", "Twee"};
  o.iniPath = ini;
  GraWnd* w = openStandardChart(monthRows(4), o);
  TGraph& g = w->graph();
  EXPECT_TRUE(g.IsGTypeLine());
  EXPECT_FALSE(g.l3D);
  EXPECT_FALSE(g.oAxisX.lGrid);
  EXPECT_TRUE(g.oAxisYL.lGrid);
  EXPECT_FALSE(g.oAxisYL.lDottedGrid);
  EXPECT_EQ(g.nColView, 3);
  EXPECT_EQ(g.GetColGraph(2).cTitle, "Twee");
  EXPECT_EQ(g.GetColGraph(3).cTitle, "Columna   4");
  EXPECT_EQ(g.oAxisYL.bToLabel(12), " 12");
  EXPECT_EQ(g.oTitle.nClrT, defaultClrWheel()[0]);
  EXPECT_TRUE(g.lPopUp);
  g.GPiePeriod();
  w->close();
  EXPECT_EQ(IniFile::read(ini, "Graphs", "Type"), "4");

  GraWnd* next = openStandardChart(monthRows(4), o);
  EXPECT_TRUE(next->graph().IsGPieSerie());
  next->close();
}

TEST(GraWnd, WindowPicturesOfA3DBarAndAPieChart)
{
  TempDir dir;
  const char* keep = std::getenv("QD_CHART_SNAPSHOTS");
  for (bool pie : {false, true}) {
    auto w = openWindow(6);
    TGraph& g = w->graph();
    g.l3D = true;
    g.oTitle.cText = pie ? "Sectoren per rij" : "Staven in 3D";
    g.oAxisYL.cText = "Aantal";
    if (pie)
      g.GPiePeriod();
    w->window()->resize(800, 480);
    QApplication::processEvents();
    QImage shot = w->window()->grab().toImage();
    std::string name = pie ? "chart_pie.png" : "chart_bar3d.png";
    ASSERT_TRUE(shot.save(QString::fromStdString(dir.file(name))));
    if (keep)
      shot.save(QString::fromStdString(std::string(keep) + "/" + name));
    // The chart's own colours are on the picture: the first series colour somewhere.
    bool found = false;
    QRgb want = qRgb(128, 128, 255);
    for (int y = 0; y < shot.height() && !found; y += 2)
      for (int x = 0; x < shot.width() && !found; x += 2)
        found = shot.pixel(x, y) == want;
    EXPECT_TRUE(found);
  }
}

TEST(GraWnd, DialogModeRunsModallyInPixels)
{
  auto* w = new GraWnd(std::make_unique<GraServer>(monthRows(3)), placed(5, 6, 305, 406, true));
  EXPECT_EQ(w->nRight, 406);
  QDialog* dialog = qobject_cast<QDialog*>(w->window());
  ASSERT_NE(dialog, nullptr);
  bool wasVisible = false;
  double right = 0, width = -1;
  QPointer<QDialog> alive(dialog);
  QTimer::singleShot(0, dialog, [&] {
    wasVisible = dialog->isVisible();
    right = w->control().paintRect().right;
    width = w->control().width();
    dialog->close();
  });
  w->Activate();
  EXPECT_TRUE(wasVisible);
  EXPECT_DOUBLE_EQ(right, width);
  // The window and its GraWnd are gone once the modal run ends.
  QApplication::processEvents();
  EXPECT_TRUE(alive.isNull());
}

TEST(PrintSetupDialog, AsksInCentimetresAndFitsToThePage)
{
  PrintSetupDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Imprimir ...");
  PrintBox box = dialog.box();
  EXPECT_DOUBLE_EQ(box.top, 2.5);
  EXPECT_DOUBLE_EQ(box.width, 23);
  EXPECT_DOUBLE_EQ(box.height, 16.6);
  EXPECT_TRUE(box.landscape);
  EXPECT_FALSE(box.fitPage);
  QCheckBox* fit = dialog.findChild<QCheckBox*>("fit");
  ASSERT_NE(fit, nullptr);
  EXPECT_EQ(fit->text(), QString::fromUtf8("Ajustar a tama\u00a4o de pagina"));
  fit->setChecked(true);
  EXPECT_FALSE(dialog.findChild<QDoubleSpinBox*>("width")->isEnabled());
  EXPECT_TRUE(dialog.box().fitPage);
}
