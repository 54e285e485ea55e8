/*
 * Shows the table of a time series in a window with a toolbar and runs the analysis methods on it.
 * open() builds the TANALYSE and, if ShowTable() accepts the data, hands it to a window that owns
 * it and wraps it in a TimeSeriesModel. Toolbar, double click and Enter lead to AnalyseDlg(),
 * which passes the choice to Analyse(), and that ends in GRAPH() or in an export file. The window
 * also keeps the browse's oWndOrg and its own chart in step, clearing the one and closing the
 * other when close() runs.
 */
#include "analysis/gui/time_series_window.h"

#include <algorithm>

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include "analysis/gui/analysis_charts.h"
#include "analysis/gui/pq_analyse_dialog.h"
#include "analysis/gui/time_series_model.h"
#include "charts/gra_math.h"
#include "charts/gui/grawnd.h"
#include "foundation/files/control_settings.h"
#include "foundation/ui/get_file.h"
#include "foundation/settings/global.h"
#include "foundation/ui/gui/bitmap_icon.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/ui/shared_dialogs.h"
#include "platform/codepage/codepage.h"
#include "releves/gui/frozen_columns.h"

namespace {

const char* const kFileFilter = "MS Excel files (*.xlsx)|*.xlsx|Semicolon delimited text files (*.csv)|*.csv|";
// Mark, hidden key and name stay in view while the relevé columns scroll.
constexpr int kFrozenColumns = 3;

std::string exportFolder()
{
  const GLOBAL* g = OGLOBAL();
  return g ? g->cExportDir : std::string();
}

std::string chartTitle(const TimeSeriesResult& result, int method, int indicator)
{
  std::string title = result.title + " voor ";
  // Indicators count from 1, so indicator 2 takes seriesNames[1]; the range test guards that
  // index.
  if (method >= TANALYSE::kIndicatorMeans && indicator >= 1 && indicator <= static_cast<int>(result.seriesNames.size()))
    title += codepage::lower(result.seriesNames[static_cast<size_t>(indicator - 1)]);
  return title;
}

// The chart of indicator `indicator` in place of the one shown.
void showIndicator(GraWnd& window, const TimeSeriesResult& result, int method, int indicator)
{
  ChartStep scale;
  std::vector<GraRow> rows = GETVALUES(result, method, indicator, scale);
  TGraph& g = window.graph();
  g.setData(std::make_unique<GraServer>(std::move(rows)));
  g.oAxisYL.nStepOne = scale.step;
  const std::string picture = scale.picture;
  // The label function is kept by the graph after this call returns, so it holds its own copy of
  // the picture.
  g.oAxisYL.bToLabel = [picture](double v) { return pictureNumber(v, picture); };
  g.oTitle.cText = chartTitle(result, method, indicator);
  g.AutoData();
  // The new data have one series, that of the chosen indicator, so one column is in view and its
  // title must be replaced too.
  g.nColView = 1;
  g.GetColGraph(1).cTitle = result.seriesNames[static_cast<size_t>(indicator - 1)];
  window.UpdateView();
}

} // namespace

TimeSeriesWindow::TimeSeriesWindow(std::unique_ptr<TANALYSE> analysis, BROWSE& browse, QWidget* parent)
    : QWidget(parent), m_analysis(std::move(analysis)), m_browse(browse)
{
  setObjectName("TimeSeriesAnalysis");
  setWindowTitle("Time series analysis");
  setWindowIcon(bitmapIcon("browse"));
  // Closing destroys the window, and with it the analysis and the model that refers to it.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_bar = new QToolBar(this);
  m_bar->setIconSize(QSize(26, 26));
  QAction* save = m_bar->addAction(bitmapIcon("_floppy"), "Write table to file", this, [this] { Write2File(); });
  save->setObjectName("_floppy");
  QAction* analyse = m_bar->addAction(bitmapIcon("_median"), "Analyse table", this, [this] { AnalyseDlg(0); });
  analyse->setObjectName("_median");
  m_bar->addSeparator();
  QAction* closing = m_bar->addAction(bitmapIcon("_close"), "Close table", this, [this] { close(); });
  closing->setObjectName("_close");
  layout->addWidget(m_bar);
  m_model = new TimeSeriesModel(*m_analysis, this);
  m_grid = new QTableView(this);
  m_grid->setObjectName("grid");
  m_grid->setModel(m_model);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setShowGrid(true);
  m_grid->verticalHeader()->setDefaultSectionSize(18);
  m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_grid->horizontalHeader()->setSectionsMovable(true);
  m_grid->horizontalHeader()->setSectionsClickable(true);
  if (const FontSpec font = GETFONT("Browse"); !font.face.empty())
    m_grid->setFont(qtFont(font));
  // A negative colour leaves the grid's default background as it is.
  if (const long colour = GETCOLOR("Browse_back"); colour >= 0) {
    QPalette palette = m_grid->palette();
    palette.setColor(QPalette::Base, qtColor(colour));
    m_grid->setPalette(palette);
  }
  const int releves = static_cast<int>(m_analysis->aLegend.size());
  m_grid->setColumnWidth(TimeSeriesModel::kMarkColumn, 20);
  m_grid->setColumnHidden(TimeSeriesModel::kKeyColumn, true);
  m_grid->setColumnWidth(TimeSeriesModel::kNameColumn, 175);
  for (int c = 0; c < releves; ++c)
    m_grid->setColumnWidth(3 + c, 40);
  // The group columns at least as wide as their headings.
  for (int c = 0; c < 6; ++c)
    m_grid->setColumnWidth(3 + releves + c, std::max(65, m_grid->horizontalHeader()->sectionSizeHint(3 + releves + c)));
  layout->addWidget(m_grid, 1);
  new FrozenColumns(m_grid, kFrozenColumns);
  m_grid->installEventFilter(this);
  // A single click in the mark column already toggles the mark. The double click handler below
  // skips that column, so quick marking doesn't open the method dialog.
  connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex& index) {
    if (index.column() == TimeSeriesModel::kMarkColumn)
      markAndMoveDown(index.row());
  });
  connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.column() != TimeSeriesModel::kMarkColumn)
      AnalyseDlg(index.row());
  });
  connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { m_model->sortByColumn(column); });
  // A current row from the start lets Space and Enter work before any click. The name column is
  // used because the key column is hidden.
  if (m_model->rowCount() > 0)
    m_grid->setCurrentIndex(m_model->index(0, TimeSeriesModel::kNameColumn));
}

TimeSeriesWindow::~TimeSeriesWindow()
{
  // The browse forgets the window that is going.
  if (m_browse.oWndOrg == this)
    m_browse.oWndOrg = nullptr;
}

void TimeSeriesWindow::focus()
{
  // Inside an MDI area the parent widget is the sub-window, and that is what has to be activated;
  // standing alone, the cast gives null and the step is skipped.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->mdiArea()->setActiveSubWindow(sub);
  activateWindow();
  m_grid->setFocus();
}

// Detaches from the browse and closes the chart before the window itself goes. In an MDI area the
// surrounding sub-window is closed, since closing only the inner widget would leave its frame
// behind.
void TimeSeriesWindow::close()
{
  if (m_browse.oWndOrg == this)
    m_browse.oWndOrg = nullptr;
  if (m_chart)
    m_chart->close();
  if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
    sub->close();
  else
    QWidget::close();
}

void TimeSeriesWindow::markAndMoveDown(int row)
{
  m_model->toggleMark(row);
  const int next = std::min(row + 1, m_model->rowCount() - 1);
  // After a click the current column is the mark column 0, so it is raised to the name column 2.
  // On the last row the cursor stays where it is.
  m_grid->setCurrentIndex(m_model->index(next, std::max(TimeSeriesModel::kNameColumn, m_grid->currentIndex().column())));
}

bool TimeSeriesWindow::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == m_grid && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    const int row = m_grid->currentIndex().row();
    // The row is -1 when the grid has no current index, as with an empty table; the key then goes
    // on to the grid.
    if (key == Qt::Key_Space && row >= 0) {
      markAndMoveDown(row);
      return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && row >= 0) {
      AnalyseDlg(row);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TimeSeriesWindow::AnalyseDlg(int row)
{
  PqAnalyseDialog dialog(this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  Analyse(dialog.chart(), dialog.method(), row);
}

void TimeSeriesWindow::Analyse(bool chart, int method, int row)
{
  TimeSeriesResult result;
  // The toolbar passes row 0 and the grid its current row. A negative row is raised to 0, since as
  // a size_t it would become a huge index.
  MSGRUN("Calculating...", "", [&](WaitMessage&) { result = m_analysis->Analyse(method, static_cast<size_t>(std::max(0, row))); });
  if (chart) {
    GRAPH(result, method);
    return;
  }
  // An empty name means that no file was chosen, and the result is dropped.
  const std::string file = GETFILE(kFileFilter, "Save as...", exportFolder());
  if (!file.empty())
    m_analysis->Export2SprSh(result, method, file);
}

GraWnd* TimeSeriesWindow::GRAPH(const TimeSeriesResult& result, int method)
{
  // From kIndicatorMeans on, a result holds several indicators of which the chart shows one at a
  // time; with the other methods the series are drawn together.
  const bool indicators = method >= TANALYSE::kIndicatorMeans;
  AnalysisChart chart;
  chart.caption = "PQ-analyse";
  chart.title = chartTitle(result, method, 1);
  chart.subTitle = result.subTitle;
  // The chart opens on indicator 1, the same one that gives the title above and the series name
  // below.
  chart.rows = GETVALUES(result, method, 1, chart.scale);
  int named = 0;
  for (const std::string& name : result.seriesNames)
    named += name.empty() ? 0 : 1;
  // Unnamed series keep the data source's field names.
  if (indicators && !result.seriesNames.empty())
    chart.seriesNames = {result.seriesNames.front()};
  else if (named == static_cast<int>(result.seriesNames.size()))
    chart.seriesNames = result.seriesNames;
  // At least one series is in view even if none has a name.
  chart.seriesInView = indicators ? 1 : std::max(1, named);
  if (m_chart)
    m_chart->close();
  if (indicators && !result.seriesNames.empty()) {
    // The result is captured by value because the user can choose another indicator long after
    // GRAPH() has returned.
    m_graWnd = showAnalysisChart(chart, this, result.seriesNames, [result, method](GraWnd& window, int chosen) {
      showIndicator(window, result, method, chosen);
    });
  } else {
    m_graWnd = showAnalysisChart(chart, this);
  }
  m_chart = m_graWnd ? m_graWnd->window() : nullptr;
  return m_graWnd;
}

GraWnd* TimeSeriesWindow::chartWindow() const { return m_chart ? m_graWnd : nullptr; }

void TimeSeriesWindow::Write2File()
{
  const std::string file = GETFILE(kFileFilter, "Save as...", exportFolder());
  if (!file.empty())
    m_analysis->Write2File(file);
}

TimeSeriesView* TimeSeriesWindow::open(BROWSE& browse, QMdiArea* mdi)
{
  auto analysis = std::make_unique<TANALYSE>(&browse);
  // When the table is refused, the unique_ptr frees the analysis and no window is made.
  if (!analysis->ShowTable())
    return nullptr;
  auto* window = new TimeSeriesWindow(std::move(analysis), browse, mdi);
  if (mdi) {
    QMdiSubWindow* sub = mdi->addSubWindow(window);
    // The sub-window must delete itself on closing, as otherwise the area would keep it hidden
    // together with the window inside.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->showMaximized();
  } else {
    window->show();
  }
  return window;
}

void installTimeSeriesWindow(QMdiArea* mdi)
{
  // The area is captured as a plain pointer, so it must live as long as the browse can open time
  // series; null gives free-standing windows.
  BROWSE::openTimeSeries = [mdi](BROWSE& browse) { return TimeSeriesWindow::open(browse, mdi); };
}
