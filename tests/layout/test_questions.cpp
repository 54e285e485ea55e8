// Every yes/no question of the source, with the answer Enter gives it: the
// table holds each question's opening text and its preset. A question asked
// with another preset than the table's, a question the table does not hold and
// a table row no code asks any longer all fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Yes is also what a call counts as when it names no preset.
enum class Enter
{
  Yes,
  No
};

struct Question
{
  // Escapes stay as two characters, a backslash and a letter, which is why the rows below write
  // \\n. The comparison is exact, so a trailing blank counts.
  const char* opening;  // the first string literal of the question, as written in the source
  // Path relative to src/. Null makes the row apply to a question in whichever file asks it.
  Enter enter;
  // The source file of a question whose opening other files ask with another preset.
  const char* file = nullptr;
};

// Questions whose box presets No guard a step that cannot be undone, or
// the program's own safety questions before erasing data.
const Question kQuestions[] = {
    {"Save changings ?", Enter::Yes},
    {"Data has changed. Save ?", Enter::Yes},
    {"Use empty argument as criterium ?", Enter::Yes},
    {"Are you sure you want to copy releve ", Enter::No},
    {"Are you sure you want to replace all synonyms?\\nConsider to make a backup first!", Enter::Yes},
    {"Copy standard header data from last entered releve ?", Enter::Yes},
    {"Releve numbers of ", Enter::Yes},
    {"Do you really want to delete ", Enter::No},
    {"Are you sure you want to merge the vegetation layers for ALL releves?\\r\\n", Enter::Yes},
    {"Empty target database ", Enter::No},
    {"Do you really want to delete column ", Enter::Yes},
    {"The ecological database has been changed. Re-configure?", Enter::Yes},
    {"Delete ", Enter::No},
    {"Do you really want to delete the species list ", Enter::Yes},
    {"Are you sure", Enter::Yes},
    {"It's recommended to import the XML file into an empty database\\r\\nDo you want to continue?", Enter::Yes},
    {"Do you want to start the import?", Enter::No},
    {"Do you want to abort the import?", Enter::No},
    {"Are you sure to replace all actions with '", Enter::Yes},
    {"Abort import?", Enter::Yes},
    {"Would you like to finish this import another time", Enter::Yes},
    {"Unable to add fields to the database\\r\\nDatabase is probably in use by someone else. Continue ?", Enter::Yes},
    {"Are you sure you want to create a new species list called '", Enter::No},
    {"Are you sure you want to update the species list '", Enter::No},
    {"Are you sure you want to create a new database dictionary called '", Enter::No},
    {"Are you sure you want to update the database dictionary '", Enter::No},
    {"Unknow releve numbers are found!\\r\\nWould you like to add these as new releves?", Enter::Yes},
    {"Empty column headers found. Continue ?", Enter::Yes},
    {"Are you sure you have finish the data entry and want to save the table?", Enter::Yes},
    {"Are you sure you want to quit without saving", Enter::Yes},
    {"This option updates Quadrell automatically.\\r\\nWould you like to continue?", Enter::Yes},
    {"Add '", Enter::Yes},
    {"Delete user ", Enter::Yes},
    {"Directory ", Enter::Yes},
    {"File '", Enter::Yes},
    // The QuickMap table is written where relevé tables may stand.
    {"File '", Enter::No, "export_front/gui/map_export_dialog.cpp"},
    {"Can not ", Enter::Yes},
    {"Do you really want to delete the dictionary '", Enter::Yes},
    {"Abort operation ?", Enter::Yes},
    {"Would you like to include the database '", Enter::Yes},
    {"Are you sure you want to delete the database '", Enter::Yes},
    {"A Quadrell database already exists in the target directory. Overwrite?", Enter::Yes},
    {"The database to be appended does have additional fields compared to the target database\\r\\n", Enter::Yes},
    {"Warning! The releves of the database to be appended will be renumbered!\\r\\n", Enter::Yes},
    {"Database ", Enter::No},
    {"Empty value for Min. and/or Max. Accept ?", Enter::Yes},
    {"No database found. Create one?", Enter::No},
    {"Species list '", Enter::Yes},
    {"Popup list '", Enter::Yes},
    {"File ", Enter::Yes},
    {"Species ", Enter::Yes},
    {"Field `", Enter::Yes},
    {"Releve no. > 999.999 found! The current record can not be imported! Abort operation?", Enter::Yes},
    {"Double species found in releve ", Enter::Yes},
    {"Zero values for cover found. Accept?", Enter::Yes},
    {"Delete '", Enter::Yes},
    {"Remove ", Enter::No},
    {"There are more than 50 (", Enter::Yes},
    {"Did you completely fill in the alternative legend at the first row ?\\n", Enter::No},
};

std::string readAll(const fs::path& file)
{
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Call
{
  // Path relative to src/, a colon and the line number. The colon lets a row's file be matched as
  // a whole name and not as the start of a longer one.
  std::string where;
  std::string opening;
  Enter enter;
};

// The argument text of the call whose "(" is at `open`, string literals kept whole.
std::string arguments(const std::string& text, size_t open)
{
  // The "(" at `open` raises the depth to 1, and the ")" that brings it back to 0 ends the call.
  // For ("a)b", f(x)) the result is "a)b", f(x).
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      // Skips to the closing quote, stepping over escaped characters. Otherwise the bracket inside
      // "There are more than 50 (" would be counted and the end of the call missed.
      for (++i; i < text.size() && text[i] != c; ++i)
        if (text[i] == '\\')
          ++i;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return text.substr(open + 1, i - open - 1);
    }
  }
  // No matching bracket was found. The empty text has no literal, so questionsAsked() drops the
  // call.
  return {};
}

// Returns the text between the first pair of quotes, unchanged. When a question is built from
// several pieces, only the first counts: "Delete " followed by a name gives "Delete ".
std::string firstLiteral(const std::string& args)
{
  const size_t start = args.find('"');
  if (start == std::string::npos)
    return {};
  size_t end = start + 1;
  // An escape advances by two, so \" does not end the literal. This can carry `end` past the text,
  // where substr() simply stops at the last character.
  while (end < args.size() && args[end] != '"')
    end += args[end] == '\\' ? 2 : 1;
  return args.substr(start + 1, end - start - 1);
}

std::vector<Call> questionsAsked(const fs::path& src)
{
  std::vector<Call> calls;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    // Headers are not searched, so a question asked in one would escape the check.
    if (entry.path().extension() != ".cpp")
      continue;
    const std::string text = readAll(entry.path());
    for (size_t at = text.find("yesNo("); at != std::string::npos; at = text.find("yesNo(", at + 1)) {
      // Six characters are enough for the longest prefix tested, "QtUi::". Near the start of a
      // file there may be fewer, hence the shorter cut when `at` is below 6.
      const std::string before = text.substr(at >= 6 ? at - 6 : 0, at >= 6 ? 6 : at);
      if (before.ends_with("Ui::") || before.ends_with("bool ") || before.ends_with("QtUi::"))
        continue;  // the seam itself
      // "yesNo" has five letters, so at + 5 is the opening bracket.
      const std::string args = arguments(text, at + 5);
      const std::string opening = firstLiteral(args);
      if (opening.empty())
        continue;  // not a question (a helper of the same name)
      // The line breaks before the call, plus one, give its line number counted from 1.
      const auto line = std::count(text.begin(), text.begin() + static_cast<long>(at), '\n') + 1;
      calls.push_back({fs::relative(entry.path(), src).generic_string() + ":" + std::to_string(line), opening,
                       args.find("Preset::No") != std::string::npos ? Enter::No : Enter::Yes});
    }
  }
  return calls;
}

TEST(Questions, EachQuestionPresetsTheAnswerItsTableRowGives)
{
  const std::vector<Call> calls = questionsAsked(fs::path(QD_SOURCE_DIR) / "src");
  // A scan that found next to nothing would leave the loop below with hardly a question to check.
  ASSERT_GT(calls.size(), 40u) << "the scan found the questions";
  std::map<std::string, int> asked;
  for (const Call& call : calls) {
    SCOPED_TRACE(call.where + ": \"" + call.opening + "\"");
    // A row naming the call's file wins over a general row, whichever comes first. For "File '"
    // asked in export_front/gui/map_export_dialog.cpp, the general Yes row is picked first and
    // then replaced by the No row; in other files the second row does not match and Yes stands.
    const Question* row = nullptr;
    for (const Question& q : kQuestions)
      if (call.opening == q.opening && (row == nullptr || row->file == nullptr) &&
          (q.file == nullptr || call.where.starts_with(std::string(q.file) + ":")))
        row = &q;
    // Ends the test at the first unknown question, so unused rows are reported only once every
    // question has a row.
    ASSERT_NE(row, nullptr) << "a question the table does not hold: add it with the answer its Enter gives";
    EXPECT_EQ(call.enter, row->enter) << (row->enter == Enter::No ? "must preset No" : "presets No, the table Yes");
    // The key includes the file when the row has one, so the two "File '" rows are counted apart
    // and one cannot hide that the other is no longer asked.
    ++asked[std::string(row->opening) + (row->file ? std::string(" in ") + row->file : std::string())];
  }
  // Builds the same key as above; the two must stay alike, or rows in use would be reported as
  // unused.
  for (const Question& q : kQuestions)
    EXPECT_TRUE(asked.count(std::string(q.opening) + (q.file ? std::string(" in ") + q.file : std::string())))
        << "no code asks \"" << q.opening << "\"" << (q.file ? std::string(" in ") + q.file : std::string())
        << " any longer";
}

} // namespace
