#pragma once
// The popup-list editor: one popup list, or the header descriptions of the database dictionary, open under "pop" for a session.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Meter;
class WorkArea;

// One column of the editor's grid.
struct PopupColumn
{
  std::string caption;
  int field = 0;         // 0-based field of the table; -1 for none
  char type = 'C';
  int length = 0;
  int chars = 0;         // as wide as this many "b" (at most 500 pixels); 0 with a fixed width
  int fixedWidth = 0;    // pixels, 0 when measured
  std::string picture{}; // the dictionary's edit picture, empty for none
  bool grey = false;     // drawn on light grey
};

// OPENMRUPOPUP opens one of these; the dialog "Edit_Popups32" shows it and
// calls its buttons; closing it ends the session.
class PopupEditor
{
public:
  // Finds the list by name without regard to case ("Database dictionary" is
  // the dictionary's header descriptions) and opens it shared under "pop",
  // read-only without edit right, with a file lock for the session when it
  // can be edited. nullptr for an unknown name, and after the alert when the
  // table cannot be opened or locked.
  static std::unique_ptr<PopupEditor> open(const std::string& name);
  // Ends the session as close() does.
  ~PopupEditor();
  PopupEditor(const PopupEditor&) = delete;
  PopupEditor& operator=(const PopupEditor&) = delete;

  // "Edit popup list '<name>'", or "View ..." without edit right.
  std::string caption() const;
  bool editRight() const { return m_edit; }
  bool isDictionary() const { return m_tableNr == 0; }
  int tableNumber() const { return m_tableNr; }
  const std::vector<PopupColumn>& columns() const { return m_columns; }
  // Buttons: "&Add " and "&Delete" with edit right, not for the dictionary;
  // "&Import" with edit right in the RKQ edition for the observer codes;
  // "Change &order" when the index has a second tag.
  bool addDeleteEnabled() const { return m_edit && !isDictionary(); }
  bool importEnabled() const;
  bool orderEnabled() const;

  // The current row's cell as the grid shows it (ANSI).
  std::string cellText(int column) const;
  // Stores an edited cell into the current row; false when refused.
  bool writeCell(int column, const std::string& text);
  // "&Add ": appends an empty row and goes to the first row.
  bool add();
  // "&Delete": asks, then deletes the current row.
  bool deleteCurrent();
  // "Change &order": between the first and the second tag.
  bool changeOrder();
  // "E&xport" and "&Import".
  bool exportList();
  bool importObservers();
  // "&Close": commits and closes the table; after deletions the table is
  // packed and its index erased (the reference list keeps its index); when
  // the table's file changed and the list is loaded (or is the dictionary),
  // every dictionary and popup list is loaded again.
  void close();

private:
  PopupEditor() = default;
  bool openTable();
  void buildColumns();

  std::string m_name;
  std::string m_base;    // the table's path without extension
  int m_tableNr = 0;
  int m_row = -1;        // the list's row of the known popup files; -1 for the dictionary
  bool m_loaded = false; // the list is held in memory
  bool m_edit = false;
  bool m_open = false;
  bool m_codePadded = false;
  int m_deleted = 0;
  int64_t m_fileTime = 0;
  std::vector<PopupColumn> m_columns;
};

// Opens the table `base` (without extension) shared under "pop" with its
// index, in its first order (the dictionary: only the header definitions),
// writable and with a file lock when `edit`; false after the alert "Unable to
// open " or "Unable to lock " and the path in capitals.
bool openPopupForEditing(const std::string& base, bool dictionary, bool edit);

// The right to edit popup lists and dictionaries: the manager, except in the
// VMH edition without network, where lists are only viewed.
bool mayEditDictionaries();

// The editor of the list `name` through the installed dialog; unknown names do nothing.
void OPENMRUPOPUP(const std::string& name);
// The dialog "Edit_Popups32", installed by the GUI.
using PopupEditorDialog = std::function<void(PopupEditor& editor)>;
PopupEditorDialog& popupEditorDialog();

// Asks for a text file and writes the list open as "pop" to it from its
// first row in the current order, returning to the row it was on.
bool EXPORTPOPUP(int tableNumber);
// The text file itself (CR LF line ends), written aside and renamed at the end.
bool EXPORTPOPUP_(Meter* meter, const std::string& file, int tableNumber);
// The observer import of the RKQ edition into the list open as "pop" (the
// table `table`, without extension): asks for the database, reads the
// observers, and replaces the list's rows in one swap only when rows came.
// The list is open again under "pop" afterwards, locked when it may be edited.
bool IMPORTPOPUP(const std::string& table);
