/*
 * Has an external identification program classify the relevés of the open databases and brings its
 * answers back. Each run exports the relevés to the work folder, writes a command file beside
 * them, starts the program, waits for it and reads its output into the database. ExecAssocia
 * repeats this for each selected database, ExecSyndiat does it once, and both end up in
 * runProgram. They share the open list in GLOBAL, which is narrowed or changed during a run and
 * put back afterwards, so SaveDbStatus has to come before the work and restoreDatabase after it. A
 * true lStop ends the work wherever it is noticed.
 */
#include "identification/identify.h"

#include <algorithm>
#include <memory>

#include "databases/database_windows.h"
#include "databases/opendatabase.h"
#include "releves/browse.h"
#include "foundation/settings/access.h"
#include "foundation/files/file_functions.h"
#include "foundation/settings/global.h"
#include "foundation/office/myrun.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "releves/selection.h"

namespace {

constexpr const char* kAssociaCommand = "associa.dat";
constexpr const char* kSyndiatCommand = "syndiat.cmd";
// Turns the size of class.out into a number of relevés for the meter: 410 bytes mean 10 relevés.
constexpr long kClassOutBytesPerReleve = 41;

// The result of the removal is ignored, so a file that is not there is no error.
void erase(const std::string& path) { std::remove(paths::toDisk(paths::resolve(path)).c_str()); }

const char* programName(int program) { return program == 1 ? "Associa" : "SynDiaT"; }

// Opens the one database of the open list again; the opening may update its entry.
void reopenSingle(GLOBAL& g)
{
  // The list must not be empty. The opening works on a copy, which is written back only when it
  // succeeds.
  DbEntry entry = g.aDbfSels.front();
  if (OPENDATABASE_(entry))
    g.aDbfSels.set(0, entry);
}

} // namespace

// True only when the program ran to a good end. A stop or a failure returns false and also sets
// lStop, which ends the caller's loop over its databases; only a failure shows an alert.
bool IDENTIFY::runProgram(const std::vector<std::string>& arguments, const std::string& commandFile, Meter& meter,
                          bool& lStop, const std::string& input)
{
  std::vector<std::string> argv;
  // A launcher has to come first, as it is then the program that is started and cProgram is its
  // first argument.
  if (!m_setting.launcher.empty())
    argv.push_back(paths::fromDos(m_setting.launcher));
  argv.push_back(paths::fromDos(cProgram));
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  RunOptions options;
  options.folder = paths::toDisk(m_work);
  // The name is appended to m_work as it is, so m_work must end in a separator.
  options.standardInput = input.empty() ? std::string() : paths::toDisk(m_work + input);
  options.timeoutSeconds = m_setting.timeoutSeconds;
  const std::string classOut = m_work + "class.out";
  // Answers whether to go on waiting. lStop is assigned inside the test, so a cancel seen once
  // stays set after the wait has ended.
  options.keepWaiting = [&] {
    if (nProg == 1) {
      const int64_t size = FILESIZE(classOut);
      // Integer division leaves out a half-written last relevé: 100 bytes give 2. A size of zero
      // or less shows 0.
      meter.set(size > 0 ? static_cast<long>(size / kClassOutBytesPerReleve) : 0);
    }
    ui().processEvents();
    return !(lStop = lStop || meter.cancelled());
  };
  // The leading colons choose the free function; without them the member of the same name would be
  // found.
  const ProgramRun run = ::runProgram(argv, options);
  // The command file is the program's own to delete: here it is ours.
  const bool commandLeft = paths::isFile(m_work + commandFile);
  // Whether the program left the file had to be noted before this, because the erase removes the
  // evidence.
  erase(m_work + commandFile);
  // Tested before the failures, so that a user who cancels gets no alert about the exit code of a
  // stopped program.
  if (run.stopped || lStop) {
    lStop = true;
    return false;
  }
  // The first cause that applies is reported. A command file left behind counts as a failure only
  // for program 1 in its 2006 form.
  std::string failure;
  if (!run.started)
    failure = run.error;
  else if (run.timedOut)
    failure = "it did not finish within " + xbase_text::numberText(m_setting.timeoutSeconds, 1) +
              " seconds and was stopped";
  else if (!run.error.empty())
    failure = run.error;
  else if (run.exitCode != 0)
    failure = "it ended with exit code " + std::to_string(run.exitCode);
  else if (commandLeft && nProg == 1 && lAssocia2006)
    failure = "it ended without finishing its command file";
  if (failure.empty())
    return true;
  ui().alert("Unable to run " + std::string(programName(nProg)) + ": " + failure + ".\nNo results were stored.");
  lStop = true;
  return false;
}

bool EXECASSOCIA__(IDENTIFY& identify, Meter& meter, bool& lStop)
{
  meter.set(0);
  ui().processEvents();
  // ASSOCIA from 2006 reads the command file named on its command line; the
  // older versions read it as their standard input.
  if (identify.lAssocia2006)
    return identify.runProgramFor({kAssociaCommand}, meter, lStop, {});
  return identify.runProgramFor({}, meter, lStop, kAssociaCommand);
}

// Names the command file for runProgram separately from the arguments and the input, so it is
// checked and erased whichever way the program receives it.
bool IDENTIFY::runProgramFor(const std::vector<std::string>& arguments, Meter& meter, bool& lStop,
                             const std::string& input)
{
  return runProgram(arguments, kAssociaCommand, meter, lStop, input);
}

// Expects the export to be in the work folder already. A refused folder, an unwritable command
// file or a database that does not open returns false with lStop unchanged, so the caller goes on
// to the next database.
bool IDENTIFY::associaOneDatabase(DbEntry& entry, Meter& meter, bool& lStop)
{
  const ACCESS* access = OACCESS();
  identify_files::AssociaCommand command;
  // The 2006 flag is tested first and wins if both flags are set.
  command.version = lAssocia2006   ? identify_files::AssociaVersion::From2006
                    : lAssocia2005 ? identify_files::AssociaVersion::Of2005
                                   : identify_files::AssociaVersion::Before2005;
  command.identFolder = paths::withSlash(paths::fromDos(access ? access->cIdentDir : std::string()));
  command.system = cSystem;
  command.ignoreAbsent = m_associa.ignoreAbsent;
  command.diagnostic = lSave && lDiagn;
  command.newSystemTable = lNewSysTable;
  command.presenceWeight = m_associa.presenceWeight;
  command.extraWeight = m_associa.extraWeight;
  command.power = m_associa.power;
  command.maxDifference = m_associa.maxDifference;
  command.alternatives = m_associa.alternatives;
  // The reference system's file keeps its own spelling: a case-sensitive disk finds it.
  const std::string systemFile = paths::resolve(command.identFolder + cSystem + ".sys");
  // Cuts the four characters of ".sys": a file found as "pg-2005.sys" gives "pg-2005", even when
  // the user typed "PG-2005".
  command.system = paths::fileName(systemFile).substr(0, paths::fileName(systemFile).size() - 4);
  // Has to follow the lookup of the system file, which uses the folder before this conversion.
  command.identFolder = seenPath(command.identFolder);
  command.workFolder = seenPath(m_work);
  // An empty folder stays empty and an existing separator of either kind is kept.
  for (std::string* folder : {&command.identFolder, &command.workFolder})
    if (!folder->empty() && folder->back() != '\\' && folder->back() != '/')
      *folder += isWineLauncher() ? "\\" : "/";
  const std::string refused = identify_files::refusedName(command.identFolder + command.workFolder, "folder");
  if (!refused.empty()) {
    ui().alert(refused);
    return false;
  }
  if (!writeWorkFile(kAssociaCommand, identify_files::associaCommandFile(command)))
    return false;
  if (!OPENDATABASE_(entry))
    return false;
  // Taken after the opening, which may have updated the entry and with it the folder.
  cAssFile = paths::join(paths::fromDos(entry.folder), "associa");
  if (lStop || !EXECASSOCIA__(*this, meter, lStop))
    return false;
  return ReadAssResults(meter, m_associa.method, m_associa.alternatives, lStop);
}

// True when at least one database had its results stored, even if a later one failed or was
// stopped.
bool IDENTIFY::ExecAssocia(const AssociaOptions& options, Meter& meter)
{
  GLOBAL* g = OGLOBAL();
  SELECTION* selection = OSELECT();
  if (!g || g->aDbfSels.empty() || !checkAssociaOptions(options))
    return false;
  m_associa = options;
  cSystem = options.system;
  lSave = options.save;
  lDiagn = options.diagnostic;
  lNewSysTable = codepage::lower(cSystem) == "pg-2005";
  if (!prepareWork(options.save, options.folder))
    return false;
  if (options.save)
    g->cExportDir = options.folder;
  const std::string writeDir = cWriteDir;
  bool lStop = false, stored = false;
  // The loop needs its own copy, because its body replaces the list in GLOBAL. Entries are taken
  // by reference, so what an opening changes in them goes back into that list at the end.
  std::vector<DbEntry> databases = g->aDbfSels;
  g->SaveDbStatus(true);
  for (DbEntry& entry : databases) {
    if (lStop)
      break;
    // Each database in turn is the only open one while its relevés are identified.
    g->aDbfSels = {entry};
    // The filter is restored even when opening it failed.
    if (!selection || !selection->FilterOpen()) {
      if (selection)
        selection->RestoreFilter();
      continue;
    }
    meter.setText("Executing Associa...");
    const bool written = CreateCornell(m_work);
    selection->RestoreFilter();
    if (!written)
      continue;
    m_created.push_back(m_work + "qdexport.cc!");
    // The call stands before "|| stored" on purpose: the other way round, the first success would
    // keep all later databases from being run.
    stored = associaOneDatabase(entry, meter, lStop) || stored;
    // Removed after each database, so the next one starts without the export of this one.
    erase(m_work + "qdexport.cc!");
  }
  g->aDbfSels = databases;
  if (!g->statusHost && databases.size() == 1 && !Workspace::instance().used("hab"))
    reopenSingle(*g);
  restoreDatabase();
  endWork({"class.out", "typall.out", "type1.out", "test.out"});
  cWriteDir = writeDir;
  return stored;
}

// Works on exactly one open database. The caller owns lStop: if it is already true, the program is
// not started.
bool IDENTIFY::ExecSyndiat(Meter& meter, bool& lStop, const SyndiatOptions& options)
{
  GLOBAL* g = OGLOBAL();
  if (!g || g->aDbfSels.size() != 1)
    return false;
  for (const auto& [name, what] : {std::pair{options.system, "reference system"}, {options.options, "options"}}) {
    const std::string refused = identify_files::refusedName(name, what);
    if (!refused.empty()) {
      ui().alert(refused);
      return false;
    }
  }
  cSystem = options.system;
  lSave = options.save;
  // A value outside the range is moved to its nearest end: 25 becomes 10 and -3 becomes 0.
  nStore = std::clamp(options.store, 0, 10);
  if (!prepareWork(options.save, options.folder))
    return false;
  if (options.save)
    g->cExportDir = options.folder;
  const std::string writeDir = cWriteDir;
  DbEntry entry = g->aDbfSels.front();
  g->SaveDbStatus(true);
  bool stored = false;
  if (CreateCornell(m_work)) {
    m_created.push_back(m_work + "qdexport.cc!");
    identify_files::SyndiatCommand command;
    command.workFolder = seenPath(m_work);
    if (!command.workFolder.empty() && command.workFolder.back() != '\\' && command.workFolder.back() != '/')
      command.workFolder += isWineLauncher() ? "\\" : "/";
    command.system = options.system;
    command.options = options.options;
    command.batch = options.batch;
    // The conditions run from left to right and the first that fails ends the chain, so the
    // program starts only with its command file written and the database open.
    if (identify_files::refusedName(command.workFolder, "folder").empty() &&
        writeWorkFile(kSyndiatCommand, identify_files::syndiatCommandFile(command)) && OPENDATABASE_(entry) &&
        !lStop && runProgram({seenPath(m_work + kSyndiatCommand)}, kSyndiatCommand, meter, lStop))
      stored = ReadSynResults(meter, lStop);
  }
  g->aDbfSels = {entry};
  if (!g->statusHost && !Workspace::instance().used("hab"))
    reopenSingle(*g);
  restoreDatabase();
  endWork({"qdexport.sdr", "qdexport.err"});
  cWriteDir = writeDir;
  return stored;
}

void IDENTIFY::restoreDatabase()
{
  GLOBAL* g = OGLOBAL();
  if (!g)
    return;
  g->RestDbStatus(true);
  // A new header window, which shows the results just stored.
  DatabaseWindows& windows = databaseWindows();
  // The window is renewed only for a single database, without a status host and with both window
  // functions set.
  if (!g->statusHost || g->aDbfSels.size() != 1 || !windows.endBrowse || !windows.showBrowse)
    return;
  DbEntry entry = g->aDbfSels.front();
  windows.endBrowse();
  // The list is filled from the copy before the opening, and again after it with the entry as the
  // opening left it.
  g->aDbfSels = {entry};
  if (OPENDATABASE_(entry)) {
    g->aDbfSels = {entry};
    windows.showBrowse();
  }
}

void IDENTIFY_()
{
  IDENTIFY identify;
  if (identify.lGo)
    identify.Run();
}
