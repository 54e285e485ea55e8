#pragma once
// The file and folder pickers: filter pairs, save or open choice and the default extension.

#include <string>
#include <vector>

// One "description|pattern|" pair of a picker filter.
struct FilterPair
{
  std::string description;
  std::string pattern;
};

// The pairs of a filter text "desc|pattern|desc|pattern|".
std::vector<FilterPair> filterPairs(const std::string& filter);
// A file chosen in the picker, empty after Cancel. `save`, or a title
// holding "as.." or "als..", makes it a save picker, which takes a new name
// and adds the chosen pattern's extension to a name without one.
std::string GETFILE(const std::string& filter, const std::string& title = {}, const std::string& folder = {},
                    bool save = false);
// A folder chosen in the folder picker, empty after Cancel.
std::string GETDIR(const std::string& title = {}, const std::string& folder = {});
// The folder GETFILE and GETDIR start in when the caller names none: the
// installation's folder, set at start-up. The program's own folder holds no
// user files here. Empty: the picker's own choice.
void setPickerStartFolder(const std::string& folder);
const std::string& pickerStartFolder();
