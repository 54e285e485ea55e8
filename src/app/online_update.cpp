#include "app/online_update.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "foundation/files/fcopy.h"
#include "foundation/files/file_functions.h"
#include "foundation/files/update_files.h"
#include "foundation/files/zip_archive.h"
#include "foundation/office/ftp_download.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/shared_dialogs.h"
#include "foundation/ui/terminate.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"

namespace fs = std::filesystem;

std::function<ProgramRun(const std::vector<std::string>&)> OnlineUpdate::startLoader;

namespace {

const char* const kSection = "Update";
const char* const kCoreFolder = "/Download/Core/Version2/";
const char* const kTemplatesFolder = "/Download/Templates/International/";
const char* const kWorkFolder = "QuadrellUpdate/";

std::string upper(const std::string& text) { return codepage::upper(text); }

std::string iniFile() { return OACCESS() ? OACCESS()->cIniFile : std::string(); }

// The working folder inside the private temporary folder.
std::string workingFolder(const GLOBAL& global)
{
  const std::string temp = global.cTempDir.empty() ? paths::privateTempDir() : global.cTempDir;
  return paths::withSlash(temp) + kWorkFolder;
}

std::string adminQuestion(bool core)
{
  return std::string("Are you sure that you have enough administrative rights\r\nto update the ") +
         (core ? "network version of Quadrell?"
               : "Quadrell templates and associated lookup tables?\r\nAlso make sure that Quadrell is not running on "
                 "any client machine!!");
}

// True when the working copy is to replace the target's file: the target
// has none of that name, or the copy's date and time are later.
bool isNewer(const fs::path& copy, const std::string& target)
{
  if (!paths::isFile(target))
    return true;
  std::error_code e1, e2;
  const auto copyTime = fs::last_write_time(copy, e1);
  const auto targetTime = fs::last_write_time(paths::toDisk(target), e2);
  return e1 || e2 || copyTime > targetTime;
}

// Copies the new and newer files of the working folder into `target` and
// erases the working copies; the number copied. The index of a table that
// was replaced without an index of its own from the archive no longer
// matches its table: it goes, and the next opening builds it.
int copyNewer(const std::string& work, const std::string& target)
{
  std::set<std::string> copied;
  for (const fs::path file : filesDirectlyIn(work)) {
    const std::string into = paths::resolve(target + paths::fromDisk(file.filename().string()));
    if (isNewer(file, into) && FCOPY(paths::fromDisk(file.string()), into))
      copied.insert(codepage::lower(paths::fileName(into)));
    std::error_code ignored;
    fs::remove(file, ignored);
  }
  for (const std::string& name : copied) {
    if (paths::extension(name) != ".dbf")
      continue;
    const std::string index = paths::replaceExtension(name, ".cdx");
    if (!copied.count(index))
      std::remove(paths::resolve(target + index).c_str());
  }
  return static_cast<int>(copied.size());
}

// Downloads the server file `found` of `size` bytes into the working
// folder and unpacks it there; false when either failed. An archive that
// cannot be unpacked (a member that would land outside the folder) is
// refused with the reason.
bool fetchAndUnpack(const FtpAccount& account, const std::string& found, long long size, const std::string& work,
                    FtpSecurity security)
{
  const std::string archive = paths::fileName(found);
  if (!zip_archive::plainName(archive))
    return false;
  const std::string local = work + archive;
  if (!FTPGETFILES(account, {{found, size}}, {local}, security) || !paths::isFile(local))
    return false;
  ui().processEvents();
  std::string error;
  if (DECOMPRESSFILE(work, archive, &error))
    return true;
  ui().alert("Unable to unpack " + archive + ": " + error);
  return false;
}

bool dictionaryInUse(const GLOBAL& global, const std::string& name)
{
  const std::string inUse = upper(global.cDefDict);
  if (upper(name) == "DEFAULT")
    return inUse.empty() || inUse == "DEFAULT DICTIONARY";
  return inUse == upper(name);
}

void updateTemplate(GLOBAL& global, const ACCESS& access, const FtpAccount& account, const std::string& name,
                    const std::string& work)
{
  const std::string popup = paths::withSlash(paths::fromDos(access.cPopUpDir));
  const std::string target = upper(name) == "DEFAULT" ? popup : paths::withSlash(paths::resolve(popup + name));
  const bool existed = paths::isDir(target);
  if (!VALIDDIR(target, false)) {
    ui().stop("Unable to create directory " + upper(target));
    return;
  }
  CLEARDIR(work);
  long long size = 0;
  std::string found;
  MSGRUN("Looking for template " + name + "...", "", [&](WaitMessage&) {
    size = GETFILESIZE(account, std::string(kTemplatesFolder) + name + ".*", FtpSecurity::WhenOffered, &found);
  });
  if (size <= 0 || !fetchAndUnpack(account, found, size, work, FtpSecurity::WhenOffered)) {
    // A folder made for files that never came goes again.
    std::error_code ignored;
    if (!existed)
      fs::remove(paths::toDisk(target), ignored);
    return;
  }
  const int count = copyNewer(work, target);
  global.ReadDictDirs();
  if (dictionaryInUse(global, name) && global.reloadPopups)
    global.reloadPopups();
  ui().info(count == 0 ? std::string("Ready, all files where already updated!")
                       : "Ready, " + std::to_string(count) + " files have been updated!");
}

// The loader's argument vector: the loader, the temporary folder, the
// installation's base folder and the program's own arguments.
std::vector<std::string> loaderArguments(const GLOBAL& global, const ACCESS& access, const std::string& loader)
{
  std::vector<std::string> arguments = {loader, global.cTempDir, paths::withSlash(access.BaseDir(global.cProgDir))};
  std::istringstream words(xbase_text::trim(global.cCommandLine));
  for (std::string word; words >> word;)
    arguments.push_back(word);
  return arguments;
}

// True when the loader was started with the unpacked update.
bool updateProgram(GLOBAL& global, const ACCESS& access, const FtpAccount& account, const std::string& work)
{
  const std::string archive = std::string("UPDINT") + (access.lIsNetwork ? "M" : "S") + ".ZIP";
  const std::string pattern = std::string(kCoreFolder) + paths::replaceExtension(archive, ".*");
  long long size = 0;
  std::string found;
  MSGRUN("Looking for an update...", "",
         [&](WaitMessage&) { size = GETFILESIZE(account, pattern, FtpSecurity::Required, &found); });
  if (size <= 0)
    return false;
  const UpdateSettings settings = UpdateSettings::read();
  if (size == settings.fileSize) {
    ui().info("No need to update since Quadrell is already up-to-date!");
    return false;
  }
  if (!fetchAndUnpack(account, found, size, work, FtpSecurity::Required))
    return false;
  const ProgramRun run = OnlineUpdate::startLoader ? OnlineUpdate::startLoader(loaderArguments(global, access, settings.loader))
                                                   : startProgram(loaderArguments(global, access, settings.loader));
  if (!run.started) {
    ui().stop("Unable to start " + settings.loader + (run.error.empty() ? std::string() : "\r\n" + run.error));
    return false;
  }
  // Kept only once the update is in the loader's hands, so a failed one is fetched again.
  IniFile(iniFile()).set(kSection, "FileSize", std::to_string(size));
  TERMINATE();
  return true;
}

} // namespace

UpdateSettings UpdateSettings::read()
{
  UpdateSettings settings;
  const GLOBAL* global = OGLOBAL();
  const std::string programFolder = global ? paths::withSlash(global->cProgDir) : paths::exeDir();
  settings.loader = programFolder + "loader.exe";
  const std::string ini = iniFile();
  if (ini.empty())
    return settings;
  const IniFile file(ini);
  settings.loader = file.get(kSection, "Loader", settings.loader);
  settings.fileSize = std::atoll(file.get(kSection, "FileSize", "0").c_str());
  settings.networkInstaller = file.get(kSection, "Network installer");
  settings.singleInstaller = file.get(kSection, "Single-user installer");
  return settings;
}

void CHECKNEWVERSION(const std::string& mode)
{
  GLOBAL* global = OGLOBAL();
  const ACCESS* access = OACCESS();
  if (!global || !access)
    return;
  const bool core = upper(mode) == "CORE";
  if (!global->aDbfSels.empty()) {
    ui().alert("Close databases first");
    return;
  }
  const UpdateSettings settings = UpdateSettings::read();
  if (core && !paths::isFile(settings.loader)) {
    ui().stop("Loader.exe not found");
    return;
  }
  if (access->lIsNetwork && !ui().yesNo(adminQuestion(core)))
    return;
  const FtpAccount account = FtpAccount::fromSettings(iniFile());
  std::string name;
  if (!core) {
    name = GETTEMPLATES(account, std::string(kTemplatesFolder) + "*.*");
    if (name.empty())
      return;
    // The name becomes a folder and a server path: only a plain name will do.
    if (!zip_archive::plainName(name)) {
      ui().stop("Template name not allowed: " + name);
      return;
    }
  } else if (!access->lIsNetwork &&
             !ui().yesNo("This option updates Quadrell automatically.\r\nWould you like to continue?")) {
    return;
  }
  const std::string work = workingFolder(*global);
  if (!VALIDDIR(work, false)) {
    ui().stop("Unable to create directory " + upper(work));
    return;
  }
  CLEARDIR(work);
  bool handedOver = false;
  if (core)
    handedOver = updateProgram(*global, *access, account, work);
  else
    updateTemplate(*global, *access, account, name, work);
  // A started loader takes the update from the folder, which then stays;
  // otherwise nothing of it is needed any more.
  if (handedOver) {
    LRMDIR(paths::withoutSlash(work));
  } else {
    std::error_code ignored;
    fs::remove_all(paths::toDisk(work), ignored);
  }
}

std::string URLFILE()
{
  const GLOBAL* global = OGLOBAL();
  const ACCESS* access = OACCESS();
  const UpdateSettings settings = UpdateSettings::read();
  const bool network = access && access->lIsNetwork;
  const std::string folder = global && !global->cTempDir.empty() ? global->cTempDir : paths::privateTempDir();
  const std::string file = paths::withSlash(folder) + "wwwqdmain.url";
  MEMOWRITE(file, "[InternetShortcut]\r\nURL=" + (network ? settings.networkInstaller : settings.singleInstaller) + "\r\n");
  return file;
}
