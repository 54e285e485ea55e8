/*
 * Prepares and surrounds a run of the external identification programs ASSOCIA (nProg 1) and
 * SynDiaT (nProg 2). The constructor looks at the selected databases, and Run finds the program,
 * limits the open database to its selection and opens the matching dialog, which calls back to
 * check and store its options. For the run itself, prepareWork must come first because it sets the
 * work folder that the file helpers write to, and endWork clears up after it. Settings pass
 * through the ini file, one section for each program.
 */
#include "identification/identify.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "databases/opendatabase.h"
#include "exchange/exp_cornell.h"
#include "foundation/settings/access.h"
#include "foundation/files/file_functions.h"
#include "foundation/settings/global.h"
#include "foundation/office/myrun.h"
#include "foundation/text/text_functions.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/selection.h"

namespace {

constexpr const char* kCornellFile = "qdexport.cc!";
constexpr const char* kAssociaCommand = "associa.dat";
constexpr const char* kSyndiatCommand = "syndiat.cmd";
// ASSOCIA writes about 41 bytes of class.out per relevé: the progress measure.
constexpr long kClassOutBytesPerReleve = 41;

std::string iniFile() { return OACCESS() ? OACCESS()->cIniFile : std::string(); }

std::string iniGet(const char* section, const char* key, const std::string& def)
{
  return IniFile::read(iniFile(), section, key, def);
}

void iniSet(const char* section, const char* key, const std::string& value)
{
  IniFile::write(iniFile(), section, key, value);
}

// An invalid folder becomes "C:\", as the dialogs have always shown it.
std::string validFolder(const std::string& folder)
{
  return !folder.empty() && paths::isDir(paths::fromDos(folder)) ? folder : "C:\\";
}

// Looks at the file name alone and ignores case, so a launcher given with its full folder is
// recognised too.
bool isWine(const std::string& launcher)
{
  const std::string name = codepage::lower(paths::fileName(launcher));
  return name == "wine" || name == "wine64";
}

// The result is ignored on purpose of the callers' lists: a file that does not exist is simply
// passed over.
void erase(const std::string& path) { std::remove(paths::toDisk(paths::resolve(path)).c_str()); }

} // namespace

// Empty until installIdentifyDialogs fills them. Run tests them before each call, so without
// dialogs it opens nothing.
std::function<void(IDENTIFY&)> IDENTIFY::dialogAssocia;
std::function<void(IDENTIFY&)> IDENTIFY::dialogSyndiat;

IDENTIFY::IDENTIFY(const std::string& databaseFolder)
{
  const GLOBAL* g = OGLOBAL();
  const ACCESS* access = OACCESS();
  nProg = g && g->nIdentMethod == 2 ? 2 : 1;
  // A missing GLOBAL and an empty selection count as multiple too. That is why the code under
  // !lMultipleDbfs may use g and front() without testing them.
  lMultipleDbfs = !g || g->aDbfSels.size() != 1;
  lGo = true;
  if (lMultipleDbfs && access && access->nLevel != 0)
    lGo = false;
  if (!lMultipleDbfs) {
    const std::string folder = databaseFolder.empty() ? g->aDbfSels.front().folder : databaseFolder;
    cAssFile = paths::join(paths::fromDos(folder), nProg == 1 ? "associa" : "syndiat");
  }
  if (SELECTION* selection = OSELECT())
    lSelected = !selection->RelevesOfOpen().empty();
}

// Any number other than 2 reads the ASSOCIA section. A timeout of zero or less does not mean
// unlimited: it falls back to 3600 seconds, one hour.
ProgramSetting IDENTIFY::programSetting(int program)
{
  const char* section = program == 2 ? "SYNDIAT" : "ASSOCIA";
  ProgramSetting s;
  s.program = iniGet(section, "Program", "");
  s.launcher = iniGet(section, "Launcher", "");
  s.version = static_cast<int>(xbase_text::val(iniGet(section, "Version", "")));
  const double timeout = xbase_text::val(iniGet(section, "TimeOut", "3600"));
  s.timeoutSeconds = timeout > 0 ? timeout : 3600;
  return s;
}

// Absent ini entries get the fallbacks given here, among them method 3, the one whose results can
// be stored. The diagnostic choice has no entry, so it is not remembered between dialogs.
AssociaOptions IDENTIFY::readAssociaOptions()
{
  AssociaOptions o;
  const GLOBAL* g = OGLOBAL();
  o.method = static_cast<int>(xbase_text::val(iniGet("ASSOCIA", "Method", "3")));
  // Only the exact text "1" switches a flag on; "yes" or "true" reads as off.
  o.ignoreAbsent = iniGet("ASSOCIA", "IgnAbsSpec", "1") == "1";
  o.presenceWeight = xbase_text::val(iniGet("ASSOCIA", "PresWeight", "1"));
  o.extraWeight = xbase_text::val(iniGet("ASSOCIA", "ExtWeight", "0"));
  o.power = xbase_text::val(iniGet("ASSOCIA", "Power", "0.6"));
  o.maxDifference = static_cast<int>(xbase_text::val(iniGet("ASSOCIA", "MaxDif", "20")));
  o.alternatives = static_cast<int>(xbase_text::val(iniGet("ASSOCIA", "Altern", "10")));
  o.system = iniGet("ASSOCIA", "System", "PG-01-43");
  o.save = iniGet("ASSOCIA", "Opslaan", "0") == "1";
  o.folder = validFolder(iniGet("ASSOCIA", "Directory", g ? g->cExportDir : std::string()));
  return o;
}

// The keys must stay equal to those in readAssociaOptions, or a setting would fall back to its
// default at the next start. Weights are written with two decimals, as the spin boxes show them.
void IDENTIFY::writeAssociaOptions(const AssociaOptions& o)
{
  iniSet("ASSOCIA", "Method", std::to_string(o.method));
  iniSet("ASSOCIA", "IgnAbsSpec", o.ignoreAbsent ? "1" : "0");
  iniSet("ASSOCIA", "PresWeight", xbase_text::numberText(o.presenceWeight, 2));
  iniSet("ASSOCIA", "ExtWeight", xbase_text::numberText(o.extraWeight, 2));
  iniSet("ASSOCIA", "Power", xbase_text::numberText(o.power, 2));
  iniSet("ASSOCIA", "MaxDif", std::to_string(o.maxDifference));
  iniSet("ASSOCIA", "Altern", std::to_string(o.alternatives));
  iniSet("ASSOCIA", "System", o.system);
  iniSet("ASSOCIA", "Opslaan", o.save ? "1" : "0");
  iniSet("ASSOCIA", "Directory", o.folder);
}

SyndiatOptions IDENTIFY::readSyndiatOptions()
{
  SyndiatOptions o;
  const GLOBAL* g = OGLOBAL();
  o.system = iniGet("SYNDIAT", "Systeem", "");
  o.options = iniGet("SYNDIAT", "Opties", "");
  o.batch = iniGet("SYNDIAT", "Batch", "1") == "1";
  o.store = static_cast<int>(xbase_text::val(iniGet("SYNDIAT", "Aantal", "2")));
  o.save = iniGet("SYNDIAT", "Opslaan", "0") == "1";
  o.folder = validFolder(iniGet("SYNDIAT", "Directory", g ? g->cExportDir : std::string()));
  return o;
}

void IDENTIFY::writeSyndiatOptions(const SyndiatOptions& o)
{
  // The keys must match readSyndiatOptions. They differ from those of the other section: the
  // system is Systeem here and System there.
  iniSet("SYNDIAT", "Systeem", o.system);
  iniSet("SYNDIAT", "Opties", o.options);
  iniSet("SYNDIAT", "Batch", o.batch ? "1" : "0");
  iniSet("SYNDIAT", "Aantal", std::to_string(o.store));
  iniSet("SYNDIAT", "Opslaan", o.save ? "1" : "0");
  iniSet("SYNDIAT", "Directory", o.folder);
}

std::vector<std::string> IDENTIFY::associaSystems() const
{
  const ACCESS* access = OACCESS();
  return identify_files::referenceSystems({access ? access->cIdentDir : std::string()}, "sys");
}

// Searches the program's folder and the user folder that belongs to it. Relies on cProgram, which
// Run sets before it opens a dialog.
std::vector<std::string> IDENTIFY::syndiatSystems(const std::string& extension) const
{
  const std::string folder = paths::folderOf(paths::fromDos(cProgram));
  const std::string user = identify_files::USERPATH(folder);
  std::vector<std::string> folders = {folder};
  // Both sides get a closing slash before they are compared, so the same folder written in two
  // ways is not searched twice.
  if (user.empty() || paths::withSlash(paths::fromDos(user)) != paths::withSlash(folder))
    folders.push_back(user);
  return identify_files::referenceSystems(folders, extension);
}

bool IDENTIFY::checkAssociaOptions(const AssociaOptions& o) const
{
  // Only the lines of method 3 are read back; another method would clear
  // earlier results and store nothing.
  if (o.method != 3) {
    ui().alert("The results of method " + std::to_string(o.method) +
               " cannot be stored. Choose method 3 (Combined, normalised incompl. & weird species).");
    return false;
  }
  // refusedName answers with the message to show; an empty answer means the name is accepted.
  const std::string refused = identify_files::refusedName(o.system, "reference system");
  if (!refused.empty()) {
    ui().alert(refused);
    return false;
  }
  return true;
}

// Opens the dialog only after the program has been found. With several databases ASSOCIA starts
// without a filter; with one, the releves are filtered first and the filter is taken off again at
// the end.
void IDENTIFY::Run()
{
  const GLOBAL* g = OGLOBAL();
  const ACCESS* access = OACCESS();
  if (!g || g->aDbfSels.empty())
    return;
  const DbEntry& first = g->aDbfSels.front();
  // AllowEdit is asked only for a single database with an ACCESS object; otherwise the number is 3
  // at once. A refusal gives 0, so nothing is stored by default.
  nStore = lMultipleDbfs || !access || access->AllowEdit(first.name, first.area) ? 3 : 0;
  lSave = false;
  cWriteDir = g->cExportDir;
  // Kept as a member because isWineLauncher and seenPath read the launcher from it later.
  m_setting = programSetting(nProg);
  cProgram = m_setting.program;
  lAssocia = !cProgram.empty() && paths::isFile(paths::fromDos(cProgram));
  if (nProg == 1 && lAssocia) {
    // A version in the ini file goes before the year of the program file's date. Version 2005 sets
    // lAssocia2005 but not lAssocia2006; 2006 or later sets both.
    const int year = m_setting.version > 0 ? m_setting.version : FILEDATE(paths::fromDos(cProgram)).year();
    lAssocia2006 = year >= 2006;
    lAssocia2005 = year >= 2005;
  }
  if (!lAssocia) {
    if (nProg == 1)
      ui().alert("For synsystematic identification ASSOCIA.EXE is required\n"
                 "Give its location as Program in the section [ASSOCIA] of the program's ini file.");
    else
      ui().info("Voor synsystematische identificatie is SynDiaT vereist.\n"
                "Geef de plaats van het programma op als Program in de sectie [SYNDIAT] van het ini-bestand.");
    return;
  }
  if (lMultipleDbfs) {
    if (nProg == 2)
      ui().alert("SynDiaT not supported here");
    else if (dialogAssocia)
      dialogAssocia(*this);
    return;
  }
  SELECTION* selection = OSELECT();
  // The filter has to hold during the whole run. The dialogs block until they close, so
  // ClearFilter below comes after the work, and also after the alert for an empty selection.
  lSelected = selection && selection->FilterOpen();
  if (!lSelected)
    ui().alert("For identification select releves in active database first");
  else if (nProg == 1 && dialogAssocia)
    dialogAssocia(*this);
  else if (nProg == 2 && dialogSyndiat)
    dialogSyndiat(*this);
  ClearFilter();
}

void IDENTIFY::ClearFilter()
{
  if (SELECTION* selection = OSELECT()) {
    selection->RestoreFilter();
    selection->RefreshDbf();
  }
}

// Chooses the work folder and empties it of known result and command files. With `save` that is
// the user's folder, where only the listed names are erased; otherwise it is a new temporary
// folder that endWork removes whole.
bool IDENTIFY::prepareWork(bool save, const std::string& folder)
{
  m_created.clear();
  m_privateWork = !save;
  if (save) {
    m_work = paths::withSlash(paths::fromDos(folder));
  } else {
    // A private folder of this run: nobody else's files are read or erased.
    const GLOBAL* g = OGLOBAL();
    std::string pattern = paths::toDisk(paths::join(g ? g->cTempDir : std::string("/tmp/"), "identXXXXXX"));
    // mkdtemp replaces the six X's in the string itself, so `pattern` must be writable and holds
    // the real name afterwards. On failure m_work becomes empty and the test below reports it.
    m_work = mkdtemp(pattern.data()) ? paths::withSlash(paths::fromDisk(pattern)) : std::string();
  }
  if (m_work.empty() || !paths::isDir(m_work)) {
    ui().alert("Unable to run " + std::string(nProg == 1 ? "Associa" : "SynDiaT") +
               " (can not change to directory '" + folder + "')");
    return false;
  }
  // Results of an earlier run must never be taken for this run's.
  for (const char* name : {"class.out", "typall.out", "type1.out", "test.out", "dummy.txt", "qdexport.sdr",
                           "qdexport.err", kAssociaCommand, kSyndiatCommand, kCornellFile})
    erase(m_work + name);
  return true;
}

// Clears up after a run. Files registered by writeWorkFile go in any case, even in a folder the
// user chose to keep results in.
void IDENTIFY::endWork(const std::vector<std::string>& keptResults)
{
  for (const char* name : {"class.out", "typall.out", "type1.out", "test.out", "dummy.txt", "qdexport.sdr",
                           "qdexport.err"}) {
    // A result stays only if saving is on and the caller names it: with lSave set and class.out
    // listed, class.out remains and test.out is erased.
    const bool kept = lSave && std::find(keptResults.begin(), keptResults.end(), name) != keptResults.end();
    if (!kept)
      erase(m_work + name);
  }
  for (const std::string& path : m_created)
    erase(path);
  if (m_privateWork) {
    // The form with an error code does not throw, so a folder that cannot be removed does not
    // break off the clean-up.
    std::error_code error;
    std::filesystem::remove_all(paths::toDisk(m_work), error);
  }
  m_created.clear();
}

bool IDENTIFY::isWineLauncher() const { return isWine(m_setting.launcher); }

// Translates a path for a program started through Wine, where by default /tmp/a becomes Z:\tmp\a.
// Without Wine, or when the translation fails, the path comes back unchanged. Needs the work
// folder, because the answer is caught in a file there.
std::string IDENTIFY::seenPath(const std::string& path) const
{
  if (!isWine(m_setting.launcher))
    return path;
  // The program sees the path in Windows form.
  const std::string tool = paths::join(paths::folderOf(m_setting.launcher), "winepath");
  const std::string output = m_work + "winepath.txt";
  RunOptions options;
  options.standardOutput = paths::toDisk(output);
  options.timeoutSeconds = 30;
  // The winepath next to the launcher is preferred, so that it belongs to the same Wine
  // installation; the bare name is used when there is none.
  const ProgramRun run =
      ::runProgram({paths::isFile(tool) ? tool : std::string("winepath"), "-w", paths::toDisk(path)}, options);
  std::string text;
  // Read and erased before the exit code is judged, so a failed call leaves no file behind either.
  identify_files::readFile(output, text);
  erase(output);
  const std::vector<std::string> lines = textLines(text);
  return run.started && run.exitCode == 0 && !lines.empty() ? lines.front() : path;
}

// Writes the text byte for byte, without line-end conversion, replacing an earlier file of that
// name.
bool IDENTIFY::writeWorkFile(const std::string& name, const std::string& text)
{
  const std::string path = m_work + name;
  std::ofstream out(paths::toDisk(path), std::ios::binary | std::ios::trunc);
  out << text;
  // Closed before the test, because a full disk may show only when the buffer is flushed.
  out.close();
  if (!out) {
    ui().alert("Unable to write " + path);
    return false;
  }
  // Registered only after a good write; endWork erases what is listed here.
  m_created.push_back(path);
  return true;
}

// Exports the releves for the program to read. Apart from the folder two settings vary:
// lNewSysTable selects transformation 3 instead of 1, and SynDiaT gets eight-character codes.
bool IDENTIFY::CreateCornell(const std::string& folder)
{
  CornellExportOptions options;
  options.folder = folder;
  options.file = kCornellFile;
  options.variant = CornellVariant::Classic;
  options.transformation = lNewSysTable ? 3 : 1;
  options.labelField = "releve_nr";
  options.title = "Identification";
  options.combine.combine = true;
  options.skipEmpty = true;
  options.parameter = 1;
  options.eightCharacterCodes = nProg == 2;
  SilentMeter meter;
  const std::string written = EXP_CORNELL(meter, options);
  // A returned name is not enough; the file must also be there before the export counts as done.
  return !written.empty() && paths::isFile(written);
}
