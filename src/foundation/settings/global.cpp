/*
 * Keeps the program-wide settings and answers questions that depend on them: the temporary folder,
 * the known maps and databases, the relevé editor's field order, window places and the export
 * format. The object is reached through OGLOBAL. Methods that need the ini file or the data
 * folders get them from OACCESS(), and without an access object they leave that part out. Closed
 * and Form also look at aDbfSels, the databases now open.
 */
#include "foundation/settings/global.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "foundation/settings/access.h"
#include "foundation/ui/program_clock.h"
#include "foundation/ui/ui.h"
#include "foundation/office/web_service.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"

namespace {

// Not owned: setOGLOBAL only replaces the pointer, so whoever installs an object must keep it
// alive and delete it.
GLOBAL* g_global = nullptr;

// `ext` must be given in lower case with its dot, as ".dbf", since only the name's own extension
// is lowered.
bool hasExtension(const std::string& name, std::string_view ext)
{
  return codepage::lower(paths::extension(name)) == ext;
}

} // namespace

GLOBAL* OGLOBAL() { return g_global; }
void setOGLOBAL(GLOBAL* global) { g_global = global; }

GLOBAL::GLOBAL()
{
  cProgDir = paths::exeDir();
  std::error_code ec;
  // The overload with an error code returns an empty path on failure instead of throwing out of
  // the constructor.
  cCurDir = paths::withSlash(std::filesystem::current_path(ec).string());
  pauseSeconds = [](int seconds) { programClock().pause(std::chrono::seconds(seconds)); };
}

void GLOBAL::Defaults()
{
  const ACCESS* access = OACCESS();
  if (!access)
    return;
  const IniFile ini(access->cIniFile);
  // The present value serves as the default, so a missing key changes nothing.
  cDelimiter = ini.get("Format", "Delimiter", cDelimiter);
  cDecimal = ini.get("Format", "Decimal", cDecimal);
  // Only the exact text ".T." switches the beep on; any other value means off.
  lBeep = ini.get("Format", "Beep", ".F.") == ".T.";
  cExportDir = paths::withSlash(paths::fromDos(ini.get("directories", "exportdir", "c:\\")));
  nIdentMethod = static_cast<int>(ini.getInt("User", "Identification method", 1));
  nFormatLongLat = static_cast<int>(ini.getInt("User", "Format long/lat", 1));
}

std::string GLOBAL::Webserver() const
{
  return Quadrell::settings().root + "/quadrell/.net/";
}

bool GLOBAL::GetTempDir(std::string* error)
{
  // The private folder under TMP, TEMP or TMPDIR (else /tmp) is the hand-over
  // folder that fieldsync uses too; the ini key is the fall-back root.
  std::string why;
  cTempDir = paths::privateTempDir(&why);
  if (cTempDir.empty() && OACCESS()) {
    // Reached only when the environment gave no usable folder. The reasons of both attempts are
    // joined, so the message shows why each one failed.
    const std::string root = IniFile(OACCESS()->cIniFile).get("Directories", "Tempdir");
    std::string iniWhy;
    if (!root.empty())
      cTempDir = paths::privateTempDirIn(paths::fromDos(root), &iniWhy);
    if (cTempDir.empty() && !iniWhy.empty())
      why += "\r\n" + iniWhy;
  }
  // Success empties the text, even when the first attempt had failed and the ini folder was used.
  if (error)
    *error = cTempDir.empty() ? why : std::string();
  return !cTempDir.empty();
}

void GLOBAL::CleanTempDir()
{
  const std::string dir = paths::withoutSlash(cTempDir);
  // Files are erased below, so an unset, relative or root folder is refused.
  if (dir.empty() || dir.front() != '/' || dir == "/")
    return;
  std::error_code ec;
  // Only the folder itself is searched, not its subfolders. The error codes keep a missing folder
  // or a file that cannot be removed from throwing.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::error_code fileEc;
    if (!entry.is_regular_file(fileEc))
      continue;
    const std::string name = entry.path().filename().string();
    // The globe-viewer file is named "qdgoogleearth": its case may be any.
    const std::string lower = codepage::lower(name);
    if (hasExtension(name, ".dbf") || hasExtension(name, ".cdx") || lower == "qdgoogleearth.kmz" ||
        lower == "qdgoogleearth.kml")
      std::filesystem::remove(entry.path(), fileEc);
  }
}

bool GLOBAL::Closed() const
{
  if (aDbfSels.empty())
    return true;
  ui().alert("Close database(s) first");
  return false;
}

void GLOBAL::Synchronize() const
{
  const ACCESS* access = OACCESS();
  if (access && paths::withSlash(access->cLocQdDir) == paths::withSlash(access->cRemQdDir))
    ui().alert("No need to synchronize because the\r\nlocale and remote data directory are the same");
}

void GLOBAL::ReadMaps()
{
  // Cleared before the early return, so that no maps of an earlier folder remain when there is
  // none now.
  aMaps.clear();
  cDefMap.clear();
  const ACCESS* access = OACCESS();
  if (!access || access->cMapDir.empty())
    return;
  std::error_code ec;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(paths::resolve(access->cMapDir), ec)) {
    const std::string file = paths::fromDisk(entry.path().filename().string());
    if (!hasExtension(file, ".dbf") || codepage::lower(file) == "utm.dbf")
      continue;
    // The four characters cut off are the extension tested above: "EUROPE.DBF" becomes "europe"
    // and then "Europe".
    std::string name = codepage::lower(file.substr(0, file.size() - 4));
    name[0] = codepage::upper(name[0]);
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  aMaps = names;
  if (aMaps.empty())
    return;
  cDefMap = aMaps.front();
  // The ini setting is asked only when there is a choice; a single map is the default by itself,
  // and the first in sorted order stands in for a missing key.
  if (aMaps.size() >= 2)
    cDefMap = IniFile(access->cIniFile).get("Distribution map", "Default", cDefMap);
}

// Builds the folder the database should have and compares it without regard to case. With area
// "C", cRemQdDir "/srv/qd/", folder "Dunes" and name "Coast" it looks for "/srv/qd/dunes/coast/";
// any area but "C" means the local folder. nCurrent counts from 1, with 0 for not found. The
// result points into aDbfNames, so it must not be kept across a change of that list.
const DbEntry* GLOBAL::DbfInfo(const std::string& name, const std::string& folder, const std::string& area)
{
  const ACCESS* access = OACCESS();
  nCurrent = 0;
  if (!access)
    return nullptr;
  const std::string areaDir = area == "C" ? access->cRemQdDir : access->cLocQdDir;
  std::string group = xbase_text::trim(paths::withoutSlash(folder));
  std::string path = paths::withSlash(areaDir);
  if (!group.empty())
    path += group + "/";
  path += xbase_text::trim(name) + "/";
  path = codepage::lower(path);
  for (size_t i = 0; i < aDbfNames.size(); ++i) {
    if (codepage::lower(paths::withSlash(aDbfNames[i].folder)) == path) {
      nCurrent = static_cast<int>(i) + 1;
      return &aDbfNames[i];
    }
  }
  return nullptr;
}

// With the area folder "/srv/qd/", an entry in "/srv/qd/Dunes/Coast" leaves "dunes/coast": "dunes"
// is returned and cFolder becomes "Dunes". An entry directly in the area folder has no slash left,
// and both are empty.
std::string GLOBAL::SetFolder(const DbEntry& entry)
{
  const ACCESS* access = OACCESS();
  std::string path = codepage::lower(paths::withoutSlash(entry.folder));
  const std::string areaDir =
      access ? codepage::lower(paths::withSlash(entry.area == "C" ? access->cRemQdDir : access->cLocQdDir)) : "";
  if (!areaDir.empty() && path.rfind(areaDir, 0) == 0)
    path = path.substr(areaDir.size());
  const size_t slash = path.find('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
  cFolder = folder.empty() ? folder : codepage::upper(folder.substr(0, 1)) + folder.substr(1);
  return folder;
}

void GLOBAL::Perc2Ord()
{
  const ACCESS* access = OACCESS();
  if (!access)
    return;
  const std::string stored = IniFile(access->cIniFile).get("Cover", "Perc2Ord");
  // Without a stored value the present bounds stay, at first kDefaultPerc2Ord.
  if (stored.empty())
    return;
  aPerc2Ord.clear();
  size_t start = 0;
  // The end position itself is still read, so "1,2," gives 1, 2 and 0, as atof turns an empty part
  // into 0.
  while (start <= stored.size()) {
    const size_t comma = stored.find(',', start);
    const std::string part = stored.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    aPerc2Ord.push_back(std::atof(part.c_str()));
    if (comma == std::string::npos)
      break;
    start = comma + 1;
  }
}

void GLOBAL::EditPerc2Ord()
{
  if (perc2OrdDialog)
    perc2OrdDialog();
  else
    Perc2Ord();
}

void GLOBAL::SavePerc2Ord(const std::vector<double>& bounds)
{
  aPerc2Ord = bounds;
  std::string text;
  for (size_t i = 0; i < bounds.size(); ++i) {
    char buf[32];
    // The ini file gets two decimals while aPerc2Ord keeps the full value: 0.126 is read back as
    // 0.13 by Perc2Ord.
    std::snprintf(buf, sizeof(buf), "%.2f", bounds[i]);
    text += (i ? "," : "") + std::string(buf);
  }
  if (const ACCESS* access = OACCESS())
    IniFile(access->cIniFile).set("Cover", "Perc2Ord", text);
}

// The first source that applies gives the order: the form of the first open database, the
// dictionary's positions, the built-in order when aForm is empty, and else aForm.
std::vector<int> GLOBAL::Form(int mode, int fieldCount, const std::vector<int>& formPositions,
                              const std::vector<bool>& hidden) const
{
  std::vector<int> form = aDbfSels.empty() ? std::vector<int>() : aDbfSels.front().form;
  if (!form.empty()) {
    // The stored form may name fields this header table lacks, so numbers outside 1 to fieldCount
    // are dropped.
    form.erase(std::remove_if(form.begin(), form.end(), [&](int n) { return n < 1 || n > fieldCount; }), form.end());
  } else if (std::any_of(formPositions.begin(), formPositions.end(), [](int p) { return p > 0; })) {
    std::vector<std::pair<int, int>> byPosition;
    // Index 0 stands for field 1, so positions {0, 3, 1} give the fields 3, 2. `hidden` may be
    // shorter than the list; fields beyond its end count as visible. The stable sort keeps fields
    // of equal position in table order.
    for (size_t i = 0; i < formPositions.size(); ++i)
      if (formPositions[i] > 0 && !(i < hidden.size() && hidden[i]))
        byPosition.emplace_back(formPositions[i], static_cast<int>(i) + 1);
    std::stable_sort(byPosition.begin(), byPosition.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& p : byPosition)
      form.push_back(p.second);
  } else if (aForm.empty()) {
    // Field 1, the relevé number, is left out and field 6 comes first.
    if (fieldCount >= 6)
      form.push_back(6);
    // Eight fields give 6, 2, 3, 4, 5, 7, 8.
    for (int n = 2; n <= fieldCount; ++n)
      if (n != 6)
        form.push_back(n);
  } else {
    form = aForm;
    if (nFormLen >= 0 && form.size() > static_cast<size_t>(nFormLen))
      form.resize(static_cast<size_t>(nFormLen));
    // Added after the cut to nFormLen, so these fields appear whatever that length is: with 39
    // fields, 37, 38 and 39 follow.
    for (int n = 37; n <= fieldCount; ++n)
      form.push_back(n);
  }
  if (mode == 1)
    form.insert(form.begin(), 1);
  return form;
}

// The latest choice wins and the other sign gives way: choosing "," here turns a decimal "," into
// ".", while chooseDecimal turns a delimiter "," into ";".
void NumberFormat::chooseDelimiter(const std::string& d)
{
  delimiter = d;
  if (d == "," && decimal == ",")
    decimal = ".";
}

void NumberFormat::chooseDecimal(const std::string& d)
{
  decimal = d;
  if (d == "," && delimiter == ",")
    delimiter = ";";
}

// Each rectangle lists top, left, width and height. A frame from 0,0 to 1000,700 gives nWinWidth
// 992 and nWinHeigth 721: the selection window starts at 767 and the species window at 737, both
// ending at 992, and the header window spans 2 to 735, just left of the species window.
DefaultWindows GLOBAL::DefWindows(int frameLeft, int frameTop, int frameRight, int frameBottom)
{
  nWinWidth = frameRight - frameLeft - 8;
  nWinHeigth = frameBottom - frameTop + 21;
  DefaultWindows w;
  w.selection = {1, nWinWidth - 225, 225, nWinHeigth - 125};
  w.header = {1, 2, nWinWidth - 259, nWinHeigth - 125};
  w.species = {40, nWinWidth - 255, 255, nWinHeigth - 165};
  return w;
}

NumberFormat GLOBAL::StoredFormat() const
{
  static const char* const kDelimiters[] = {",", "\t", ";", " "};
  static const char* const kDecimals[] = {".", ","};
  NumberFormat f{kDelimiters[0], kDecimals[0]};
  if (const ACCESS* access = OACCESS()) {
    const IniFile ini(access->cIniFile);
    const std::string d = ini.get("Format", "Delimiter", cDelimiter);
    const std::string p = ini.get("Format", "Decimal", cDecimal);
    // Only a listed option is taken over, so a stored "|" leaves the "," set above.
    for (const char* option : kDelimiters)
      if (d == option)
        f.delimiter = option;
    for (const char* option : kDecimals)
      if (p == option)
        f.decimal = option;
  }
  return f;
}

void GLOBAL::SaveFormat(const NumberFormat& format)
{
  cDelimiter = format.delimiter;
  cDecimal = format.decimal;
  if (const ACCESS* access = OACCESS()) {
    IniFile ini(access->cIniFile);
    ini.set("Format", "Delimiter", format.delimiter);
    ini.set("Format", "Decimal", format.decimal);
  }
}
