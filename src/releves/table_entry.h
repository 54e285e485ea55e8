#pragma once
// TableEntry: the work table of "Add a table" (species down, relevés across) and its writing into the open database as new relevés.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/dictionary/tcover.h"

struct DbEntry;
struct TableRow;
class WorkArea;

// A cell of the entry grid: `row` counts from 0 in the shown order,
// `column` is the relevé column from 1.
struct TableCursor
{
  int row = 0;
  int column = 1;
  bool operator==(const TableCursor&) const = default;
};

// What the set-up dialog gathers.
struct TableSetup
{
  int releves = 0;          // "Number of releves in table"
  std::string scaleCode;    // the chosen cover scale's code
  bool copyPrevious = false;  // "Copy species list from previous table"
};

class TableEntry
{
public:
  // Over the open database's entry (a copy: closing databases cannot pull it away).
  explicit TableEntry(const DbEntry& database);

  // The work table: "table.dbf" in the folder of a private-area database,
  // else the database's name in the local database folder (another name
  // when that is one of the folder's own tables); empty when the name is no
  // plain file name.
  const std::string& path() const { return m_path; }
  // The previous table beside it, with ".dbs".
  std::string previousPath() const;
  bool exists() const;
  bool previousExists() const;

  // Creates and opens the work table under "tab" for `setup`, copying the
  // previous table's species when asked. False after "Unable to create ...".
  bool Create(const TableSetup& setup);
  // Opens the existing work table with a new index; its scale is that of
  // its second field. False after "Unable to create ...".
  bool Reopen();

  int releves() const { return m_releves; }
  const TCOVER& cover() const { return m_cover; }
  const std::string& scaleCode() const { return m_scaleCode; }
  // The window's title.
  std::string title() const;
  // The cover columns' width in characters and in pixels.
  int cellWidth() const;
  int cellPixels() const;
  // Field name of relevé column `column` (from 1).
  std::string cellField(int column) const;
  // Rows in the work table (what the grid shows).
  long rowCount() const;

  // Adds the species chosen in the picker (ADDSPEC); true when it returned any.
  bool ADDSPEC();
  // Adds picked rows; one already present (species and layer) gives the alert.
  void addRows(const std::vector<TableRow>& rows);
  // Deletes the current row after the question (default No) and packs.
  bool deleteCurrent();

  // Checks and stores the value typed into relevé column `column` of the
  // current row (EVALEDIT); false when refused. An edit ended with Esc stores nothing.
  bool EVALEDIT(int column, std::string value, bool escaped);
  // The cell the cursor goes to after an entry.
  TableCursor nextCell(TableCursor cursor, bool rowEdit) const;
  // The first relevé column of the next row (GOTOBEGIN); the beep and the same cell on the last row.
  TableCursor GOTOBEGIN(TableCursor cursor) const;
  // Moves to the next row whose name begins with `text` (INCRSEARCH),
  // wrapping to the top; false (the row stays) when none.
  bool INCRSEARCH(const std::string& text);
  // Switches between name order and entry order (SORT); true when now in name order.
  bool SORT();
  bool sorted() const;

  // Writes the table into the database (SAVETABLE), a relevé column at a
  // time. False when it was not written whole: out of range or a lock
  // refused (nothing written), or a write that failed, after the alert that
  // says which columns are in the database and which are not. The work table
  // stays then, and becomes the previous table only after a whole save.
  bool SAVETABLE();
  // Commits and closes the work table, keeping it for the next "Add a table".
  void EXITTABLE();
  // Closes the work table and erases it with its index.
  void discard();

  // The species picker in table mode; tests put their own in.
  static std::function<std::optional<std::vector<TableRow>>()> pickSpecies;

private:
  WorkArea* tab() const;
  bool openWorkTable(const std::string& key);
  bool copyPrevious();
  bool takeScale(const std::string& code);
  std::string cellText(int column) const;
  // Where a save stopped: the column not written whole (0: none), whether
  // its header row was added, and the table engine's message.
  struct SaveStop
  {
    int column = 0;
    bool started = false;
    std::string error;
  };
  void writeReleves(long first, SaveStop& stop);
  std::string writeReleve(int column, long number, bool& started);
  std::string stopReport(long first, const SaveStop& stop) const;
  void keepAsPrevious();

  std::string m_name;
  std::string m_path;
  long m_releves = 0;
  std::string m_scaleCode;
  TCOVER m_cover;
  bool m_layers = false;
};

// The range test of the set-up dialog (OUTOFRANGE): true, after the
// message, when `releves` new relevés do not fit the database's range or
// the numbers up to 999999. The manager, or the owner of a private
// database, gets the attributes dialog to redefine the range.
bool OUTOFRANGE(int releves);
// The command "Add a table" (ADDTABLE).
void ADDTABLE();

// Installed by the GUI: the set-up dialog (false on Cancel) and the entry window.
struct TableEntryDialogs
{
  static std::function<bool(TableEntry& entry, TableSetup& setup)> setup;
  static std::function<void(TableEntry& entry)> entry;
};
