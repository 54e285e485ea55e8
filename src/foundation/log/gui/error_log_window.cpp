#include "foundation/log/gui/error_log_window.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/ui.h"

namespace {

constexpr int kHelpTopic = 99;
constexpr int kLinesPerPage = 60;
constexpr int kNumberWidth = 60;
constexpr int kDateWidth = 65;
constexpr int kRemarksWidth = 400;

// The logic's handle on the window; the window may be closed by the user first.
class ErrorLogViewAdapter : public ErrorLogView
{
public:
  explicit ErrorLogViewAdapter(ErrorLogWindow* window) : m_window(window) {}
  void setCount(const std::string& text) override
  {
    if (m_window)
      m_window->setCount(toQt(text));
  }
  void refresh(size_t row) override
  {
    if (m_window)
      m_window->refresh(row);
  }
  void end() override
  {
    QWidget* top = m_window ? m_window->parentWidget() : nullptr;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(top))
      sub->close();
    else if (m_window)
      m_window->close();
  }
  void setFocus() override
  {
    if (m_window)
      m_window->setFocus();
  }

private:
  QPointer<ErrorLogWindow> m_window;
};

QString dateText(const std::string& d)
{
  return d.size() >= 8 ? toQt(d.substr(0, 4) + "/" + d.substr(4, 2) + "/" + d.substr(6, 2)) : toQt(d);
}

} // namespace

ErrorLogWindow::ErrorLogWindow(ERRORS& log, QWidget* parent)
  : QWidget(parent), m_log(log)
{
  setWindowTitle("Message log");
  setAttribute(Qt::WA_DeleteOnClose);
  auto* bar = new QToolBar(this);
  bar->setIconSize(QSize(26, 26));
  // The bar's bitmaps come from the desktop's icon theme; without one the buttons show their tips.
  auto add = [bar](const char* name, const char* tip, const char* themeIcon) {
    QAction* a = bar->addAction(QIcon::fromTheme(themeIcon), tip);
    a->setObjectName(name);
    a->setToolTip(tip);
    return a;
  };
  connect(add("_floppy", "Save message log to a file", "document-save"), &QAction::triggered, this, [this] { m_log.Save2File(); });
  connect(add("_search", "Search releve", "edit-find"), &QAction::triggered, this,
          [this] { m_log.Search_(static_cast<size_t>(std::max(0, m_grid->currentRow()))); });
  connect(add("_printer", "Print list", "document-print"), &QAction::triggered, this, [this] { Print(); });
  bar->addSeparator();
  connect(add("_help", "Show help", "help-browser"), &QAction::triggered, this, [] { ui().showHelpTopic(kHelpTopic); });
  connect(add("_close", "Close message log window", "process-stop"), &QAction::triggered, this, [this] {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
      sub->close();
    else
      close();
  });

  m_grid = new QTableWidget(this);
  m_grid->setObjectName("grid");
  QStringList headers = {"Releve nr"};
  if (log.lLmfVersion)
    headers << "PQ-nr" << "Datum";
  headers << "Remarks";
  m_grid->setColumnCount(static_cast<int>(headers.size()));
  m_grid->setHorizontalHeaderLabels(headers);
  m_grid->setColumnWidth(0, kNumberWidth);
  if (log.lLmfVersion) {
    m_grid->setColumnWidth(1, kNumberWidth);
    m_grid->setColumnWidth(2, kDateWidth);
  }
  m_grid->setColumnWidth(m_grid->columnCount() - 1, kRemarksWidth);
  m_grid->verticalHeader()->setDefaultSectionSize(18);
  m_grid->verticalHeader()->hide();
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row) { m_log.Search_(static_cast<size_t>(row)); });

  auto* status = new QStatusBar(this);
  m_count = new QLabel("Messages: 0", status);
  m_count->setObjectName("count");
  m_count->setMinimumWidth(100);
  status->addWidget(m_count);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(bar);
  layout->addWidget(m_grid, 1);
  layout->addWidget(status);
}

void ErrorLogWindow::setCount(const QString& text) { m_count->setText(text); }

void ErrorLogWindow::refresh(size_t row)
{
  const std::vector<ErrorLine> lines = m_log.Lines();
  m_grid->setRowCount(static_cast<int>(lines.size()));
  for (size_t r = 0; r < lines.size(); ++r) {
    const ErrorLine& l = lines[r];
    QStringList cells = {toQt(l.releveNr)};
    if (m_log.lLmfVersion)
      cells << toQt(l.pqNr) << dateText(l.date);
    cells << toQt(l.message);
    for (int c = 0; c < cells.size(); ++c)
      m_grid->setItem(static_cast<int>(r), c, new QTableWidgetItem(cells[c]));
  }
  if (row < lines.size())
    m_grid->setCurrentCell(static_cast<int>(row), 0);
}

bool ErrorLogWindow::printTo(QPrinter& printer)
{
  printer.setDocName("Notes");
  QPainter painter;
  if (!painter.begin(&printer))
    return false;
  painter.setFont(qtFont({"Ms Sans Serif", 0, -11}));
  const int lineHeight = printer.pageRect(QPrinter::DevicePixel).toRect().height() / kLinesPerPage;
  const std::vector<std::string> lines = m_log.TextLines();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0 && i % kLinesPerPage == 0)
      printer.newPage();
    const int y = static_cast<int>(i % kLinesPerPage) * lineHeight;
    painter.drawText(QRect(0, y, printer.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, toQt(lines[i]));
  }
  return painter.end();
}

void ErrorLogWindow::Print()
{
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  if (!printer.isValid() || !printTo(printer))
    ui().alert("Printer not ready!");
}

void ErrorLogWindow::closeEvent(QCloseEvent* event)
{
  m_log.CloseDatabase();
  QWidget::closeEvent(event);
}

void ErrorLogWindow::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  if (!m_log.lLmfVersion)
    m_grid->setColumnWidth(m_grid->columnCount() - 1, std::max(kRemarksWidth / 4, width() - 60));
}

std::unique_ptr<ErrorLogView> makeErrorLogView(ERRORS& log, QMdiArea* mdi)
{
  auto* window = new ErrorLogWindow(log);
  if (mdi) {
    QMdiSubWindow* sub = mdi->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    const int h = mdi->viewport()->height();
    sub->setGeometry(5, std::max(0, h - 200), 470, 200);
    sub->show();
  } else {
    window->resize(470, 200);
    window->show();
  }
  return std::make_unique<ErrorLogViewAdapter>(window);
}
