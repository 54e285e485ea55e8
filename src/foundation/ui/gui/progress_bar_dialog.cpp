/*
 * Shows transfer progress while the work runs on the same thread. run() hands the dialog to the
 * work as its Meter, and each set() call processes events so that the window repaints.
 */
#include "foundation/ui/gui/progress_bar_dialog.h"

#include <algorithm>
#include <climits>

#include <QApplication>
#include <QProgressBar>
#include <QVBoxLayout>

#include "foundation/ui/gui/qt_convert.h"

ProgressBarDialog::ProgressBarDialog(QWidget* parent) : QDialog(parent), m_bar(new QProgressBar(this))
{
  setObjectName("ProgressBar");
  setWindowTitle("Downloading...");
  setWindowModality(Qt::ApplicationModal);
  setWindowFlag(Qt::WindowCloseButtonHint, false);
  m_bar->setObjectName("c101");
  // An empty range makes Qt draw a busy indicator until setTotal gives a real one.
  m_bar->setRange(0, 0);
  m_bar->setMinimumWidth(300);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_bar);
}

void ProgressBarDialog::run(const std::function<void(Meter&)>& work, QWidget* parent)
{
  ProgressBarDialog dialog(parent ? parent : QApplication::activeWindow());
  dialog.show();
  QApplication::processEvents();
  work(dialog);
  QApplication::processEvents();
  dialog.hide();
}

void ProgressBarDialog::setTotal(long total)
{
  m_total = total;
  // Scales totals to fit QProgressBar's int: 3,000,000,000 gives divisor 2 and maximum
  // 1,500,000,000.
  m_divisor = total > INT_MAX ? total / INT_MAX + 1 : 1;
  m_bar->setRange(0, static_cast<int>(total / m_divisor));
}

void ProgressBarDialog::set(long position)
{
  m_bar->setValue(static_cast<int>(std::min(position, m_total) / m_divisor));
  QApplication::processEvents();
}

void ProgressBarDialog::setText(const std::string& text) { setWindowTitle(toQt(text)); }
