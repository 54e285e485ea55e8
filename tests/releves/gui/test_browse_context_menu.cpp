/*
 * Checks the right-click menu of the header grid together with what its choices lead to: copying a
 * relevé, printing its sheet and editing its remarks. Most tests run on one fixture that opens a
 * browse over twelve relevés in an MDI area. A modal menu or dialog blocks its caller, so each
 * test hands onModal a handler first and only then sends the click that opens it. The handler
 * reads the menu, picks or closes, and the test then looks at the tables, the clipboard or the
 * PDF. The wrapping tests call the layout functions directly, without a menu.
 */
#include "releves/gui/browse_context_menu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QDialog>
#include <QMenu>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "../../foundation/gui/modal.h"
#include "foundation/tables/workspace.h"
#include "foundation/settings/global.h"
#include "foundation/ui/gui/qt_convert.h"
#include "platform/table/work_area.h"
#include "releve_fixture.h"
#include "releves/browse.h"
#include "releves/remarks.h"
#include "releves/gui/browse_hab_window.h"
#include "foundation/tables/gui/work_area_model.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Flattens a menu to its captions, with "-" for a separator, so that a handler can keep them after
// the menu has closed.
std::vector<QString> texts(const QMenu& menu)
{
  std::vector<QString> out;
  for (const QAction* a : menu.actions())
    out.push_back(a->isSeparator() ? "-" : a->text());
  return out;
}

TEST(BrowseContextMenu, TheMenuShowsTheItemsAsTheyAre)
{
  // A state filled in by hand is enough here: contextMenuItems decides from it which items there
  // are, and fillContextMenu only turns them into actions, so neither a table nor a window is
  // needed.
  ContextMenuState s;
  s.dataColumn = 1;
  s.header = s.caption = "Author";
  s.hasRows = true;
  s.editRight = true;
  s.rowLines = true;
  const std::vector<ContextItem> items = contextMenuItems(s);
  QMenu menu;
  fillContextMenu(menu, items);
  // Asserted rather than expected, because the loop below indexes the actions by the position of
  // the items.
  ASSERT_EQ(menu.actions().size(), static_cast<qsizetype>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    const QAction* a = menu.actions()[static_cast<qsizetype>(i)];
    SCOPED_TRACE(items[i].caption);
    EXPECT_EQ(a->isSeparator(), items[i].separator());
    if (a->isSeparator())
      continue;
    EXPECT_EQ(a->text().toStdString(), items[i].caption);
    EXPECT_EQ(a->isEnabled(), items[i].enabled);
    EXPECT_EQ(a->isChecked(), items[i].checked);
    // Each action carries the index of its item, separators counted, which is how a chosen action
    // can be traced back to its item.
    EXPECT_EQ(a->data().toInt(), static_cast<int>(i));
  }
}

// The windows are shown here, since the tests take cell positions from the laid-out grid. TearDown
// undoes the setup in reverse: windows close while the browse and the tables still exist, the
// static window hooks are cleared so that the next test does not inherit them, and the environment
// goes last.
class BrowseRightClick : public ::testing::Test
{
protected:
  void SetUp() override
  {
    env = std::make_unique<releve_fixture::Environment>(dir.path(), 12, 3);
    env->access.nLevel = 0;
    mdi.resize(1100, 650);
    // Must come before OpenHab, which opens the header window through the hook that install sets;
    // without it findChild below would return null.
    BrowseHabWindow::install(&mdi);
    browse = WBROWSE();
    browse->New();
    ASSERT_TRUE(browse->OpenHab());
    header = mdi.findChild<BrowseHabWindow*>();
    ASSERT_TRUE(header);
    mdi.show();
  }
  void TearDown() override
  {
    for (QMdiSubWindow* sub : mdi.subWindowList())
      sub->close();
    BROWSE::openHabWindow = nullptr;
    BROWSE::openAbuWindow = nullptr;
    OBROWSE(true);
    env.reset();
  }

  // Members are destroyed from the bottom up, so the MDI area goes before the environment and the
  // folder with the table files goes last.
  TempDir dir;
  TestUi ui;
  std::unique_ptr<releve_fixture::Environment> env;
  QMdiArea mdi;
  BROWSE* browse = nullptr;
  BrowseHabWindow* header = nullptr;
};

TEST_F(BrowseRightClick, ARightClickOnACellOpensTheMenuOfItsColumnAndRunsTheChoice)
{
  QTableView* view = header->view();
  const int column = BrowseHabWindow::kFirstDataColumn + 2;  // the author, after number and cover scale
  // Row 3 is the fourth row, hence relevé 4 in the checks at the end.
  const QRect cell = view->visualRect(header->model()->index(3, column));
  std::vector<QString> shown;
  // Registered before the signal is emitted, because the emit returns only after the menu has
  // closed. If no menu appears, shown stays empty and the assertion after the emit stops the test.
  onModal<QMenu>([&](QMenu* menu) {
    shown = texts(*menu);
    if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
      QTest::qWait(200);
      QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(folder) + "/browse_context_menu.png");
    }
    // The item is made active first and then chosen with Return, so the choice goes through the
    // menu's own key handling.
    for (QAction* a : menu->actions())
      if (a->text() == "Copy header data")
        menu->setActiveAction(a);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  emit view->customContextMenuRequested(cell.center());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "Build query");
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Search and replace 'Author'"), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Sort header data on 'Author'"), shown.end());
  // The grid moved to the clicked row, and its header data were copied.
  EXPECT_EQ(static_cast<long>(Workspace::instance().area("hab")->getDouble("RELEVE_NR")), 4);
  // A null result here would make the next line read a record that was never copied, hence the
  // assertion.
  ASSERT_TRUE(browse->copiedHeader());
  EXPECT_EQ(browse->aRecord[0].asNumber(), 4);
}

// A sheet keeps 11 points however wide its lines: what the page cannot hold
// between its margins is wrapped, and every character stays on the paper.
TEST_F(BrowseRightClick, ThePrintedSheetKeepsItsSizeAndWrapsWhatIsTooWide)
{
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir.path() + "wide.pdf"));
  printer.setPageSize(QPageSize(QPageSize::A4));
  // The printable area in device pixels, so the layout below is worked out in the same unit as the
  // font's pixel size.
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  const SheetLayout layout = sheetLayout(page, printer.resolution());
  // A point is 1/72 inch. At 1200 dots per inch this gives 11 * 1200 / 72 = 183 pixels, the
  // fraction cut off by the integer division.
  EXPECT_EQ(layout.font.pixelSize(), 11 * printer.resolution() / 72);
  EXPECT_GT(layout.line, 0);
  EXPECT_GE(layout.columns, 60) << "an A4 page holds a normal line";
  const QFontMetricsF metrics(layout.font);
  const struct
  {
    const char* name;
    int width;
  } cases[] = {{"a narrow sheet", 40}, {"the relevé sheet's width", 96}, {"a very wide line", 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The marker END adds three characters to the width. With 90 columns, say, 96 + 3 = 99
    // characters take two pieces, and with the two short lines the sheet has four lines. The added
    // columns - 1 in the expected count rounds the division up.
    const QStringList lines = {"Releve 12", QString(c.width, QChar('x')) + "END", "short"};
    const QStringList wrapped = wrapSheetLines(lines, layout.columns);
    // The wide line in pieces of a full line each.
    EXPECT_EQ(wrapped.size(), 2 + (c.width + 3 + layout.columns - 1) / layout.columns);
    // The left margin is counted twice because the text must leave the same room at the right. One
    // pixel is allowed for rounding.
    for (const QString& line : wrapped)
      EXPECT_LE(layout.left + metrics.horizontalAdvance(line) + layout.left, page.width() + 1) << line.toStdString();
    // Holds exactly only because the wide line has no blanks: a break at a blank would drop that
    // blank, as the SheetWrap cases show.
    EXPECT_EQ(wrapped.join(""), lines.join(""));
  }
}

// Runs the wrapping alone with small column counts, so that each rule for choosing a break can be
// checked by counting characters.
TEST(SheetWrap, LongLinesBreakAtBlanksAndGapsAndKeepEveryCharacter)
{
  // Thirty characters plus ": " make 32, which is the indent expected for the continued value
  // below. With 60 columns the first line holds 32 + 23 = 55 characters, and " scattered" would
  // bring it to 65.
  const QString label = QString("Vegetation type").leftJustified(30) + ": ";
  // The left half takes 30 + 2 characters, the gap 3 and the right half 30 + 3, together 68, just
  // over the 64 columns of its case. Breaking at the last blank that fits would part the second
  // species from its cover code, so the break has to fall in the gap between the two halves.
  const QString species = QString("Achillea millefolium").leftJustified(30) + " 1" + "   " +
                          QString("Bellis perennis").leftJustified(30) + " 2a";
  const struct
  {
    const char* name;
    QString line;
    int columns;
    QStringList expected;
  } cases[] = {
      {"a line that fits, its trailing blanks gone", "Releve nr: 12   ", 20, {"Releve nr: 12"}},
      {"an empty line", "", 20, {""}},
      {"remarks at the last blank that fits", "Dry dune grassland with scattered shrubs", 20,
       {"Dry dune grassland", "with scattered", "shrubs"}},
      {"a word longer than the line", QString(45, 'x'), 20, {QString(20, 'x'), QString(20, 'x'), QString(5, 'x')}},
      {"a header value continues under itself", label + "Dry dune grassland with scattered shrubs", 60,
       {label + "Dry dune grassland with", QString(32, ' ') + "scattered shrubs"}},
      {"a remark with a colon continues at the left", "Note: dry dune grassland with shrubs", 24,
       {"Note: dry dune grassland", "with shrubs"}},
      {"two species columns part at their gap", species, 64,
       {QString("Achillea millefolium").leftJustified(30) + " 1", "Bellis perennis" + QString(16, ' ') + "2a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList wrapped = wrapSheetLines({c.line}, c.columns);
    EXPECT_EQ(wrapped, c.expected) << wrapped.join("|").toStdString();
    for (const QString& line : wrapped)
      EXPECT_LE(line.size(), c.columns);
    // Wrapping may drop blanks at a break or add them as indent, so both sides are compared
    // without blanks; any other lost or doubled character still shows.
    EXPECT_EQ(wrapped.join("").remove(' '), QString(c.line).remove(' '));
  }
}

// A coded author whose list description holds an accent and an "&": the
// menu's value line, the clipboard copy and the printed sheet show it as
// written. The pictures go to QD_SCREENSHOT_DIR when set.
TEST_F(BrowseRightClick, TuxenShowsAsWrittenInTheValueLineOnTheClipboardAndOnPaper)
{
  // The kField constants count from one and the array from zero, hence the - 1. Compile is called
  // after the change so that the dictionary entry takes effect.
  DictGroup& headerDictionary = env->global.aDict[1];
  headerDictionary[1][dict::kFieldList - 1] = XbValue::number(1);
  env->global.Compile();
  // The list's description as loaded (program text); the code as the table stores it ("Martén").
  env->global.aHelpLst = {{{XbValue::text("Mart\x82n"), XbValue::text("Braun & T\xFCxen")}}};
  // The two bytes come from different encodings: 0x82 is é in the DOS code pages, 0xFC is ü in
  // Windows-1252. The expected strings below therefore show that code and description are each
  // converted in their own way. In such a literal the hex escape ends only at a character that is
  // no hex digit; "n" and "x" do that here.
  WorkArea* hab = Workspace::instance().area("hab");
  // With the order cleared, record 4 is the relevé shown in grid row 3, the row clicked below.
  hab->setOrder("");
  hab->goTo(4);
  // The record is locked for the write and released after the commit.
  ASSERT_TRUE(hab->lockRecord().isOk());
  hab->putString("AUTHOR", "Mart\x82n");
  hab->commit();
  hab->unlock();
  // The value was written behind the model's back, so the grid must read its rows again before the
  // click.
  header->model()->reset();
  QTableView* view = header->view();
  const int column = BrowseHabWindow::kFirstDataColumn + 2;
  const QRect cell = view->visualRect(header->model()->index(3, column));
  // With a coded author the value line comes first in the menu, ahead of "Build query", which is
  // first when the column has no list.
  std::vector<QString> shown;
  onModal<QMenu>([&](QMenu* menu) {
    shown = texts(*menu);
    if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
      QTest::qWait(200);
      QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(folder) + "/value_line_tuxen.png");
    }
    // Nothing is chosen: the right-click has already moved the grid to the relevé, and the copy
    // and the sheet below work on that current record.
    menu->close();
  });
  emit view->customContextMenuRequested(cell.center());
  ASSERT_FALSE(shown.empty());
  // "&&" shows one "&" and marks no shortcut.
  EXPECT_EQ(shown.front(), QString::fromUtf8("Author Mart\u00e9n =  Braun && T\u00fcxen"));

  COPY2CLIP();
  EXPECT_TRUE(QApplication::clipboard()->text().contains(QString::fromUtf8("Braun & T\u00fcxen")))
      << QApplication::clipboard()->text().toStdString();
  const std::string sheet = releveSheet(true);
  EXPECT_NE(toQt(sheet).indexOf(QString::fromUtf8("Braun & T\u00fcxen")), -1) << sheet;
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR")) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromLocal8Bit(folder) + "/sheet_tuxen.pdf");
    printer.setPageSize(QPageSize(QPageSize::A4));
    // The return value is the number of pages printed.
    EXPECT_EQ(printSheet(printer, sheet), 1);
    // The page as the print preview shows it.
    QPrinter shownPrinter;
    QPrintPreviewWidget preview(&shownPrinter);
    // The preview widget draws nothing itself: it asks for the pages through this signal, and the
    // same printSheet as for paper answers it. The lambda refers to the local sheet, which
    // outlives the preview.
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter* p) { printSheet(*p, sheet); });
    preview.resize(900, 1200);
    preview.show();
    preview.updatePreview();
    preview.fitToWidth();
    QTest::qWait(100);
    preview.grab().save(QString::fromLocal8Bit(folder) + "/sheet_tuxen.png");
  }
}

TEST_F(BrowseRightClick, ThePrintedSheetRunsOverAsManyPagesAsItsLinesNeed)
{
  const std::string sheet = releveSheet(true);
  EXPECT_NE(sheet.find("Author"), std::string::npos);
  const struct
  {
    const char* name;
    std::string text;
    int pages;
  } cases[] = {{"the relevé", sheet, 1}, {"a long sheet", [] {
                                            // Four pages or more means at most 66 lines on a page,
                                            // since three pages of 66 would hold 198 of the 200
                                            // lines. The lines end in CR LF.
                                            std::string t;
                                            for (int i = 0; i < 200; ++i)
                                              t += "line " + std::to_string(i) + "\r\n";
                                            return t;
                                          }(),
                                          4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = dir.path() + "sheet.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setPageSize(QPageSize(QPageSize::A4));
    const int pages = printSheet(printer, c.text);
    // The long sheet has only a lower limit, because its exact count depends on the line height of
    // the font; the relevé must fit on exactly one page.
    EXPECT_GE(pages, c.pages);
    if (c.pages == 1) {
      EXPECT_EQ(pages, 1);
    }
    // The PDF holds one page object per page printed.
    const std::string bytes = TempDir::read(pdf);
    size_t objects = 0;
    // The newline in the pattern keeps out "/Type /Pages", the page tree node, which would
    // otherwise be counted as one page too many.
    for (size_t at = bytes.find("/Type /Page\n"); at != std::string::npos; at = bytes.find("/Type /Page\n", at + 1))
      ++objects;
    EXPECT_EQ(objects, static_cast<size_t>(pages));
  }
}

TEST_F(BrowseRightClick, TheRemarksBoxShowsAndReturnsTheWholeText)
{
  const std::string longText(1500, 'x');
  // The box takes this string by reference and writes the edited text back into it.
  std::string text = longText;
  onModal<QDialog>([&](QDialog* dialog) {
    EXPECT_EQ(dialog->objectName(), "Edit_Record_Remarks");
    EXPECT_EQ(dialog->windowTitle(), "Edit remarks");
    auto* edit = dialog->findChild<QPlainTextEdit*>("c101");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->toPlainText().size(), 1500);
    edit->setPlainText("first line\nsecond line");
    if (const char* folder = std::getenv("QD_SCREENSHOT_DIR"))
      dialog->grab().save(QString::fromLocal8Bit(folder) + "/edit_remarks.png");
    dialog->accept();
  });
  // True means the dialog was accepted. The editor separates lines with a bare newline, and the
  // text comes back with CR LF, the line end expected below.
  ASSERT_TRUE(editRemarksBox(text));
  EXPECT_EQ(text, "first line\r\nsecond line");
}

} // namespace

// A right-click on a column far to the right, and the paste it runs, leave
// the grid where it was: the next right-click at the same place finds the
// same column.
TEST_F(BrowseRightClick, ARightClickAndItsPasteKeepTheGridWhereItIs)
{
  mdi.show();
  QTableView* view = header->view();
  // Starts from a cell at the far left in another row, so the right-click really has to move the
  // current cell.
  view->setCurrentIndex(header->model()->index(1, BrowseHabWindow::kFirstDataColumn));
  QScrollBar* across = view->horizontalScrollBar();
  ASSERT_GT(across->maximum(), 0) << "the grid must be wider than its window";
  across->setValue(across->maximum());
  const int at = across->value();
  const QPoint place = view->viewport()->rect().center();
  // Taken after scrolling: the same point of the viewport must still lie on this column at the
  // end.
  const int column = view->indexAt(place).column();
  // Makes sure the test exercises a column that is reached only by scrolling, well past the first
  // ones.
  ASSERT_GT(column, BrowseHabWindow::kFirstDataColumn + 3);
  onModal<QMenu>([&](QMenu* menu) { menu->close(); });
  emit view->customContextMenuRequested(place);
  EXPECT_EQ(across->value(), at);
  EXPECT_EQ(view->currentIndex().column(), column);
  browse->Refresh();  // what a paste does after writing its value
  EXPECT_EQ(across->value(), at);
  EXPECT_EQ(view->indexAt(place).column(), column);
}

namespace {

// The words of a 2,000-character remark, each once: "dune0001 dune0002 ...".
QStringList remarkWords()
{
  QStringList words;
  // Starts at -1 because the first word has no blank before it. Each word adds eight characters
  // and a blank, so n words take 9n - 1: 222 words make 1997, and one more would pass 2000. The
  // last word is then filled with three x's to reach 2000 exactly.
  int length = -1;
  for (int n = 1; length + 9 <= 2000; ++n) {
    words << QString("dune%1").arg(n, 4, 10, QChar('0'));
    length += 9;
  }
  words.last() += QString(2000 - length, QChar('x'));
  return words;
}

// The output of a poppler program, empty when it could not run.
QString popplerOutput(const QString& program, const QStringList& arguments)
{
  QProcess process;
  process.start(program, arguments);
  // A program that is not installed, runs longer than a minute or ends with an error gives an
  // empty string, so callers must check for that before they trust a match.
  if (!process.waitForFinished(60000) || process.exitCode() != 0)
    return {};
  return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// A relevé with a remark of 2,000 characters printed from the grid's menu to
// a PDF file: the remark is on paper word for word, within the page, in the
// sheet's 11 points.
TEST_F(BrowseRightClick, ALongRemarkPrintsWholeInTheSheetsOwnSize)
{
  const QStringList words = remarkWords();
  const std::string remark = fromQt(words.join(' '));
  ASSERT_EQ(remark.size(), 2000u);
  WorkArea* hab = Workspace::instance().area("hab");
  hab->setOrder("");
  hab->goTo(4);
  ASSERT_TRUE(hab->lockRecord().isOk());
  // The table field gets only the first 56 characters; SAVEREMARKS receives the whole text for
  // relevé 4.
  hab->putString("REMARKS", remark.substr(0, 56));
  hab->commit();
  hab->unlock();
  ASSERT_TRUE(SAVEREMARKS(4, codepage::OemText::stored(remark)));
  header->model()->reset();

  const QString pdf = QString::fromStdString(dir.path() + "sheet.pdf");
  QTableView* view = header->view();
  const QRect cell = view->visualRect(header->model()->index(3, BrowseHabWindow::kFirstDataColumn + 2));
  // Set only at the end of the inner handler, so it tells a print that went through from a menu or
  // dialog that lacked the expected part.
  bool printed = false;
  onModal<QMenu>([&](QMenu* menu) {
    QAction* print = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == "Print releve")
        print = a;
    // Closing the menu lets the blocked event call return, and the test then fails at the check of
    // printed instead of hanging. The reject below does the same for the dialog.
    if (!print) {
      menu->close();
      return;
    }
    // Registered from inside the menu's handler, because the click on the item opens the print
    // dialog at once, before this handler returns.
    onModal<QPrintDialog>([&](QPrintDialog* dialog) {
      auto* file = dialog->findChild<QLineEdit*>("filename");
      if (!file) {
        dialog->reject();
        return;
      }
      // To a file, as a user prints to PDF: the name typed over the folder shown.
      QTest::mouseClick(file, Qt::LeftButton);
      // Selecting all first makes the typed path replace the suggested one instead of being added
      // to it.
      QTest::keyClick(file, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(file, pdf);
      QTest::keyClick(dialog, Qt::Key_Return);
      printed = true;
    });
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(print).center());
  });
  // A right click as the window system delivers it to the grid.
  QContextMenuEvent click(QContextMenuEvent::Mouse, cell.center(), view->viewport()->mapToGlobal(cell.center()));
  QApplication::sendEvent(view->viewport(), &click);
  ASSERT_TRUE(printed);
  ASSERT_TRUE(QFileInfo::exists(pdf));

  const QString text = popplerOutput("pdftotext", {pdf, "-"});
  ASSERT_FALSE(text.isEmpty()) << "pdftotext (poppler-utils) reads the sheet";
  // Splitting at any white space makes the line breaks of the wrapping irrelevant. A word cut in
  // two would not be found in the list as a whole.
  const QStringList printedWords = text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
  for (const QString& word : words)
    EXPECT_TRUE(printedWords.contains(word)) << word.toStdString() << " is missing or cut";
  // Every word's box: the type is the sheet's size, and it lies on the page.
  const QString boxes = popplerOutput("pdftotext", {"-bbox", pdf, "-"});
  const QRegularExpressionMatch page = QRegularExpression("<page width=\"([0-9.]+)\"").match(boxes);
  ASSERT_TRUE(page.hasMatch());
  const double pageWidth = page.captured(1).toDouble();
  // The groups are xMin, yMin, xMax, yMax and the word, so the height is group 4 minus group 2 and
  // the right edge is group 3.
  QRegularExpression box("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)<");
  int checked = 0;
  for (auto it = box.globalMatch(boxes); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (!m.captured(5).startsWith("dune"))
      continue;
    ++checked;
    const double height = m.captured(4).toDouble() - m.captured(2).toDouble();
    // The box measures the font's extent and not exactly its nominal size, hence the tolerance of
    // two points.
    EXPECT_NEAR(height, 11, 2) << m.captured(5).toStdString() << " is set in " << height << " points";
    EXPECT_LE(m.captured(3).toDouble(), pageWidth) << m.captured(5).toStdString();
  }
  // Ensures that the loop really saw all 222 words once each; without it, output in which no box
  // matched would pass.
  EXPECT_EQ(checked, words.size());
  if (const char* folder = std::getenv("QD_SCREENSHOT_DIR"))
    popplerOutput("pdftoppm", {"-png", "-r", "60", "-f", "1", "-l", "1", pdf, QString::fromLocal8Bit(folder) + "/sheet_long_remark"});
}
