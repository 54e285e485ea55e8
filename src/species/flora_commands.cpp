#include "species/flora.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "foundation/text/cdencode.h"
#include "foundation/files/file_functions.h"
#include "foundation/settings/global.h"
#include "foundation/ui/name_checks.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "species/flora_dialogs.h"
#include "species/flora_mru.h"
#include "species/species_list_table.h"

namespace fs = std::filesystem;

namespace {

// Help topics of the list dialogs.
constexpr int kHelpDeleteReindex = 114;

std::string upper(const std::string& text) { return codepage::upper(text); }

void refreshAfter(FLORA& flora, FloraMru* oMru)
{
  if (oMru)
    oMru->clear();
  flora.Scan();
}

} // namespace

bool FLORA::CreateDlg(FloraMru* oMru)
{
  if (!userIsManager("Only the manager is allowed to create a new species list"))
    return false;
  const bool created = floraDialogs().createList(
      [this](const std::string& name) { return VALIDDBFNAME(name, true) && ValidList(name) && CreateList(name); });
  if (created)
    refreshAfter(*this, oMru);
  return created;
}

bool FLORA::CreateList(const std::string& cName)
{
  if (cName.empty()) {
    ui().alert("Empty argument for name");
    return false;
  }
  return createListTable(listFolder(trimRight(cName)));
}

bool FLORA::createListTable(const std::string& folder)
{
  if (!VALIDDIR(folder, false)) {
    ui().alert("Unable to create directoy " + paths::asOnDisk(paths::withoutSlash(folder)));
    return false;
  }
  const std::string table = folder + kSpeciesTable;
  if (!WorkArea::create(table, newListFields()).isOk()) {
    ui().alert("Unable to create " + paths::asOnDisk(table));
    return false;
  }
  return true;
}

bool FLORA::DeleteDlg(FloraMru* oMru)
{
  if (!userIsManager("Only the manager is allowed to delete a species list"))
    return false;
  const bool deleted = floraDialogs().pickList("Delete_Species_List", aFloras,
                                               [this](const std::string& name) { return DeleteList(name); },
                                               kHelpDeleteReindex);
  if (deleted)
    refreshAfter(*this, oMru);
  return deleted;
}

// Only the list's own files go; databases that name the list keep their
// settings and report the missing list when they are opened.
bool FLORA::DeleteList(const std::string& cName)
{
  if (!ui().yesNo("Do you really want to delete the species list " + upper(cName) + "?"))
    return false;
  const GLOBAL* global = OGLOBAL();
  if (upper(cName) == upper(cAlias) && global && !global->aDbfSels.empty()) {
    ui().alert("The species list " + upper(cName) + " is currently in use. Close the releve database(s)) first!");
    return false;
  }
  Close(cName);
  const std::string folder = listFolder(cName);
  for (const char* file : {kSpeciesTable, kSpeciesMemo, kSpeciesIndex}) {
    const std::string path = paths::resolve(folder + file);
    if (paths::isFile(path) && std::remove(path.c_str()) != 0) {
      ui().alert("Unable to delete the species list " + upper(cName) + " (Dos error " +
                 std::to_string(dosErrorCode(errno)) + ")");
      return false;
    }
  }
  std::error_code ec;
  fs::remove(paths::toDisk(paths::withoutSlash(folder)), ec);
  return true;
}

bool FLORA::ReindexDlg()
{
  if (!userIsManager("Only the manager is allowed to re-index a species list"))
    return false;
  return floraDialogs().pickList("REINDEX_Species_List", aFloras,
                                 [this](const std::string& name) { return ReindexList(name); }, kHelpDeleteReindex);
}

bool FLORA::ReindexList(const std::string& cName)
{
  const std::string remembered = cAlias;
  Close(cName);
  const std::string cdx = paths::resolve(listFolder(cName) + kSpeciesIndex);
  if (TABLEINUSE(listFolder(cName) + kSpeciesTable) || (paths::isFile(cdx) && std::remove(cdx.c_str()) != 0)) {
    ui().alert("Unable to re-index the species list " + upper(cName) + "\r\n" +
               "Make sure that all releve databases are closed");
    return true;
  }
  if (Open(cName, true, true, false))
    Close(cName);
  if (!remembered.empty())
    Set(remembered);
  return true;
}

bool FLORA::RenameDlg(FloraMru* oMru)
{
  if (!userIsManager("Only the manager is allowed to rename a species list"))
    return false;
  if (anyDatabaseOpen()) {
    ui().alert("Close database first");
    return false;
  }
  Close(cAlias);
  const bool renamed = floraDialogs().renameList(
      aFloras, [this](const std::string& from, const std::string& to) { return RenameList(from, to); });
  if (renamed)
    refreshAfter(*this, oMru);
  return renamed;
}

// Databases that name the old list keep that name in their settings files.
bool FLORA::RenameList(const std::string& cOld, const std::string& cNew)
{
  if (!VALIDDBFNAME(cNew, true))
    return false;
  const std::string from = trimRight(cOld);
  const std::string to = trimRight(cNew);
  const std::string target = listFolder(to);
  if (paths::isFile(paths::resolve(target + kSpeciesTable))) {
    ui().alert("Species list " + upper(to) + " already in use");
    return false;
  }
  if (!ui().yesNo("Are you sure"))
    return false;
  const std::string source = paths::toDisk(paths::withoutSlash(listFolder(from)));
  WaitCursor wait;
  Close(from);
  std::error_code ec;
  // A new folder takes the old one's place in one rename; into an existing
  // folder the files move one by one.
  if (!paths::isDir(target)) {
    fs::rename(source, paths::toDisk(paths::withoutSlash(target)), ec);
    if (!ec)
      return true;
  }
  if (!VALIDDIR(target, false)) {
    ui().alert("Unable to rename " + upper(from) + " to " + upper(to));
    return false;
  }
  for (const auto& entry : fs::directory_iterator(source, ec))
    fs::rename(entry.path(), fs::path(paths::toDisk(target)) / entry.path().filename(), ec);
  fs::remove(source, ec);
  return true;
}

bool FLORA::EnDecryptDlg(int nMode)
{
  const std::string prefix = nMode == 1 ? "de" : "en";
  if (!userIsManager("Only the manager is allowed to " + prefix + "crypt a species list"))
    return false;
  return floraDialogs().pickList(prefix + "crypt_species_list", aFloras,
                                 [this, nMode](const std::string& name) { return EnDecryptList(nMode, name); }, 0);
}

bool FLORA::endecryptRows(WorkArea& area, int nMode)
{
  // A synonym's short name may differ from its name even in a readable list:
  // the first accepted row decides, as it does for the protection flag.
  const bool readable = !firstAcceptedIsScrambled(area);
  if (nMode == 1 && readable) {
    ui().alert("Species list already decrypted");
    return false;
  }
  if (nMode == 2 && !readable) {
    ui().alert("Species list already encrypted");
    return false;
  }
  ui().waitMessage(nMode == 1 ? "Decrypting species list..." : "Encrypting species list...", {}, [&](WaitMessage&) {
    for (area.goTop(); !area.eof(); area.skip()) {
      const std::string name = area.getString("ABBREVIAT");
      area.putString("ABBREVIAT", nMode == 1 ? CDDECODE(name, kScramblerKey) : CDENCODE(name, kScramblerKey));
    }
    area.commit();
  });
  return true;
}

bool FLORA::EnDecryptList(int nMode, const std::string& cName)
{
  const std::string remembered = cAlias;
  Close(cName);
  // Opened without tags: the name tag is rebuilt from the new names afterwards.
  m_flags[upper(cName)].cPath = listFolder(cName);
  bool changed = false;
  if (openTable(cName, false, false, false)) {
    changed = endecryptRows(*Workspace::instance().area(cName), nMode);
  } else {
    ui().alert("Unable to open species list " + upper(cName));
  }
  Close(cName);
  if (changed) {
    std::remove(paths::resolve(listFolder(cName) + kSpeciesIndex).c_str());
    if (Open(cName, true, true, false))
      Close(cName);
  }
  if (!remembered.empty())
    Set(remembered);
  return changed;
}
