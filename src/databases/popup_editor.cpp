/*
 * Runs an editing session on one popup list or on the header descriptions of the dictionary, with
 * the table open under the alias "pop". PopupEditor::open finds the table, opens it through
 * openPopupForEditing and derives the grid's columns; the cell and button methods then work on the
 * current row of that area, so they share its position and order. close() ends the session, packs
 * after deletions and has the lists reloaded when the file changed. Since the alias is fixed, one
 * session can be open at a time.
 */
#include "databases/popup_editor.h"

#include <algorithm>
#include <cstdio>

#include "foundation/dictionary/dictionary_columns.h"
#include "foundation/dictionary/dictionary_types.h"
#include "foundation/dictionary/popup_functions.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/text_functions.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"

namespace {

const char* const kAlias = "pop";
const char* const kDictionaryName = "Database dictionary";
// The cover-scale list, whose code columns are captioned from their field names.
constexpr int kCoverScaleTable = 6;
// The dictionary shows the header definitions (key Str(file_nr, 2, 0)) and their two descriptions.
const char* const kHeaderKey = " 2";
constexpr int kDescriptionField = dict::kCaption - 1;  // FIELD_DESC
constexpr int kDictionaryColumnWidth = 350;

// Looked up anew on each call, because an import closes and reopens the table during a session;
// null while nothing is open under the alias.
WorkArea* pop() { return Workspace::instance().area(kAlias); }

// Makes a caption from the field name: "SCH01" becomes "Code 01" and "MIN01" becomes "Min 01". A
// name without one of these words stays, in capitals.
std::string coverScaleCaption(const std::string& field)
{
  std::string name = codepage::upper(field);
  if (name.starts_with("SCH"))
    return "Code " + name.substr(3);
  for (const auto& [word, caption] : {std::pair<const char*, const char*>{"DEC", "Mean "}, {"MEAN", "Mean "},
                                      {"MIN", "Min "}, {"MAX", "Max "}})
    name = xbase_text::replaceAll(name, word, caption);
  return name;
}

// Text and memos are stored in the OEM code page and converted for the grid; writeCell does the
// reverse. An empty date shows as an empty cell.
std::string cellOf(const WorkArea& area, const DbfField& f, int field)
{
  switch (f.type) {
  case 'L':
    return area.getBool(field) ? "Yes" : "No";
  case 'D': {
    const XDate date = area.getDate(field);
    return date.isEmpty() ? std::string() : date.text();
  }
  case 'N':
  case 'F':
    return xbase_text::trim(area.getString(field));
  case 'M': {
    std::string memo;
    area.getMemo(field, memo);
    return codepage::oemToAnsi(memo);
  }
  default:
    return codepage::oemToAnsi(xbase_text::trimRight(area.getString(field)));
  }
}

} // namespace

std::unique_ptr<PopupEditor> PopupEditor::open(const std::string& name)
{
  const GLOBAL* g = OGLOBAL();
  if (!g)
    return nullptr;
  std::unique_ptr<PopupEditor> editor(new PopupEditor);
  editor->m_name = name;
  if (codepage::upper(name) == codepage::upper(kDictionaryName)) {
    // The dictionary leaves m_tableNr at 0, which isDictionary() tests, and m_row at -1.
    editor->m_base = g->DictFolder() + "dbasedic";
  } else {
    // Stops at the first matching title, since m_row is then no longer negative; later lists of
    // the same name are not reached.
    for (size_t i = 0; i < g->aFiles.size() && editor->m_row < 0; ++i) {
      if (codepage::upper(xbase_text::trim(dict::at(g->aFiles[i], dict::kFileTitle).asText())) !=
          codepage::upper(xbase_text::trim(name)))
        continue;
      editor->m_row = static_cast<int>(i);
      editor->m_tableNr = static_cast<int>(dict::at(g->aFiles[i], 1).asNumber());
      editor->m_base = paths::replaceExtension(paths::fromDos(dict::at(g->aFiles[i], 2).asText()), "");
      // A position above 0 means the list is held in memory, so that close() has to ask for a
      // reload after a change.
      editor->m_loaded = dict::at(g->aFiles[i], dict::kArrayPos).asNumber() > 0;
    }
    if (editor->m_row < 0)
      return nullptr;
  }
  // Set before openTable, which decides by it between a writable and locked or a read-only
  // opening.
  editor->m_edit = mayEditDictionaries();
  // After a failure m_open is still false, so the destructor's close() leaves the workspace alone.
  if (!editor->openTable())
    return nullptr;
  editor->buildColumns();
  return editor;
}

bool PopupEditor::openTable()
{
  if (!openPopupForEditing(m_base, isDictionary(), m_edit))
    return false;
  m_open = true;
  // Noted at the start of the session; close() compares the file with it to see whether anything
  // was written.
  m_fileTime = WorkArea::modifiedNs(paths::resolve(m_base + ".dbf"));
  return true;
}

void PopupEditor::buildColumns()
{
  m_columns.clear();
  const WorkArea* area = pop();
  if (isDictionary()) {
    m_columns.push_back({"Long description", kDescriptionField, 'C', 0, 0, kDictionaryColumnWidth});
    m_columns.push_back({"Short description", dict::shortCaptionField(*area), 'C', 0, 0, kDictionaryColumnWidth});
    return;
  }
  const GLOBAL* g = OGLOBAL();
  static const DictGroup none;
  // The definitions stand in aDict at the same position as the list in aFiles. Without them the
  // columns take their captions from the field names.
  const DictGroup& defs = g && m_row < static_cast<int>(g->aDict.size()) ? g->aDict[static_cast<size_t>(m_row)] : none;
  for (size_t i = 0; i < area->fields().size(); ++i) {
    const DbfField& f = area->fields()[i];
    PopupColumn c;
    c.field = static_cast<int>(i);
    c.type = f.type;
    c.length = f.length;
    if (m_tableNr == kCoverScaleTable && i >= 3)
      c.caption = coverScaleCaption(f.name);
    else if (i < defs.size())
      c.caption = dict::at(defs[i], dict::kCaption).asText();
    else
      c.caption = STRCAPFIRST(f.name);
    if (i < defs.size())
      c.picture = xbase_text::trim(dict::at(defs[i], dict::kPicture).asText());
    // Wide enough for the caption as well as the data: a caption of 7 characters over a field of 2
    // gives 7.
    c.chars = std::max(static_cast<int>(c.caption.size()), f.length);
    // From the fourth field on every other column is grey: the 0-based fields 3, 5, 7 and so on.
    c.grey = m_tableNr == kCoverScaleTable && i >= 3 && (i + 1) % 2 == 0;
    m_columns.push_back(c);
  }
  // A code column whose definition has a check is stored padded with zeros.
  m_codePadded = !defs.empty() && !dict::at(defs[0], dict::kValidator).isNil();
}

PopupEditor::~PopupEditor() { close(); }

std::string PopupEditor::caption() const
{
  return std::string(m_edit ? "Edit" : "View") + " popup list '" + m_name + "'";
}

bool PopupEditor::importEnabled() const
{
  const GLOBAL* g = OGLOBAL();
  return m_edit && g && g->lRkqVersion && codepage::upper(m_base).find("WNCODES") != std::string::npos;
}

bool PopupEditor::orderEnabled() const
{
  const WorkArea* area = pop();
  return area && area->tagNames().size() >= 2;
}

// Gives an empty text for a column out of range and when the area is past its last row, as in an
// empty list.
std::string PopupEditor::cellText(int column) const
{
  const WorkArea* area = pop();
  if (!area || column < 0 || column >= static_cast<int>(m_columns.size()) || area->eof())
    return {};
  const int field = m_columns[static_cast<size_t>(column)].field;
  if (field < 0 || field >= static_cast<int>(area->fields().size()))
    return {};
  return cellOf(*area, area->fields()[static_cast<size_t>(field)], field);
}

bool PopupEditor::writeCell(int column, const std::string& text)
{
  WorkArea* area = pop();
  if (!m_edit || !area || area->eof() || column < 0 || column >= static_cast<int>(m_columns.size()))
    return false;
  // The grid's column is not the table's field: the dictionary shows two columns that lie
  // elsewhere in the record.
  const int field = m_columns[static_cast<size_t>(column)].field;
  if (field < 0 || field >= static_cast<int>(area->fields().size()))
    return false;
  const DbfField& f = area->fields()[static_cast<size_t>(field)];
  TableStatus status;
  switch (f.type) {
  case 'L':
    // Only the exact text "Yes", as cellOf shows it, stores true; anything else stores false.
    status = area->putBool(field, text == "Yes");
    break;
  case 'D':
    status = area->putDate(field, XDate::fromText(text));
    break;
  case 'C': {
    std::string stored = codepage::ansiToOem(text);
    // Pads a code on the left to the field's length: "7" in a field of 3 becomes "007". An empty
    // code stays empty, so that clearing the cell does not store zeros.
    if (column == 0 && m_codePadded) {
      stored = xbase_text::trim(stored);
      if (!stored.empty() && static_cast<int>(stored.size()) < f.length)
        stored = std::string(static_cast<size_t>(f.length) - stored.size(), '0') + stored;
    }
    status = area->putString(field, stored);
    break;
  }
  case 'M':
    status = area->putMemo(field, codepage::ansiToOem(text));
    break;
  default: {
    // A decimal comma is the decimal sign, as the cell's entry takes it.
    std::string number = text;
    std::replace(number.begin(), number.end(), ',', '.');
    status = area->putString(field, number);
  }
  }
  // Each cell is committed at once, and a failed commit counts as a refused edit.
  return status.isOk() && area->commit().isOk();
}

bool PopupEditor::add()
{
  WorkArea* area = pop();
  if (!addDeleteEnabled() || !area || !area->appendBlank().isOk() || !area->commit().isOk())
    return false;
  area->goTop();
  return true;
}

bool PopupEditor::deleteCurrent()
{
  WorkArea* area = pop();
  if (!addDeleteEnabled() || !area || area->eof())
    return false;
  // The question names the row by its second field; a list with one field shows an empty name.
  const std::string second = area->fields().size() > 1 ? cellOf(*area, area->fields()[1], 1) : std::string();
  if (!ui().yesNo("Delete '" + xbase_text::trim(second) + "' ?"))
    return false;
  if (!area->deleteRecord().isOk() || !area->commit().isOk())
    return false;
  // Tells close() that the table needs packing.
  ++m_deleted;
  // Moves off the deleted row to the next one, or to the last row when there is no next.
  area->skip();
  if (area->eof())
    area->goBottom();
  return true;
}

bool PopupEditor::changeOrder()
{
  WorkArea* area = pop();
  // Also guards the code below: it is true only with an open area and at least two tags.
  if (!orderEnabled())
    return false;
  const std::vector<std::string> tags = area->tagNames();
  // Any order other than the first tag goes back to the first.
  const bool first = codepage::upper(area->order()) == codepage::upper(tags[0]);
  area->setOrder(tags[first ? 1 : 0]);
  area->goTop();
  return true;
}

bool PopupEditor::exportList() { return pop() && EXPORTPOPUP(m_tableNr); }

// IMPORTPOPUP closes and reopens "pop" itself. m_fileTime keeps the time of the session's start,
// so close() still notices the replaced file.
bool PopupEditor::importObservers() { return importEnabled() && IMPORTPOPUP(m_base); }

void PopupEditor::close()
{
  if (!m_open)
    return;
  // Cleared first, so that a second call, as from the destructor after an explicit close, does
  // nothing.
  m_open = false;
  Workspace& ws = Workspace::instance();
  if (WorkArea* area = pop())
    area->commit();
  ws.close(kAlias);
  const std::string dbf = paths::resolve(m_base + ".dbf");
  if (m_deleted > 0) {
    // Packing needs the table exclusively, so it can fail while another session reads the list.
    // The deleted rows then stay marked in the file and the user is told. This first opening
    // serves to derive the index definitions.
    if (OPENDBASE(m_base, kAlias, true, false, false, false)) {
      // Packed with its tags open, so that an index that stays is current.
      const std::vector<IndexDef> defs = popupIndexDefs(*pop(), m_base);
      ws.close(kAlias);
      if (OPENDBASE(m_base, kAlias, true, false, false, false, defs))
        pop()->pack();
      ws.close(kAlias);
      // The reference list's index holds the picker's two orders and stays.
      if (codepage::lower(paths::fileName(m_base)) != "qdrefenc")
        std::remove(paths::resolve(m_base + ".cdx").c_str());
    } else {
      ui().alert("Unable to open " + codepage::upper(m_base) + ".DBF in exclusive mode");
    }
  }
  // Compared after the packing, so that its rewrite counts as a change too.
  GLOBAL* g = OGLOBAL();
  if (WorkArea::modifiedNs(dbf) != m_fileTime && (isDictionary() || m_loaded) && g && g->reloadPopups)
    g->reloadPopups();
}

bool openPopupForEditing(const std::string& base, bool dictionary, bool edit)
{
  Workspace& ws = Workspace::instance();
  const std::string upperPath = codepage::upper(base);
  // The table's own index (both tags of a list, the file_nr tag of the
  // dictionary), built when it is missing or stale.
  std::vector<IndexDef> defs;
  if (dictionary) {
    // The key of file_nr 2 is " 2", padded to two places, which is the form kHeaderKey has for the
    // scope below.
    defs = {{"file_nr", "Str(file_nr, 2, 0)", base}};
  } else if (OPENDBASE(base, kAlias, true, true, false, true)) {
    defs = popupIndexDefs(*pop(), base);
    ws.close(kAlias);
  }
  if (!OPENDBASE(base, kAlias, true, true, false, !edit, defs)) {
    ui().alert("Unable to open " + upperPath);
    return false;
  }
  WorkArea* area = pop();
  const std::vector<std::string> tags = area->tagNames();
  if (!tags.empty())
    area->setOrder(tags.front());
  // The header definitions as the scope of the file_nr order, so that the
  // grid counts only their keys.
  if (dictionary)
    area->setScope(kHeaderKey, kHeaderKey);
  area->goTop();
  // NETLOCK takes no alias and works on the selected area, so "pop" must be selected before it.
  ws.select(kAlias);
  // The lock keeps other sessions from editing the list; they may still read it.
  if (edit && !NETLOCK(2)) {
    // Closed on failure, so that a false result leaves nothing open under "pop".
    ws.close(kAlias);
    ui().alert("Unable to lock " + upperPath);
    return false;
  }
  return true;
}

// Without ACCESS there is no right. At level 0 the VMH edition still refuses when lIsNetwork is
// false; a missing GLOBAL counts as another edition.
bool mayEditDictionaries()
{
  const ACCESS* access = OACCESS();
  const GLOBAL* g = OGLOBAL();
  if (!access || access->nLevel != 0)
    return false;
  return !(g && g->lVmhVersion && !access->lIsNetwork);
}

// Empty until a dialog is installed, in which case OPENMRUPOPUP opens the list and closes it again
// at once.
PopupEditorDialog& popupEditorDialog()
{
  static PopupEditorDialog dialog;
  return dialog;
}

void OPENMRUPOPUP(const std::string& name)
{
  std::unique_ptr<PopupEditor> editor = PopupEditor::open(name);
  if (!editor)
    return;
  if (popupEditorDialog())
    popupEditorDialog()(*editor);
  editor->close();
}
