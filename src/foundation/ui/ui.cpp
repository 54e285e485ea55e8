/*
 * Supplies the fallback Ui and the pointer that ui() looks up at each call. Messages go to
 * standard error, questions and pickers are declined, and work passed in still runs, directly on
 * the calling thread. A Ui given to setUi() must stay alive until it is replaced.
 */
#include "foundation/ui/ui.h"

#include <cstdio>

namespace {

class ConsoleWait : public WaitMessage
{
public:
  void setText(const std::string&) override {}
};

// Used by command-line tools and before the GUI installs its own.
class ConsoleUi : public Ui
{
public:
  void stop(const std::string& text, const std::string& title) override { say(title, text); }
  void alert(const std::string& text, const std::string& title) override { say(title, text); }
  void info(const std::string& text, const std::string& title) override { say(title, text); }
  using Ui::yesNo;
  // The preset is ignored: nobody can press a key, so even a question preset to Yes gets No, and
  // the output says so.
  bool yesNo(const std::string& text, const std::string& title, Preset) override
  {
    say(title, text + " [answered No]");
    return false;
  }
  void waitMessage(const std::string&, const std::string&, const std::function<void(WaitMessage&)>& work) override
  {
    // The work needs a real object to call. This one ends with the call, so the work must not keep
    // the reference.
    ConsoleWait w;
    work(w);
  }
  void meter(const std::string&, const std::string&, const std::function<void(Meter&)>& work) override
  {
    // Work that calls cancel() itself still sees cancelled() become true.
    SilentMeter m;
    work(m);
  }
  void statusText(const std::string&) override {}
  bool getText(const std::string&, const std::string&, std::string&) override { return false; }
  int chooseFromList(const std::vector<std::string>&, const std::string&, const std::string&) override { return -1; }
  bool editRange(std::vector<std::string>&, const std::string&, bool) override { return false; }
  bool editList(std::vector<std::string>&, const std::string&, bool) override { return false; }
  // The filter position is left unset, so callers must test for the empty path before they use it.
  std::string chooseFile(const std::string&, const std::string&, const std::string&, bool, int&) override
  {
    return {};
  }
  std::string chooseFolder(const std::string&, const std::string&) override { return {}; }
  bool chooseFont(FontSpec&) override { return false; }
  bool chooseColor(long&) override { return false; }
  int popupMenu(const std::vector<std::string>&, int, int) override { return -1; }
  void showHelpTopic(int) override {}
  void processEvents() override {}
  void setWaitCursor(bool) override {}

private:
  static void say(const std::string& title, const std::string& text)
  {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  }
};

ConsoleUi g_console;
Ui* g_ui = nullptr;

} // namespace

// A caller that stores this reference would keep talking to the old Ui after setUi().
Ui& ui() { return g_ui ? *g_ui : g_console; }

void setUi(Ui* ui) { g_ui = ui; }
