#include "species/flora.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/files/program_ini.h"
#include "foundation/files/run_log.h"
#include "foundation/ui/terminate.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "species/brokav_conversion.h"
#include "species/convertspecieslist.h"
#include "species/flora_mru.h"
#include "species/list_folder_swap.h"
#include "species/species_list_table.h"

namespace fs = std::filesystem;

namespace {

// The two shipped lists between which the scan keeps a number-conversion table.
const char* const kBrokavList = "Brokav_cz";
const char* const kEuropeList = "C_europe";

// The list folders of the species folder, in name order (without regard to
// case, as the folder listings of the original file systems give them).
std::vector<std::string> listFolders(const std::string& root)
{
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    const std::string name = paths::fromDisk(entry.path().filename().string());
    if (entry.is_directory(ec) && !name.empty() && name[0] != '.')
      names.push_back(name);
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return codepage::upper(a) < codepage::upper(b); });
  return names;
}

std::string capitalised(const std::string& name)
{
  std::string text = codepage::lower(name);
  if (!text.empty())
    text[0] = codepage::upper(text[0]);
  return text;
}

// Read from the table itself: whether the list already has VALID_NR.
bool hasValidNr(const std::string& table)
{
  TableStatus status;
  auto area = WorkArea::open(table, "__probe", {true, true}, status);
  return area && area->fieldIndex("VALID_NR") >= 0;
}

std::string speciesRoot()
{
  const ACCESS* access = OACCESS();
  return access ? paths::withSlash(paths::fromDos(access->cFloraDir)) : std::string();
}

} // namespace

bool FLORA::convertOldList(const std::string& name)
{
  ui().processEvents();
  bool converted = false;
  ui().waitMessage("Converting species list '" + name + "'...", {},
                   [&](WaitMessage&) { converted = CONVERTSPECIESLIST(name); });
  if (!converted) {
    ui().stop("Quadrell has not been able to convert the species list '" + name + "'\n" +
              "Please make sure that your have WRITE access to " + paths::asOnDisk(speciesRoot()));
    TERMINATE();
    return false;
  }
  if (Open(name, true, true, false))
    Close(name);
  return true;
}

void FLORA::Scan()
{
  const std::string root = speciesRoot();
  recoverFolderSwaps(root);
  aFloras.clear();
  for (const std::string& name : listFolders(root)) {
    const std::string table = paths::resolve(root + name + "/" + kSpeciesTable);
    if (!paths::isFile(table))
      continue;
    ui().statusText("Scanning species list '" + name + "'...");
    if ((cAlias.empty() || cAlias != codepage::upper(name)) && !Open(name, true, true, false)) {
      // One damaged list must not keep the others from being offered.
      runLog("Species list '" + name + "' left out: " + table + " cannot be opened");
      continue;
    }
    aFloras.push_back(capitalised(name));
    if (m_mru)
      m_mru->add(capitalised(name));
    Close(name);
    if (!hasValidNr(table) && !convertOldList(name)) {
      ui().statusText("");
      return;
    }
  }
  ui().statusText("");
  if (aFloras.empty()) {
    ui().alert("No species lists found. Redefine the species directory");
    if (ACCESS* access = OACCESS()) {
      ACCESS::Folders folders = access->DirDialogValues();
      const std::string chosen = ui().chooseFolder("Species directory", folders.species);
      if (!chosen.empty()) {
        folders.species = chosen;
        access->ApplyDirDialog(folders);
      }
    }
    ui().alert("Restart Quadrell for Windows now");
    TERMINATE();
    return;
  }
  cAlias = aFloras.front();
  if (aFloras.size() > 1 && !programIniPath().empty())
    cAlias = IniFile(programIniPath()).get("Species list", "Default", aFloras.front());
  if (brokavTableOutOfDate())
    CreateBrokavConvertDbf();
}

bool FLORA::brokavTableOutOfDate() const
{
  const auto listed = [this](const char* name) { return std::find(aFloras.begin(), aFloras.end(), name) != aFloras.end(); };
  if (!listed(kBrokavList) || !listed(kEuropeList))
    return false;
  const std::string convert = paths::resolve(listFolder(kBrokavList) + "convert.dbf");
  return !paths::isFile(convert) || RECENTER(listFolder(kBrokavList) + kSpeciesTable, convert) ||
         RECENTER(listFolder(kEuropeList) + kSpeciesTable, convert);
}

bool FLORA::CreateBrokavConvertDbf()
{
  const GLOBAL* global = OGLOBAL();
  const std::string temp = global && !global->cTempDir.empty() ? global->cTempDir : paths::privateTempDir();
  bool ok = false;
  ui().waitMessage("Creating conversion list for Brokav_cz species list...", {}, [&](WaitMessage&) {
    ok = BrokavConversion(listFolder(kBrokavList), listFolder(kEuropeList), temp).run();
  });
  return ok;
}
