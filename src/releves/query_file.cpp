/*
 * Keeps a query's criteria in a file as one array with fixed positions, and runs the command that
 * starts the builder. Save packs the members into that array, while Restore unpacks it into a
 * spare QUERY and moves the parts over once the whole array has been checked. The embargo rule is
 * applied both when a query is made and when one is restored, so a file cannot lift it. QUERY_
 * hands the chosen species on to FLORA after the dialog.
 */
#include "releves/query.h"

#include <algorithm>

#include "foundation/settings/access.h"
#include "foundation/files/array_file.h"
#include "foundation/ui/get_file.h"
#include "foundation/settings/global.h"
#include "foundation/ui/ui.h"
#include "platform/paths/paths.h"
#include "releves/browse.h"
#include "releves/query_run.h"
#include "releves/selection.h"
#include "species/flora.h"

namespace {

// Positions of the query file's one array.
enum Slot : size_t {
  // The order is the file's layout: a name put in between shifts all later slots. kSlots is their
  // number, 14, and Restore refuses an array of any other size.
  kOldSel, kHabHistory, kHabCondition, kHabLists, kHabBlocks, kAbuHistory, kAbuCondition, kAbuLists, kAbuBlocks,
  kMatch, kFixed, kEmbargo, kAndOr, kAndNot, kSlots
};
// Positions of a species row.
enum Row : size_t { kNumber, kLayer, kMin, kMax, kName, kSuffix, kObligatory, kValid, kRelated, kRowSize };

const char* const kFilter = "Selection criteria file (*.sel) |*.sel|";

XbValue arrayOf(std::vector<XbValue> values) { return XbValue::array(std::make_shared<XbArray>(std::move(values))); }

XbValue texts(const std::vector<std::string>& list)
{
  std::vector<XbValue> values;
  for (const std::string& t : list)
    values.push_back(XbValue::text(t));
  return arrayOf(std::move(values));
}

XbValue rows(const std::vector<QuerySpecies>& list)
{
  std::vector<XbValue> values;
  for (const QuerySpecies& s : list)
    values.push_back(s.toRow());
  return arrayOf(std::move(values));
}

// On false `out` may be partly filled, so callers must drop it, as Restore does with its spare
// query.
bool readTexts(const XbValue& v, std::vector<std::string>& out)
{
  if (!v.isArray())
    return false;
  out.clear();
  for (const XbValue& e : *v.asArray()) {
    if (!e.isText())
      return false;
    out.push_back(e.asText());
  }
  return true;
}

// Value lists hold numbers or texts only.
bool readLists(const XbValue& v, std::vector<XbValue>& out)
{
  if (!v.isArray())
    return false;
  out.clear();
  for (const XbValue& list : *v.asArray()) {
    if (!list.isArray())
      return false;
    std::vector<XbValue> copy;
    for (const XbValue& e : *list.asArray()) {
      if (!e.isText() && !e.isNumber())
        return false;
      // The values go into a new array, so the criteria do not share one with the value read from
      // the file.
      copy.push_back(e);
    }
    out.push_back(arrayOf(std::move(copy)));
  }
  return true;
}

// A row of the wrong shape refuses the whole list, while a well-formed row without a species
// number, such as the picker's empty one, is just left out.
bool readRows(const XbValue& v, std::vector<QuerySpecies>& out)
{
  if (!v.isArray())
    return false;
  out.clear();
  for (const XbValue& row : *v.asArray()) {
    QuerySpecies s;
    if (!QuerySpecies::fromRow(row, s))
      return false;
    if (s.number > 0)
      out.push_back(s);
  }
  return true;
}

// Without access data the file dialog gets an empty start folder.
std::string oldSelections() { return OACCESS() ? paths::withSlash(OACCESS()->cOldSelDir) : std::string(); }

} // namespace

// Stays empty until the GUI sets it; New then returns the query unchanged.
std::function<void(QUERY&)> QUERY::builderDialog;

// Writes all nine positions, the two that fromRow can do without included.
XbValue QuerySpecies::toRow() const
{
  std::vector<XbValue> row(kRowSize);
  row[kNumber] = XbValue::number(static_cast<double>(number));
  row[kLayer] = XbValue::number(layer);
  row[kMin] = XbValue::text(minCover);
  row[kMax] = XbValue::text(maxCover);
  row[kName] = XbValue::text(name);
  row[kSuffix] = XbValue::text(suffix);
  row[kObligatory] = XbValue::logical(obligatory);
  row[kValid] = XbValue::number(static_cast<double>(validNumber));
  row[kRelated] = XbValue::logical(related);
  return arrayOf(std::move(row));
}

// The picker's empty row has nil number and layer; the last two positions
// may be missing in rows of older files.
bool QuerySpecies::fromRow(const XbValue& value, QuerySpecies& out)
{
  // kValid is 7, so positions 0 to 6 are sure to exist and can be read below without another size
  // check.
  if (!value.isArray() || value.asArray()->size() < kValid)
    return false;
  const XbArray& row = *value.asArray();
  // Nil is read as 0 and counts as success; a value of another type fails the row.
  auto number = [&row](size_t i, long& to) {
    if (row[i].isNil())
      return to = 0, true;
    return row[i].isNumber() ? (to = static_cast<long>(row[i].asNumber()), true) : false;
  };
  auto text = [&row](size_t i, std::string& to) { return row[i].isText() ? (to = row[i].asText(), true) : false; };
  long layer = 0;
  // Stops at the first position of a wrong type, when `out` may already hold earlier ones.
  if (!number(kNumber, out.number) || !number(kLayer, layer) || !text(kMin, out.minCover) ||
      !text(kMax, out.maxCover) || !text(kName, out.name) || !text(kSuffix, out.suffix) ||
      !row[kObligatory].isLogical())
    return false;
  out.layer = static_cast<int>(layer);
  out.obligatory = row[kObligatory].asLogical();
  // The valid number may be missing, but one that is there must be a number or nil. The related
  // mark is more lenient: anything but a logical true reads as false.
  if (row.size() > kValid && !number(kValid, out.validNumber))
    return false;
  out.related = row.size() > kRelated && row[kRelated].isLogical() && row[kRelated].asLogical();
  return true;
}

QUERY::QUERY()
{
  // Taken from the user's rights when the object is made, so the access data must be loaded before
  // that.
  lEmbargo = EmbargoForced();
}

QUERY& QUERY::New()
{
  if (builderDialog)
    builderDialog(*this);
  return *this;
}

// Forced for users of a level above 0 who lack the embargo right. Without access data, or at level
// 0, the filter is the user's choice.
bool QUERY::EmbargoForced()
{
  const ACCESS* access = OACCESS();
  return access && !access->lEmbargo && access->nLevel > 0;
}

bool QUERY::EmbargoOffered() { return !EmbargoForced() && !query_run::embargoLists().empty(); }

bool QUERY::Save(const std::string& file)
{
  const std::string target = file.empty() ? paths::fromDos(GETFILE(kFilter, "Save criteria as...", oldSelections()))
                                           : file;
  // An empty name here means no file was chosen, so the call ends without a message; a failed
  // write is reported.
  if (target.empty())
    return false;
  std::vector<XbValue> slots(kSlots);
  slots[kOldSel] = XbValue::number(static_cast<int>(nOldSel));
  slots[kHabHistory] = texts(aHabHistory);
  slots[kHabCondition] = XbValue::text(cHabCondition);
  slots[kHabLists] = arrayOf(aHabCondition);
  // Blocks are kept as source text, so they can be stored like the condition texts and are
  // compiled when the query runs.
  slots[kHabBlocks] = texts(aHabBlock);
  slots[kAbuHistory] = texts(aAbuHistory);
  slots[kAbuCondition] = XbValue::text(cAbuCondition);
  slots[kAbuLists] = arrayOf(aAbuCondition);
  slots[kAbuBlocks] = texts(aAbuBlock);
  slots[kMatch] = XbValue::number(static_cast<double>(nMatch));
  slots[kFixed] = XbValue::number(static_cast<double>(nFixed));
  slots[kEmbargo] = XbValue::logical(lEmbargo);
  slots[kAndOr] = rows(aAndOr);
  slots[kAndNot] = rows(aAndNot);
  if (!CDASAVE(target, arrayOf(std::move(slots)))) {
    ui().alert("Unable to write " + target);
    return false;
  }
  return true;
}

bool QUERY::Restore(const std::string& file)
{
  const std::string source = file.empty() ? paths::fromDos(GETFILE(kFilter, "Select a file", oldSelections())) : file;
  if (source.empty())
    return false;
  const XbValue value = CDARESTORE(source);
  // Every slot is checked before any member changes: a damaged file changes nothing.
  QUERY read;
  // Whatever the reading gives that is not an array of 14 slots ends in the same message as a slot
  // of the wrong type.
  bool ok = value.isArray() && value.asArray()->size() == kSlots;
  if (ok) {
    const XbArray& s = *value.asArray();
    // The order within the chain matters: the type is tested before the value is taken, and the
    // limits 1 to 3 make the later cast to OldSelection give one of its named values.
    ok = s[kOldSel].isNumber() && s[kOldSel].asNumber() >= 1 && s[kOldSel].asNumber() <= 3 &&
         readTexts(s[kHabHistory], read.aHabHistory) && s[kHabCondition].isText() &&
         readLists(s[kHabLists], read.aHabCondition) && readTexts(s[kHabBlocks], read.aHabBlock) &&
         readTexts(s[kAbuHistory], read.aAbuHistory) && s[kAbuCondition].isText() &&
         readLists(s[kAbuLists], read.aAbuCondition) && readTexts(s[kAbuBlocks], read.aAbuBlock) &&
         s[kMatch].isNumber() && s[kFixed].isNumber() && s[kEmbargo].isLogical() && readRows(s[kAndOr], read.aAndOr) &&
         readRows(s[kAndNot], read.aAndNot);
    if (ok) {
      read.nOldSel = static_cast<OldSelection>(static_cast<int>(s[kOldSel].asNumber()));
      read.cHabCondition = s[kHabCondition].asText();
      read.cAbuCondition = s[kAbuCondition].asText();
      read.nMatch = static_cast<long>(s[kMatch].asNumber());
      read.nFixed = static_cast<long>(s[kFixed].asNumber());
      read.lEmbargo = s[kEmbargo].asLogical();
    }
  }
  if (!ok) {
    ui().alert("This is not a correct file");
    return false;
  }
  aAndOr = std::move(read.aAndOr);
  aAndNot = std::move(read.aAndNot);
  aHabHistory = std::move(read.aHabHistory);
  cHabCondition = std::move(read.cHabCondition);
  aHabCondition = std::move(read.aHabCondition);
  aHabBlock = std::move(read.aHabBlock);
  aAbuHistory = std::move(read.aAbuHistory);
  cAbuCondition = std::move(read.cAbuCondition);
  aAbuCondition = std::move(read.aAbuCondition);
  aAbuBlock = std::move(read.aAbuBlock);
  nOldSel = read.nOldSel;
  // The match count is held between 0 and the number of rows: 5 in a file with three rows becomes
  // 3.
  nMatch = std::clamp(read.nMatch, 0L, std::max(0L, static_cast<long>(aAndOr.size())));
  // Counted from the rows rather than taken from the file, as readRows may have left some out. The
  // rows must have been moved into aAndOr before this.
  nFixed = static_cast<long>(std::count_if(aAndOr.begin(), aAndOr.end(), [](const QuerySpecies& s) { return s.obligatory; }));
  // A user without the embargo right keeps the filter whatever the file says.
  lEmbargo = read.lEmbargo || EmbargoForced();
  return true;
}

// Runs one query from builder to result. The query lives only within this call, so the dialog must
// be finished when New returns: its rows and lAborted are read right after.
void QUERY_()
{
  FLORA* flora = OFLORA();
  if (flora) {
    // Emptied first, so the lists afterwards hold just this query's species, or none if the
    // builder leaves no rows.
    flora->aSelectedSpecies.clear();
    flora->aSelectedRows.clear();
  }
  QUERY query;
  query.New();
  if (flora)
    for (const QuerySpecies& s : query.aAndOr) {
      // The two lists are filled side by side, so the same index means the same species in both.
      flora->aSelectedSpecies.push_back(static_cast<int>(s.number));
      flora->aSelectedRows.push_back(
          {s.number, s.layer, s.minCover, s.maxCover, s.name, s.suffix, s.obligatory, s.validNumber, s.related});
    }
  const SELECTION* selection = OSELECT();
  // lAborted is false only after a complete run, so leaving the dialog or pressing Cancel with an
  // empty selection gives no message.
  if (selection && selection->count() == 0 && !query.lAborted)
    ui().alert("No releves have been found that meet the condition");
}
