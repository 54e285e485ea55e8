#pragma once
// A scripted Ui for tests: answers questions from a queue and records every text shown.

#include <deque>
#include <string>
#include <vector>

#include "foundation/ui/ui.h"

class TestUi : public Ui
{
public:
  // What was shown, in order: kind is "stop", "alert", "info", "yesno",
  // "wait", "meter", "status", "gettext", "list", "range", "editlist",
  // "file", "folder", "font", "color", "menu" or "help".
  struct Shown
  {
    std::string kind;
    std::string title;
    std::string text;
    Preset preset = Preset::Yes;  // of a yes/no question
  };

  TestUi();
  ~TestUi() override;

  // Answers, taken in order by the questions that need them. A question
  // without a queued answer fails the running test and answers No/Cancel.
  void answerYes(int times = 1);
  void answerNo(int times = 1);
  void answerText(const std::string& text);   // getText, chooseFile, chooseFolder
  void answerCancel();                         // any question
  void answerChoice(int index);                // chooseFromList
  void answerRange(std::vector<std::string> range);
  void answerList(std::vector<std::string> items);
  void answerFont(FontSpec font);              // chooseFont
  void answerColor(long colour);               // chooseColor; popupMenu takes answerChoice
  // Cancels a meter after `steps` set() calls (0: at once).
  void cancelMeterAfter(long steps) { m_cancelAfter = steps; }

  const std::vector<Shown>& shown() const { return m_shown; }
  // Texts of one kind ("stop", "alert", ...), in order.
  std::vector<std::string> texts(const std::string& kind) const;
  // The preset answer of the last yes/no question asked with `text`; a
  // question never asked fails the running test.
  Preset presetOf(const std::string& text) const;
  // True when some shown text of any kind equals `text`.
  bool sawText(const std::string& text) const;
  void clear() { m_shown.clear(); }
  bool allAnswersUsed() const { return m_answers.empty(); }
  long meterPosition() const { return m_meterPos; }
  long meterTotal() const { return m_meterTotal; }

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
  void processEvents() override {}
  void setWaitCursor(bool) override {}

  // chooseFile reports this filter position with the next answer.
  void setChosenFilter(int index) { m_chosenFilter = index; }
  bool lastFileDialogWasSave() const { return m_lastSave; }

private:
  struct Answer
  {
    enum Kind { Yes, No, Text, Cancel, Choice, Range, List, Font, Color } kind;
    std::string text;
    int index = 0;
    std::vector<std::string> items;
    FontSpec font = {};
    long colour = 0;
  };
  bool take(Answer& out, const char* question);
  void record(const std::string& kind, const std::string& title, const std::string& text);

  std::deque<Answer> m_answers;
  std::vector<Shown> m_shown;
  long m_cancelAfter = -1;
  long m_meterPos = 0;
  long m_meterTotal = 0;
  int m_chosenFilter = 0;
  bool m_lastSave = false;
};
