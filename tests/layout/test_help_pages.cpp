// Every help topic that a window or dialog of the source asks for has a page
// of its own, and the index lists every page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& file)
{
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Topic numbers as the code asks for them: a help call, a help constant (any
// constant whose name holds Help or Topic), the
// help argument of a dialog's button row, or the topic of the database selection.
std::map<int, std::string> topicsAskedFor(const fs::path& src)
{
  static const std::regex kAsks[] = {
      std::regex(R"(showHelpTopic\((\d+)\))"),
      std::regex(R"(MYHELPTOPIC[:(](\d+))"),
      std::regex(R"(constexpr int k\w*(?:Help|Topic)\w*\s*=\s*(\d+))"),
      std::regex(R"(buttonRow\([^;]*,\s*(\d+)\))"),
      std::regex(R"(helpButton\((\d+))"),
      std::regex(R"(select\([^;]*"\w+",\s*(\d+)\))"),
  };
  std::map<int, std::string> topics;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (entry.path().extension() != ".cpp" || entry.path().string().find("/fieldsync/") != std::string::npos)
      continue;
    const std::string text = readAll(entry.path());
    for (const std::regex& ask : kAsks)
      for (auto it = std::sregex_iterator(text.begin(), text.end(), ask); it != std::sregex_iterator(); ++it)
        if (const int topic = std::stoi((*it)[1].str()); topic != 0)  // 0: the dialog has no Help
          topics.emplace(topic, fs::relative(entry.path(), src).generic_string());
  }
  return topics;
}

TEST(HelpPages, EveryTopicAskedForHasItsOwnPage)
{
  const fs::path src = fs::path(QD_SOURCE_DIR) / "src";
  const fs::path help = src / "resources" / "help";
  const std::map<int, std::string> topics = topicsAskedFor(src);
  ASSERT_GT(topics.size(), 10u) << "the scan found the help calls";
  for (const auto& [topic, file] : topics) {
    SCOPED_TRACE("topic " + std::to_string(topic) + " asked for in " + file);
    const fs::path page = help / (std::to_string(topic) + ".html");
    ASSERT_TRUE(fs::exists(page));
    const std::string text = readAll(page);
    EXPECT_TRUE(std::regex_search(text, std::regex("<title>[^<]+</title>")));
    EXPECT_TRUE(std::regex_search(text, std::regex("<h1>[^<]+</h1>")));
    EXPECT_NE(text.find("href=\"index.html\""), std::string::npos) << "the page leads back to the index";
  }
}

TEST(HelpPages, TheIndexListsEveryPage)
{
  const fs::path help = fs::path(QD_SOURCE_DIR) / "src" / "resources" / "help";
  const std::string index = readAll(help / "index.html");
  for (const auto& entry : fs::directory_iterator(help)) {
    const std::string name = entry.path().filename().string();
    if (name == "index.html")
      continue;
    EXPECT_NE(index.find("href=\"" + name + "\""), std::string::npos) << name << " is missing from the index";
  }
}

} // namespace
