/*
 * Wraps the file and folder dialogs of ui() with a shared start folder, a save-or-open choice and
 * a default extension. GETFILE completes the filter, lets the user choose, and then splits the
 * same filter with filterPairs() to find the pattern behind the chosen index. The start folder is
 * one static string, used whenever a caller passes an empty folder.
 */
#include "foundation/ui/get_file.h"

#include "foundation/ui/ui.h"
#include "platform/paths/paths.h"

namespace {

constexpr const char* kAllFiles = "All files (*.*) |*.*|";

std::string& startFolder()
{
  static std::string folder;
  return folder;
}

const std::string& orStartFolder(const std::string& folder) { return folder.empty() ? startFolder() : folder; }

// The extension of a pattern: the pattern without its first character, cut
// before a second pattern ("*.dbf;*.DBF" gives ".dbf").
std::string patternExtension(const std::string& pattern)
{
  const std::string first = pattern.substr(0, pattern.find(';'));
  return first.empty() ? std::string() : first.substr(1);
}

} // namespace

std::vector<FilterPair> filterPairs(const std::string& filter)
{
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t bar = filter.find('|'); bar != std::string::npos; bar = filter.find('|', start)) {
    fields.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  // A last field without its closing bar still counts; a description left without a pattern is
  // dropped by the loop below.
  if (start < filter.size())
    fields.push_back(filter.substr(start));
  std::vector<FilterPair> pairs;
  for (size_t i = 0; i + 1 < fields.size(); i += 2)
    pairs.push_back({fields[i], fields[i + 1]});
  return pairs;
}

std::string GETFILE(const std::string& filter, const std::string& title, const std::string& folder, bool asked)
{
  std::string full = filter;
  // The entry is appended as it stands, so a filter without "*.*" has to be empty or end with a
  // bar.
  if (full.find("*.*") == std::string::npos)
    full += kAllFiles;
  const bool save = asked || title.find("as..") != std::string::npos || title.find("als..") != std::string::npos;
  int chosen = 0;
  std::string name = ui().chooseFile(full, title, orStartFolder(folder), save, chosen);
  if (!save || name.empty())
    return name;
  // Split from the completed filter, not the caller's, so that the index also fits when the added
  // all-files entry was chosen.
  const std::vector<FilterPair> pairs = filterPairs(full);
  // An index outside the pairs leaves the name as the user gave it.
  if (chosen < 0 || chosen >= static_cast<int>(pairs.size()))
    return name;
  const std::string& pattern = pairs[static_cast<size_t>(chosen)].pattern;
  // Only the file name part is searched, so a dot in a folder name does not count as an extension.
  // "report" with the pattern "*.dbf;*.DBF" becomes "report.dbf", while "report.txt" stays.
  if (paths::fileName(name).find('.') == std::string::npos && pattern != "*.*")
    name += patternExtension(pattern);
  return name;
}

std::string GETDIR(const std::string& title, const std::string& folder)
{
  const std::string chosen = ui().chooseFolder(title, orStartFolder(folder));
  // A lone backslash counts as no choice, so callers need to test only for an empty text.
  return chosen == "\\" ? std::string() : chosen;
}

void setPickerStartFolder(const std::string& folder) { startFolder() = folder; }

const std::string& pickerStartFolder() { return startFolder(); }
