#pragma once
// The transfer tool's dialogs: plain message boxes, the progress window and the status text of the main form.

#include <functional>

#include "foundation/ui/gui/qt_ui.h"

// Unattended (for tests and scripts), every message goes to standard error
// as "title: text" and is answered with OK or Yes, and the progress window
// cancels when its bar reaches `cancelAt` percent, when that is above 0.
// The pickers are the desktop program's; the transfer tool asks for none.
class FieldsyncUi : public QtUi
{
public:
  FieldsyncUi(bool unattended, long cancelAt);

  bool unattended() const { return m_unattended; }
  // Where statusText() goes (the main form's label).
  std::function<void(const std::string&)> onStatusText;

  void info(const std::string& text, const std::string& title) override;
  void waitMessage(const std::string& text, const std::string& title,
                   const std::function<void(WaitMessage&)>& work) override;
  void meter(const std::string& text, const std::string& title, const std::function<void(Meter&)>& work) override;
  void statusText(const std::string& text) override;

protected:
  // A plain message box of its own, or, unattended, the text on standard
  // error with the message taken as answered OK or Yes.
  bool messageBox(int icon, const std::string& text, const std::string& title, bool question = false,
                  Preset preset = Preset::Yes) override;

private:

  bool m_unattended;
  long m_cancelAt;
};
