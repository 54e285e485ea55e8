#include "releves/browse.h"

#include <utility>

#include <optional>
#include <algorithm>
#include <cstdio>

#include "foundation/settings/access.h"
#include "foundation/dictionary/dictionary_combo.h"
#include "foundation/dictionary/edit_context.h"
#include "foundation/log/errors.h"
#include "foundation/settings/global.h"
#include "foundation/tables/index_def.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/state_changes.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_block.h"
#include "platform/xbase/xb_number_format.h"
#include "releves/header_field.h"
#include "releves/remarks.h"
#include "releves/selection.h"
#include "databases/tadmin.h"

namespace {

std::unique_ptr<BROWSE> g_owned;
BROWSE* g_browse = nullptr;

const char* const kOrderFile = "order.cdx";
const char* const kFilterFile = "filter.cdx";

std::string numberKey(long number)
{
  std::string key;
  xbnum::appendFixed(key, static_cast<double>(number), 6, 0);
  return key;
}

long releveNumber(const WorkArea& area) { return static_cast<long>(area.getDouble("RELEVE_NR")); }

std::optional<DbEntry> openDatabase()
{
  const GLOBAL* g = OGLOBAL();
  return g && !g->aDbfSels.empty() ? std::optional<DbEntry>(g->aDbfSels.front()) : std::nullopt;
}

} // namespace

std::function<std::unique_ptr<IdentificationResults>(const std::string& folder)> BROWSE::openIdentification;
std::function<TimeSeriesView*(BROWSE&)> BROWSE::openTimeSeries;
std::function<void(BROWSE&)> BROWSE::openHabWindow;
std::function<void(BROWSE&)> BROWSE::openAbuWindow;
std::function<void()> BROWSE::closeDatabase;
std::function<void()> BROWSE::reopenDatabase;

BROWSE* WBROWSE()
{
  g_browse = nullptr;
  g_owned = std::make_unique<BROWSE>();
  return g_owned.get();
}

BROWSE* OBROWSE(bool forget)
{
  if (forget)
    g_browse = nullptr;
  return g_browse;
}

BROWSE::BROWSE() = default;
BROWSE::~BROWSE()
{
  if (g_browse == this)
    g_browse = nullptr;
  // A browse replaced while its windows are up takes them along; they see
  // that it is no longer OBROWSE() and leave the open databases alone.
  if (view.close) {
    auto close = std::move(view.close);
    view = {};
    close();
  }
}

WorkArea* BROWSE::hab() const { return Workspace::instance().area("hab"); }

std::string BROWSE::headerFolder() const
{
  const WorkArea* h = hab();
  return h ? paths::folderOf(h->path()) : std::string();
}

std::string BROWSE::tempIndex(const char* name) const
{
  // Never relative to the current folder: without the run's folder, the private one.
  const GLOBAL* g = OGLOBAL();
  const std::string folder = g && !g->cTempDir.empty() ? g->cTempDir : paths::privateTempDir();
  return folder.empty() ? std::string() : paths::join(folder, name);
}

std::string BROWSE::releveKey() const { return "str(releve_nr, 6)"; }

void BROWSE::New()
{
  const GLOBAL* g = OGLOBAL();
  const ACCESS* access = OACCESS();
  const std::optional<DbEntry> db = openDatabase();
  lLmfVersion = LMFVERSION();
  lTableEditAllowed = (!lLmfVersion || (g && g->lX_KVersion)) && access && db && access->AllowEdit(db->name, db->area);
  lTableEdit = lTableEditAllowed && IniFile::read(access->cIniFile, "Browse", "TableEdit", "0") == "1";
  static const CoverScaleList kNoScales;
  oCover = std::make_unique<TCOVER>(g ? g->aCoverScales : kNoScales);
  g_browse = this;
}

bool BROWSE::OpenHab()
{
  WorkArea* h = hab();
  if (!h)
    return false;
  // Remarks read from a database opened before are never served again.
  clearRemarksCache();
  if (oCover)
    oCover->Set(xbase_text::trim(h->getString("COVERSCALE")));
  std::remove(tempIndex(kOrderFile).c_str());
  std::remove(tempIndex(kFilterFile).c_str());
  enableDictionaryList(false);
  aDeleted.clear();
  m_filterOn = false;
  aColumns = HeaderField::browseColumns(*h, lLmfVersion);
  const auto captions = sortCaptions();
  cOrder = captions.empty() ? std::string() : captions.front();
  oAssocia = openIdentification ? openIdentification({}) : nullptr;
  if (openHabWindow)
    openHabWindow(*this);
  return true;
}

bool BROWSE::OpenAbu()
{
  if (openAbuWindow)
    openAbuWindow(*this);
  return true;
}

void BROWSE::Close()
{
  clearRemarksCache();
  oAssocia.reset();
  if (TimeSeriesView* timeSeries = std::exchange(oWndOrg, nullptr))
    timeSeries->close();
  // With windows, the header window's close comes back here without them.
  if (view.close) {
    auto close = std::move(view.close);
    view = {};
    close();
    return;
  }
  OBROWSE(true);
  enableDictionaryList(true);
  if (closeDatabase)
    closeDatabase();
}

bool BROWSE::RefreshAbu()
{
  WorkArea* h = hab();
  WorkArea* abu = Workspace::instance().area("abu");
  if (!h || !abu)
    return true;
  const std::string key = numberKey(releveNumber(*h));
  abu->setScope(key, key);
  abu->goTop();
  if (view.resetAbu)
    view.resetAbu();
  return true;
}

void BROWSE::rowChanged()
{
  if (WorkArea* h = hab(); h && oCover)
    oCover->Set(xbase_text::trim(h->getString("COVERSCALE")));
  RefreshAbu();
  announceStateChange(StateChange::BrowsePosition);
}

std::string BROWSE::speciesTitle() const
{
  const WorkArea* h = hab();
  return "Releve: " + std::to_string(h ? releveNumber(*h) : 0);
}

std::string BROWSE::positionText() const
{
  WorkArea* h = hab();
  if (!h)
    return "0/0";
  return std::to_string(h->keyPosition()) + "/" + std::to_string(h->keyCount());
}

std::string BROWSE::speciesPositionText() const
{
  WorkArea* abu = Workspace::instance().area("abu");
  if (!abu)
    return "Rec: 0/0";
  const uint32_t count = abu->keyCount();
  return "Rec: " + std::to_string(abu->eof() ? 0 : abu->keyPosition()) + "/" + std::to_string(count);
}

std::string BROWSE::title() const
{
  const std::optional<DbEntry> db = openDatabase();
  if (!db)
    return "Database: ";
  std::string text = "Database: " + db->name;
  const std::string folder = OGLOBAL()->SetFolder(*db);
  if (!folder.empty())
    text += " - " + folder;
  if (db->area == "C")
    text += " - Common";
  else if (db->area == "P")
    text += " - Private";
  return text;
}

std::vector<std::string> BROWSE::sortCaptions() const
{
  std::vector<std::string> captions;
  if (const WorkArea* h = hab())
    for (int n : aColumns)
      captions.push_back(HeaderField::of(*h, n).caption);
  return captions;
}

bool BROWSE::sorted() const
{
  const auto captions = sortCaptions();
  return !captions.empty() && !cOrder.empty() && cOrder != captions.front();
}

bool BROWSE::isDeleted(long releveNr) const
{
  return std::find(aDeleted.begin(), aDeleted.end(), releveNr) != aDeleted.end();
}

std::string BROWSE::cIndex() const
{
  const WorkArea* h = hab();
  if (!h)
    return releveKey();
  for (int n : aColumns) {
    const HeaderField f = HeaderField::of(*h, n);
    if (f.caption != cOrder)
      continue;
    if (f.type == 'N' || f.type == 'F')
      return "Str(" + f.name + "," + std::to_string(f.length) + "," + std::to_string(f.decimals) + ")";
    return f.name;
  }
  return releveKey();
}

bool BROWSE::SeekSel() const
{
  const SELECTION* selection = OSELECT();
  return selection && selection->SeekSel();
}

void BROWSE::MarkDel()
{
  WorkArea* h = hab();
  if (!h || h->eof())
    return;
  const long number = releveNumber(*h);
  const auto it = std::find(aDeleted.begin(), aDeleted.end(), number);
  if (it == aDeleted.end())
    aDeleted.push_back(number);
  else
    aDeleted.erase(it);
  stepDown();
}

void BROWSE::MarkSel()
{
  WorkArea* h = hab();
  SELECTION* selection = OSELECT();
  const std::optional<DbEntry> db = openDatabase();
  const ACCESS* access = OACCESS();
  if (!h || h->eof() || !selection || !db || !access)
    return;
  if (db->area == "C" && !(access->nLevel < 4 && access->lEmbargo))
    return;
  selection->MarkReleve(releveNumber(*h));
  stepDown();
}

void BROWSE::stepDown()
{
  WorkArea* h = hab();
  h->skip();
  if (h->eof())
    h->goBottom();
  if (view.refreshHab)
    view.refreshHab();
}

bool BROWSE::cellEditable(int field) const
{
  // The relevé number is the key; the remarks have their own box.
  return lTableEdit && hab() && field != 1 && field != dict::kRemarksField;
}

bool BROWSE::EditCell(int field, const std::string& text, int key, int column)
{
  WorkArea* h = hab();
  if (key == kKeyEscape || !h || h->eof() || !cellEditable(field))
    return false;
  const HeaderField f = HeaderField::of(*h, field);
  XbValue value = f.parse(text);
  if (!VALIDATE(field, key, value, column))
    return false;
  // A number its field cannot hold is refused with the field's name, not written.
  if (const std::string refusal = f.refusal(value); !refusal.empty()) {
    ui().alert(refusal);
    return false;
  }
  return writeValue(field, value);
}

bool BROWSE::VALIDATE(int field, int key, XbValue& value, int column)
{
  WorkArea* h = hab();
  if (!h)
    return false;
  const HeaderField f = HeaderField::of(*h, field);
  // An edit left with Esc writes nothing, so there is nothing to check.
  if (key == kKeyEscape || !f.validation.isBlock())
    return true;
  EditContext context(field, column, value);
  const bool accepted = runValidation(f.validation, context);
  value = accepted ? context.oRecord : f.value(*h);
  return accepted;
}

bool BROWSE::writeValue(int field, const XbValue& value)
{
  WorkArea* h = hab();
  const HeaderField f = HeaderField::of(*h, field);
  Workspace& ws = Workspace::instance();
  WorkArea* selected = ws.current();
  const std::string previous = selected ? selected->alias() : std::string();
  ws.select("hab");
  bool ok = NETLOCK(2);
  if (ok) {
    ok = f.put(*h, value) && h->commit().isOk();
    h->unlock();
  }
  if (!previous.empty())
    ws.select(previous);
  if (ok)
    if (TADMIN* admin = OADMIN(); admin && admin->lOpen)
      admin->Update();
  return ok;
}

int BROWSE::qualityMark() const
{
  TADMIN* admin = OADMIN();
  const int quality = admin && admin->lOpen ? admin->nNDFFQual() : 0;
  return quality >= 1 && quality <= 3 ? quality : 0;
}

std::string BROWSE::qualityBitmap(int mark)
{
  static const char* const kBitmaps[] = {"", "redpoint", "yellowpoint", "greenpoint"};
  return mark >= 0 && mark <= 3 ? kBitmaps[mark] : "";
}

void BROWSE::enableDictionaryList(bool on)
{
  if (GLOBAL* g = OGLOBAL(); g && g->oComboDict)
    g->oComboDict->enable(on);
}

void BROWSE::ChangeEditMode()
{
  if (view.endCellEdit)
    view.endCellEdit();
  lTableEdit = !lTableEdit;
  if (const ACCESS* access = OACCESS())
    IniFile::write(access->cIniFile, "Browse", "TableEdit", lTableEdit ? "1" : "0");
  const GLOBAL* g = OGLOBAL();
  if (g && g->aDbfSels.size() == 1 && reopenDatabase)
    reopenDatabase();
}
