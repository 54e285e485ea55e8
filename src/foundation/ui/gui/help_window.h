#pragma once
// The help window: shows the HTML page of a help topic, or the help index when the topic has none.

#include <string>

#include <QWidget>

class QTextBrowser;

class HelpWindow : public QWidget
{
  Q_OBJECT
public:
  explicit HelpWindow(QWidget* parent = nullptr);
  void showTopic(int topic, const std::string& folder);
  QTextBrowser* browser() const { return m_browser; }

protected:
  // Escape closes the window.
  void keyPressEvent(QKeyEvent* event) override;

private:
  void placeOnScreen();

  QTextBrowser* m_browser;
};
