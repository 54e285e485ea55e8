#pragma once
// Replacing a table by a rebuilt one so that a crash at any point leaves the old table or the new one.

#include <string>

// The replacement of a table (its .dbf and .fpt) is built under the path
// beginTableSwap(table) returns, which first writes the journal
// "<table>.swap" saying that a build is under way; swapInTable then moves
// it in:
//   1. the journal is marked "swap" (the build is complete),
//   2. the old files are renamed to "<table>_old",
//   3. the built files are renamed to the table's names,
//   4. the index of the old table is erased (it no longer matches),
//   5. the journal and the old files are removed.
// recoverTableSwap, run before a table is opened, finishes a swap whose
// journal says "swap" and removes the build of a journal that says "build".
// Without a journal nothing is touched: "<table>_new" and "<table>_old"
// files that no swap of ours made stay as they are.
// The process that writes a journal holds a lock on it until its swap is
// done, so a recovery leaves alone a build or swap that is still running;
// the lock goes with the process, so a crash frees its journal for the
// next recovery. Each name is found without regard to case.

// Whether step 4 erases the table's index: a caller that rebuilds the open
// tags of the table itself keeps it (marked as behind the table until then).
enum class SwapIndex
{
  Erase,
  Keep
};

// The path (".dbf") under which the replacement of `table` is built.
std::string swapBuildPath(const std::string& table);
// Writes the journal of a new build and returns swapBuildPath(table); empty
// when the journal cannot be written or another swap of the table runs.
std::string beginTableSwap(const std::string& table);
// Moves the built replacement in. `stopAfterStep` (1 to 4) ends the swap
// after that step, as a crash would; -1 runs it whole. False when a rename
// failed: when the old table could not be renamed aside it stays in use
// and the build is removed; a later failure is tried once more and
// otherwise finished by the recovery before the next opening.
bool swapInTable(const std::string& table, int stopAfterStep = -1, SwapIndex index = SwapIndex::Erase);
// Finishes or cleans up an interrupted swap of `table`. True when the table
// was touched. Without `ours` a build or swap that this process itself runs
// is left alone (the table is being read while its replacement is built).
bool recoverTableSwap(const std::string& table, bool ours = true);
