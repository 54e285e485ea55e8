#pragma once
// The seam through which logic reaches the user: message boxes, questions, wait messages, meters and pickers.

#include <functional>
#include <string>
#include <vector>

// A progress meter driven by long work. The work sets the total, moves the
// position and polls `cancelled()` between records.
class Meter
{
public:
  virtual ~Meter() = default;
  virtual void setTotal(long total) = 0;
  virtual void set(long position) = 0;
  virtual void setText(const std::string& text) = 0;
  virtual bool cancelled() const = 0;
  virtual void cancel() = 0;
};

// A meter nobody sees: for work run without a progress display. It only
// keeps the cancel flag.
class SilentMeter : public Meter
{
public:
  void setTotal(long) override {}
  void set(long) override {}
  void setText(const std::string&) override {}
  bool cancelled() const override { return m_cancelled; }
  void cancel() override { m_cancelled = true; }

private:
  bool m_cancelled = false;
};

// The wait message of MSGRUN; the work may change its text.
class WaitMessage
{
public:
  virtual ~WaitMessage() = default;
  virtual void setText(const std::string& text) = 0;
};

// A font as the program remembers it: Windows face name, logical width and
// height (negative: character height in pixels), bold and italic.
struct FontSpec
{
  std::string face;
  double width = 0;
  double height = 0;
  bool bold = false;
  bool italic = false;
  bool operator==(const FontSpec&) const = default;
};

// The answer a yes/no question gives when the user presses Enter: the button
// that has the focus when the box opens. A question that guards a destructive
// step presets No.
enum class Preset
{
  Yes,
  No
};

// Every dialog the logic shows goes through one Ui. All texts are ANSI bytes.
// The GUI installs a Qt implementation; tests install a scripted one.
class Ui
{
public:
  virtual ~Ui() = default;

  // Message boxes. Titles default as the boxes of the program show them.
  virtual void stop(const std::string& text, const std::string& title = "Stop") = 0;
  virtual void alert(const std::string& text, const std::string& title = "Alert") = 0;
  virtual void info(const std::string& text, const std::string& title = "Information") = 0;
  // A yes/no question; true on Yes. Enter answers `preset`.
  virtual bool yesNo(const std::string& text, const std::string& title, Preset preset) = 0;
  bool yesNo(const std::string& text, Preset preset) { return yesNo(text, kQuestionTitle, preset); }
  bool yesNo(const std::string& text, const std::string& title = kQuestionTitle)
  {
    return yesNo(text, title, Preset::Yes);
  }

  // Runs `work` under a wait message; returns when it is done.
  virtual void waitMessage(const std::string& text, const std::string& title,
                           const std::function<void(WaitMessage&)>& work) = 0;
  // Runs `work` under a progress meter in the message bar of the main window.
  virtual void meter(const std::string& text, const std::string& title,
                     const std::function<void(Meter&)>& work) = 0;
  // Text of the main window's message bar.
  virtual void statusText(const std::string& text) = 0;

  // One-line input; false on Cancel. `value` holds the edited text on OK.
  virtual bool getText(const std::string& title, const std::string& label, std::string& value) = 0;
  // Chooses one element; its position, or -1 on Cancel.
  virtual int chooseFromList(const std::vector<std::string>& items, const std::string& title,
                             const std::string& actionCaption) = 0;
  // Edits a two-element range {lower, upper} (number texts when `numeric`); false on Cancel.
  virtual bool editRange(std::vector<std::string>& range, const std::string& picture, bool numeric) = 0;
  // Edits a list of items; false on Cancel.
  virtual bool editList(std::vector<std::string>& items, const std::string& picture, bool numeric) = 0;

  // File chooser. `filter` is "description|pattern|..." pairs; `save` selects
  // the save dialog. Returns the chosen path and the position of the chosen
  // filter pair (0-based) in `chosenFilter`; empty on Cancel.
  virtual std::string chooseFile(const std::string& filter, const std::string& title,
                                 const std::string& folder, bool save, int& chosenFilter) = 0;
  // Folder chooser; empty on Cancel.
  virtual std::string chooseFolder(const std::string& title, const std::string& folder) = 0;

  // Font and colour choosers, started from `font` / `colour`; false on Cancel.
  // Colours are Windows colour numbers (0x00BBGGRR).
  virtual bool chooseFont(FontSpec& font) = 0;
  virtual bool chooseColor(long& colour) = 0;
  // A context menu at (row, column) pixels of the control under the mouse;
  // the chosen item's position, or -1 when dismissed.
  virtual int popupMenu(const std::vector<std::string>& items, int row, int column) = 0;

  virtual void showHelpTopic(int topic) = 0;
  // Lets pending window messages be processed (repaints during long work).
  virtual void processEvents() = 0;
  virtual void setWaitCursor(bool on) = 0;

  // The title of a question box unless the question names its own.
  static constexpr const char* kQuestionTitle = "Please select";
};

// The installed Ui. Before any is installed, a console Ui that writes the
// texts to standard error and answers every question with No or Cancel.
Ui& ui();
// Installs `ui` (not owned); nullptr restores the console Ui.
void setUi(Ui* ui);

// Runs `work` with the wait cursor, restoring it afterwards.
class WaitCursor
{
public:
  WaitCursor() { ui().setWaitCursor(true); }
  ~WaitCursor() { ui().setWaitCursor(false); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};
