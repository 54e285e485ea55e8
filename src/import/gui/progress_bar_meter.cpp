#include "import/gui/progress_bar_meter.h"

#include <QLabel>

#include "foundation/ui/gui/qt_convert.h"

namespace {

// The bar counts in per mille, so totals beyond an int are shown too.
constexpr int kSteps = 1000;

} // namespace

ProgressBarMeter::ProgressBarMeter(QProgressBar* bar, QLabel* text) : m_bar(bar), m_text(text)
{
  if (m_bar) {
    m_bar->setRange(0, kSteps);
    m_bar->setValue(0);
  }
}

void ProgressBarMeter::setTotal(long total) { m_total = total; }

void ProgressBarMeter::set(long position)
{
  if (m_bar && m_total > 0)
    m_bar->setValue(static_cast<int>(std::min<long long>(kSteps, static_cast<long long>(position) * kSteps / m_total)));
  // The dialog's Cancel is seen between rows.
  ui().processEvents();
}

void ProgressBarMeter::setText(const std::string& text)
{
  if (m_text)
    m_text->setText(toQt(text));
}
