#pragma once
// The Ui of the desktop program: Qt message boxes, wait dialog, status-bar meter, pickers and help window.

#include <QPointer>
#include <QStatusBar>
#include <QWidget>

#include "foundation/ui/gui/help_window.h"
#include "foundation/ui/help_topics.h"
#include "foundation/ui/ui.h"

class DialogHelpKey;
class DialogTitleWidth;

class QtUi : public Ui
{
public:
  QtUi();
  ~QtUi() override;

  // The main window, parent of every dialog, and its message bar for the
  // meter. Without a status bar the meter is a progress dialog.
  void setMainWindow(QWidget* window) { m_window = window; }
  void setStatusBar(QStatusBar* bar) { m_statusBar = bar; }
  // The folder of the help pages; helpFolder() unless set.
  void setHelpFolder(const std::string& folder) { m_helpFolder = folder; }
  HelpWindow* helpWindow() const { return m_help; }

  void stop(const std::string& text, const std::string& title) override;
  void alert(const std::string& text, const std::string& title) override;
  void info(const std::string& text, const std::string& title) override;
  using Ui::yesNo;
  bool yesNo(const std::string& text, const std::string& title, Preset preset) override;
  void waitMessage(const std::string& text, const std::string& title,
                   const std::function<void(WaitMessage&)>& work) override;
  void meter(const std::string& text, const std::string& title, const std::function<void(Meter&)>& work) override;
  void statusText(const std::string& text) override;
  bool getText(const std::string& title, const std::string& label, std::string& value) override;
  int chooseFromList(const std::vector<std::string>& items, const std::string& title,
                     const std::string& actionCaption) override;
  bool editRange(std::vector<std::string>& range, const std::string& picture, bool numeric) override;
  bool editList(std::vector<std::string>& items, const std::string& picture, bool numeric) override;
  std::string chooseFile(const std::string& filter, const std::string& title, const std::string& folder, bool save,
                         int& chosenFilter) override;
  std::string chooseFolder(const std::string& title, const std::string& folder) override;
  bool chooseFont(FontSpec& font) override;
  bool chooseColor(long& colour) override;
  int popupMenu(const std::vector<std::string>& items, int row, int column) override;
  void showHelpTopic(int topic) override;
  void processEvents() override;
  void setWaitCursor(bool on) override;

protected:
  // Shows a message with `icon` (a QMessageBox::Icon), with Yes and No when
  // `question`, the `preset` one the default button; true when Yes was
  // chosen. Every message of the Ui passes here.
  virtual bool messageBox(int icon, const std::string& text, const std::string& title, bool question = false,
                          Preset preset = Preset::Yes);

private:
  QWidget* parent() const;

  QPointer<QWidget> m_window;
  QPointer<QStatusBar> m_statusBar;
  QPointer<HelpWindow> m_help;
  DialogHelpKey* m_helpKey = nullptr;
  DialogTitleWidth* m_titleWidth = nullptr;
  std::string m_helpFolder = helpFolder();
  int m_waitCursors = 0;
};
