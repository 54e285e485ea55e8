#pragma once
// The structure editor of a database's header and species tables: field lines, fixed fields, the checks of ADDFIELD and EDITFIELD, and MODISTRUCT.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "foundation/dictionary/dictionary_types.h"
#include "foundation/tables/db_entry.h"
#include "platform/table/dbf_file.h"

// The entry fields of the structure dialog.
struct StructureEntry
{
  std::string name;        // up to 10 characters, upper case
  std::string type = "C";  // "C" or "N" (or the type of a line being edited)
  int length = 1;
  int decimals = 0;
};

// One page of the dialog: a table's fields as its list shows them, the
// selected line and the entry fields. Lines before the fixed count can be
// neither edited nor deleted.
class StructurePage
{
public:
  StructurePage() = default;
  StructurePage(std::vector<DbfField> fields, int fixedCount, int maxLines);

  const std::vector<DbfField>& fields() const { return m_fields; }
  // The list's lines (fieldLine of each field).
  std::vector<std::string> lines() const;
  int fixedCount() const { return m_fixed; }
  int selected() const { return m_selected; }
  bool editMode() const { return m_editMode; }
  // "&Add", or "&Replace" while a line is being edited.
  std::string addCaption() const { return m_editMode ? "&Replace" : "&Add"; }
  // The Add button: while the list has fewer lines than its limit.
  bool addEnabled() const { return static_cast<int>(m_fields.size()) < m_maxLines; }
  // The Edit button: on a line beyond the fixed ones, not while editing.
  bool editEnabled() const { return !m_editMode && deleteEnabled(); }
  // The Delete button: on a line beyond the fixed ones.
  bool deleteEnabled() const { return m_selected >= m_fixed && m_selected < static_cast<int>(m_fields.size()); }
  // True once a field was added or deleted: the copy then goes by name.
  bool addedOrDeleted() const { return m_addedOrDeleted; }

  void select(int line);
  // "&Delete": removes the selected line (beyond the fixed ones).
  void deleteSelected();

  StructureEntry entry;

private:
  friend bool ADDFIELD(StructurePage& page);
  friend bool EDITFIELD(StructurePage& page);

  std::vector<DbfField> m_fields;
  int m_fixed = 0;
  int m_maxLines = 0;
  int m_selected = -1;
  bool m_editMode = false;
  bool m_addedOrDeleted = false;
};

// The list line of a field: name, a tab, the type, the length (3 digits) and
// the decimals (1 digit), right-aligned.
std::string fieldLine(const DbfField& field);
// A field line read back: the tab as a blank, trimmed, split at blanks.
DbfField FIELDINFO(const std::string& line);
// The checks of a field's name, type, length and decimals; the alert of the
// first fault and false.
bool checkFieldEntry(const StructureEntry& entry);
// "&Add"/"&Replace": checks the entry fields (alerting the first fault, the
// entries left as they are) and adds the field at the end or replaces the
// line being edited; the name entry is then blanked.
bool ADDFIELD(StructurePage& page);
// "&Edit": loads the selected line into the entry fields and starts editing;
// the alert "Select a field to edit" without a selected line.
bool EDITFIELD(StructurePage& page);
// The length entry's check: above 255 alerts "Value must <= 255".
bool validFieldLength(int length);

// The fixed fields of a header table: the 36 core fields and then those that
// agree with the dictionary's header definitions, up to the first that does
// not or the end of the shorter list.
int fixedHeaderFields(const std::vector<DbfField>& table, const DictGroup& header);
// Page limits: the header list takes up to this many lines, the species list
// its fixed fields and this many more.
constexpr int kHeaderFieldLimit = 236;
constexpr int kSpeciesExtraFields = 15;

// The structure dialog "Modify_Structure32", installed by the GUI: the pages
// are the header (0) and species (1) table. Returns the page shown when
// "&Rebuild" was pressed, -1 when the dialog was closed otherwise.
using StructureDialog = std::function<int(const std::string& caption, std::array<StructurePage, 2>& pages)>;
StructureDialog& structureDialog();

// "Modify &structure": the one open database, or one chosen in the selection dialog.
void MODISTRUCT();
// The dialog for `entry` and the rebuild of the table of the page shown.
// Returns false (the known databases are unchanged).
bool MODISTRUCT_(const DbEntry& entry);
