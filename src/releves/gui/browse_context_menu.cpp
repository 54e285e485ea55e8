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

SheetLayout sheetLayout(const QStringList& lines, const QRect& page, int resolution)
{
  // 11 points of a fixed-pitch font, ten characters free at the left and as
  // much at the right; a sheet whose widest line would not fit gets a smaller
  // font, so every character it holds is on the paper.
  int widest = 1;
  for (const QString& text : lines)
    widest = std::max(widest, static_cast<int>(text.size()));
  SheetLayout layout;
  layout.font = QFont("Courier New");
  layout.font.setStyleHint(QFont::Monospace);
  layout.font.setFixedPitch(true);
  int pixels = 11 * resolution / 72;
  for (int attempt = 0; attempt < 4 && pixels > 1; ++attempt) {
    layout.font.setPixelSize(pixels);
    const QFontMetricsF metrics(layout.font);
    const double advance = metrics.horizontalAdvance('M');
    const double needed = (widest + 2 * kSheetMarginCharacters) * advance;
    if (needed <= page.width())
      break;
    pixels = std::max(1, static_cast<int>(pixels * page.width() / needed));
  }
  const QFontMetrics metrics(layout.font);
  layout.line = metrics.height();
  layout.ascent = metrics.ascent();
  layout.left = kSheetMarginCharacters * metrics.horizontalAdvance('M');
  layout.top = 5 * layout.line;
  layout.bottom = page.height() - layout.top;
  return layout;
}

int printSheet(QPrinter& printer, const std::string& sheet)
{
  const QStringList lines = toQt(sheet).split("\r\n");
  const SheetLayout layout =
      sheetLayout(lines, printer.pageLayout().paintRectPixels(printer.resolution()), printer.resolution());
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
