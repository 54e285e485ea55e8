#pragma once
// The saved state of the open databases' browse (aStatus), and what saving and restoring it need from the windows above.

#include <memory>
#include <vector>

#include "foundation/tables/db_entry.h"

// aStatus: the positions {selection record, header record, open databases,
// filter, sort position} of the browse that SaveDbStatus keeps.
struct DbStatus
{
  long selectionRecno = 0;
  long headerRecno = 0;  // one open database only
  std::vector<DbEntry> dbfSels;
  bool filterOn = false;  // the browse's filter (one open database only)
  int sortPosition = 0;   // the position of the browse's sort choice (one open database only)
  bool saved = false;
};

// The browse, its windows and the tables as SaveDbStatus and RestDbStatus
// drive them; the application installs one (GLOBAL::statusHost).
class DbStatusHost
{
public:
  virtual ~DbStatusHost() = default;
  virtual long selectionRecno() = 0;
  // Moves the selection table to its first row and refreshes its view.
  virtual void selectionToTop() = 0;
  virtual long headerRecno() = 0;
  virtual void goToHeaderRecno(long recno) = 0;
  virtual bool filterOn() = 0;
  virtual int sortPosition() = 0;
  virtual void restoreFilterAndSort(bool filterOn, int sortPosition) = 0;
  // Minimises the header window, and the species window with `species`.
  virtual void minimiseWindows(bool species) = 0;
  // Restores the header window (with its new title when not empty) and,
  // with `species`, restores and refreshes the species window.
  virtual void restoreWindows(const std::string& title, bool species) = 0;
  virtual void endHeaderWindow() = 0;
  // CLOSEDATABASE with the open-database list kept.
  virtual void closeDatabase() = 0;
  // OPENDATABASE_ of the saved database; false when it failed.
  virtual bool reopenDatabase(DbEntry& entry) = 0;
  // Resets the header browse and refreshes the species browse.
  virtual void resetBrowse() = 0;
};
