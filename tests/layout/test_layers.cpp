// The source tree keeps its layer order: a file includes only from its own
// folder's layer and the layers below it, and logic never includes Qt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Units of src/, lowest layer first; units on one rank sit side by side and
// may not include each other. A unit is a folder of src/, or a sub-folder of
// foundation, which is layered within itself. Units of one library (the
// foundation's state: settings, dictionary, tables and log) may include each
// other. fieldsync stands apart on platform and foundation.
struct Unit
{
  int rank;
  std::string library;
};

const std::map<std::string, Unit> kUnits = {
    {"platform", {0, "platform"}},
    {"resources", {0, "resources"}},
    {"foundation/text", {10, "foundation/text"}},
    {"foundation/ui", {11, "foundation/ui"}},
    {"foundation/files", {12, "foundation/files"}},
    {"foundation/office", {13, "foundation/office"}},
    {"foundation/tables", {14, "foundation"}},
    {"foundation/settings", {14, "foundation"}},
    {"foundation/dictionary", {14, "foundation"}},
    {"foundation/log", {14, "foundation"}},
    {"species", {20, "species"}},
    {"databases", {30, "databases"}},
    {"releves", {40, "releves"}},
    {"charts", {50, "charts"}},
    {"export", {60, "export"}},
    {"exchange", {60, "exchange"}},
    {"databank", {60, "databank"}},
    {"import", {60, "import"}},
    {"analysis", {60, "analysis"}},
    {"maps", {60, "maps"}},
    {"export_front", {70, "export_front"}},
    {"import_front", {70, "import_front"}},
    {"identification", {70, "identification"}},
    {"maintenance_jobs", {70, "maintenance_jobs"}},
    {"app", {90, "app"}},
    {"fieldsync", {-1, "fieldsync"}}};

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

// The unit a path of src/ belongs to: its top folder, or for foundation the
// top folder and the sub-folder below it.
std::string unitOf(const std::string& path)
{
  const std::string top = path.substr(0, path.find('/'));
  if (top != "foundation")
    return top;
  const std::size_t next = path.find('/', top.size() + 1);
  return next == std::string::npos ? top : path.substr(0, next);
}

bool inGui(const std::string& path) { return path.find("/gui/") != std::string::npos; }

// Why `inc` breaks the layer order, or empty when it keeps it.
std::string fault(const Include& inc)
{
  if (inc.angled) {
    const bool qt = inc.target.size() > 1 && inc.target[0] == 'Q' && std::isupper(static_cast<unsigned char>(inc.target[1]));
    return qt && !inGui(inc.file) ? "logic includes Qt" : "";
  }
  if (inc.target.find('/') == std::string::npos)
    return ""; // a neighbour in the same folder
  const std::string own = unitOf(inc.file), other = unitOf(inc.target);
  const auto mine = kUnits.find(own), theirs = kUnits.find(other);
  if (mine == kUnits.end())
    return "folder " + own + " has no place in the layer order";
  if (theirs == kUnits.end())
    return "includes from " + other + ", which has no place in the layer order";
  if (inGui(inc.target) && !inGui(inc.file))
    return "logic includes a window or dialog";
  if (mine->second.library == theirs->second.library)
    return "";
  const int myRank = mine->second.rank, theirRank = theirs->second.rank;
  if (myRank == -1)
    return theirRank >= 0 && theirRank < kUnits.at("species").rank ? "" : "fieldsync reaches above foundation";
  if (theirRank == -1)
    return "includes from fieldsync, which stands apart";
  if (theirRank > myRank)
    return "includes from a layer above its own";
  if (theirRank == myRank)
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
      {{"fieldsync/transfer_flow.cpp", 1, "foundation/ui/ui.h", false}, false},
      {{"fieldsync/transfer_flow.cpp", 1, "releves/browse.h", false}, true},
      {{"app/menu.cpp", 1, "fieldsync/wildcard.h", false}, true},
      {{"app/menu.cpp", 1, "releves/browse.h", false}, false},
      {{"platform/table/dbf.cpp", 1, "vector", true}, false},
      {{"foundation/office/sheet.cpp", 1, "foundation/text/text_functions.h", false}, false},
      {{"foundation/text/text_functions.cpp", 1, "foundation/ui/ui.h", false}, true},
      {{"foundation/office/web_service.cpp", 1, "foundation/settings/global.h", false}, true},
      {{"foundation/settings/global.cpp", 1, "foundation/dictionary/tcover.h", false}, false},
      {{"foundation/dictionary/tcover.cpp", 1, "foundation/settings/global.h", false}, false},
      {{"foundation/ui/gui/qt_ui.cpp", 1, "foundation/settings/gui/global_dialogs.h", false}, true},
      {{"foundation/global.cpp", 1, "foundation/ui/ui.h", false}, true},
      {{"species/flora.cpp", 1, "foundation/log/errors.h", false}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inc.file + " -> " + c.inc.target);
    EXPECT_EQ(!fault(c.inc).empty(), c.faulty);
  }
}

// The README's map of the tree names every folder of src/ and every
// sub-folder of the foundation, so a new folder comes with its line.
TEST(Layers, TheReadmeMapsEveryFolder)
{
  const fs::path root = fs::path(QD_SOURCE_DIR);
  std::ifstream in(root / "README.md");
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t start = readme.find("## Layout"), end = readme.find("\n## ", start + 1);
  ASSERT_NE(start, std::string::npos) << "README.md has no Layout section";
  const std::string layout = readme.substr(start, end - start);
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(root / "src"))
    if (entry.is_directory())
      folders.push_back(entry.path().filename().string());
  for (const auto& entry : fs::directory_iterator(root / "src" / "foundation"))
    if (entry.is_directory())
      folders.push_back("foundation/" + entry.path().filename().string());
  ASSERT_GT(folders.size(), 10u);
  for (const std::string& folder : folders)
    EXPECT_NE(layout.find("`src/" + folder + "/`"), std::string::npos)
        << "README.md's Layout does not name src/" << folder << "/";
}
