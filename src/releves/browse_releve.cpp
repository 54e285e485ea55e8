/*
 * Carries out the work on the current relevé: filling and running the context menu, pasting
 * values, copying headers or whole relevés, editing remarks and producing the sheet text. The
 * writing functions follow one path: check the record, lock the tables, write and commit, unlock,
 * then refresh the browse. Header copies travel between CopyHeader and PasteHeader in aRecord, a
 * row of values by field position. Dialogs, the grid conversion and the time series window are
 * reached through hooks, and the code tests each for being set before using it.
 */
#include "releves/browse.h"

#include <optional>
#include <cstdio>
#include <cstdlib>

#include "databases/tadmin.h"
#include "foundation/settings/access.h"
#include "foundation/ui/command_registry.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/dictionary/popup_functions.h"
#include "foundation/ui/ui.h"
#include "foundation/office/web_service.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/shared_dialogs.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "species/flora.h"
#include "foundation/files/control_settings.h"
#include "foundation/files/program_ini.h"
#include "platform/paths/paths.h"
#include "releves/copyreleves.h"
#include "releves/header_field.h"
#include "releves/remarks.h"

namespace {

// Relevé numbers are six digits wide in every table.
constexpr long kHighestReleve = 999999;
const char* const kGridCodePath = "/dfs/stvorce/getcebacode.php";
const char* const kGridCodeQuery = "?lng={1}&lat={2}";

std::optional<DbEntry> openDatabase()
{
  // The first selected database counts as the open one; an empty list gives no database and
  // thereby no edit right.
  const GLOBAL* g = OGLOBAL();
  return g && !g->aDbfSels.empty() ? std::optional<DbEntry>(g->aDbfSels.front()) : std::nullopt;
}

std::string numberKey(long number)
{
  // The key has to match the six-character form of the number in the index, so 42 is padded on the
  // left and not written as "42".
  std::string key;
  xbnum::appendFixed(key, static_cast<double>(number), 6, 0);
  return key;
}

std::string twoDecimals(double value)
{
  std::string text;
  xbnum::appendFixed(text, value, 15, 2);
  return xbase_text::trim(text);
}

// The file lock of one table through NETLOCK's retries; the current area comes back.
bool lockTable(const char* alias) { return netlockArea(alias, 2); }

void updateProvenance()
{
  if (TADMIN* admin = OADMIN(); admin && admin->lOpen)
    admin->Update();
}

// A table field as the browse reads and writes it, without the dictionary.
HeaderField tableField(const WorkArea& area, size_t i)
{
  const DbfField& f = area.fields()[i];
  HeaderField field;
  // Field numbers count from 1, while the table's field list counts from 0.
  field.number = static_cast<int>(i) + 1;
  field.name = f.name;
  field.type = f.type;
  field.length = f.length;
  field.decimals = f.decimals;
  return field;
}

std::vector<XbValue> rowValues(const WorkArea& area)
{
  std::vector<XbValue> row;
  for (size_t i = 0; i < area.fields().size(); ++i)
    row.push_back(tableField(area, i).value(area));
  return row;
}

// Every live record of one relevé in a table whose active tag starts with RELEVE_NR.
std::vector<std::vector<XbValue>> recordsOf(WorkArea& area, long releveNr)
{
  std::vector<std::vector<XbValue>> rows;
  // A scope left on the table could hide the relevé's records from the seek.
  area.clearScope();
  // Records of one number lie together in this order, so the first record with another number ends
  // the walk. Deleted ones are passed over without ending it.
  for (area.seek(numberKey(releveNr)); area.found() && !area.eof() &&
                                       static_cast<long>(area.getDouble("RELEVE_NR")) == releveNr;
       area.skip())
    if (!area.deleted())
      rows.push_back(rowValues(area));
  return rows;
}

// Appends `rows` with relevé number `number` and fields 2 onwards of each row.
bool appendRecords(WorkArea& area, const std::vector<std::vector<XbValue>>& rows, long number)
{
  // Stops at the first failure and returns false; rows committed before it stay in the table. An
  // empty list succeeds without writing.
  for (const auto& row : rows) {
    if (!area.appendBlank().isOk())
      return false;
    area.putDouble("RELEVE_NR", static_cast<double>(number));
    // Starts at 1 because the first field received the new number above. The second bound protects
    // against a row longer than the table.
    for (size_t i = 1; i < row.size() && i < area.fields().size(); ++i)
      tableField(area, i).put(area, row[i]);
    if (!area.commit().isOk())
      return false;
  }
  return true;
}

} // namespace

std::function<bool(double, double, double&, double&)> BROWSE::nationalGrid;
std::function<void(int)> BROWSE::replaceItem;
// The text is edited in place, and false means that the stored remarks stay as they are.
std::function<bool(std::string&)> editRemarks;

bool BROWSE::editRight() const
{
  const ACCESS* access = OACCESS();
  const std::optional<DbEntry> db = openDatabase();
  return access && db && access->AllowEdit(db->name, db->area);
}

ContextMenuState BROWSE::contextState(int dataColumn, const std::string& clipboard) const
{
  ContextMenuState s;
  s.clipboard = clipboard;
  WorkArea* h = hab();
  const std::optional<DbEntry> db = openDatabase();
  const ACCESS* access = OACCESS();
  s.hasRows = h && h->recCount() > 0;
  WorkArea* sel = Workspace::instance().area("sel");
  s.selectionRows = sel && sel->keyCount() > 0;
  // Outside area "C" an open database and an access object are enough. In area "C" the level must
  // also be below 4 and lEmbargo set.
  s.mayMark = db && access && (db->area != "C" || (access->nLevel < 4 && access->lEmbargo));
  s.editRight = editRight();
  s.copied = copiedHeader();
  s.rowLines = GETLINESTYLE("xBrowse") != 0;
  // The map services come from the maps subsystem, which registers them at start-up.
  s.mapServices = CommandRegistry::instance().has("GOOGLEMAPS") && CommandRegistry::instance().has("SHOWGOOGLEEARTH");
  // The flags that need no column are filled by now. dataColumn is still -1, so the menu leaves
  // out its column items.
  if (!h)
    return s;
  s.gridCodeFields =
      h->fieldIndex("CEBA_GRID") >= 0 && h->fieldIndex("LONGITUDE") >= 0 && h->fieldIndex("LATITUDE") >= 0;
  if (dataColumn < 0 || dataColumn >= static_cast<int>(aColumns.size()))
    return s;
  s.dataColumn = dataColumn;
  const HeaderField f = HeaderField::of(*h, aColumns[static_cast<size_t>(dataColumn)]);
  s.fieldName = f.name;
  s.caption = f.caption;
  // The header carries the mark of a mandatory field, while s.caption stays plain for the replace
  // item.
  s.header = f.mandatory ? "* " + f.caption : f.caption;
  if (h->eof() || f.name.starts_with("SALT"))
    return s;
  const std::string code = h->getString(f.name);
  if (xbase_text::trim(code).empty())
    return s;
  const std::string name = codepage::upper(f.name);
  // The digits after the underscore choose the result, so "SYNDIAT_3" asks for the third. Without
  // open results of program 2, the column falls back on its list like any other.
  const bool syndiat =
      name.starts_with("SYNDIAT_") && oAssocia && oAssocia->resultsOpen() && oAssocia->program() == 2;
  // ASSOCIA_ columns look up list 5 whatever list their own definition names.
  const int list = name.starts_with("ASSOCIA_") ? 5 : f.list;
  std::string text;
  // Column SYNDIAT_k holds the relevé's k-th result of the second program.
  if (syndiat)
    text = oAssocia->syntaxonName(std::atoi(name.c_str() + name.find('_') + 1), code);
  else if (list > 0)
    text = xbase_text::trim(AGETSTRING(list, code));
  if (!text.empty())
    s.valueInfo = f.caption + " " + xbase_text::trim(codepage::oemToAnsi(code)) + " =  " + text;
  return s;
}

void BROWSE::runContextAction(ContextAction action, int dataColumn, const std::string& clipboard)
{
  WorkArea* h = hab();
  // aColumns translates the clicked column into a field number. As those count from 1, 0 can stand
  // for no column.
  const int field = h && dataColumn >= 0 && dataColumn < static_cast<int>(aColumns.size())
                        ? aColumns[static_cast<size_t>(dataColumn)]
                        : 0;
  const std::string fieldName = field > 0 ? HeaderField::of(*h, field).name : std::string();
  switch (action) {
  case ContextAction::CebaCode: GetCEBACode(); break;
  case ContextAction::PasteX:
  case ContextAction::PasteY:
  case ContextAction::PasteGrid:
  case ContextAction::PasteLongitude:
  case ContextAction::PasteLatitude: PasteIntoColumn(fieldName, clipboard, action); break;
  case ContextAction::Query: CommandRegistry::instance().run("_QUERY"); break;
  case ContextAction::Filter: Filter(); break;
  case ContextAction::Sort: SORTHEADER(dataColumn); break;
  case ContextAction::SelectAll: CommandRegistry::instance().run("SELECTION:SelectAll"); break;
  case ContextAction::DeselectAll: CommandRegistry::instance().run("SELECTION:DeSelectAll"); break;
  case ContextAction::Replace:
    if (replaceItem && field > 0)
      replaceItem(field);
    break;
  case ContextAction::CopyHeader: CopyHeader(); break;
  case ContextAction::PasteHeader: PasteHeader(); break;
  case ContextAction::CopyReleve: CopyReleve(); break;
  case ContextAction::GoogleMaps: CommandRegistry::instance().run("GOOGLEMAPS"); break;
  case ContextAction::GoogleEarth: CommandRegistry::instance().run("SHOWGOOGLEEARTH"); break;
  case ContextAction::TimeSeries: TimeSeriesAnalysis(); break;
  default: break;  // value information does nothing; the rest is the window's
  }
}

void BROWSE::SORTHEADER(int column)
{
  // The column is an index into the sort captions, and one outside them is ignored.
  const auto captions = sortCaptions();
  if (column < 0 || column >= static_cast<int>(captions.size()))
    return;
  if (view.showSortCaption)
    view.showSortCaption(captions[static_cast<size_t>(column)]);
  Order(captions[static_cast<size_t>(column)]);
}

std::string CEBACODE(const std::string& url) { return Quadrell::CEBACode(url); }

void BROWSE::GetCEBACode()
{
  WorkArea* h = hab();
  if (!h || h->eof() || h->fieldIndex("CEBA_GRID") < 0 || !editRight())
    return;
  const std::string longitude = xbase_text::trim(h->getString("LONGITUDE"));
  const std::string latitude = xbase_text::trim(h->getString("LATITUDE"));
  if (longitude.empty() || latitude.empty()) {
    ui().alert("Empty value for longitude and/or latitude");
    return;
  }
  const std::string host = xbase_text::trim(Quadrell::settings().gridCodeHost);
  if (host.empty()) {
    ui().alert("No grid-code service is set: enter its host as \"Grid code host\" in section [Webservice] of " +
               paths::asOnDisk(programIniPath()));
    return;
  }
  std::string query = kGridCodeQuery;
  // Each placeholder is three characters long and must stay in kGridCodeQuery: if one were gone,
  // find would give npos and replace would throw. A longitude of 5.1 goes in as "5.10".
  query.replace(query.find("{1}"), 3, twoDecimals(xbase_text::val(longitude)));
  query.replace(query.find("{2}"), 3, twoDecimals(xbase_text::val(latitude)));
  const std::string url = "http://" + host + kGridCodePath + query;
  const std::string code = CEBACODE(url);
  // An error text, an empty reply or a code wider than the field is never stored.
  const int width = h->fields()[static_cast<size_t>(h->fieldIndex("CEBA_GRID"))].length;
  if (code.empty() || static_cast<int>(code.size()) > width)
    return;
  // The lock is taken after the reply has arrived, so the table is not held while the service
  // answers.
  if (!lockTable("hab"))
    return;
  h->putString("CEBA_GRID", code);
  h->commit();
  h->unlock();
  updateProvenance();
  Refresh();
}

bool BROWSE::PasteIntoColumn(const std::string& fieldName, const std::string& clipboard, ContextAction kind)
{
  WorkArea* h = hab();
  const int index = h ? h->fieldIndex(fieldName) : -1;
  // The edit right is tested again here, since the paste items are shown without regard to it.
  if (index < 0 || h->eof() || !editRight())
    return false;
  const std::string payload = pastePayload(clipboard);
  std::string text = pasteValue(kind, payload);
  const bool longLat = kind == ContextAction::PasteLongitude || kind == ContextAction::PasteLatitude;
  // These two columns hold grid kilometres, so degrees are converted first. The conversion needs
  // both coordinates whichever item was chosen, and the column decides which result is kept:
  // pasting the latitude into KM_HOK_X still writes x.
  if (longLat && (fieldName == "KM_HOK_X" || fieldName == "KM_HOK_Y")) {
    double x = 0, y = 0;
    const std::string lon = pasteValue(ContextAction::PasteLongitude, payload);
    const std::string lat = pasteValue(ContextAction::PasteLatitude, payload);
    if (!nationalGrid || !nationalGrid(xbase_text::val(lon), xbase_text::val(lat), x, y)) {
      ui().alert("An error occurd while pasting");
      return false;
    }
    // The division turns 155000 into 155, written as "155.000".
    const double km = (fieldName == "KM_HOK_X" ? x : y) / 1000;
    std::string formatted;
    xbnum::appendFixed(formatted, km, 15, 3);
    text = xbase_text::trim(formatted);
  }
  if (!lockTable("hab")) {
    ui().alert("Unable to lock the database");
    return false;
  }
  HeaderField field = tableField(*h, static_cast<size_t>(index));
  const XbValue value = field.parse(text);
  // A pasted number its field cannot hold is named in the alert, and not written.
  const std::string refusal = field.refusal(value);
  // The order matters: a refused value never reaches put, and commit runs only after put has
  // succeeded.
  const bool ok = refusal.empty() && field.put(*h, value) && h->commit().isOk();
  // Unlocked before the alert, so the table is not held while the message waits for an answer.
  h->unlock();
  if (!ok) {
    ui().alert(std::string("An error occurd while pasting") + (refusal.empty() ? "" : "\r\n" + refusal));
    return false;
  }
  updateProvenance();
  Refresh();
  return true;
}

void BROWSE::CopyHeader()
{
  WorkArea* h = hab();
  if (!h || h->eof())
    return;
  // The values are kept by position, so the paste relies on both tables having the same field
  // order.
  aRecord = rowValues(*h);
  // The remarks as stored, continuation included.
  if (aRecord.size() >= static_cast<size_t>(dict::kRemarksField))
    aRecord[dict::kRemarksField - 1] = XbValue::text(GETREMARKS());
}

bool BROWSE::PasteHeader()
{
  WorkArea* h = hab();
  WorkArea* abu = Workspace::instance().area("abu");
  // The lock comes last in the condition, so none of these early returns leaves the table locked.
  if (!h || h->eof() || aRecord.empty() || !lockTable("hab"))
    return false;
  const long number = static_cast<long>(h->getDouble("RELEVE_NR"));
  // The cover codes of species already recorded stay readable only under their own scale.
  bool hasSpecies = false;
  if (abu) {
    abu->clearScope();
    abu->seek(numberKey(number));
    hasSpecies = abu->found();
  }
  const size_t remarks = dict::kRemarksField - 1;
  // Field 1 is skipped, so the receiving relevé keeps its own number.
  for (size_t i = 1; i < aRecord.size() && i < h->fields().size(); ++i) {
    const HeaderField field = tableField(*h, i);
    if (hasSpecies && field.name == "COVERSCALE")
      continue;
    // The header field takes as much of the remarks as fits; the full text goes to SAVEREMARKS
    // below.
    if (i == remarks && field.name == "REMARKS")
      h->putString("REMARKS", aRecord[i].asText().substr(0, static_cast<size_t>(field.length)));
    else
      field.put(*h, aRecord[i]);
  }
  h->commit();
  if (aRecord.size() > remarks)
    SAVEREMARKS(number, codepage::OemText::stored(xbase_text::trimRight(aRecord[remarks].asText())));
  h->unlock();
  updateProvenance();
  RefreshAbu();
  Refresh();
  return true;
}

void BROWSE::TimeSeriesAnalysis()
{
  // An open analysis window is brought forward instead of a second one being built.
  if (oWndOrg) {
    oWndOrg->focus();
    return;
  }
  if (!openTimeSeries)
    return;
  MSGRUN("Building table...", "", [this](WaitMessage&) { oWndOrg = openTimeSeries(*this); });
}

// Returns the number of the new relevé, or 0 when nothing was copied in full.
long BROWSE::CopyReleve()
{
  Workspace& ws = Workspace::instance();
  WorkArea* h = hab();
  WorkArea* abu = ws.area("abu");
  WorkArea* rem = ws.area("rem");
  if (!h || !abu || !rem || h->eof() || !editRight())
    return 0;
  const long source = static_cast<long>(h->getDouble("RELEVE_NR"));
  if (!ui().yesNo("Are you sure you want to copy releve " + std::to_string(source), Preset::No))
    return 0;
  // Remembers what has been locked, so that a refusal halfway releases exactly those: if "abu"
  // fails, "hab" is unlocked again.
  std::vector<const char*> locked;
  for (const char* alias : {"hab", "abu", "rem"}) {
    if (!lockTable(alias)) {
      for (const char* taken : locked)
        ws.area(taken)->unlock();
      ui().alert("Unable to lock the database");
      return 0;
    }
    locked.push_back(alias);
  }
  abu->clearScope();
  // Both the seek and the search for the highest number need the plain number order: under a sort
  // or filter, the last record could be another relevé. The call may move to the first record,
  // hence the seek back to the source.
  SetDefOrdFilt();
  h->seek(numberKey(source));
  // Everything is read before the first append, because appending moves the tables off the
  // source's records.
  const std::vector<XbValue> header = rowValues(*h);
  const auto species = recordsOf(*abu, source);
  const auto remarks = recordsOf(*rem, source);
  h->goBottom();
  // The last record in number order has the highest number, so 1204 there gives 1205.
  const long number = static_cast<long>(h->getDouble("RELEVE_NR")) + 1;
  long made = 0;
  // After 999999 the next number would need seven digits and no longer fit the key, so it is
  // refused before anything is written.
  if (number > kHighestReleve) {
    ui().alert("The new releve number would exceed " + std::to_string(kHighestReleve) + ": releve " +
               std::to_string(source) + " was not copied");
  } else if (appendRecords(*h, {header}, number)) {
    if (TADMIN* admin = OADMIN(); admin && admin->lOpen)
      admin->Append(number);
    // The remarks are not tried when the species fail, and `made` stays 0, which leads to the
    // failure message below.
    if (appendRecords(*abu, species, number) && appendRecords(*rem, remarks, number))
      made = number;
  }
  for (const char* taken : locked)
    ws.area(taken)->unlock();
  resetGrid();
  // resetGrid went to the first record; in number order the new relevé is the last one, so this
  // makes it current.
  h->goBottom();
  Refresh();
  RefreshAbu();
  // A number above the limit has had its own alert already and gets no second message here.
  if (made > 0)
    ui().alert("The new releve has number " + std::to_string(made));
  else if (number <= kHighestReleve)
    ui().alert("Unable to copy releve " + std::to_string(source));
  return made;
}

bool MODIFYREMARKS()
{
  WorkArea* h = Workspace::instance().area("hab");
  if (!h || h->eof() || !editRemarks)
    return false;
  const std::string stored = GETREMARKS();
  // The box holds the whole text: remarks are never cut to the box's first 1000 characters.
  std::string text = codepage::oemToAnsi(stored);
  if (!editRemarks(text))
    return false;
  const std::string fresh = codepage::ansiToOem(xbase_text::trim(text));
  // Both sides are compared trimmed and in the stored code page, so an unchanged text or added
  // outer spaces cause no lock and no write.
  if (fresh == xbase_text::trim(stored) || !lockTable("hab"))
    return false;
  const long number = static_cast<long>(h->getDouble("RELEVE_NR"));
  const int width = h->fields()[static_cast<size_t>(h->fieldIndex("REMARKS"))].length;
  // The header field keeps the first `width` characters, while SAVEREMARKS receives the whole
  // text.
  h->putString("REMARKS", fresh.substr(0, static_cast<size_t>(width)));
  h->commit();
  const bool saved = SAVEREMARKS(number, codepage::OemText::stored(fresh));
  h->unlock();
  updateProvenance();
  if (BROWSE* browse = OBROWSE())
    browse->Refresh();
  return saved;
}

std::string releveSheet(bool forPrinting)
{
  FLORA* flora = OFLORA();
  // The indicator values of the sheet come from the connected side tables.
  const bool connected = !forPrinting && flora && flora->EcoConnect();
  COPYRELEVES sheet;
  if (forPrinting) {
    // A printed sheet turns both options off; otherwise the defaults of COPYRELEVES apply.
    sheet.lInclEmpty = false;
    sheet.lIndicVal = false;
  }
  const std::string text = sheet.OneRel();
  if (connected)
    flora->EcoDisConnect();
  // The species table is left at its first record, wherever making the sheet had taken it.
  if (WorkArea* abu = Workspace::instance().area("abu"))
    abu->goTop();
  return text;
}
