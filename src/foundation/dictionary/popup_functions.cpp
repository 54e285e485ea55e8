/*
 * Finds codes and descriptions in the popup lists held by the global object and lets the user pick
 * from them. BUTTONCLICK passes a field's list number to POPUP, which works on a loaded list, or
 * to REF_CODE, which opens a table for the time of the pick and closes it again. AGETSTRING and
 * AGETSTRINGEX share lookUp() and differ only in their answer for a code that no row begins with.
 */
#include "foundation/dictionary/popup_functions.h"

#include <cstdio>

#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/dictionary/popup_dialogs.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/cdx_index.h"
#include "platform/table/work_area.h"

namespace {

PopupDialogs* g_dialogs = nullptr;

const PopupList* listOf(int list)
{
  const GLOBAL* g = OGLOBAL();
  if (!g || list < 1 || list > static_cast<int>(g->aHelpLst.size()))
    return nullptr;
  return &g->aHelpLst[static_cast<size_t>(list - 1)];
}

// Uses OGLOBAL() without a null test, so call it only after listOf() has returned a list.
std::string listTitle(int list)
{
  for (const PopupRow& row : OGLOBAL()->aFiles)
    if (static_cast<int>(dict::at(row, dict::kArrayPos).asNumber()) == list)
      return dict::at(row, dict::kFileTitle).asText();
  return {};
}

std::string capitalFirst(std::string text)
{
  if (!text.empty())
    text[0] = codepage::upper(text[0]);
  return text;
}

// The first match in list order wins: "AB" finds a row "ABC" that stands before the row "AB". A
// blank code is turned away first, because every text starts with an empty prefix and the first
// row would match.
const PopupRow* findPrefix(int list, const std::string& code)
{
  const PopupList* rows = listOf(list);
  const std::string prefix = xbase_text::trimRight(code);
  if (!rows || prefix.empty())
    return nullptr;
  for (const PopupRow& row : *rows)
    if (dict::at(row, 1).asText().starts_with(prefix))
      return &row;
  return nullptr;
}

std::string lookUp(int list, const std::string& code, std::string* extra, bool emptyWhenMissing)
{
  const PopupRow* row = findPrefix(list, code);
  if (!row)
    return emptyWhenMissing && !xbase_text::trimRight(code).empty() ? std::string() : codepage::oemToAnsi(code);
  // The caller's text is left untouched when no row matches or the third column is not text.
  if (extra && dict::at(*row, 3).isText())
    *extra = xbase_text::trim(dict::at(*row, 3).asText());
  return xbase_text::trim(dict::at(*row, 2).asText());
}

} // namespace

std::vector<IndexDef> popupIndexDefs(const WorkArea& area, const std::string& base)
{
  std::vector<IndexDef> defs;
  for (size_t i = 0; i < 2 && i < area.fields().size(); ++i) {
    const std::string name = codepage::lower(area.fields()[i].name);
    defs.push_back({name, name, base});
  }
  return defs;
}

bool openPopupTable(const std::string& base, const std::string& alias)
{
  Workspace& ws = Workspace::instance();
  // An index made for an older layout lacks the second tag: the open with
  // both definitions builds it anew beside the old one while nobody else has
  // the table open, and otherwise leaves it alone and fails.
  if (!OPENDBASE(base, alias, true, true, false, true))
    return false;
  // The definitions need the field names, which are known only once the table is open; hence the
  // open without them, the close and the second open.
  const std::vector<IndexDef> defs = popupIndexDefs(*ws.area(alias), base);
  ws.close(alias);
  return OPENDBASE(base, alias, true, true, false, true, defs);
}

PopupDialogs* popupDialogs() { return g_dialogs; }
// Only the pointer is kept, so the object must live as long as pickers can be called.
void setPopupDialogs(PopupDialogs* dialogs) { g_dialogs = dialogs; }

std::optional<std::string> BUTTONCLICK(int list, const std::string& current)
{
  if (list > 0)
    return POPUP(list, current);
  if (list == -1 || list == -3)
    return REF_CODE(current);
  if (list == 0)
    ui().alert("No popup list available");
  return std::nullopt;
}

std::optional<std::string> POPUP(int list, const std::string& current)
{
  const std::string value = xbase_text::trim(current);
  const PopupList* rows = listOf(list);
  if (!rows || rows->empty()) {
    ui().alert("Popup list is empty");
    return value;
  }
  int start = 0;
  for (size_t i = 0; i < rows->size(); ++i)
    // Codes keep the blanks after them that their field holds.
    if (!value.empty() && xbase_text::trimRight(dict::at((*rows)[i], 1).asText()) == value) {
      start = static_cast<int>(i);
      break;
    }
  // An empty value starts on the second row if there is one; a value found in no row starts on the
  // first.
  if (value.empty() && rows->size() > 1)
    start = 1;
  const std::string title = "Popup list for " + capitalFirst(codepage::oemToAnsi(listTitle(list)));
  // The first list holds the cover scales, whose columns from 3 on are identifiers and cover
  // values, so two columns are shown there and up to four elsewhere.
  const int chosen = g_dialogs ? g_dialogs->pickList(title, *rows, list == 1 ? 3 : 5, start) : -1;
  if (chosen < 0 || chosen >= static_cast<int>(rows->size()))
    return std::nullopt;
  // The code keeps the trailing blanks it has in the list, whereas REF_CODE trims its result.
  return dict::at((*rows)[static_cast<size_t>(chosen)], 1).asText();
}

std::optional<std::string> REF_CODE(const std::string& current)
{
  if (!OGLOBAL())
    return std::nullopt;
  const std::string base = OGLOBAL()->DictFolder() + "qdrefenc";
  // The picker's two orders are the tags of the list's own index.
  if (!openPopupTable(base, "ref")) {
    ui().alert("File " + paths::asOnDisk(base + ".dbf") + " could not be opened");
    return std::nullopt;
  }
  WorkArea* ref = Workspace::instance().area("ref");
  const std::vector<std::string> tags = ref->tagNames();
  const std::string value = xbase_text::trim(current);
  if (!value.empty() && !tags.empty()) {
    // The code is sought in the order of the first tag, so the switch to the second tag has to
    // wait until after the seek.
    ref->setOrder(tags[0]);
    ref->seek(value, true);
    if (ref->eof())
      ref->goTop();
  }
  if (tags.size() >= 2)
    ref->setOrder(tags[1]);
  // Which row is the top depends on the active order, so this follows the switch.
  if (value.empty())
    ref->goTop();
  std::optional<std::string> chosen;
  // The value is read before the close below, after which ref must not be used.
  if (g_dialogs && g_dialogs->pickReference(*ref))
    chosen = xbase_text::trimRight(ref->getString(0));
  Workspace::instance().close("ref");
  return chosen;
}

std::string AGETSTRING(int list, const std::string& code, std::string* extra)
{
  return lookUp(list, code, extra, false);
}

std::string AGETSTRINGEX(int list, const std::string& code, std::string* extra)
{
  return lookUp(list, code, extra, true);
}
