#include "foundation/ui/gui/help_window.h"

#include <algorithm>

#include <QKeyEvent>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "foundation/ui/help_topics.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Room for a window frame the window manager has not drawn yet, in pixels.
constexpr int kTitleBar = 32;
constexpr int kBorder = 4;

} // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
  setWindowTitle("Help");
  setObjectName("help");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_browser = new QTextBrowser(this);
  m_browser->setObjectName("helpBrowser");
  m_browser->setOpenExternalLinks(false);
  layout->addWidget(m_browser);
  resize(kWidth, kHeight);
}

void HelpWindow::showTopic(int topic, const std::string& folder)
{
  // File names are the system's own bytes (UTF-8 on Linux), not ANSI text.
  m_browser->setSource(QUrl::fromLocalFile(QString::fromLocal8Bit(helpPage(topic, folder).c_str())));
  placeOnScreen();
  show();
  raise();
  activateWindow();
}

// Opened over the window it belongs to; whole on that window's screen, title bar included.
void HelpWindow::placeOnScreen()
{
  const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  QScreen* screen = owner ? owner->screen() : this->screen();
  if (!screen)
    return;
  const QRect area = screen->availableGeometry();
  // Before it is first shown the window has no frame yet: leave room for a title bar and borders.
  const QMargins frame = isVisible() ? QMargins(geometry().left() - frameGeometry().left(),
                                                geometry().top() - frameGeometry().top(),
                                                frameGeometry().right() - geometry().right(),
                                                frameGeometry().bottom() - geometry().bottom())
                                     : QMargins(kBorder, kTitleBar, kBorder, kBorder);
  const QRect room = area.marginsRemoved(frame);
  QRect placed = isVisible() ? geometry() : QRect(QPoint(), QSize(kWidth, kHeight));
  placed.setSize(placed.size().boundedTo(room.size()));
  if (!isVisible())
    placed.moveCenter(owner ? owner->frameGeometry().center() : area.center());
  placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() + 1 - placed.width()));
  placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() + 1 - placed.height()));
  setGeometry(placed);
}

void HelpWindow::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}
