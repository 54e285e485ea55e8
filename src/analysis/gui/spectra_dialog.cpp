/*
 * Shows a spectrum table in a modal grid, with a column for each class and an editable legend as
 * the first row above the table's own rows. The dialog holds the caller's SpectrumTable by
 * reference, so legend texts and marks go straight into it and remain there after Cancel too.
 * fill() builds the cells from the table; from then on legendEdited() and markRow() carry changes
 * back. Both outputs check the legend with LEGENDOKE before they hand the table to SPECTRAEXPORT,
 * once for a file and once for a chart.
 */
#include "analysis/gui/spectra_dialog.h"

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "analysis/gui/analysis_charts.h"
#include "charts/gui/grawnd.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/text/xbase_text.h"
#include "releves/gui/frozen_columns.h"

using dialog_controls::controlName;

namespace {

constexpr int kHelpTopic = 136;
// Columns 0 and 1 hold the mark and the row's name, so class c sits in grid column c + 2. The same
// number is the count of frozen columns.
constexpr int kFirstClassColumn = 2;
// The legend takes grid row 0, so table row r is grid row r + 1; markRow() and currentTableRow()
// take the 1 off again.
constexpr int kLegendRow = 0;

QString share(double value)
{
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

} // namespace

SpectraDialog::SpectraDialog(SpectrumTable& table, const SpectraOptions& options, QWidget* parent)
    : QDialog(parent), m_table(table), m_options(options)
{
  setObjectName("dialog_spectra");
  setWindowTitle("Ecological spectrum");
  auto* layout = new QVBoxLayout(this);
  m_grid = new QTableWidget(this);
  m_grid->setObjectName(controlName(101));
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->horizontalHeader()->setSectionsMovable(false);
  m_grid->verticalHeader()->setDefaultSectionSize(18);
  layout->addWidget(m_grid, 1);
  fill();
  new FrozenColumns(m_grid, kFirstClassColumn);
  // The filter sees a key before the grid does, so Space can mark a row instead of reaching the
  // grid's own key handling.
  m_grid->installEventFilter(this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* save = dialog_controls::numberedButton("&Export", 1, this);
  QPushButton* draw = dialog_controls::numberedButton("&Graph", 3, this);
  QPushButton* cancel = dialog_controls::numberedButton("&Cancel", 2, this);
  // Both need a row with more than its first cell: at least one class.
  save->setEnabled(!m_table.classes.empty());
  draw->setEnabled(!m_table.classes.empty());
  for (QPushButton* b : {save, draw, cancel})
    buttons->addWidget(b);
  buttons->addWidget(dialog_controls::helpButton(kHelpTopic, this));
  layout->addLayout(buttons);
  connect(save, &QPushButton::clicked, this, &SpectraDialog::exportTable);
  connect(draw, &QPushButton::clicked, this, &SpectraDialog::graph);
  connect(cancel, &QPushButton::clicked, this, &SpectraDialog::reject);
  connect(m_grid, &QTableWidget::cellChanged, this, &SpectraDialog::legendEdited);
  connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { markRow(row); });
  // The width grows with the classes: 10 classes give 120 + 480 + 80 = 680 pixels, and from 15
  // classes on the limit of 900 holds.
  resize(std::min(900, 120 + 48 * static_cast<int>(m_table.classes.size()) + 80), 420);
}

void SpectraDialog::fill()
{
  // setItem() can raise cellChanged; the flag keeps legendEdited() from taking the filling for
  // typing.
  m_filling = true;
  const int columns = kFirstClassColumn + static_cast<int>(m_table.classes.size());
  m_grid->setColumnCount(columns);
  m_grid->setRowCount(1 + static_cast<int>(m_table.rows.size()));
  QStringList headings{".", m_table.overall ? "" : "Releve nr"};
  for (const std::string& c : m_table.classes)
    headings << toQt(c);
  m_grid->setHorizontalHeaderLabels(headings);
  // These cells lack Qt::ItemIsEditable, so only the legend cells, which keep the default flags,
  // can be typed in.
  auto fixed = [](const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
  };
  m_grid->setItem(kLegendRow, 0, fixed(""));
  m_grid->setItem(kLegendRow, 1, fixed(""));
  for (size_t c = 0; c < m_table.classes.size(); ++c) {
    // The legend must have an entry for each class, as it is indexed by class here without a
    // check.
    auto* legend = new QTableWidgetItem(toQt(xbase_text::trim(m_table.legend[c])));
    legend->setBackground(QColor(255, 255, 220));
    m_grid->setItem(kLegendRow, kFirstClassColumn + static_cast<int>(c), legend);
  }
  const QIcon marked = markedIcon();
  for (size_t r = 0; r < m_table.rows.size(); ++r) {
    const int row = static_cast<int>(r) + 1;
    const bool isMarked =
        std::find(m_table.marked.begin(), m_table.marked.end(), r) != m_table.marked.end();
    QTableWidgetItem* mark = fixed("");
    if (isMarked)
      mark->setIcon(marked);
    m_grid->setItem(row, 0, mark);
    m_grid->setItem(row, 1, fixed(toQt(m_table.rows[r].first)));
    for (size_t c = 0; c < m_table.rows[r].shares.size(); ++c)
      m_grid->setItem(row, kFirstClassColumn + static_cast<int>(c), fixed(share(m_table.rows[r].shares[c])));
  }
  m_grid->setColumnWidth(0, 20);
  m_grid->setColumnWidth(1, 70);
  for (int c = kFirstClassColumn; c < columns; ++c)
    m_grid->setColumnWidth(c, std::max(48, m_grid->horizontalHeader()->sectionSizeHint(c)));
  m_filling = false;
}

void SpectraDialog::legendEdited(int row, int column)
{
  // Setting an icon in markRow() raises cellChanged as well; the row test turns that away.
  if (m_filling || row != kLegendRow || column < kFirstClassColumn)
    return;
  m_table.legend[static_cast<size_t>(column - kFirstClassColumn)] = fromQt(m_grid->item(row, column)->text());
  // The next class's cell is the one to fill next.
  if (column + 1 < m_grid->columnCount())
    m_grid->setCurrentCell(row, column + 1);
}

void SpectraDialog::markRow(int gridRow)
{
  if (gridRow <= kLegendRow || gridRow > static_cast<int>(m_table.rows.size()))
    return;
  MARKSEL(m_table, static_cast<size_t>(gridRow - 1));
  // The icon follows the table's list as MARKSEL left it, not a state kept in the grid, so the two
  // can't drift apart.
  const bool isMarked = std::find(m_table.marked.begin(), m_table.marked.end(), static_cast<size_t>(gridRow - 1)) !=
                        m_table.marked.end();
  m_grid->item(gridRow, 0)->setIcon(isMarked ? markedIcon() : QIcon());
  // Moving down lets repeated Space mark row after row; on the last row the cursor stays. The mark
  // column itself is never made current here.
  m_grid->setCurrentCell(std::min(gridRow + 1, m_grid->rowCount() - 1), std::max(1, m_grid->currentColumn()));
}

bool SpectraDialog::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == m_grid && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && m_grid->currentRow() > kLegendRow) {
    markRow(m_grid->currentRow());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Turns the grid's current row into a table index: grid row 4 gives 3. With no current cell
// currentRow() is -1, which gives 0 like the legend row.
size_t SpectraDialog::currentTableRow() const
{
  // On the legend row the first relevé's row stands in.
  const int row = m_grid->currentRow();
  return row > kLegendRow ? static_cast<size_t>(row - 1) : 0;
}

void SpectraDialog::exportTable()
{
  if (LEGENDOKE(m_table.legend))
    SPECTRAEXPORT(m_table, m_options.path(), false);
}

void SpectraDialog::graph()
{
  if (!LEGENDOKE(m_table.legend))
    return;
  AnalysisChart chart;
  SPECTRAEXPORT(m_table, m_options.path(), true, currentTableRow(), &chart, m_options.title);
  m_graWnd = showAnalysisChart(chart, this);
  // The QPointer becomes null when the chart's window is destroyed. chartWindow() tests it before
  // giving out m_graWnd, a plain pointer that would otherwise dangle.
  m_chart = m_graWnd ? m_graWnd->window() : nullptr;
}

GraWnd* SpectraDialog::chartWindow() const { return m_chart ? m_graWnd : nullptr; }

void installSpectraDialog()
{
  spectraDialog() = [](SpectrumTable& table, const SpectraOptions& options) {
    // exec() returns only when the dialog is closed, so the references to the table and options
    // stay valid throughout, and the caller then finds the edited legend and marks in its table.
    SpectraDialog dialog(table, options, QApplication::activeWindow());
    dialog.exec();
  };
}
