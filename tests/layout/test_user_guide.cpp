// The user guide and the README lead to files that exist, and the guide's list of commands
// without a menu entry names exactly the export and import numbers that no menu item calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = QD_SOURCE_DIR;

std::string readAll(const fs::path& file)
{
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::set<int> numbersOf(const std::string& text, const std::regex& pattern)
{
  std::set<int> numbers;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
    numbers.insert(std::stoi((*it)[1].str()));
  return numbers;
}

// The text between the line `from` and the next line `to` (or the end).
std::string between(const std::string& text, const std::string& from, const std::string& to)
{
  const size_t start = text.find(from);
  if (start == std::string::npos)
    return {};
  const size_t end = text.find(to, start + from.size());
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string join(const std::set<int>& numbers)
{
  std::string text;
  for (const int n : numbers)
    text += (text.empty() ? "" : " ") + std::to_string(n);
  return text;
}

// One dispatch table: the file that registers its numbers, and the menu's command word.
struct Dispatch
{
  const char* name;
  const char* table;    // the registration table, one `{number, "...` row per entry
  const char* command;  // "_EXPORT" or "_IMPORT"
  const char* heading;  // the guide's list of the numbers no menu item calls
  const char* next;     // the line after that list
};

void PrintTo(const Dispatch& d, std::ostream* out) { *out << d.name; }

class UncalledNumbers : public ::testing::TestWithParam<Dispatch>
{
};

TEST_P(UncalledNumbers, TheGuideNamesEachOneThatNoMenuItemCalls)
{
  const Dispatch& d = GetParam();
  const std::set<int> registered =
      numbersOf(readAll(kRoot / d.table), std::regex(R"(\n\s*\{(\d+), ")"));
  ASSERT_GT(registered.size(), 5u) << "the scan found the table of " << d.table;
  const std::set<int> called = numbersOf(readAll(kRoot / "src/app/menu_table.cpp"),
                                         std::regex(std::string("\"") + d.command + R"(:(\d+)\")"));
  ASSERT_FALSE(called.empty()) << "the scan found the menu's " << d.command << " items";
  std::set<int> uncalled;
  for (const int n : registered)
    if (!called.count(n))
      uncalled.insert(n);
  const std::string guide = readAll(kRoot / "docs/user-guide.md");
  const std::string section = between(between(guide, "## Commands without a menu entry", "\n## "), d.heading, d.next);
  ASSERT_FALSE(section.empty()) << "the guide has the list \"" << d.heading << "\"";
  const std::set<int> named = numbersOf(section, std::regex(R"(\n- (\d+)\b)"));
  EXPECT_EQ(join(named), join(uncalled));
}

INSTANTIATE_TEST_SUITE_P(
    Dispatches, UncalledNumbers,
    ::testing::Values(
        Dispatch{"Exports", "src/export_front/export_writers.cpp", "_EXPORT", "Exports, by number", "Imports, by number"},
        Dispatch{"Imports", "src/import_front/import_readers.cpp", "_IMPORT", "Imports, by number", "Other commands"}),
    [](const ::testing::TestParamInfo<Dispatch>& info) { return std::string(info.param.name); });

TEST(UserGuide, EveryLinkOfTheGuideAndTheReadmeLeadsToAFile)
{
  for (const fs::path& document : {kRoot / "docs/user-guide.md", kRoot / "README.md"}) {
    const std::string text = readAll(document);
    ASSERT_FALSE(text.empty()) << document;
    size_t links = 0;
    static const std::regex kLink(R"(\]\(([^)#\s]+)\))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kLink); it != std::sregex_iterator(); ++it) {
      const std::string target = (*it)[1].str();
      if (target.starts_with("http://") || target.starts_with("https://"))
        continue;
      ++links;
      EXPECT_TRUE(fs::exists(document.parent_path() / target)) << document.filename() << " links to " << target;
    }
    EXPECT_GT(links, 0u) << document.filename() << " links to the other document";
  }
}

} // namespace
