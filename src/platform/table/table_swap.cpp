#include "platform/table/table_swap.h"

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths/paths.h"
#include "platform/table/table_file.h"
#include "platform/table/table_io.h"

namespace {

struct SwapNames
{
  std::string dbf, fpt, cdx;          // the table
  std::string newDbf, newFpt;         // the built replacement
  std::string oldDbf, oldFpt;         // the old table during the swap
  std::string journal;
};

// Each name as it is on disk when such a file exists (in any case), so that
// a table that came from a system without case keeps its one set of files.
SwapNames namesOf(const std::string& table)
{
  const std::string dbf = paths::resolve(paths::fromDos(table));
  const std::string base = paths::replaceExtension(dbf, "");
  const auto named = [&base](const char* suffix) { return paths::resolve(base + suffix); };
  return {dbf,
          named(".fpt"),
          named(".cdx"),
          named("_new.dbf"),
          named("_new.fpt"),
          named("_old.dbf"),
          named("_old.fpt"),
          named(".swap")};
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

// ---- the journal ----

// The journal's first line: a build under way, or a complete build being swapped in.
constexpr const char* kBuilding = "build\n";
constexpr const char* kSwapping = "swap\n";

// Journals this process holds open with a write lock on their whole length:
// its own builds and swaps, and those it is recovering.
std::map<std::string, std::unique_ptr<TableFile>>& heldJournals()
{
  static std::map<std::string, std::unique_ptr<TableFile>> held;
  return held;
}

bool lockWhole(int fd)
{
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Whether `fd` is still the file at `path` (a journal removed after we
// opened it belongs to a swap that is over).
bool stillNamed(int fd, const std::string& path)
{
  struct stat open, named;
  return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// Takes the journal at `path` for this process; `create` makes it when
// missing. False when another process holds it (its swap still runs) or it
// cannot be opened.
bool holdJournal(const std::string& path, bool create)
{
  if (heldJournals().count(path))
    return true;
  auto file = std::make_unique<TableFile>();
  if (!file->open(path, false, create) || !lockWhole(file->fd()) || !stillNamed(file->fd(), path))
    return false;
  heldJournals()[path] = std::move(file);
  return true;
}

// Gives the journal's lock back (the file stays as it is).
void releaseJournal(const std::string& path) { heldJournals().erase(path); }

// Removes the journal, then gives its lock back.
void removeJournal(const std::string& path)
{
  std::remove(path.c_str());
  syncFolder(path);
  releaseJournal(path);
}

bool writeJournal(const std::string& path, const char* state)
{
  if (!holdJournal(path, true))
    return false;
  TableFile& journal = *heldJournals()[path];
  const std::string text = state;
  if (journal.replaceWith(text.data(), text.size()) && ::fsync(journal.fd()) == 0 && syncFolder(path))
    return true;
  removeJournal(path);
  return false;
}

std::string journalState(const std::string& path)
{
  auto held = heldJournals().find(path);
  if (held == heldJournals().end())
    return {};
  char buf[16] = {};
  size_t got = 0;
  if (!held->second->readAt(0, buf, sizeof(buf) - 1, got))
    return {};
  return std::string(buf, got);
}

// ---- the steps ----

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
bool finish(const SwapNames& n, int stopAfterStep, SwapIndex index)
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
  if (index == SwapIndex::Erase)
    std::remove(n.cdx.c_str());
  if (stopAfterStep == 4)
    return true;
  removeJournal(n.journal);
  std::remove(n.oldDbf.c_str());
  std::remove(n.oldFpt.c_str());
  return true;
}

// The built files and then the journal that announced them.
void removeBuild(const SwapNames& n)
{
  std::remove(n.newDbf.c_str());
  std::remove(n.newFpt.c_str());
  removeJournal(n.journal);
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
  // An earlier build of ours that never finished goes first.
  recoverTableSwap(table);
  const SwapNames n = namesOf(table);
  if (exists(n.journal) || !writeJournal(n.journal, kBuilding))
    return {};
  std::remove(n.newDbf.c_str());
  std::remove(n.newFpt.c_str());
  return n.newDbf;
}

bool swapInTable(const std::string& table, int stopAfterStep, SwapIndex index)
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
  bool done = stopAfterStep == 1;
  if (!done && !moveOldAside(n) && giveUpBuild(n))
    return false;
  // A rename that fails once the old table is aside is tried again; what
  // still fails is finished by the recovery of the next opening.
  done = done || finish(n, stopAfterStep, index) || recoverTableSwap(table);
  // A swap that stopped early leaves its journal as a crash would: free for
  // the next recovery.
  releaseJournal(n.journal);
  return done;
}

bool recoverTableSwap(const std::string& table, bool ours)
{
  const SwapNames n = namesOf(table);
  if (!ours && heldJournals().count(n.journal))
    return false;
  // Files of these names that no journal of ours announced belong to someone
  // else (a user's own "<table>_old" copy): they are never touched. A journal
  // whose process still holds it belongs to a swap that runs.
  if (!exists(n.journal) || !holdJournal(n.journal, false))
    return false;
  if (journalState(n.journal) == kSwapping) {
    const bool finished = finish(n, -1, SwapIndex::Erase);
    releaseJournal(n.journal);
    return finished;
  }
  // A build that never completed, or a journal we cannot read: the table
  // itself was never touched, so only the build goes.
  removeBuild(n);
  return true;
}
