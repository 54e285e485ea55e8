#include "test_ui.h"

#include <gtest/gtest.h>

namespace {

class ScriptedMeter : public Meter
{
public:
  ScriptedMeter(long cancelAfter, long& pos, long& total) : m_cancelAfter(cancelAfter), m_pos(pos), m_total(total)
  {
    m_cancelled = cancelAfter == 0;
  }
  void setTotal(long total) override { m_total = total; }
  void set(long position) override
  {
    m_pos = position;
    ++m_steps;
    if (m_cancelAfter > 0 && m_steps >= m_cancelAfter)
      m_cancelled = true;
  }
  void setText(const std::string&) override {}
  bool cancelled() const override { return m_cancelled; }
  void cancel() override { m_cancelled = true; }

private:
  long m_cancelAfter;
  long& m_pos;
  long& m_total;
  long m_steps = 0;
  bool m_cancelled = false;
};

class ScriptedWait : public WaitMessage
{
public:
  void setText(const std::string&) override {}
};

} // namespace

TestUi::TestUi() { setUi(this); }

TestUi::~TestUi() { setUi(nullptr); }

void TestUi::answerYes(int times)
{
  for (int i = 0; i < times; ++i)
    m_answers.push_back({Answer::Yes, {}, 0, {}});
}

void TestUi::answerNo(int times)
{
  for (int i = 0; i < times; ++i)
    m_answers.push_back({Answer::No, {}, 0, {}});
}

void TestUi::answerText(const std::string& text) { m_answers.push_back({Answer::Text, text, 0, {}}); }
void TestUi::answerCancel() { m_answers.push_back({Answer::Cancel, {}, 0, {}}); }
void TestUi::answerChoice(int index) { m_answers.push_back({Answer::Choice, {}, index, {}}); }
void TestUi::answerRange(std::vector<std::string> range)
{
  m_answers.push_back({Answer::Range, {}, 0, std::move(range)});
}
void TestUi::answerList(std::vector<std::string> items)
{
  m_answers.push_back({Answer::List, {}, 0, std::move(items)});
}

void TestUi::answerFont(FontSpec font)
{
  Answer a{Answer::Font, {}, 0, {}};
  a.font = std::move(font);
  m_answers.push_back(a);
}

void TestUi::answerColor(long colour)
{
  Answer a{Answer::Color, {}, 0, {}};
  a.colour = colour;
  m_answers.push_back(a);
}

std::vector<std::string> TestUi::texts(const std::string& kind) const
{
  std::vector<std::string> out;
  for (const Shown& s : m_shown)
    if (s.kind == kind)
      out.push_back(s.text);
  return out;
}

bool TestUi::sawText(const std::string& text) const
{
  for (const Shown& s : m_shown)
    if (s.text == text)
      return true;
  return false;
}

bool TestUi::take(Answer& out, const char* question)
{
  if (m_answers.empty()) {
    ADD_FAILURE() << "unexpected question (" << question << "): "
                  << (m_shown.empty() ? std::string() : m_shown.back().text);
    return false;
  }
  out = m_answers.front();
  m_answers.pop_front();
  return true;
}

Preset TestUi::presetOf(const std::string& text) const
{
  for (auto it = m_shown.rbegin(); it != m_shown.rend(); ++it)
    if (it->kind == "yesno" && it->text == text)
      return it->preset;
  ADD_FAILURE() << "no question \"" << text << "\" was asked";
  return Preset::Yes;
}

void TestUi::record(const std::string& kind, const std::string& title, const std::string& text)
{
  m_shown.push_back({kind, title, text});
}

void TestUi::stop(const std::string& text, const std::string& title) { record("stop", title, text); }
void TestUi::alert(const std::string& text, const std::string& title) { record("alert", title, text); }
void TestUi::info(const std::string& text, const std::string& title) { record("info", title, text); }

bool TestUi::yesNo(const std::string& text, const std::string& title, Preset preset)
{
  record("yesno", title, text);
  m_shown.back().preset = preset;
  Answer a;
  return take(a, "yes/no") && a.kind == Answer::Yes;
}

void TestUi::waitMessage(const std::string& text, const std::string& title,
                         const std::function<void(WaitMessage&)>& work)
{
  record("wait", title, text);
  ScriptedWait w;
  work(w);
}

void TestUi::meter(const std::string& text, const std::string& title, const std::function<void(Meter&)>& work)
{
  record("meter", title, text);
  ScriptedMeter m(m_cancelAfter, m_meterPos, m_meterTotal);
  work(m);
}

void TestUi::statusText(const std::string& text) { record("status", {}, text); }

bool TestUi::getText(const std::string& title, const std::string& label, std::string& value)
{
  record("gettext", title, label);
  Answer a;
  if (!take(a, "get text") || a.kind != Answer::Text)
    return false;
  value = a.text;
  return true;
}

int TestUi::chooseFromList(const std::vector<std::string>&, const std::string& title, const std::string&)
{
  record("list", title, {});
  Answer a;
  if (!take(a, "list") || a.kind != Answer::Choice)
    return -1;
  return a.index;
}

bool TestUi::editRange(std::vector<std::string>& range, const std::string&, bool)
{
  record("range", {}, {});
  Answer a;
  if (!take(a, "range") || a.kind != Answer::Range)
    return false;
  range = a.items;
  return true;
}

bool TestUi::editList(std::vector<std::string>& items, const std::string&, bool)
{
  record("editlist", {}, {});
  Answer a;
  if (!take(a, "list edit") || a.kind != Answer::List)
    return false;
  items = a.items;
  return true;
}

std::string TestUi::chooseFile(const std::string& filter, const std::string& title, const std::string&, bool save,
                               int& chosenFilter)
{
  record("file", title, filter);
  m_lastSave = save;
  chosenFilter = m_chosenFilter;
  Answer a;
  if (!take(a, "file") || a.kind != Answer::Text)
    return {};
  return a.text;
}

std::string TestUi::chooseFolder(const std::string& title, const std::string&)
{
  record("folder", title, {});
  Answer a;
  if (!take(a, "folder") || a.kind != Answer::Text)
    return {};
  return a.text;
}

void TestUi::showHelpTopic(int topic) { record("help", {}, std::to_string(topic)); }

bool TestUi::chooseFont(FontSpec& font)
{
  record("font", {}, font.face);
  Answer a;
  if (!take(a, "font") || a.kind != Answer::Font)
    return false;
  font = a.font;
  return true;
}

bool TestUi::chooseColor(long& colour)
{
  record("color", {}, std::to_string(colour));
  Answer a;
  if (!take(a, "color") || a.kind != Answer::Color)
    return false;
  colour = a.colour;
  return true;
}

int TestUi::popupMenu(const std::vector<std::string>& items, int row, int column)
{
  std::string text;
  for (const std::string& item : items)
    text += (text.empty() ? "" : "|") + item;
  record("menu", std::to_string(row) + "," + std::to_string(column), text);
  Answer a;
  if (!take(a, "menu") || a.kind != Answer::Choice)
    return -1;
  return a.index;
}
