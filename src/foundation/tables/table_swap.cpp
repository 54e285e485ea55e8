#include "foundation/tables/table_swap.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/paths/paths.h"
#include "platform/table/table_io.h"

namespace {

struct SwapNames
{
  std::string dbf, fpt, cdx;          // the table
  std::string newDbf, newFpt;         // the built replacement
  std::string oldDbf, oldFpt;         // the old table during the swap
  std::string journal;
};

SwapNames namesOf(const std::string& table)
{
  std::string base = paths::resolve(paths::fromDos(table));
  base = paths::replaceExtension(base, "");
  return {base + ".dbf",     base + ".fpt",     base + ".cdx", base + "_new.dbf", base + "_new.fpt",
          base + "_old.dbf", base + "_old.fpt", base + ".swap"};
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

bool syncFolder(const std::string& file)
{
  const std::string folder = paths::folderOf(file);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0)
    return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool syncFile(const std::string& file)
{
  const int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0)
    return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool renameIfThere(const std::string& from, const std::string& to)
{
  return !exists(from) || tableIo().rename(from.c_str(), to.c_str()) == 0;
}

// Step 2: the old table (and its memo, when the new table has one) renamed
// aside. The memo file moves before its table, so a table found in place
// means its memo is too.
bool moveOldAside(const SwapNames& n)
{
  if (exists(n.newFpt) && !exists(n.oldFpt) && !renameIfThere(n.fpt, n.oldFpt))
    return false;
  return exists(n.oldDbf) || renameIfThere(n.dbf, n.oldDbf);
}

// Steps 2 to 5, each safe to run again after a crash inside it.
bool finish(const SwapNames& n, int stopAfterStep)
{
  if (exists(n.newDbf)) {
    if (!moveOldAside(n))
      return false;
    syncFolder(n.dbf);
    if (stopAfterStep == 2)
      return true;
    if (!renameIfThere(n.newFpt, n.fpt) || !renameIfThere(n.newDbf, n.dbf))
      return false;
    syncFolder(n.dbf);
    if (stopAfterStep == 3)
      return true;
  }
  std::remove(n.cdx.c_str());
  if (stopAfterStep == 4)
    return true;
  std::remove(n.journal.c_str());
  syncFolder(n.dbf);
  std::remove(n.oldDbf.c_str());
  std::remove(n.oldFpt.c_str());
  return true;
}

} // namespace

namespace {

// The journal's first line: a build under way, or a complete build being swapped in.
constexpr const char* kBuilding = "build\n";
constexpr const char* kSwapping = "swap\n";

bool writeJournal(const std::string& path, const char* state)
{
  FILE* journal = std::fopen(path.c_str(), "wb");
  if (!journal)
    return false;
  const bool written = std::fputs(state, journal) >= 0 && std::fflush(journal) == 0 && ::fsync(fileno(journal)) == 0;
  std::fclose(journal);
  if (!written || !syncFolder(path)) {
    std::remove(path.c_str());
    return false;
  }
  return true;
}

std::string journalState(const std::string& path)
{
  FILE* journal = std::fopen(path.c_str(), "rb");
  if (!journal)
    return {};
  char buf[16] = {};
  const size_t n = std::fread(buf, 1, sizeof(buf) - 1, journal);
  std::fclose(journal);
  return std::string(buf, n);
}

// The built files and then the journal that announced them.
void removeBuild(const SwapNames& n)
{
  std::remove(n.newDbf.c_str());
  std::remove(n.newFpt.c_str());
  std::remove(n.journal.c_str());
  syncFolder(n.journal);
}

// The old table could not be renamed aside, so nothing of the new one is in
// place: what moved goes back and the build is dropped, so that no later
// opening swaps in a table its command reported as failed. False when the
// memo cannot go back either; the swap is then left to be finished.
bool giveUpBuild(const SwapNames& n)
{
  if (exists(n.dbf) && exists(n.oldFpt) && !exists(n.fpt) && tableIo().rename(n.oldFpt.c_str(), n.fpt.c_str()) != 0)
    return false;
  if (!exists(n.dbf) || exists(n.oldDbf) || exists(n.oldFpt) || !writeJournal(n.journal, kBuilding))
    return false;
  removeBuild(n);
  return true;
}

} // namespace

std::string swapBuildPath(const std::string& table) { return namesOf(table).newDbf; }

std::string beginTableSwap(const std::string& table)
{
  const SwapNames n = namesOf(table);
  // An earlier build of ours that never finished goes first.
  recoverTableSwap(table);
  if (exists(n.journal) || !writeJournal(n.journal, kBuilding))
    return {};
  std::remove(n.newDbf.c_str());
  std::remove(n.newFpt.c_str());
  return n.newDbf;
}

bool swapInTable(const std::string& table, int stopAfterStep)
{
  const SwapNames n = namesOf(table);
  if (!exists(n.newDbf))
    return false;
  // The built files must be on disk before the journal says they are complete.
  if (!syncFile(n.newDbf) || (exists(n.newFpt) && !syncFile(n.newFpt)))
    return false;
  // Only a build that our journal announced is swapped in.
  if (journalState(n.journal) != kBuilding || !writeJournal(n.journal, kSwapping))
    return false;
  if (stopAfterStep == 1)
    return true;
  if (!moveOldAside(n) && giveUpBuild(n))
    return false;
  // A rename that fails once the old table is aside is tried again; what
  // still fails is finished by the recovery of the next opening.
  return finish(n, stopAfterStep) || recoverTableSwap(table);
}

bool recoverTableSwap(const std::string& table)
{
  const SwapNames n = namesOf(table);
  // Files of these names that no journal of ours announced belong to someone
  // else (a user's own "<table>_old" copy): they are never touched.
  const std::string state = journalState(n.journal);
  if (state == kSwapping)
    return finish(n, -1);
  if (state != kBuilding && !exists(n.journal))
    return false;
  // A build that never completed, or a journal we cannot read: the table
  // itself was never touched, so only the build goes.
  removeBuild(n);
  return true;
}
