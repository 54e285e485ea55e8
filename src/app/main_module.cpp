#include "app/main_module.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/pgdistrict.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/ui/program_clock.h"
#include "foundation/files/program_ini.h"
#include "foundation/ui/state_changes.h"
#include "foundation/text/text_files.h"
#include "foundation/ui/terminate.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/files/run_log.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/table_log.h"
#include "releves/browse.h"
#include "releves/selection.h"
#include "app/browse_commands.h"
#include "app/browse_status_host.h"
#include "databases/checkstruct.h"
#include "foundation/ui/command_registry.h"
#include "foundation/ui/get_file.h"
#include "app/database_commands.h"
#include "app/dictionary_commands.h"
#include "app/frame_window.h"
#include "app/menu.h"
#include "app/analysis_commands.h"
#include "app/releve_tool_commands.h"
#include "app/mru_list.h"
#include "databases/backup.h"
#include "databases/database_windows.h"
#include "databases/opendatabase.h"
#include "databases/popup_editor.h"
#include "import_front/import.h"
#include "maps/grid_code_install.h"
#include "app/species_commands.h"
#include "databases/tadmin.h"
#include "species/flora.h"

const char* const kFrameTitle = "Quadrell for Windows 2.106";
const char* const kHelpMessage = "Press F1 for Help";

namespace {

// The opener reaches the species lists and the browse through these.
void installDatabaseSeams()
{
  SpeciesListSeam& seam = speciesListSeam();
  seam.set = [](const std::string& list) { return OFLORA() && OFLORA()->Set(list); };
  seam.exists = [](const std::string& list) {
    if (!OFLORA())
      return false;
    const std::string name = codepage::upper(list);
    for (const std::string& known : OFLORA()->aFloras)
      if (codepage::upper(known) == name)
        return true;
    return false;
  };
  seam.isLayer = [] { return OFLORA() && OFLORA()->lIsLayer; };
  DatabaseWindows& windows = databaseWindows();
  windows.showBrowse = [] {
    // A new browse registers itself as OBROWSE() in New, before its windows open.
    BROWSE* browse = WBROWSE();
    browse->New();
    browse->OpenHab();
    announceStateChange(StateChange::Databases);
  };
  windows.openMultiple = [] {
    BROWSE* browse = WBROWSE();
    browse->New();
    browse->OpenMultipleDbfs();
    announceStateChange(StateChange::Databases);
  };
  windows.endBrowse = [] {
    CommandRegistry::instance().run("BROWSE:End");
    CLOSEDATABASE();
  };
  // Closing the header window closes the database; changing the edit mode reopens it.
  BROWSE::closeDatabase = [] { CLOSEDATABASE(); };
  BROWSE::reopenDatabase = [] { REOPENDATABASE(); };
  // Database maintenance adds fields to the open database the importers' way.
  import_front::installDatabaseExtender();
  registerDistrictValidator();
  // The imports and exports beside the maps reach the national grid's codes through the relevé layer.
  installGridCodeLink();
  if (GLOBAL* g = OGLOBAL()) {
    g->statusHost = &browseStatusHost();
    g->extendHabDef = EXTENDHABDEF;
    g->extendAbuDef = EXTENDABUDEF;
  }
}

std::unique_ptr<GLOBAL> g_global;
std::unique_ptr<ACCESS> g_access;
std::unique_ptr<TADMIN> g_admin;
std::unique_ptr<SELECTION> g_selection;
std::unique_ptr<FLORA> g_flora;
FrameWindow* g_frame = nullptr;

// The edition table: the substring sought in the edition text, the exact word
// for the first argument, the flag and the title suffix. Rows are tested in
// this order; a later match replaces the suffix of an earlier one.
struct EditionRow
{
  const char* substring;
  const char* exactWord;
  bool GLOBAL::*flag;
  const char* suffix;
  bool upperCaseText;  // the substring is sought in the upper-cased text
};

const EditionRow kEditions[] = {
    {"SALT", "SALT", &GLOBAL::lSaltVersion, "    [SALT]", false},
    {"VMH", "VMH", &GLOBAL::lVmhVersion, "    [Velmarhuis]", false},
    {"RKQ", "RKQ", &GLOBAL::lRkqVersion, "    [RKQ]", true},
    {"X&K", "X&K", &GLOBAL::lX_KVersion, "    [X&K]", false},
    {"VELDERHOF", "VELDERHOF", &GLOBAL::lVhVersion, "    [Velderhof]", false},
    {"DADUVUZ", "ZUDIDEDO", &GLOBAL::lDaduvuzVersion, "    [Daduvuz]", false},
    {"RIDOZIZEZ", "RIDOZIZEZ", &GLOBAL::lRubusVersion, "    [Rubus]", false},
};

} // namespace

FrameWindow* OWNDMAIN() { return g_frame; }
void setOWNDMAIN(FrameWindow* frame) { g_frame = frame; }

std::string applyEditionWords(const std::string& first, const std::string& second, GLOBAL& global)
{
  if (!first.empty())
    global.cCommandLine += first;
  if (!second.empty())
    global.cCommandLine += " " + second;

  // A first argument that names a folder (a backslash in it, or here an
  // existing folder) is the ini folder, not an edition word.
  std::string edition = second;
  if (second.empty() && !first.empty() && first.find('\\') == std::string::npos && !paths::isDir(first))
    edition = first;
  if (edition.empty())
    return {};

  std::string firstWord = first;
  firstWord.erase(std::remove(firstWord.begin(), firstWord.end(), '/'), firstWord.end());
  firstWord = codepage::upper(firstWord);
  const std::string upperEdition = codepage::upper(edition);

  std::string suffix;
  for (const EditionRow& row : kEditions) {
    const std::string& text = row.upperCaseText ? upperEdition : edition;
    if (text.find(row.substring) != std::string::npos || firstWord == row.exactWord) {
      global.*row.flag = true;
      suffix = row.suffix;
    }
  }
  return suffix;
}

bool startUp(const std::string& first, const std::string& second, std::string& titleSuffix,
             const std::function<void(GLOBAL&, ACCESS&)>& installHooks)
{
  // Run-time options every table operation relies on: shared opening,
  // deleted records hidden, and the text reader's longest line.
  Workspace::instance().hideDeleted = true;
  FLINELEN(2048);
  // Repairs the table engine makes on its own go to the run's log; its
  // lines name files as they are on disk (UTF-8).
  tableLog() = [](const std::string& line) { runLog(codepage::utf8ToAnsi(line)); };

  g_global = std::make_unique<GLOBAL>();
  setOGLOBAL(g_global.get());
  g_admin = std::make_unique<TADMIN>();
  setOADMIN(g_admin.get());
  g_global->reloadPopups = [] { LOADPOPUPS(true); };
  titleSuffix = applyEditionWords(first, second, *g_global);

  g_access = std::make_unique<ACCESS>(first);
  setOACCESS(g_access.get());
  setProgramIniPath(g_access->cIniFile);
  g_global->Defaults();
  // Every batch writes its work tables and message log there: without it
  // the program cannot run safely, so it stops here and says why.
  std::string tempError;
  if (!g_global->GetTempDir(&tempError)) {
    ui().stop("Quadrell cannot start: there is no usable temporary folder.\r\n" + tempError +
              "\r\nSet TMP to a folder of your own on a disk with free room.");
    return false;
  }
  g_access->ProcessIniFile();
  if (installHooks)
    installHooks(*g_global, *g_access);

  g_flora = std::make_unique<FLORA>();
  setOFLORA(g_flora.get());
  g_flora->setMru(&speciesMruMenu());
  // The creation and attribute dialogs and the database scan list the species lists through these.
  g_global->floraNames = [] { return OFLORA() ? OFLORA()->aFloras : std::vector<std::string>(); };
  g_global->currentFlora = [] { return OFLORA() ? OFLORA()->cAlias : std::string(); };
  registerSpeciesCommands();
  registerAnalysisCommands();
  registerReleveToolCommands();
  installDatabaseSeams();

  g_access->CheckDirs();
  setPickerStartFolder(g_access->InstallationDir());
  return g_access->EnterPassword();
}

void loadingPhase()
{
  g_access->LogIn();
  g_access->OpenLogin();
  ui().processEvents();
  LOAD();
  // A step that ended the program (no species list, a failed conversion)
  // has run the close sequence already: nothing more is loaded.
  if (terminating())
    return;
  // The selection table's index is rebuilt when the last run did not end normally.
  g_selection = std::make_unique<SELECTION>();
  setOSELECT(g_selection.get());
  g_global->lWait = false;
  if (g_frame)
    g_frame->enableToolbar();
}

void LOAD()
{
  INSTALLPACKAGE();
  if (g_frame)
    g_frame->setMessage("Preparing...");
  if (g_flora)
    g_flora->Scan();
  if (terminating())
    return;
  g_global->ReadDictDirs();
  registerDictionaryCommands();
  registerBrowseCommands();
  g_global->ReadMaps();
  LOADPOPUPS(false);
  if (g_frame)
    g_frame->setMessage(kHelpMessage);
}

void LOADPOPUPS(bool reset)
{
  GLOBAL* g = OGLOBAL();
  if (!g)
    return;
  if (reset) {
    g->aDict.clear();
    g->aFiles.clear();
    g->aHelpLst.clear();
  } else {
    if (g_frame)
      g_frame->showLogo(4);
    g->ReadDatabases();
  }
  ui().processEvents();
  g->DiskArrOpen();
  bool loaded = false;
  ui().meter("Loading popup lists...", "Loading popup lists...", [&](Meter& meter) {
    loaded = g->ReadDictionary(meter) && g->ReadHlpLists(meter);
  });
  if (!loaded)
    return;
  g->DiskArrClose();
  for (const std::string& error : g->aCompileErrors)
    ui().alert("Expression in the data dictionary refused: " + error);
  MruList& recent = OMRUPOPUPS();
  recent.clear();
  for (const std::string& title : g->aRecentPopups) {
    recent.add(title);
    CommandRegistry::instance().add("OPENMRUPOPUP:" + title, [title] { OPENMRUPOPUP(title); });
  }
}

void CLEANUP()
{
  std::string text = "Closing Quadrell...";
  text.resize(30, ' ');
  ui().waitMessage(text, {}, [](WaitMessage&) {
    if (g_global)
      g_global->CleanTempDir();
    programClock().pause(std::chrono::seconds(1));
  });
}

bool closeRequest()
{
  // While loading the user cannot close the program, but the program itself can end it.
  if (!g_global || (g_global->lWait && !terminating()))
    return false;
  g_access->CloseLogin();
  g_access->LogOut();
  CLEANUP();
  if (g_selection)
    g_selection->CloseDbf();
  return true;
}

void shutDown()
{
  // The seams start-up installed reach the objects dropped here.
  speciesListSeam() = {};
  databaseWindows() = {};
  BROWSE::closeDatabase = nullptr;
  BROWSE::reopenDatabase = nullptr;
  setPickerStartFolder({});
  setOSELECT(nullptr);
  g_selection.reset();
  setOFLORA(nullptr);
  setOADMIN(nullptr);
  g_admin.reset();
  setOACCESS(nullptr);
  setOGLOBAL(nullptr);
  g_flora.reset();
  g_access.reset();
  g_global.reset();
}
