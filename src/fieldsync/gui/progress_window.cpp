#include "fieldsync/gui/progress_window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include "foundation/ui/gui/qt_convert.h"

ProgressWindow::ProgressWindow(const std::string& caption, const std::string& label, long cancelAt)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_bar(new QProgressBar(this)), m_label(new QLabel(this)), m_cancelAt(cancelAt)
{
  setObjectName("ProgressWindow");
  setWindowTitle(toQt(caption));
  m_bar->setTextVisible(false);
  fitTo(toQt(label));
  setText(label);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void ProgressWindow::setTotal(long total)
{
  m_bar->setRange(0, static_cast<int>(total));
}

void ProgressWindow::set(long position)
{
  m_bar->setValue(static_cast<int>(position));
  if (m_cancelAt > 0 && position >= m_cancelAt && position < m_bar->maximum())
    m_cancelled = true;
}

// The window is 320 by 160 with the bar at (20, 92) and the label under it,
// wider where the caption or the label needs it, up to the screen's width; it
// never narrows while it is shown, so that it does not jump from file to file.
void ProgressWindow::fitTo(const QString& text)
{
  constexpr int kMargin = 20, kBarTop = 92, kBarHeight = 16, kLabelTop = 112;
  const QFontMetrics label = m_label->fontMetrics();
  // The caption needs room beside the title bar's buttons.
  const int caption = fontMetrics().horizontalAdvance(windowTitle()) + 120;
  int w = std::max({320, m_width, label.horizontalAdvance(text) + 2 * kMargin + 2, caption});
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    w = std::min(w, std::max(320, screen->availableGeometry().width() - 40));
  const int labelHeight = std::max(16, label.height());
  m_width = w;
  setFixedSize(w, std::max(160, kLabelTop + labelHeight + 32));
  m_bar->setGeometry(kMargin, kBarTop, w - 2 * kMargin, kBarHeight);
  m_label->setGeometry(kMargin, kLabelTop, w - 2 * kMargin, labelHeight);
}

// A label too long even for the widest window loses the middle of its path rather than its file name.
void ProgressWindow::setText(const std::string& text)
{
  const QString full = toQt(text);
  fitTo(full);
  m_label->setText(m_label->fontMetrics().elidedText(full, Qt::ElideMiddle, m_label->width()));
}

void ProgressWindow::closeEvent(QCloseEvent* event)
{
  m_cancelled = true;
  event->ignore();
}
