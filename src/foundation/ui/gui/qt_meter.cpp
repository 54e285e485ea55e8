/*
 * Reports progress in a status bar or a dialog while the work runs on the same thread. Cancelling
 * only sets a flag, so the work must ask cancelled() itself; set() processes events, which lets
 * the key or click arrive.
 */
#include "foundation/ui/gui/qt_meter.h"

#include <algorithm>
#include <climits>

#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QProgressDialog>
#include <QStatusBar>

#include "foundation/ui/gui/qt_convert.h"

namespace {

// The bar: 350 x 14 pixels at (4, 4) of the message bar.
constexpr int kBarX = 4;
constexpr int kBarY = 4;
constexpr int kBarWidth = 350;
constexpr int kBarHeight = 14;

} // namespace

QtMeter::QtMeter(QStatusBar* statusBar, const QString& text)
{
  if (statusBar) {
    m_bar = new QProgressBar(statusBar);
    m_bar->setObjectName("meter");
    m_bar->setTextVisible(false);
    m_bar->setGeometry(kBarX, kBarY, kBarWidth, kBarHeight);
    m_bar->show();
  } else {
    m_dialog = new QProgressDialog(text, "&Cancel", 0, 0);
    m_dialog->setObjectName("meter");
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(0);
    // Without these two settings the dialog would reset and hide on reaching its maximum, though
    // the work may still be going on.
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    connect(m_dialog, &QProgressDialog::canceled, this, [this] { m_cancelled = true; });
    m_dialog->show();
  }
  // Filtering the application catches Escape whichever widget has the focus.
  qApp->installEventFilter(this);
  QApplication::processEvents();
}

QtMeter::~QtMeter()
{
  qApp->removeEventFilter(this);
  // The QPointer is null if the status bar has already deleted its child, so nothing is deleted
  // twice.
  delete m_bar;
  delete m_dialog;
}

void QtMeter::setTotal(long total)
{
  m_total = total;
  m_divisor = total > INT_MAX ? total / INT_MAX + 1 : 1;
  const int maximum = static_cast<int>(total / m_divisor);
  if (m_bar)
    m_bar->setRange(0, maximum);
  if (m_dialog)
    m_dialog->setRange(0, maximum);
}

void QtMeter::set(long position)
{
  // Positions past the total are cut to it, and before setTotal the total is 0, so positive
  // positions show as 0.
  const int value = static_cast<int>(std::min(position, m_total) / m_divisor);
  if (m_bar)
    m_bar->setValue(value);
  if (m_dialog)
    m_dialog->setValue(value);
  QApplication::processEvents();
}

void QtMeter::setText(const std::string& text)
{
  if (m_dialog)
    m_dialog->setLabelText(toQt(text));
}

bool QtMeter::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    m_cancelled = true;
    return true;
  }
  return QObject::eventFilter(watched, event);
}
