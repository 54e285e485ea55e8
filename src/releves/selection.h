#pragma once
// SELECTION: the selected-relevé set, a table of relevés by number and database, with its window.

#include <functional>
#include <string>
#include <vector>

#include "platform/table/work_area.h"

class Meter;

class SELECTION
{
public:
  // Opens the table (building its index when needed); `rebuild` erases the index first.
  SELECTION();

  bool OpenDbf(bool rebuild = false);
  // Closes the table (at the end of the run).
  void CloseDbf();
  void RefreshDbf(bool reset = true);
  // Empties the table without asking.
  void Clear();
  // Mode 1 select all, 2 deselect all, 3 flip, over the open database's header
  // table in its current order; `meter` may be null.
  void SELECT_(int mode, Meter* meter);
  void SelectAll(Meter* meter) { SELECT_(1, meter); }
  void DeSelectAll(Meter* meter) { SELECT_(2, meter); }
  void FlipSelect(Meter* meter) { SELECT_(3, meter); }
  // Selects `count` relevés of the open database at random.
  void RANDOM_(long count, Meter* meter);
  // Saves a copy of the table: to the old-selections folder under `name`, or where the user picks.
  bool Save(const std::string& name = {});
  // Replaces the table by a saved copy the user picks.
  bool Restore();
  void DelRecord();
  void RestoreFilter();
  // Shows the current row's relevé in the header window, opening its database
  // first when another one (or none, or several) is open.
  void View();

  // The selection key of a relevé: six-character number, folder and database
  // name each padded to 100 characters, and the area letter when the table has AREA.
  // Names are given as the program holds them; the table holds them in its own
  // code page, and so do AddRow and AddRows.
  std::string keyOf(long releveNr, const std::string& folder, const std::string& database,
                    const std::string& area) const;
  // Flips the selection of relevé `releveNr` of the open database: its row is
  // removed, or added in place of a row of the same number from another database.
  void MarkReleve(long releveNr);
  // True when the open database's current relevé is selected.
  bool SeekSel() const;
  // True when relevé `releveNr` of the open database is selected: a row of
  // its number, folder, database and area; false unless one database is open.
  bool Selects(long releveNr) const;
  // Whether the row of key `key` (keyOf) exists.
  bool HasRow(const std::string& key) const;
  // Appends a row for relevé `releveNr` of the database `name` in `folder`
  // (and `area` when the table has AREA).
  void AddRow(long releveNr, const std::string& name, const std::string& folder, const std::string& area);
  // Appends rows for many relevés of one database at once: the table is
  // written exclusively and its index built once afterwards.
  void AddRows(const std::vector<long>& numbers, const std::string& name, const std::string& folder,
               const std::string& area);
  // The relevé numbers of every row, in key order.
  std::vector<long> ReleveNumbers() const;
  // The key (keyOf) of every row, in key order: a relevé is known by its
  // number, folder, database and area, since databases share numbers.
  std::vector<std::string> RowKeys() const;
  // The relevé numbers of the rows of the open database (name, folder and
  // area alike), in the table's order; empty unless one database is open.
  std::vector<long> RelevesOfOpen() const;
  // Limits the table to the rows of the open database (name, folder and area
  // alike) until RestoreFilter; false when none remains or not exactly one
  // database is open.
  bool FilterOpen();
  // Deletes the rows of the given keys (keyOf) and packs the table.
  void RemoveRows(const std::vector<std::string>& keys);
  long count() const;
  bool isOpen() const;

  std::string cSelection;
  // The window, installed by the GUI: refresh (with reset) and the header grid's refresh.
  std::function<void(bool reset)> refreshWindow;
  std::function<void()> refreshHeaderGrid;
  // Installed by the database commands: opens the database of a row alone and
  // shows its header window; false when it is unknown or cannot be opened
  // (the user was told).
  static std::function<bool(const std::string& name, const std::string& folder, const std::string& area)>
      openDatabaseOf;

private:
  std::string tablePath() const;
  WorkArea* sel() const;
  bool hasArea() const;
  bool createTable();
  bool checkStructure();
  bool openWithIndex();
  // Pack needs the table to itself: reopened exclusively for it, then shared again.
  bool pack();
  void appendRow(long releveNr);
  // The open database's name, folder and area; false when not exactly one is open.
  bool openDatabase(std::string& name, std::string& folder, std::string& area) const;
  // The condition of the rows of the open database; empty when not exactly one is open.
  AreaCondition openDatabaseRows() const;
};

// The selected-relevé set of the run; nullptr before the loading phase creates it.
SELECTION* OSELECT();
void setOSELECT(SELECTION* selection);
