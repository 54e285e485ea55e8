#include "foundation/settings/global.h"

#include <algorithm>

#include "foundation/log/errors.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"

namespace {

// Header entries from this one on (1-based) are the user's own fields.
constexpr size_t kFirstUserHeaderField = 37;
// Species fields compared from this one on (1-based), with and without layers.
constexpr size_t kFirstComparedLayered = 5;
constexpr size_t kFirstComparedPlain = 4;
// Folders() pads an empty first folder to this width for the combo boxes.
constexpr size_t kBlankFolderWidth = 255;

// True when a dictionary entry describes the table field exactly.
bool sameField(const DictEntry& entry, const DbfField& field)
{
  const std::string type = dict::at(entry, dict::kFieldType).isText() ? dict::at(entry, dict::kFieldType).asText() : "";
  const auto number = [&](int pos) {
    const XbValue& v = dict::at(entry, pos);
    return v.isNumber() ? static_cast<int>(v.asNumber()) : -1;
  };
  const XbValue& name = dict::at(entry, dict::kFieldName);
  return name.isText() && codepage::upper(xbase_text::trim(name.asText())) == codepage::upper(field.name) &&
         !type.empty() && codepage::upper(type[0]) == field.type && number(dict::kFieldLen) == field.length &&
         number(dict::kFieldDec) == field.decimals;
}

// Cuts `common` to the table's fields, keeps the entries from `firstCompared`
// (1-based) on up to the first that differs, and generates the rest.
void alignWith(DictGroup& common, const WorkArea* area, size_t firstCompared,
               const std::function<DictEntry(const DbfField&)>& extend)
{
  if (!area)
    return;
  const std::vector<DbfField>& fields = area->fields();
  if (common.size() > fields.size())
    common.resize(fields.size());
  size_t keep = common.size();
  for (size_t i = firstCompared - 1; i < common.size(); ++i) {
    if (!sameField(common[i], fields[i])) {
      keep = i;
      break;
    }
  }
  common.resize(keep);
  for (size_t i = keep; i < fields.size(); ++i)
    common.push_back(extend ? extend(fields[i]) : DictEntry{});
}

} // namespace

std::vector<std::string> GLOBAL::Folders() const
{
  std::vector<std::string> folders = aFolders;
  if (!folders.empty() && xbase_text::trim(folders.front()).empty())
    folders.front() = std::string(kBlankFolderWidth, ' ');
  return folders;
}

void GLOBAL::Beep(int type) const
{
  if (lBeep && beepSound)
    beepSound(type);
}

void GLOBAL::DefComFlds()
{
  Workspace& ws = Workspace::instance();
  alignWith(aComHabFlds, ws.area("hab"), kFirstUserHeaderField, extendHabDef);
  alignWith(aComAbuFlds, ws.area("abu"), lIsLayer ? kFirstComparedLayered : kFirstComparedPlain, extendAbuDef);
}

void GLOBAL::SaveDbStatus(bool close)
{
  aStatus = DbStatus{};
  aStatus.saved = true;
  aStatus.dbfSels = aDbfSels;
  if (!statusHost)
    return;
  aStatus.selectionRecno = statusHost->selectionRecno();
  if (aDbfSels.size() == 1) {
    aStatus.headerRecno = statusHost->headerRecno();
    aStatus.filterOn = statusHost->filterOn();
    aStatus.sortPosition = statusHost->sortPosition();
    statusHost->minimiseWindows(true);
    if (close)
      statusHost->closeDatabase();
  } else if (aDbfSels.size() > 1) {
    statusHost->minimiseWindows(false);
  }
}

void GLOBAL::RestDbStatus(bool reopen)
{
  if (!statusHost || !aStatus.saved)
    return;
  if (reopen)
    statusHost->closeDatabase();
  statusHost->selectionToTop();
  aDbfSels = aStatus.dbfSels;
  if (aDbfSels.size() != 1) {
    if (!aDbfSels.empty())
      statusHost->restoreWindows({}, false);
    return;
  }
  DbEntry entry = aDbfSels.front();
  if (!reopen) {
    statusHost->goToHeaderRecno(aStatus.headerRecno);
    statusHost->resetBrowse();
    return;
  }
  // The message log's table must not stay open across the reopening.
  ERRORS* log = OERRORS();
  const bool messages = log && log->nErr > 0;
  if (messages)
    log->CloseDatabase(true);
  if (statusHost->reopenDatabase(entry)) {
    if (aDbfSels.size() == 1)
      aDbfSels.set(0, entry);
    statusHost->goToHeaderRecno(aStatus.headerRecno);
    statusHost->restoreFilterAndSort(aStatus.filterOn, aStatus.sortPosition);
    statusHost->restoreWindows("Database: " + entry.name, true);
  } else {
    statusHost->endHeaderWindow();
    ui().alert("Unable to open database " + codepage::upper(entry.name));
  }
  if (messages)
    log->Reopen();
}
