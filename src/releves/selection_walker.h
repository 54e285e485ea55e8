#pragma once
// The walk of every export writer over the selected-relevé set, opening each row's database read-only in turn.

#include <functional>
#include <string>

#include "foundation/tables/db_entry.h"

class Meter;
class WorkArea;

// One row of the selected-relevé set, trimmed.
struct SelectedReleve
{
  long releveNr = 0;
  std::string database;
  std::string folder;  // the group folder between the area folder and the database
  std::string area;
  long position = 0;  // 1-based place of the row in the walk's order

  // Rows of one database agree in name, folder and area; two databases of
  // one name may sit in different folders or areas.
  bool sameDatabase(const SelectedReleve& other) const;
};

class SelectionWalker
{
public:
  // A row whose database is open: `entry` is that database, `first` marks
  // the first row after it was opened.
  using Visit = std::function<void(const SelectedReleve& row, const DbEntry& entry, bool first)>;

  // `progress` (may be null) gets the row count as total and one step per
  // row; its cancel flag stops the walk between rows.
  explicit SelectionWalker(Meter* progress = nullptr);

  // Opens each database as the user's edit right allows (for a walk that
  // writes back into the relevés) instead of strictly read-only.
  SelectionWalker& writable(bool on = true)
  {
    m_writable = on;
    return *this;
  }

  // Walks the rows in the selection's key order. A database is opened only
  // when a row's database differs from the previous row's, strictly
  // read-only (never converted, extended or erased) unless the walk is
  // writable; rows of a database
  // that is unknown or cannot be opened are skipped. The last database is
  // closed at the end. False when the walk was cancelled.
  bool walk(const Visit& visit);
  // A row whose relevé the open database holds: "hab" stands on its header
  // record in the releve_nr order, "abu" is the species table, `first` marks
  // the first relevé found after the database was opened.
  using FoundVisit = std::function<void(const SelectedReleve& row, WorkArea& hab, WorkArea& abu, bool first)>;
  // Walks the rows as walk() does and visits those whose relevé is found.
  bool walkFound(const FoundVisit& visit);
  // Walks the databases of the selection, one call per database that
  // opens, in the order of the selection's database tag.
  bool walkDatabases(const Visit& visit);

  // Opens one known database for reading only; false when it is unknown or does not open.
  static bool openReadOnly(const SelectedReleve& row, DbEntry& entry);
  // Opens one known database for writing when the user may edit it and its
  // tables open so, else read-only.
  static bool openWritable(const SelectedReleve& row, DbEntry& entry);

private:
  bool run(const std::string& tag, bool perDatabase, const Visit& visit);

  static bool openKnown(const SelectedReleve& row, DbEntry& entry, bool readOnly);

  Meter* m_progress;
  bool m_writable = false;
};
