#include "foundation/ui/gui/help_window.h"

#include <QKeyEvent>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "foundation/ui/help_topics.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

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
  show();
  raise();
  activateWindow();
}

void HelpWindow::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}
