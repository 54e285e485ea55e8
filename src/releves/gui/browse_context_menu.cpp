#include "releves/gui/browse_context_menu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QtMath>

#include "foundation/files/control_settings.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/settings_control.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "releves/browse.h"

namespace {

// Row lines on: the ini value the grids read back.
constexpr int kRowLines = 4;
constexpr int kRowHeight = 18;

// The header window's look as the settings functions change it.
class GridLook : public SettingsControl
{
public:
  explicit GridLook(int lineStyle = 0) : m_lineStyle(lineStyle) {}
  FontSpec font() const override { return GETFONT("Browse"); }
  void setFont(const FontSpec&) override {}
  long backColor() const override { return GETCOLOR("Browse_back"); }
  void setBackColor(long) override {}
  int lineStyle() const override { return m_lineStyle; }

private:
  int m_lineStyle;
};

void reopen()
{
  if (BROWSE::reopenDatabase)
    BROWSE::reopenDatabase();
}

void setRowLines(bool on, const std::vector<QTableView*>& grids)
{
  SETLINESTYLE(GridLook(on ? kRowLines : 0), "xBrowse");
  if (on) {
    reopen();
    return;
  }
  for (QTableView* grid : grids) {
    grid->setShowGrid(false);
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
  }
}

// What only the window does; false for the commands of the browse.
bool runWindowAction(const ContextItem& item, const std::vector<QTableView*>& grids)
{
  GridLook look;
  switch (item.action) {
  case ContextAction::Print: PrintReleve(grids.empty() ? nullptr : grids.front()); return true;
  case ContextAction::BackgroundColour:
    // Both grids and the identification pane are rebuilt in the new colour.
    if (SETCOLOR_(look, "Browse_back"))
      reopen();
    return true;
  case ContextAction::Font:
    if (SETFONT(look, "Browse"))
      reopen();
    return true;
  case ContextAction::RowLines: setRowLines(!item.checked, grids); return true;
  default: return false;
  }
}

} // namespace

void fillContextMenu(QMenu& menu, const std::vector<ContextItem>& items)
{
  for (size_t i = 0; i < items.size(); ++i) {
    const ContextItem& item = items[i];
    if (item.separator()) {
      menu.addSeparator();
      continue;
    }
    QAction* action = menu.addAction(toQt(item.caption));
    action->setData(static_cast<int>(i));
    action->setEnabled(item.enabled);
    action->setCheckable(item.checkable);
    action->setChecked(item.checked);
    if (!item.bitmap.empty())
      action->setObjectName(toQt(item.bitmap));
  }
}

void showHeaderContextMenu(BROWSE& browse, int dataColumn, const QPoint& global, const std::vector<QTableView*>& grids)
{
  const std::string clipboard = fromQt(QApplication::clipboard()->text());
  const std::vector<ContextItem> items = contextMenuItems(browse.contextState(dataColumn, clipboard));
  QMenu menu(grids.empty() ? nullptr : grids.front());
  menu.setObjectName("contextMenu");
  fillContextMenu(menu, items);
  const QAction* chosen = menu.exec(global - QPoint(5, 0));
  if (!chosen)
    return;
  const ContextItem& item = items[static_cast<size_t>(chosen->data().toInt())];
  if (!runWindowAction(item, grids))
    browse.runContextAction(item.action, dataColumn, clipboard);
}

void PrintReleve(QWidget* parent)
{
  const std::string sheet = releveSheet(true);
  QPrinter printer;
  QPrintDialog dialog(&printer, parent);
  if (dialog.exec() == QDialog::Accepted)
    printSheet(printer, sheet);
}

SheetLayout sheetLayout(const QRect& page, int resolution)
{
  // 11 points of a fixed-pitch font, ten characters free at the left and as
  // much at the right; what the rest of the width cannot hold is wrapped.
  SheetLayout layout;
  layout.font = QFont("Courier New");
  layout.font.setStyleHint(QFont::Monospace);
  layout.font.setFixedPitch(true);
  layout.font.setPixelSize(11 * resolution / 72);
  const QFontMetricsF metrics(layout.font);
  const double advance = std::max(1.0, metrics.horizontalAdvance('M'));
  layout.line = qCeil(metrics.height());
  layout.ascent = qRound(metrics.ascent());
  layout.left = qRound(kSheetMarginCharacters * advance);
  layout.columns = std::max(kSheetMinimumColumns, qFloor(page.width() / advance) - 2 * kSheetMarginCharacters);
  layout.top = 5 * layout.line;
  layout.bottom = page.height() - layout.top;
  return layout;
}

namespace {

// Where the rest of a line from `from` breaks to fit `room` characters. A
// gap of two or more blanks in the second half of the room parts two columns
// of the sheet: the first one after which the rest fits on the next line
// (`next` characters), else the last one. Without a gap: the last blank, else
// inside the word where the room ends.
int breakAt(const QString& line, int from, int room, int next)
{
  const int limit = from + room;
  const int end = static_cast<int>(line.size());
  int single = -1, gap = -1;
  for (int at = limit; at > from; --at) {
    if (line[at] != ' ')
      continue;
    if (single < 0)
      single = at;
    int start = at;
    while (start - 1 > from && line[start - 1] == ' ')
      --start;
    if (start < at && at > from + room / 2 && (gap < 0 || end - at - 1 <= next))
      gap = start;
    at = start;
  }
  int cut = gap > from ? gap : single;
  while (cut - 1 > from && line[cut - 1] == ' ')
    --cut;
  // Only blanks before the break: the word is cut where the room ends.
  if (cut <= from || line.mid(from, cut - from).trimmed().isEmpty())
    return limit;
  return cut;
}

// The column a "label: value" line's continuation stands at: under the value
// of a label padded with blanks, else at the left.
int hangingIndent(const QString& line, int columns)
{
  const int colon = static_cast<int>(line.indexOf(": "));
  if (colon > 0 && line[colon - 1] == ' ' && colon + 2 + kSheetMinimumColumns <= columns)
    return colon + 2;
  return 0;
}

} // namespace

QStringList wrapSheetLines(const QStringList& lines, int columns)
{
  columns = std::max(1, columns);
  QStringList out;
  for (const QString& text : lines) {
    int end = static_cast<int>(text.size());
    while (end > 0 && text[end - 1] == ' ')
      --end;
    const QString line = text.left(end);
    if (end <= columns) {
      out << line;
      continue;
    }
    const int indent = hangingIndent(line, columns);
    const QString margin(indent, ' ');
    int from = 0;
    while (from < end) {
      const int room = from == 0 ? columns : columns - indent;
      if (end - from <= room) {
        out << (from == 0 ? QString() : margin) + line.mid(from);
        break;
      }
      const int cut = breakAt(line, from, room, columns - indent);
      out << (from == 0 ? QString() : margin) + line.mid(from, cut - from);
      from = cut;
      while (from < end && line[from] == ' ')
        ++from;
    }
  }
  return out;
}

int printSheet(QPrinter& printer, const std::string& sheet)
{
  const SheetLayout layout =
      sheetLayout(printer.pageLayout().paintRectPixels(printer.resolution()), printer.resolution());
  const QStringList lines = wrapSheetLines(toQt(sheet).split("\r\n"), layout.columns);
  QPainter painter(&printer);
  painter.setFont(layout.font);
  int y = layout.top;
  int pages = 1;
  for (const QString& text : lines) {
    if (y + layout.line > layout.bottom) {
      printer.newPage();
      ++pages;
      y = layout.top;
    }
    painter.drawText(layout.left, y + layout.ascent, text);
    y += layout.line;
  }
  return pages;
}

void COPY2CLIP()
{
  if (!Workspace::instance().area("hab"))
    return;
  QApplication::clipboard()->setText(toQt(releveSheet(false)));
}

bool editRemarksBox(std::string& text)
{
  QDialog dialog(QApplication::activeWindow());
  dialog.setObjectName("Edit_Record_Remarks");
  dialog.setWindowTitle("Edit remarks");
  auto* layout = new QVBoxLayout(&dialog);
  auto* edit = new QPlainTextEdit(toQt(text), &dialog);
  edit->setObjectName("c101");
  layout->addWidget(edit);
  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
  buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.resize(480, 300);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  text = fromQt(edit->toPlainText().replace("\n", "\r\n"));
  return true;
}
