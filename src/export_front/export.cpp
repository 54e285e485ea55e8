/*
 * Runs one export by its number, from the selection check to the status line naming the files
 * written. EXPORT::New resets the object, remembers the open database and its browse position, and
 * scans the selected databases for the field lists the dialogs offer. runMethod then finds the
 * export's entry and starts its run function or its option dialog. Because the scan closes
 * databases, reopenBefore brings the earlier state back after the scan and again at the end. The
 * export_front functions serve the stored character set, labels and the search for new files.
 */
#include "export_front/export.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "databases/checkstruct.h"
#include "databases/opendatabase.h"
#include "export/text_export.h"
#include "export_front/export_writers.h"
#include "foundation/settings/access.h"
#include "foundation/log/errors.h"
#include "foundation/settings/global.h"
#include "foundation/text/locale_info.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/browse.h"
#include "releves/selection.h"
#include "releves/selection_walker.h"

namespace {

// Export numbers with their own rules: 21 scans nothing and speaks Dutch,
// 32 runs without a selection.
constexpr int kKartoba = 21;
constexpr int kHandheldProject = 32;
constexpr int kQuadrellDatabase = 1;
constexpr int kUnderConstruction = 15;
constexpr int kEspresso = 8;
using text_export::kMaxMatrixReleves;
// Header fields from this position on are the user-defined ones; the species
// table's from position 5; the cumulative species list stops at 7 entries.
constexpr size_t kHeaderCore = 36;
// Counted from zero, so index 4 is the fifth field.
constexpr size_t kSpeciesCore = 4;
// The limit holds for added fields only; the first database's list is taken over whole.
constexpr size_t kMaxCumAbuFlds = 7;

bool hasField(const std::vector<DbfField>& list, const std::string& name)
{
  return std::any_of(list.begin(), list.end(), [&](const DbfField& f) { return f.name == name; });
}

// Only the dictionary's name is converted here, so the caller must pass upperName already in upper
// case.
bool hasDefinition(const DictGroup& list, const std::string& upperName)
{
  return std::any_of(list.begin(), list.end(), [&](const DictEntry& e) {
    const XbValue& name = dict::at(e, dict::kFieldName);
    return name.isText() && codepage::upper(name.asText()) == upperName;
  });
}

// The dict positions count from 1 and the entry's elements from 0, hence the - 1 on each.
DictEntry pseudoField(const std::string& name, char type, int length, const std::string& label)
{
  DictEntry entry(dict::kHidden);
  entry[dict::kFileNr - 1] = XbValue::number(dict::kHeaderGroup);
  entry[dict::kFieldName - 1] = XbValue::text(name);
  entry[dict::kFieldType - 1] = XbValue::text(std::string(1, type));
  entry[dict::kFieldLen - 1] = XbValue::number(length);
  entry[dict::kFieldDec - 1] = XbValue::number(0);
  entry[dict::kCaption - 1] = XbValue::text(label);
  return entry;
}

// The folder an export starts in when the export folder is gone. The drive
// root of the system's first platform is no folder a user may write here,
// so the home folder takes its place.
std::string fallbackFolder()
{
  const char* home = std::getenv("HOME");
  return home && paths::isDir(home) ? paths::withSlash(home) : std::string("C:\\");
}

} // namespace

namespace export_front {

// kDefaultEncoding is a position in this list counted from 1, so reordering the list changes the
// default.
const std::vector<std::string>& encodings()
{
  static const std::vector<std::string> kEncodings = {
      "ISO-8859-1 (Western)",          "ISO-8859-2 (Central European)", "ISO-8859-3 (South European)",
      "ISO-8859-4 (Baltic)",           "ISO-8859-5 (Cyrillic)",         "ISO-8859-7 (Greek)",
      "ISO-8859-9 (Turkish)",          "ISO-8859-10 (Nordic)",          "ISO-8859-13 (Baltic)",
      "ISO-8859-14 (Celtic)",          "ISO-8859-15 (Western)",         "ISO-8859-16 (Romanian)",
      "Windows-1250 (Central Europe)", "Windows-1251 (Cyrillic)",       "Windows-1252 (Latin 1)",
      "Windows-1253 (Greek)",          "Windows-1254 (Turkish)",        "Windows-1255 (Hebrew)",
      "Windows-1256 (Arabic)",         "Windows-1257 (Baltic)",         "Windows-1258 (Vietnam)"};
  return kEncodings;
}

// Nothing stored gives the list's default; "Windows-1252 (Latin 1)" is returned as stored; a bare
// "ISO-8859-1" gives DEFAULTENCODING() instead.
std::string storedEncoding()
{
  const ACCESS* access = OACCESS();
  const std::string stored =
      access && !access->cIniFile.empty() ? IniFile::read(access->cIniFile, "Preferences", "ISO_character_set") : "";
  if (stored.empty())
    return encodings()[kDefaultEncoding - 1];
  // A stored value without the descriptive part is from an older installation.
  return stored.find('(') == std::string::npos ? DEFAULTENCODING() : stored;
}

void storeEncoding(const std::string& characterSet)
{
  if (const ACCESS* access = OACCESS(); access && !access->cIniFile.empty())
    IniFile::write(access->cIniFile, "Preferences", "ISO_character_set", characterSet);
}

// The modes for which scanDatabase also merges the complete header and species field lists; the
// others get only the common header definitions.
bool growsCumulative(int mode)
{
  static const int kModes[] = {1, 2, 5, 6, 8, 20, 22, 25, 32, 34, 36, 40};
  return std::find(std::begin(kModes), std::end(kModes), mode) != std::end(kModes);
}

// Goes by file time alone, so a file another program changed meanwhile is listed too. With a start
// at 10:00:05, a file stamped 10:00:04 still counts. A folder that cannot be opened gives an empty
// list.
std::vector<std::string> filesWrittenSince(const std::string& folder, std::filesystem::file_time_type since)
{
  // File times may lag the clock by a tick of the file system's own.
  constexpr auto kTimeSlack = std::chrono::seconds(1);
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(paths::resolve(paths::fromDos(folder)), ec)) {
    std::error_code fileError;
    if (entry.is_regular_file(fileError) && entry.last_write_time(fileError) >= since - kTimeSlack && !fileError)
      files.push_back(paths::fromDisk(entry.path().filename().string()));
  }
  // A directory iterator promises no order, so the names are sorted for the message.
  std::sort(files.begin(), files.end());
  return files;
}

// Only lengthens: a text already at `width` or beyond is returned uncut.
std::string padded(const std::string& text, size_t width)
{
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// The caption comes first, then the field name; the label is empty when neither holds text.
std::string fieldLabel(const DictEntry& entry)
{
  const XbValue& caption = dict::at(entry, dict::kCaption);
  std::string label = caption.isText() ? xbase_text::trim(caption.asText()) : std::string();
  if (label.empty() && dict::at(entry, dict::kFieldName).isText())
    label = xbase_text::trim(dict::at(entry, dict::kFieldName).asText());
  return label;
}

} // namespace export_front

EXPORT::EXPORT() : aEncoding(export_front::encodings()) {}

bool EXPORT::selectionEmpty() const
{
  const SELECTION* selection = OSELECT();
  return !selection || !selection->isOpen() || selection->count() == 0;
}

// Once past the selection check, finish runs whether or not the export did, so the databases and
// the export folder setting are always dealt with.
EXPORT& EXPORT::New(int mode)
{
  nMode = mode;
  // The scan appends to these lists and takes a size of 1 to mean the first database, so they must
  // start empty.
  aSelDbfs.clear();
  aCumHabFlds.clear();
  aCumAbuFlds.clear();
  aComHabFlds.clear();
  aCombine = {};
  aHabPicks.clear();
  aEcoPicks.clear();
  aChart.reset();
  aEncoding = export_front::encodings();
  ui().processEvents();
  GLOBAL* g = OGLOBAL();
  if (!g)
    return *this;
  // The replacement lasts beyond this run, because finish writes cExportDir to the ini file.
  if (!paths::isDir(paths::fromDos(g->cExportDir)))
    g->cExportDir = fallbackFolder();
  // The first element is the target folder. reportWritten expects the file name as the second, so
  // with this one alone it reports nothing.
  aInfo = {XbValue::text(export_front::padded(g->cExportDir))};
  if (selectionEmpty() && nMode != kHandheldProject) {
    ui().stop(nMode == kKartoba ? "Er zijn geen opnamen geselecteerd" : "No releves have been selected");
    return *this;
  }
  // A copy, since the list must outlive the scan. The browse position is kept only with exactly
  // one database open, the one case in which reopenBefore reopens anything.
  const std::vector<DbEntry> openBefore = g->aDbfSels;
  DbStatus browseBefore;
  if (openBefore.size() == 1 && g->statusHost) {
    browseBefore.headerRecno = g->statusHost->headerRecno();
    browseBefore.filterOn = g->statusHost->filterOn();
    browseBefore.sortPosition = g->statusHost->sortPosition();
    browseBefore.saved = true;
  }
  // Taken from the file clock so it compares directly with file times, and before any writer can
  // run.
  const auto started = std::filesystem::file_time_type::clock::now();
  if (nMode != kKartoba) {
    ui().meter("Scanning databases...", "", [&](Meter& meter) { Scan(meter); });
    // The scan closed the databases it read: the browse comes back, on its
    // relevé, while the option dialog is open.
    reopenBefore(openBefore, browseBefore);
  }
  if (aSelDbfs.empty() && nMode != kKartoba && nMode != kHandheldProject)
    ui().stop("Selected releves not found");
  else
    runMethod();
  finish(openBefore, browseBefore);
  reportWritten(started);
  return *this;
}

// Leaves lExported telling whether something was exported, which reportWritten needs. An unknown
// number, or an entry with no writer named, ends without a message.
void EXPORT::runMethod()
{
  const ExportWriterEntry* entry = export_writers::find(nMode);
  if (!entry)
    return;
  if (nMode == kUnderConstruction) {
    ui().info("Under construction");
    return;
  }
  if (!*entry->writer)
    return;
  // An export without a dialog of its own asks what it needs itself.
  if (!*entry->dialog && entry->run) {
    SilentMeter meter;
    entry->run(*this, meter);
    lExported = true;
    return;
  }
  // Checked before the dialog opens: 2044 relevés pass, 2045 are refused. The message spells the
  // number out, so it must change together with kMaxMatrixReleves.
  if (nMode == kEspresso && OSELECT() && OSELECT()->count() > kMaxMatrixReleves) {
    ui().stop("Sorry, the maximum number of releves you can export for ESPRESSO/TAB/TABWIN is 2044");
    return;
  }
  const export_writers::OptionDialog* show = export_writers::dialog(entry->dialog);
  // Both the run function and a dialog registered under the entry's name are needed. The message
  // uses the menu text, or the method name when that is empty.
  if (!entry->run || !show) {
    const std::string name = *entry->menuText ? entry->menuText : entry->method;
    ui().info("The export \"" + name + "\" is not available in this version of the program.");
    return;
  }
  // The dialog gets the entry and its answer decides whether this counts as exported. For
  // kQuadrellDatabase a success also rereads the list of databases.
  lExported = (*show)(*this, *entry);
  if (nMode == kQuadrellDatabase && lExported)
    if (GLOBAL* g = OGLOBAL())
      g->ReadDatabases();
}

// Needs OGLOBAL() to exist, which New has checked before either call. With no database or several
// open before, only the list is restored and nothing is reopened.
void EXPORT::reopenBefore(const std::vector<DbEntry>& openBefore, const DbStatus& browseBefore)
{
  GLOBAL* g = OGLOBAL();
  if (WorkArea* sel = Workspace::instance().area("sel"))
    sel->goTop();
  g->aDbfSels = openBefore;
  if (openBefore.size() != 1)
    return;
  // The browse's own reopening hook is used when it is set; otherwise the database is opened
  // directly.
  if (BROWSE::reopenDatabase) {
    BROWSE::reopenDatabase();
  } else {
    DbEntry entry = openBefore.front();
    OPENDATABASE_(entry);
  }
  if (browseBefore.saved && g->statusHost) {
    g->statusHost->goToHeaderRecno(browseBefore.headerRecno);
    g->statusHost->restoreFilterAndSort(browseBefore.filterOn, browseBefore.sortPosition);
  }
}

// kKartoba skips the reopening because it never scanned, but the export folder is saved for it as
// well.
void EXPORT::finish(const std::vector<DbEntry>& openBefore, const DbStatus& browseBefore)
{
  GLOBAL* g = OGLOBAL();
  if (nMode != kKartoba) {
    reopenBefore(openBefore, browseBefore);
    if (ERRORS* log = OERRORS(); log && log->oWnd)
      log->SetFocus();
  }
  if (const ACCESS* access = OACCESS(); access && !access->cIniFile.empty())
    IniFile::write(access->cIniFile, "Directories", "ExportDir", g->cExportDir);
}

void EXPORT::reportWritten(std::filesystem::file_time_type since) const
{
  // Only exports whose dialog names an output file write into the target folder.
  if (!lExported || aInfo.size() < 2 || !aInfo[0].isText() || !aInfo[1].isText())
    return;
  // New padded the folder with blanks, so it is trimmed before the slash is added.
  const std::string folder = paths::withSlash(xbase_text::trim(aInfo[0].asText()));
  const std::vector<std::string> files = export_front::filesWrittenSince(folder, since);
  if (files.empty())
    return;
  std::string names;
  for (const std::string& file : files)
    names += (names.empty() ? "" : ", ") + file;
  const long count = OSELECT() ? OSELECT()->count() : 0;
  ui().statusText("Written to " + folder + ": " + names + " (" + std::to_string(count) +
                  (count == 1 ? " selected releve)" : " selected releves)"));
}

void EXPORT::Scan(Meter& meter)
{
  SelectionWalker walker(&meter);
  walker.walkDatabases([&](const SelectedReleve&, const DbEntry& entry, bool) { scanDatabase(entry); });
}

// Expects the walker to have the database's tables open as "hab" and "abu". One lacking either is
// left out of aSelDbfs; when none remains, New tells the user that the relevés were not found.
void EXPORT::scanDatabase(const DbEntry& entry)
{
  const WorkArea* hab = Workspace::instance().area("hab");
  const WorkArea* abu = Workspace::instance().area("abu");
  if (!hab || !abu)
    return;
  // Added before the lists grow, because both grow functions recognise the first database by a
  // count of 1.
  aSelDbfs.push_back({codepage::upper(entry.name), entry.area, entry.folder});
  if (export_front::growsCumulative(nMode))
    growCumulative(hab->fields(), abu->fields());
  growCommon(hab->fields());
}

// The first database gives the complete lists. Later ones add only fields past the core whose
// names are new, so their core fields are taken to be covered already.
void EXPORT::growCumulative(const std::vector<DbfField>& header, const std::vector<DbfField>& species)
{
  if (aSelDbfs.size() == 1) {
    aCumHabFlds = header;
    aCumAbuFlds = species;
    return;
  }
  for (size_t i = kHeaderCore; i < header.size(); ++i)
    if (!hasField(aCumHabFlds, header[i].name))
      aCumHabFlds.push_back(header[i]);
  // With 6 species fields so far and a database bringing 2 new ones, only the first is added, as
  // the list is then at 7.
  for (size_t i = kSpeciesCore; i < species.size() && aCumAbuFlds.size() < kMaxCumAbuFlds; ++i)
    if (!hasField(aCumAbuFlds, species[i].name))
      aCumAbuFlds.push_back(species[i]);
}

// The first database's definitions come from ADJUSTSTRUCT with the header group of the dictionary,
// or an empty group when the dictionary is too short. Later databases add a definition for each
// user-defined field not yet named.
void EXPORT::growCommon(const std::vector<DbfField>& header)
{
  if (aSelDbfs.size() == 1) {
    const GLOBAL* g = OGLOBAL();
    const DictGroup dictionary = g && g->aDict.size() >= static_cast<size_t>(dict::kHeaderGroup)
                                     ? g->aDict[dict::kHeaderGroup - 1]
                                     : DictGroup{};
    aComHabFlds = ADJUSTSTRUCT("hab", checkstruct::kLaterDiffers, dictionary, static_cast<int>(kHeaderCore));
    return;
  }
  for (size_t i = kHeaderCore; i < header.size(); ++i)
    if (!hasDefinition(aComHabFlds, codepage::upper(header[i].name)))
      aComHabFlds.push_back(EXTENDHABDEF(header[i]));
}

// Adds entries for values that are no stored header fields. Each call adds them again, so it
// belongs once after a scan.
void EXPORT::ComHabFlds(bool chart)
{
  aComHabFlds.push_back(pseudoField("NR_OF_SPEC", 'N', 3, "Number of species"));
  // Inserted one after the other at position 7, so the list reads year, month, day from there.
  const size_t at = std::min<size_t>(6, aComHabFlds.size());
  aComHabFlds.insert(aComHabFlds.begin() + static_cast<long>(at), pseudoField("_DAY_", 'C', 2, "Day"));
  aComHabFlds.insert(aComHabFlds.begin() + static_cast<long>(at), pseudoField("_MONTH_", 'C', 2, "Month"));
  aComHabFlds.insert(aComHabFlds.begin() + static_cast<long>(at), pseudoField("_YEAR_", 'C', 4, "Year"));
  // Index 37 counts the three date entries inserted above, so it is the entry that stood at index
  // 34 before them. Changing the insertions changes which one is dropped.
  if (chart && aComHabFlds.size() >= 38)
    aComHabFlds.erase(aComHabFlds.begin() + 37);
}

// True means too many columns, so the caller must not go on. Only format 2 is limited: 240 relevés
// with 12 parameters make 252 and pass, while 13 parameters make 253 and are refused. Without an
// open selection table the relevés count as 0.
bool CHECKMAXCOLS(int format, int ecoFields)
{
  // The column room of the older spreadsheet files, less the table's own four columns.
  constexpr long kMaxColumns = 252;
  const WorkArea* sel = Workspace::instance().area("sel");
  const long releves = sel ? static_cast<long>(sel->recCount()) : 0;
  if (format != 2 || releves + ecoFields <= kMaxColumns)
    return false;
  ui().alert("The total number of columns may not exceed 256\n(= # of selected releves + # of selected ecological parameters)");
  return true;
}

// New does the whole run, so the object is needed no longer than this call.
void EXPORT_(int mode)
{
  EXPORT exporter;
  exporter.New(mode);
}
