/*
 * Edits the field lists of a database's header and species tables and has one of the two tables
 * rebuilt from the result. MODISTRUCT settles which database is meant; MODISTRUCT_ checks the
 * permission, gets the tables exclusively and copies their fields into two StructurePage objects.
 * ADDFIELD, EDITFIELD and deleteSelected work on those copies, so the tables keep their structure
 * until REBUILD receives a page's fields. A page also remembers whether fields were added or
 * deleted, which decides how REBUILD is told to copy the data.
 */
#include "databases/modistruct.h"

#include <algorithm>
#include <sstream>

#include "databases/checkstruct.h"
#include "databases/database_selection.h"
#include "databases/database_windows.h"
#include "databases/exclusive_use.h"
#include "databases/opendatabase.h"
#include "databases/rebuild.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/name_checks.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"

namespace {

constexpr int kHelpTopic = 13;
constexpr size_t kNameWidth = 10;
constexpr int kMaxLength = 255;

// Brings names to one form for comparison, so that "cover " and "COVER" count as the same field.
std::string paddedName(const std::string& name)
{
  return xbase_text::padRight(codepage::upper(xbase_text::trim(name)), kNameWidth);
}

// The species table's fixed fields: with layers 4, else 3.
int fixedSpeciesFields()
{
  const SpeciesListSeam& seam = speciesListSeam();
  return seam.isLayer && seam.isLayer() ? checkstruct::kSpeciesCore : checkstruct::kSpeciesCore - 1;
}

// Gives an empty group while no dictionary is loaded; fixedHeaderFields then stops at the core
// fields. The group number counts from 1, the vector from 0.
const DictGroup& headerDefinitions()
{
  static const DictGroup none;
  const GLOBAL* g = OGLOBAL();
  return g && g->aDict.size() >= static_cast<size_t>(dict::kHeaderGroup) ? g->aDict[dict::kHeaderGroup - 1] : none;
}

// Both "hab" and "abu" must be open in the workspace before this is called.
std::array<StructurePage, 2> pagesOfOpenTables()
{
  const Workspace& ws = Workspace::instance();
  const std::vector<DbfField> header = ws.area("hab")->fields();
  const std::vector<DbfField> species = ws.area("abu")->fields();
  const int fixedSpecies = fixedSpeciesFields();
  // The species limit moves with the fixed fields: 4 fixed fields allow 19 lines, 3 allow 18.
  return {StructurePage(header, fixedHeaderFields(header, headerDefinitions()), kHeaderFieldLimit),
          StructurePage(species, fixedSpecies, fixedSpecies + kSpeciesExtraFields)};
}

// The open databases' windows and tables closed, for a database chosen in the selection dialog.
void closeOpenDatabases()
{
  const GLOBAL* g = OGLOBAL();
  if (g && !g->aDbfSels.empty() && databaseWindows().endBrowse)
    databaseWindows().endBrowse();
  CLOSEDATABASE(true);
}

} // namespace

// The fixed count is cut to the table's size. The size is read from m_fields, not from the
// moved-from parameter, so m_fields must stay declared before m_fixed.
StructurePage::StructurePage(std::vector<DbfField> fields, int fixedCount, int maxLines)
    : m_fields(std::move(fields)), m_fixed(std::min(fixedCount, static_cast<int>(m_fields.size()))),
      m_maxLines(maxLines)
{
}

std::vector<std::string> StructurePage::lines() const
{
  std::vector<std::string> lines;
  for (const DbfField& f : m_fields)
    lines.push_back(fieldLine(f));
  return lines;
}

// Any line outside the list becomes -1, which deleteEnabled and EDITFIELD take as no selection.
void StructurePage::select(int line)
{
  m_selected = line >= 0 && line < static_cast<int>(m_fields.size()) ? line : -1;
}

void StructurePage::deleteSelected()
{
  if (!deleteEnabled())
    return;
  m_fields.erase(m_fields.begin() + m_selected);
  m_addedOrDeleted = true;
  // Editing ends here, because the line that was being edited is gone and ADDFIELD would otherwise
  // replace the one that moved into its place.
  m_editMode = false;
  select(std::min(m_selected, static_cast<int>(m_fields.size()) - 1));
}

std::string fieldLine(const DbfField& field)
{
  const std::string length = std::to_string(field.length);
  // A length of 8 gets two blanks in front, as in "C   8 0". The size test keeps the unsigned
  // subtraction from wrapping when a length has more than 3 digits.
  return field.name + "\t" + std::string(1, field.type) + " " + std::string(length.size() < 3 ? 3 - length.size() : 0, ' ') +
         length + " " + std::to_string(field.decimals);
}

DbfField FIELDINFO(const std::string& line)
{
  std::string text = line;
  std::replace(text.begin(), text.end(), '\t', ' ');
  std::istringstream words(xbase_text::trim(text));
  std::string name, type, length, decimals;
  words >> name >> type >> length >> decimals;
  DbfField field;
  field.name = name;
  field.type = type.empty() ? 'C' : type.back();
  field.length = static_cast<int>(xbase_text::val(length));
  field.decimals = static_cast<int>(xbase_text::val(decimals));
  return field;
}

bool validFieldLength(int length)
{
  if (length <= kMaxLength)
    return true;
  ui().alert("Value must <= 255");
  return false;
}

bool checkFieldEntry(const StructureEntry& e)
{
  if (!CHKFIELD(codepage::upper(xbase_text::trim(e.name))))
    return false;
  if (e.type == "C" && e.decimals > 0) {
    ui().alert("Number of decimals must be 0 with field type 'C'");
    return false;
  }
  if (e.length == 0) {
    ui().alert("Field length must be > 0");
    return false;
  }
  // The decimal point takes a position too: with 2 decimals a length of 3 is refused and 4 is
  // accepted.
  if (e.length <= e.decimals + (e.decimals > 0 ? 1 : 0)) {
    ui().alert("Field length must be > " + std::to_string(e.decimals + 1));
    return false;
  }
  // A table cannot hold a wider number field: its rebuild would fail.
  if (e.type == "N" && e.length > DbfFile::kMaxNumberLength) {
    ui().alert("Field length must be <= " + std::to_string(DbfFile::kMaxNumberLength) + " with field type 'N'");
    return false;
  }
  return true;
}

bool ADDFIELD(StructurePage& page)
{
  StructureEntry& e = page.entry;
  const std::string name = codepage::upper(xbase_text::trim(e.name));
  if (!checkFieldEntry(e))
    return false;
  for (size_t i = 0; i < page.m_fields.size(); ++i) {
    // The line being edited is left out of the comparison, so a field can keep its own name while
    // its type or length changes.
    if (paddedName(page.m_fields[i].name) == paddedName(name) &&
        (!page.m_editMode || static_cast<int>(i) != page.m_selected)) {
      ui().alert("Fieldname " + name + " already in use");
      return false;
    }
  }
  const DbfField field{name, e.type.empty() ? 'C' : e.type[0], e.length, e.decimals};
  if (page.m_editMode) {
    // A replacement leaves m_addedOrDeleted alone. If replacements are the only changes,
    // MODISTRUCT_ passes RebuildCopy::Ask, since a renamed field can't be found again by its old
    // name.
    page.m_fields[static_cast<size_t>(page.m_selected)] = field;
    page.m_editMode = false;
  } else {
    page.m_fields.push_back(field);
    page.m_addedOrDeleted = true;
  }
  // Only the name is blanked; type, length and decimals stay as the starting values for the next
  // field.
  e.name = std::string(kNameWidth, ' ');
  return true;
}

bool EDITFIELD(StructurePage& page)
{
  if (page.m_selected < 0) {
    ui().alert("Select a field to edit");
    return false;
  }
  const DbfField field = FIELDINFO(fieldLine(page.m_fields[static_cast<size_t>(page.m_selected)]));
  page.m_editMode = true;
  page.entry = {xbase_text::padRight(field.name, kNameWidth), std::string(1, field.type), field.length,
                field.decimals};
  return true;
}

int fixedHeaderFields(const std::vector<DbfField>& table, const DictGroup& header)
{
  if (static_cast<int>(table.size()) < checkstruct::kHeaderCore)
    return static_cast<int>(table.size());
  const size_t shorter = std::min(table.size(), header.size());
  // Comparison starts behind the core fields. If 40 table fields meet 38 definitions and all
  // agree, 38 are fixed; if position 37, counted from 0, differs, 37 are. A dictionary list
  // shorter than the core leaves just the core fixed.
  size_t fixed = checkstruct::kHeaderCore;
  while (fixed < shorter && checkstruct::sameField(table[fixed], header[fixed]))
    ++fixed;
  return static_cast<int>(fixed);
}

StructureDialog& structureDialog()
{
  static StructureDialog dialog;
  return dialog;
}

void MODISTRUCT()
{
  const GLOBAL* g = OGLOBAL();
  if (g && g->aDbfSels.size() == 1) {
    // A copy: the command closes the database, which empties the list.
    const DbEntry open = g->aDbfSels.front();
    MODISTRUCT_(open);
    return;
  }
  // With no database or several open, the selection dialog gets MODISTRUCT_ as the action for the
  // chosen one.
  SelectionAction action;
  action.word = "modify the structure";
  action.block = MODISTRUCT_;
  action.okCaption = "&Modify";
  action.cancelCaption = "E&xit";
  if (databaseWindows().selectAction)
    databaseWindows().selectAction(false, action, kHelpTopic);
}

bool MODISTRUCT_(const DbEntry& entry)
{
  const ACCESS* access = OACCESS();
  if (access && !access->AllowEdit(entry.name, entry.area)) {
    ui().stop("You have NO permission to modify the database " + codepage::upper(entry.name));
    return false;
  }
  const GLOBAL* g = OGLOBAL();
  // With one open database the command works on it and gives it back shared
  // afterwards, with its header window; a database chosen otherwise is
  // closed again at the end.
  const bool theOpenOne = g && g->aDbfSels.size() == 1;
  DbEntry database = entry;
  bool exclusive = false;
  if (theOpenOne) {
    exclusive = takeExclusive(database, true);
  } else {
    closeOpenDatabases();
    // A copy is handed over, so that `database` still holds the entry as given for the rebuild and
    // for later attempts.
    DbEntry attempt = database;
    exclusive = OPENDATABASE_(attempt, true, false);
  }
  if (!exclusive) {
    if (!theOpenOne) {
      DbEntry shared = database;
      OPENDATABASE_(shared);
      CLOSEDATABASE();
    }
    ui().stop("The database is in use by someone else");
    return false;
  }
  // The pages are read once, before the loop; reading them inside it would lose the user's edits
  // after a failed rebuild.
  std::array<StructurePage, 2> pages = pagesOfOpenTables();
  const std::string caption = "Modify database structure - " + codepage::upper(database.name);
  for (;;) {
    // Without an installed dialog the result is -1, as if it had been closed, and the clean-up
    // below still runs.
    const int shown = structureDialog() ? structureDialog()(caption, pages) : -1;
    if (shown != 0 && shown != 1)
      break;
    // Only the page shown is rebuilt. Edits on the other page are dropped when the loop ends.
    // REBUILD counts tables from 1, so page 0 becomes table 1.
    const StructurePage& page = pages[static_cast<size_t>(shown)];
    const RebuildCopy copy = page.addedOrDeleted() ? RebuildCopy::ByName : RebuildCopy::Ask;
    bool rebuilt = false;
    if (theOpenOne)
      rebuilt = REBUILD(database, shown + 1, page.fields(), copy);
    else
      ui().waitMessage("Rebuilding the database...", "",
                       [&](WaitMessage&) { rebuilt = REBUILD(database, shown + 1, page.fields(), copy); });
    if (rebuilt)
      break;
    // The old table stayed in use (REBUILD said why): the dialog comes back
    // with the edits as they were, on the database held exclusively again.
    DbEntry again = database;
    if (!OPENDATABASE_(again, true, false)) {
      ui().stop("The database is in use by someone else");
      break;
    }
  }
  // Each way out of the loop passes here, so the exclusive hold isn't kept after a cancel or a
  // failed reopening.
  if (theOpenOne)
    giveBackShared(database, true);
  else
    CLOSEDATABASE();
  return false;
}
