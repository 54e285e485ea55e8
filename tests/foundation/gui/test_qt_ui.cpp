/*
 * Drives QtUi, the Qt side of the user interface, through its own methods and through the free
 * functions that reach it, such as MSGGET(), GETFILE() and MYMSGMETER(). As these calls block, the
 * answers are prepared beforehand: onModal() registers a callback for the next dialog of a type,
 * and a zero-delay timer does the same for dialogs the test runs itself. The callbacks check the
 * controls and then close the dialog, after which the test looks at the returned value. Later
 * tests cover help windows, remembered colours and fonts, F1 handling and window placement.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QScreen>
#include <QGuiApplication>
#include <QVBoxLayout>
#include <QTimer>

#include "foundation/files/control_settings.h"
#include "foundation/ui/get_file.h"
#include "foundation/ui/gui/dialog_title_width.h"
#include "foundation/ui/gui/help_window.h"
#include "foundation/ui/gui/qt_meter.h"
#include "foundation/ui/gui/qt_ui.h"
#include "foundation/ui/gui/wait_dialog.h"
#include "foundation/ui/gui/widget_control.h"
#include "foundation/ui/shared_dialogs.h"
#include "modal.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"
#include "temp_dir.h"

namespace {

using Items = std::vector<std::string>;

// Types a name into a file dialog and accepts it. selectFile() leaves the
// name field alone while it has the focus, so the field is filled directly.
void acceptName(QFileDialog* d, const std::string& name)
{
  // This is the name Qt gives the field in its own widget-based file dialog. A native platform
  // dialog has no such child, and the assertion would then fail.
  auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  edit->setText(QString::fromStdString(name));
  // accept() is protected in QFileDialog but public in QDialog. The cast makes the call possible,
  // and as the function is virtual the file dialog's version still runs.
  static_cast<QDialog*>(d)->accept();
}

TEST(QtUi, MessageBoxesShowTitleTextAndIcon)
{
  QtUi ui;
  struct
  {
    std::function<void()> show;
    QMessageBox::Icon icon;
    const char* title;
  } cases[] = {
      {[&] { ui.stop("Stop text", "Stop"); }, QMessageBox::Critical, "Stop"},
      {[&] { ui.alert("Alert text", "Alert"); }, QMessageBox::Warning, "Alert"},
      {[&] { ui.info("Info \xe9", "Information"); }, QMessageBox::Information, "Information"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Title, text and icon are copied out here because the box need not exist any more once show()
    // has returned.
    onModal<QMessageBox>([&](QMessageBox* box) {
      title = box->windowTitle(), text = box->text(), icon = box->icon();
      box->accept();
    });
    c.show();
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(icon, c.icon);
    // The stop and alert texts end in " text"; the info text instead checks that the ANSI byte
    // \xe9 arrives as é.
    EXPECT_TRUE(text.endsWith(" text") || text == QString::fromUtf8("Info \u00e9")) << text.toStdString();
  }
  for (const auto button : {QMessageBox::Yes, QMessageBox::No}) {
    // Clicks the real button, so the answer passes through the box's own result: true for Yes and
    // false for No.
    onModal<QMessageBox>([button](QMessageBox* box) { box->button(button)->click(); });
    EXPECT_EQ(ui.yesNo("Overwrite ?", "Please select"), button == QMessageBox::Yes);
  }
}

// Enter presses the button the question presets; Escape answers No.
TEST(QtUi, QuestionsAnswerTheirPresetOnEnter)
{
  QtUi ui;
  struct Case
  {
    const char* name;
    std::function<bool()> ask;
    Qt::Key key;
    bool answer;
  };
  // A question without a preset behaves as preset Yes. The first and last rows ask the same and
  // differ only in the key: Return gives true, Escape false. The row with a title uses the
  // keypad's Enter, which has a key code of its own.
  const Case cases[] = {
      {"plain question, Enter", [&] { return ui.yesNo("Save ?"); }, Qt::Key_Return, true},
      {"preset Yes, Enter", [&] { return ui.yesNo("Save ?", Preset::Yes); }, Qt::Key_Return, true},
      {"preset No, Enter", [&] { return ui.yesNo("Delete ?", Preset::No); }, Qt::Key_Return, false},
      {"preset No with a title, Enter", [&] { return ui.yesNo("Delete ?", "Network error", Preset::No); },
       Qt::Key_Enter, false},
      {"preset Yes, Escape", [&] { return ui.yesNo("Save ?"); }, Qt::Key_Escape, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    onModal<QMessageBox>([&](QMessageBox* box) { QTest::keyClick(box, c.key); });
    EXPECT_EQ(c.ask(), c.answer);
  }
}

TEST(QtUi, MsggetReturnsTheEnteredText)
{
  // Not named again below, but needed: MSGGET() has no parameter for the user interface and works
  // with the one in existence.
  QtUi ui;
  onModal<QDialog>([](QDialog* d) {
    EXPECT_EQ(child<QLineEdit>(d, "value")->text(), "old");
    child<QLineEdit>(d, "value")->setText(QString::fromUtf8("caf\u00e9"));
    child<QPushButton>(d, "ok")->click();
  });
  std::string value = "old";
  EXPECT_TRUE(MSGGET("Name", "New name", value));
  // The entered é comes back as the single ANSI byte \xe9.
  EXPECT_EQ(value, "caf\xe9");
  onModal<QDialog>([](QDialog* d) { child<QPushButton>(d, "cancel")->click(); });
  // After Cancel the result is false and the variable keeps its earlier content, so callers need
  // no copy of their own.
  EXPECT_FALSE(MSGGET("Name", "New name", value));
  EXPECT_EQ(value, "caf\xe9");
}

TEST(QtUi, MsglistReturnsTheChosenElement)
{
  QtUi ui;
  onModal<QDialog>([](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Pick one");
    child<QListWidget>(d, "list")->setCurrentRow(1);
    child<QPushButton>(d, "action")->click();
  });
  // The result is the text of the element, not its index. Cancel gives an empty string.
  EXPECT_EQ(MSGLIST({"a", "b", "c"}, "Pick one", "&Select"), "b");
  onModal<QDialog>([](QDialog* d) { child<QPushButton>(d, "cancel")->click(); });
  EXPECT_EQ(MSGLIST({"a"}), "");
}

TEST(QtUi, ItemRangeAndItemList)
{
  QtUi ui;
  onModal<QDialog>([](QDialog* d) {
    child<QLineEdit>(d, "c101")->setText("3");
    child<QLineEdit>(d, "c102")->setText("8");
    child<QPushButton>(d, "c1")->click();
  });
  // The limits come back as text, lower first, even though type 'N' asks for numbers.
  EXPECT_EQ(ITEM_RANGE({}, 'N', "999"), (Items{"3", "8"}));

  onModal<QDialog>([](QDialog* d) {
    child<QLineEdit>(d, "c101")->setText("Carex");
    child<QPushButton>(d, "c102")->click();
    child<QLineEdit>(d, "c101")->setText("Salix");
    child<QPushButton>(d, "c102")->click();
    child<QPushButton>(d, "c1")->click();
  });
  // Items are returned in the order in which they were added.
  EXPECT_EQ(ITEM_LIST({}, 'C', ""), (Items{"Carex", "Salix"}));
}

TEST(QtUi, GetfileSavesWithTheChosenPatternsExtension)
{
  QtUi ui;
  TempDir dir;
  QStringList filters;
  bool save = false;
  onModal<QFileDialog>([&](QFileDialog* d) {
    filters = d->nameFilters();
    save = d->acceptMode() == QFileDialog::AcceptSave;
    // The chosen pattern supplies the extension: "report" was typed without one, and *.txt turns
    // it into "report.txt".
    d->selectNameFilter(filters.first());
    acceptName(d, dir.path() + "report");
  });
  EXPECT_EQ(GETFILE("Text files (*.txt) |*.txt|", "Save as..", dir.path()), dir.path() + "report.txt");
  EXPECT_TRUE(save);
  // "All files" was not in the string passed in; it is added to the patterns.
  EXPECT_EQ(filters, (QStringList{"Text files (*.txt)", "All files (*.*)"}));

  // The file is created first, since this second call opens an existing file instead of naming a
  // new one.
  dir.write("in.csv", "x");
  onModal<QFileDialog>([&](QFileDialog* d) {
    save = d->acceptMode() == QFileDialog::AcceptSave;
    acceptName(d, dir.path() + "in.csv");
  });
  EXPECT_EQ(GETFILE("CSV (*.csv)|*.csv|", "Open", dir.path()), dir.path() + "in.csv");
  EXPECT_FALSE(save);
}

TEST(QtUi, GetdirReturnsTheChosenFolder)
{
  QtUi ui;
  TempDir dir;
  // Writing a file below "sub" is what creates the folder to be chosen.
  dir.write("sub/x", "");
  onModal<QFileDialog>([&](QFileDialog* d) {
    EXPECT_EQ(d->fileMode(), QFileDialog::Directory);
    acceptName(d, dir.path() + "sub");
  });
  // The slash is stripped so that the comparison does not depend on whether GETDIR() ends its
  // result with one.
  EXPECT_EQ(paths::withoutSlash(GETDIR("Folder", dir.path())), dir.path() + "sub");
}

TEST(QtUi, WaitMessageShowsWhileTheWorkRuns)
{
  QtUi ui;
  bool visible = false;
  QString text;
  MSGRUN("Counting", "Export", [&](WaitMessage& w) {
    // MSGRUN() passes only the WaitMessage interface. The cast reaches the dialog behind it, whose
    // visibility can be seen only while the work is running.
    auto* dialog = dynamic_cast<WaitDialog*>(&w);
    ASSERT_NE(dialog, nullptr);
    visible = dialog->isVisible();
    w.setText("Counting 2");
    text = dialog->text();
  });
  EXPECT_TRUE(visible);
  EXPECT_EQ(text, "Counting 2");
}

TEST(QtUi, MeterInTheStatusBarCancelsOnEscape)
{
  QMainWindow window;
  window.statusBar()->showMessage("Press F1 for Help");
  window.show();
  QtUi ui;
  // The two have separate parts: the status bar holds the progress bar, and the main window is
  // where the Escape key arrives.
  ui.setMainWindow(&window);
  ui.setStatusBar(window.statusBar());
  long seen = 0;
  MYMSGMETER([&](Meter& m) {
    auto* bar = window.statusBar()->findChild<QProgressBar*>("meter");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry(), QRect(4, 4, 350, 14));
    m.setTotal(100);
    m.set(40);
    EXPECT_EQ(bar->value(), 40);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&window, &esc);
    // The condition is tested before the first step. With Escape already noted the loop ends at i
    // = 41 and seen stays 0; otherwise seen would reach 100.
    for (long i = 41; i <= 100 && !m.cancelled(); ++i)
      m.set(seen = i);
  });
  EXPECT_EQ(seen, 0) << "Escape set the done flag before the next step";
  EXPECT_EQ(window.statusBar()->findChild<QProgressBar*>("meter"), nullptr) << "the bar is removed";
}

TEST(QtUi, MeterWithoutStatusBarIsADialogWithCancel)
{
  QtUi ui;
  bool cancelled = false;
  MYMSGMETER([&](Meter& m) {
    auto* meter = dynamic_cast<QtMeter*>(&m);
    ASSERT_TRUE(meter && meter->dialog());
    m.setTotal(10);
    // Stays below the total of 10, because a QProgressDialog by default resets itself when it
    // reaches its maximum.
    m.set(5);
    EXPECT_EQ(meter->dialog()->value(), 5);
    // Found by type alone, as the progress dialog's Cancel button is the one push button expected
    // in it.
    QPushButton* cancel = meter->dialog()->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "&Cancel");
    cancel->click();
    cancelled = m.cancelled();
  });
  EXPECT_TRUE(cancelled);
}

TEST(QtUi, HelpShowsTheTopicPageOrTheIndex)
{
  QtUi ui;
  // Has to end in a slash, since the file name is appended to it directly.
  const std::string folder = QD_HELP_DIR;
  ASSERT_TRUE(paths::isFile(folder + "index.html")) << "the build copies the help pages to " << folder;
  ui.setHelpFolder(folder);
  // Topics 51 and 91 have pages of their own; 4999 has none and falls back to the index.
  for (const auto& [topic, page] : {std::pair{51, "51.html"}, std::pair{91, "91.html"}, std::pair{4999, "index.html"}}) {
    SCOPED_TRACE(topic);
    ui.showHelpTopic(topic);
    ASSERT_NE(ui.helpWindow(), nullptr);
    EXPECT_TRUE(ui.helpWindow()->isVisible());
    EXPECT_EQ(ui.helpWindow()->browser()->source().fileName(), page);
    EXPECT_FALSE(ui.helpWindow()->browser()->toPlainText().isEmpty());
  }
}

// Help asked for inside a modal dialog takes keys while the dialog waits:
// Escape closes it, and the dialog stays open until its own button is used.
TEST(QtUi, HelpFromAModalDialogCanBeUsedAndClosedWhileTheDialogIsOpen)
{
  QMainWindow window;
  window.show();
  QtUi ui;
  ui.setMainWindow(&window);
  ui.setHelpFolder(QD_HELP_DIR);
  QDialog dialog(&window);
  bool helpClosedWhileOpen = false;
  // The timer fires once exec() has started its event loop, so the lambda runs while the dialog is
  // open and modal.
  QTimer::singleShot(0, &dialog, [&] {
    ui.showHelpTopic(51);
    HelpWindow* help = ui.helpWindow();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isVisible());
    ASSERT_NE(help->windowHandle(), nullptr);
    // Sent to the native window and not to the widget: that way the key passes Qt's check for
    // windows blocked by a modal dialog, which sending an event straight to the widget would
    // bypass.
    QTest::keyClick(help->windowHandle(), Qt::Key_Escape);
    // Recorded before accept(), because afterwards the dialog is closed in any case.
    helpClosedWhileOpen = !help->isVisible() && dialog.isVisible();
    dialog.accept();
  });
  dialog.exec();
  EXPECT_TRUE(helpClosedWhileOpen) << "the dialog blocked the help window";
  // Outside a dialog the same window serves the frame again.
  ui.showHelpTopic(51);
  ASSERT_NE(ui.helpWindow(), nullptr);
  QTest::keyClick(ui.helpWindow()->windowHandle(), Qt::Key_Escape);
  EXPECT_FALSE(ui.helpWindow()->isVisible());
}

TEST(QtUi, RightClickChoosesAColourThatIsRemembered)
{
  QtUi ui;
  TempDir dir;
  QLineEdit edit;
  edit.show();
  WidgetControl control(&edit);
  onModal<QMenu>([](QMenu* menu) {
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Select font");
    // Picks the second entry, the colour, and confirms it with Enter as a user would from the
    // keyboard.
    menu->setActiveAction(menu->actions()[1]);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &enter);
    // Registering this after Enter is early enough, because the colour dialog opens only when the
    // menu is done.
    onModal<QColorDialog>([](QColorDialog* d) {
      d->setCurrentColor(QColor(0, 128, 255));
      static_cast<QDialog*>(d)->accept();
    });
  });
  RIGHTCLICK(20, 10, control, "Edit_Grid", dir.file("qd.ini"));
  // Stored in BGR order: 255 * 65536 + 128 * 256 + 0 = 0xff8000.
  EXPECT_EQ(GETCOLOR("Edit_Grid", dir.file("qd.ini")), 0xff8000);
  EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(0, 128, 255));
}

TEST(QtUi, FontDialogChoiceIsRemembered)
{
  QtUi ui;
  TempDir dir;
  QLineEdit edit;
  WidgetControl control(&edit);
  // Nothing is stored yet, so this applies the default font. Its width of -5.72 has no place in a
  // QFont, and the check on stored.width shows that it survives the font dialog.
  control.setFont(GETFONT("Edit_Header_Data", dir.file("qd.ini")));
  onModal<QFontDialog>([](QFontDialog* d) {
    QFont f("Liberation Serif");
    f.setPixelSize(20);
    f.setItalic(true);
    d->setCurrentFont(f);
    static_cast<QDialog*>(d)->accept();
  });
  EXPECT_TRUE(SETFONT(control, "Edit_Header_Data", dir.file("qd.ini")));
  const FontSpec stored = GETFONT("Edit_Header_Data", dir.file("qd.ini"));
  EXPECT_EQ(stored.face, "Liberation Serif");
  EXPECT_TRUE(stored.italic);
  EXPECT_EQ(stored.width, -5.72);
  EXPECT_EQ(edit.font().family(), "Liberation Serif");
}

} // namespace

// F1 in a dialog gives that dialog's help: its Help button when it has one,
// else the topic it names; a dialog with neither lets the key go on.
TEST(QtUi, F1InADialogGivesItsOwnHelp)
{
  QtUi ui;
  TempDir dir;
  // An empty folder is enough, as only the visibility of the help window is checked and not its
  // content.
  ui.setHelpFolder(dir.path());
  struct Case
  {
    const char* name;
    bool button;
    int topic;
    int clicks;
    bool window;
  } cases[] = {{"a Help button", true, 0, 1, false}, {"a named topic", false, 42, 0, true}, {"neither", false, 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDialog dialog;
    auto* entry = new QLineEdit(&dialog);
    int clicks = 0;
    if (c.button) {
      auto* help = new QPushButton("&Help", &dialog);
      help->setObjectName("c998");
      // The button only counts its clicks and opens nothing, so a help window in this case could
      // only come from the F1 handling itself.
      QObject::connect(help, &QPushButton::clicked, [&] { ++clicks; });
    }
    // Topic 0 means that the dialog gets no helpTopic property at all.
    if (c.topic)
      dialog.setProperty("helpTopic", c.topic);
    dialog.show();
    entry->setFocus();
    // The key goes to the entry field, so this also covers F1 pressed in a child of the dialog.
    QTest::keyClick(entry, Qt::Key_F1);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(ui.helpWindow() != nullptr && ui.helpWindow()->isVisible(), c.window);
    // The same ui serves all cases; a window left open would be taken for the result of the next
    // one.
    if (ui.helpWindow())
      ui.helpWindow()->close();
  }
}

// A narrow dialog opens as wide as its caption needs, and grows when its
// caption grows while it is open (the steps of a wizard); a fixed-size dialog too.
TEST(QtUi, DialogsAreAtLeastAsWideAsTheirCaption)
{
  QtUi ui;
  for (const bool fixedSize : {false, true}) {
    SCOPED_TRACE(fixedSize);
    QDialog dialog;
    dialog.setWindowTitle("Replace cover code '+' with...");
    auto* layout = new QVBoxLayout(&dialog);
    auto* ok = new QPushButton("OK", &dialog);
    layout->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // 80 pixels is far less than the caption needs, so the fixed width has to be raised.
    if (fixedSize)
      dialog.setFixedSize(80, 60);
    int opened = 0, grown = 0, needed = 0;
    QTimer::singleShot(0, &dialog, [&] {
      opened = dialog.width();
      needed = DialogTitleWidth::neededWidth(dialog);
      // The width is read on the very next line, so the dialog must grow while the title is being
      // set and not in some later event.
      dialog.setWindowTitle("Import Ascii species data table - Step 1/4, a caption longer than before");
      grown = dialog.width();
      QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // Guards the test itself: if the contents already needed as much room as the caption, the
    // width checks below would prove nothing.
    EXPECT_GT(needed, ok->sizeHint().width() + 40) << "the caption is wider than the dialog's contents";
    EXPECT_GE(opened, needed);
    EXPECT_GE(grown, DialogTitleWidth::neededWidth(dialog));
    EXPECT_GT(grown, opened);
  }
}

// Help asked for from a window low on the screen opens whole on that screen:
// over its window where there is room, else moved up and in.
TEST(QtUi, HelpWindowOpensWholeOnTheScreenOfItsWindow)
{
  QtUi ui;
  ui.setHelpFolder(QD_HELP_DIR);
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  // The part of the screen left free by panels and taskbars; the help window has to fit into this
  // and not just onto the screen.
  const QRect area = screen->availableGeometry();
  const struct
  {
    const char* where;
    QPoint at;
  } cases[] = {{"centre", area.center() - QPoint(100, 60)}, {"bottom right", area.bottomRight() - QPoint(150, 60)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    QDialog dialog;
    dialog.setWindowTitle("Narrow");
    auto* help = new QPushButton("&Help", &dialog);
    help->setObjectName("c998");
    QObject::connect(help, &QPushButton::clicked, &dialog, [&ui] { ui.showHelpTopic(51); });
    (new QVBoxLayout(&dialog))->addWidget(help);
    dialog.setGeometry(QRect(c.at, QSize(200, 120)));
    QRect shown;
    QTimer::singleShot(0, &dialog, [&] {
      // F1 presses the dialog's Help button, which asks for topic 51, so the help window opens
      // while the dialog is modal.
      QTest::keyClick(help, Qt::Key_F1);
      ASSERT_NE(ui.helpWindow(), nullptr);
      ASSERT_TRUE(ui.helpWindow()->isVisible());
      shown = ui.helpWindow()->geometry();
      QTest::keyClick(ui.helpWindow()->windowHandle(), Qt::Key_Escape);
      dialog.accept();
    });
    dialog.exec();
    // Still null if an assertion in the lambda ended it early; without this check the size tests
    // below would run on an empty rectangle.
    ASSERT_FALSE(shown.isNull());
    // The frame's title bar and borders (not drawn here) fit too.
    EXPECT_TRUE(area.contains(shown.adjusted(-4, -32, 4, 4))) << shown.x() << "," << shown.y() << " " << shown.width()
                                                              << "x" << shown.height();
    // The help window is at least 640 wide, or on a narrow screen as wide as the area less 4
    // pixels for each border: 592 in an area of 600.
    EXPECT_GE(shown.width(), std::min(640, area.width() - 8));
    // Centring is demanded only where the screen reaches 330 pixels to the right of the dialog's
    // centre and 260 below it. At the bottom right the centre lies about 50 pixels from the edge,
    // so there only the fit is checked.
    if (area.contains(dialog.geometry().center() + QPoint(330, 260))) {
      EXPECT_EQ(shown.center(), dialog.frameGeometry().center());
    }
  }
}
