/*
 * Lets the user choose an X and a Y item and then chart or save the header data, as often as
 * wanted. runNow() copies the controls into the exporter's aInfo, calls the function given to
 * setWriter() with the dialog itself as the meter, and shows a chart if the run left one in
 * aChart. The run is synchronous, and set() lets window events through meanwhile, so setRunning()
 * locks the other controls and Cancel just raises m_cancelled. Without a function from setWriter()
 * runNow() does nothing and returns false.
 */
#include "export_front/gui/header_chart_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "charts/gui/grawnd.h"
#include "analysis/gui/analysis_charts.h"
#include "export_front/export.h"
#include "export_front/gui/field_picker.h"
#include "foundation/ui/gui/dialog_controls.h"
#include "foundation/ui/gui/qt_convert.h"
#include "foundation/files/option_slots.h"

using dialog_controls::controlName;

namespace {

constexpr int kHelpTopic = 96;
constexpr int kTitleWidth = 80;
// Rows between two looks at the window system while the relevés are read.
constexpr long kEventInterval = 16;

// The first row is selected at once, so currentRow() is negative only for an empty list, the case
// that runNow() turns away.
QListWidget* itemList(int number, const QStringList& labels, QWidget* parent)
{
  auto* list = new QListWidget(parent);
  list->setObjectName(controlName(number));
  list->addItems(labels);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  if (list->count() > 0)
    list->setCurrentRow(0);
  return list;
}

} // namespace

HeaderChartDialog::HeaderChartDialog(EXPORT& exporter, QWidget* parent) : QDialog(parent), m_exporter(exporter)
{
  setObjectName("_Dialog_Export_Graphics");
  setWindowTitle("Define items for X and Y axis");
  QStringList labels;
  for (const std::string& label : FieldPicker::labelsOf(exporter.aComHabFlds))
    labels << toQt(label);
  auto* layout = new QVBoxLayout(this);
  auto* lists = new QGridLayout;
  lists->addWidget(new QLabel("X-axis", this), 0, 0);
  lists->addWidget(new QLabel("Y-axis", this), 0, 1);
  // Both lists get the same labels in the order of aComHabFlds, which lets runNow() turn a row
  // straight into a field position.
  m_x = itemList(101, labels, this);
  m_y = itemList(102, labels, this);
  lists->addWidget(m_x, 1, 0);
  lists->addWidget(m_y, 1, 1);
  layout->addLayout(lists, 1);
  auto* titleRow = new QHBoxLayout;
  titleRow->addWidget(new QLabel("Title", this));
  m_title = dialog_controls::paddedEntry(103, "", kTitleWidth, this);
  titleRow->addWidget(m_title, 1);
  layout->addLayout(titleRow);
  auto* options = new QHBoxLayout;
  m_sort = dialog_controls::numberedCheckBox("Sort labels", 104, true, this);
  m_exclude = dialog_controls::numberedCheckBox("Exclude empty entries", 105, true, this);
  options->addWidget(m_sort);
  options->addWidget(m_exclude);
  options->addStretch();
  options->addWidget(new QLabel("Interval", this));
  m_interval = new QDoubleSpinBox(this);
  m_interval->setObjectName(controlName(108));
  m_interval->setDecimals(2);
  m_interval->setRange(0, 99999.99);
  m_interval->setSingleStep(0.5);
  options->addWidget(m_interval);
  layout->addLayout(options);
  m_status = new QLabel(this);
  m_status->setObjectName(controlName(1010));
  layout->addWidget(m_status);
  m_progress = new QProgressBar(this);
  m_progress->setObjectName(controlName(114));
  // The bar counts in percent, whatever the number of relevés; set() does the conversion.
  m_progress->setRange(0, 100);
  m_progress->setValue(0);
  layout->addWidget(m_progress);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* draw = dialog_controls::numberedButton("&Draw", 1, this);
  draw->setDefault(true);
  QPushButton* save = dialog_controls::numberedButton("&Export", 109, this);
  save->setToolTip("Save data to file");
  m_cancel = dialog_controls::numberedButton("&Cancel", 2, this);
  for (QPushButton* b : {draw, save, m_cancel})
    buttons->addWidget(b);
  buttons->addWidget(dialog_controls::helpButton(kHelpTopic, this));
  layout->addLayout(buttons);
  connect(draw, &QPushButton::clicked, this, [this] { runNow(true); });
  connect(save, &QPushButton::clicked, this, [this] { runNow(false); });
  connect(m_cancel, &QPushButton::clicked, this, &HeaderChartDialog::reject);
  resize(560, 480);
}

HeaderChartDialog::~HeaderChartDialog() { closeChart(); }

// m_chart is a QPointer and turns null when the window is destroyed, while m_graWnd is a plain
// pointer that would dangle. Test the first before using the second.
GraWnd* HeaderChartDialog::chartWindow() const { return m_chart ? m_graWnd : nullptr; }

// The window may already be gone because the user closed it, hence the test. Both pointers are
// cleared together, so a second call does nothing.
void HeaderChartDialog::closeChart()
{
  if (m_chart)
    m_chart->close();
  m_chart = nullptr;
  m_graWnd = nullptr;
}

// findChildren() also reaches nested widgets. Cancel, the progress bar and the status label stay
// enabled, as they are what the user needs while a run goes on.
void HeaderChartDialog::setRunning(bool running)
{
  m_running = running;
  for (QWidget* child : findChildren<QWidget*>())
    if (child != m_cancel && child != m_progress && child != m_status)
      child->setEnabled(!running);
}

bool HeaderChartDialog::runNow(bool draw)
{
  // m_running stops a second run from starting inside the first, which could otherwise happen
  // while set() processes events.
  if (m_running || !m_run || m_x->currentRow() < 0 || m_y->currentRow() < 0)
    return false;
  // The chart of the previous run goes before the next one is drawn.
  closeChart();
  std::vector<XbValue>& info = m_exporter.aInfo;
  option_slots::put(info, 2, XbValue::text(dialog_controls::trimmedText(m_title)));
  // Rows count from 0 and the stored positions from 1: the first item is written as 1. The Y item
  // in slot 7 follows the same rule.
  option_slots::put(info, 3, XbValue::number(m_x->currentRow() + 1));
  option_slots::put(info, 4, XbValue::logical(m_sort->isChecked()));
  option_slots::put(info, 5, XbValue::logical(m_exclude->isChecked()));
  option_slots::put(info, 6, XbValue::number(m_interval->value()));
  option_slots::put(info, 7, XbValue::number(m_y->currentRow() + 1));
  option_slots::put(info, 8, XbValue::logical(draw));
  // A cancel of an earlier run must not end this one, so the flag is cleared before the run
  // starts.
  m_cancelled = false;
  // Emptied first, so that a chart found after the run can only come from this run and not from an
  // earlier one.
  m_exporter.aChart.reset();
  setRunning(true);
  m_run(*this);
  setRunning(false);
  m_progress->setValue(0);
  m_ranOnce = true;
  if (m_exporter.aChart) {
    // A window of the dialog's own, so that the modal dialog leaves it usable.
    m_graWnd = showAnalysisChart(*m_exporter.aChart, this);
    // Keeps the enclosing window rather than the chart widget, because closeChart() has to close
    // the whole window.
    m_chart = m_graWnd->window();
  }
  return true;
}

// Cancel, Escape and the window's close button all end here. During a run the dialog must stay, as
// m_run still uses it as its meter; the flag asks the run to stop, and a further Cancel after it
// closes the dialog.
void HeaderChartDialog::reject()
{
  m_cancelled = true;
  if (m_running)
    return;
  closeChart();
  QDialog::reject();
}

void HeaderChartDialog::setTotal(long total)
{
  m_total = total;
  m_progress->setValue(0);
}

void HeaderChartDialog::set(long position)
{
  // With a total of 200, position 50 gives 5000 / 200 = 25. A total of 0 gives 0 instead of a
  // division by zero, and positions past the total stay at 100.
  const int percent = m_total > 0 ? static_cast<int>(std::min<long>(100, position * 100 / m_total)) : 0;
  if (percent != m_progress->value())
    m_progress->setValue(percent);
  // This is where a click on Cancel gets through during a run. With a total of 40, events are
  // handled at positions 16, 32 and 40; doing so at each position would slow the run.
  if (position % kEventInterval == 0 || position >= m_total)
    QApplication::processEvents();
}

void HeaderChartDialog::setText(const std::string& text) { m_status->setText(toQt(text)); }
