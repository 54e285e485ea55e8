// The source tree keeps its layer order: a file includes only from its own
// folder's layer and the layers below it, and logic never includes Qt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Folders of src/, lowest layer first; folders on one rank sit side by side
// and may not include each other. fieldsync stands apart on the two lowest.
const std::map<std::string, int> kRank = {
    {"platform", 0}, {"foundation", 1}, {"species", 2}, {"databases", 3}, {"releves", 4}, {"charts", 5},
    {"export", 6},   {"exchange", 6},   {"databank", 6}, {"import", 6},   {"analysis", 6}, {"maps", 6},
    {"export_front", 7}, {"import_front", 7}, {"identification", 7}, {"app", 9}, {"fieldsync", -1}, {"resources", 0}};

struct Include
{
  std::string file;
  int line = 0;
  std::string target;
  bool angled = false;
};

std::vector<Include> includesOf(const fs::path& file, const fs::path& root)
{
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  std::vector<Include> found;
  std::ifstream in(file);
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    std::smatch m;
    if (std::regex_search(text, m, kInclude))
      found.push_back({fs::relative(file, root).generic_string(), line, m[2].str(), m[1].str() == "<"});
  }
  return found;
}

std::string topFolder(const std::string& path) { return path.substr(0, path.find('/')); }

bool inGui(const std::string& path) { return path.find("/gui/") != std::string::npos; }

// Why `inc` breaks the layer order, or empty when it keeps it.
std::string fault(const Include& inc)
{
  const std::string own = topFolder(inc.file);
  if (inc.angled) {
    const bool qt = inc.target.size() > 1 && inc.target[0] == 'Q' && std::isupper(static_cast<unsigned char>(inc.target[1]));
    return qt && !inGui(inc.file) ? "logic includes Qt" : "";
  }
  if (inc.target.find('/') == std::string::npos)
    return ""; // a neighbour in the same folder
  const std::string other = topFolder(inc.target);
  const auto mine = kRank.find(own), theirs = kRank.find(other);
  if (mine == kRank.end())
    return "folder " + own + " has no place in the layer order";
  if (theirs == kRank.end())
    return "includes from " + other + ", which has no place in the layer order";
  if (inGui(inc.target) && !inGui(inc.file))
    return "logic includes a window or dialog";
  if (own == other)
    return "";
  if (mine->second == -1)
    return theirs->second <= 1 ? "" : "fieldsync reaches above foundation";
  if (theirs->second == -1)
    return "includes from fieldsync, which stands apart";
  if (theirs->second > mine->second)
    return "includes from a layer above its own";
  if (theirs->second == mine->second)
    return "includes from a unit beside its own";
  return "";
}

std::vector<Include> allIncludes()
{
  const fs::path root = fs::path(QD_SOURCE_DIR) / "src";
  std::vector<Include> all;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h"))
      for (Include& inc : includesOf(entry.path(), root))
        all.push_back(std::move(inc));
  }
  return all;
}

} // namespace

TEST(Layers, NoFileIncludesAboveItsLayer)
{
  const std::vector<Include> all = allIncludes();
  ASSERT_GT(all.size(), 500u) << "the source tree was not found at " << QD_SOURCE_DIR;
  for (const Include& inc : all) {
    const std::string why = fault(inc);
    EXPECT_TRUE(why.empty()) << "src/" << inc.file << ":" << inc.line << ": #include " << inc.target << ": " << why;
  }
}

TEST(Layers, TheCheckSeesEachKindOfFault)
{
  struct Case
  {
    Include inc;
    bool faulty;
  };
  const std::vector<Case> cases = {
      {{"releves/browse.cpp", 1, "databases/tadmin.h", false}, false},
      {{"databases/tadmin.cpp", 1, "releves/browse.h", false}, true},
      {{"species/flora.cpp", 1, "QString", true}, true},
      {{"species/gui/picker.cpp", 1, "QString", true}, false},
      {{"releves/browse.cpp", 1, "releves/gui/browse_hab_window.h", false}, true},
      {{"export/exp_xml.cpp", 1, "import/imp_xml.h", false}, true},
      {{"fieldsync/transfer_flow.cpp", 1, "foundation/ui.h", false}, false},
      {{"fieldsync/transfer_flow.cpp", 1, "releves/browse.h", false}, true},
      {{"app/menu.cpp", 1, "fieldsync/wildcard.h", false}, true},
      {{"app/menu.cpp", 1, "releves/browse.h", false}, false},
      {{"platform/table/dbf.cpp", 1, "vector", true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inc.file + " -> " + c.inc.target);
    EXPECT_EQ(!fault(c.inc).empty(), c.faulty);
  }
}
