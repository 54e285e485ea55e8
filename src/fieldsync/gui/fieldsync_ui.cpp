#include "fieldsync/gui/fieldsync_ui.h"

#include <cstdio>

#include <QApplication>
#include <QMessageBox>

#include "fieldsync/gui/progress_window.h"
#include "foundation/ui/gui/qt_convert.h"
#include "platform/codepage/codepage.h"

namespace {

class NoWait : public WaitMessage
{
public:
  void setText(const std::string&) override {}
};

} // namespace

FieldsyncUi::FieldsyncUi(bool unattended, long cancelAt) : m_unattended(unattended), m_cancelAt(cancelAt)
{
}

bool FieldsyncUi::messageBox(int icon, const std::string& text, const std::string& title, bool question,
                             Preset preset)
{
  if (m_unattended) {
    std::fprintf(stderr, "%s: %s\n", codepage::ansiToUtf8(title).c_str(), codepage::ansiToUtf8(text).c_str());
    std::fflush(stderr);
    return true;
  }
  if (question)
    return QMessageBox::question(nullptr, toQt(title), toQt(text), QMessageBox::Yes | QMessageBox::No,
                                 preset == Preset::No ? QMessageBox::No : QMessageBox::Yes) == QMessageBox::Yes;
  QMessageBox box(static_cast<QMessageBox::Icon>(icon), toQt(title), toQt(text), QMessageBox::Ok);
  box.exec();
  return false;
}

// The transfer tool's notes carry no icon.
void FieldsyncUi::info(const std::string& text, const std::string& title)
{
  messageBox(QMessageBox::NoIcon, text, title);
}

void FieldsyncUi::waitMessage(const std::string&, const std::string&, const std::function<void(WaitMessage&)>& work)
{
  NoWait wait;
  work(wait);
}

void FieldsyncUi::meter(const std::string& text, const std::string& title, const std::function<void(Meter&)>& work)
{
  ProgressWindow window(title, text, m_unattended ? m_cancelAt : 0);
  window.show();
  QApplication::processEvents();
  work(window);
}

void FieldsyncUi::statusText(const std::string& text)
{
  if (onStatusText)
    onStatusText(text);
}
