#pragma once
// CHECKDATABASES: opens each of several databases in turn to count its relevés and to warn of overlapping relevé numbers.

#include <string>
#include <vector>

// One database as the check found it.
struct CheckedDatabase
{
  std::string name;
  long releves = 0;    // keys of the header table's relevé-number tag
  std::string status;  // "Oke" or "Open error"
  long lowest = 0;     // relevé-number range; meaningful when opened with relevés
  long highest = 0;
};

// What the check reports while it runs. `cancelled` is polled before and
// after each database; the dialog lets pending clicks through there.
class CheckProgress
{
public:
  virtual ~CheckProgress() = default;
  virtual void checked(const CheckedDatabase& database, long total) = 0;
  virtual bool cancelled() = 0;
};

struct CheckResult
{
  std::vector<CheckedDatabase> databases;  // in the order of the open-database list
  long total = 0;
  bool completed = false;  // false: cancelled, or the user refused an overlap
};

// Checks the databases of GLOBAL aDbfSels in order: each is opened, its
// lowest and highest relevé numbers are compared with the ranges seen so far
// (an overlap asks whether to go on), its relevés are counted and its tables
// closed again. Completed, the open-database list stays; stopped, every
// database is closed and the list emptied. No table is left open.
CheckResult CHECKDATABASES(CheckProgress& progress);
