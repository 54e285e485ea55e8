/*
 * Copies a header or species table into a new table with another field list and puts that in the
 * old one's place. REBUILD adds the meter, the alert and the form reset around rebuildTable, which
 * runs REBUILD_ as the fill step while the old work area is still open, then closes the database
 * and swaps the files. Inside REBUILD_, plan pairs the fields once and copyField converts one pair
 * at a time for the current record. A value that does not fit comes back as a message for the log
 * and does not stop the copy; a failed append or commit does.
 */
#include "databases/rebuild.h"

#include <cstdio>

#include "databases/maintenance.h"
#include "databases/opendatabase.h"
#include "databases/table_rebuild.h"
#include "foundation/log/errors.h"
#include "platform/table/table_swap.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/table/dbf_value.h"
#include "platform/table/work_area.h"

namespace {

using table_rebuild::isNumber;

// One old field and the new field its values go to.
struct FieldCopy
{
  int from;
  int to;
  char oldType;
  char newType;
  int newLength;
  int newDecimals;
  std::string name;  // the old field's name in capitals, as the log names it
};

// Pairs old and new fields once, before the record loop. An old field without a target is left
// out, so its values are dropped: by position, the sixth of six old fields has none when the new
// table has five.
std::vector<FieldCopy> plan(const WorkArea& old, const WorkArea& fresh, bool byPosition)
{
  std::vector<FieldCopy> copies;
  const std::vector<DbfField>& from = old.fields();
  const std::vector<DbfField>& to = fresh.fields();
  for (size_t i = 0; i < from.size(); ++i) {
    const int target = byPosition ? (i < to.size() ? static_cast<int>(i) : -1) : fresh.fieldIndex(from[i].name);
    if (target < 0)
      continue;
    const DbfField& t = to[static_cast<size_t>(target)];
    copies.push_back({static_cast<int>(i), target, from[i].type, t.type, t.length, t.decimals,
                      codepage::upper(from[i].name)});
  }
  return copies;
}

// The value as text (its text form for a field of another type); empty for an empty value.
std::string textOf(const WorkArea& old, const FieldCopy& c)
{
  switch (c.oldType) {
  // A memo that cannot be read counts as empty. Only its right end is trimmed, so leading blanks
  // in the text survive.
  case 'M': {
    std::string memo;
    return old.getMemo(c.from, memo).isOk() ? xbase_text::trimRight(memo) : std::string();
  }
  case 'D': {
    const XDate date = old.getDate(c.from);
    return date.isEmpty() ? std::string() : date.text();
  }
  case 'L':
    return old.getBool(c.from) ? ".T." : ".F.";
  default:
    return xbase_text::trim(old.getString(c.from));
  }
}

// Writes one field of the current record; returns what the log must say, or nothing.
std::string copyField(const WorkArea& old, WorkArea& fresh, const FieldCopy& c)
{
  const std::string stored = old.getString(c.from);
  // Memos are kept out of this direct copy because the record holds only a reference to the memo
  // text. Numbers are kept out because their width or decimals may differ, which needs the check
  // further down.
  if (c.oldType == c.newType && c.oldType != 'M' && !isNumber(c.newType)) {
    // The stored text is padded to the old width, so the padding is trimmed before measuring:
    // "Oak" from a field of 20 going to one of 10 counts as 3 and logs nothing.
    if (c.newType == 'C' && static_cast<int>(xbase_text::trimRight(stored).size()) > c.newLength) {
      fresh.putString(c.to, stored);
      return "Field " + c.name + " cut to " + std::to_string(c.newLength) + " characters";
    }
    fresh.putString(c.to, stored);
    return {};
  }
  if (c.newType == 'M') {
    fresh.putMemo(c.to, textOf(old, c));
    return {};
  }
  if (isNumber(c.newType)) {
    if (c.oldType == 'D' || c.oldType == 'L')
      return "Field " + c.name + " not copied (argument error)";
    double value = 0;
    if (isNumber(c.oldType)) {
      // A blank number stays blank in the new table; going on to getDouble would turn it into a
      // real value.
      if (dbfvalue::isBlank(stored.data(), static_cast<int>(stored.size())))
        return {};
      value = old.getDouble(c.from);
    } else {
      // An empty text has no number to give: the new field stays empty.
      const std::string text = textOf(old, c);
      if (text.empty())
        return {};
      value = xbase_text::val(text);
    }
    if (!dbfvalue::numberFits(value, c.newLength, c.newDecimals))
      return "Field " + c.name + " not copied (number too wide: " + xbase_text::trim(textOf(old, c)) + ")";
    fresh.putDouble(c.to, value);
    return {};
  }
  const std::string text = textOf(old, c);
  fresh.putString(c.to, text);
  if (c.newType == 'C' && static_cast<int>(text.size()) > c.newLength)
    return "Field " + c.name + " cut to " + std::to_string(c.newLength) + " characters";
  return {};
}

std::string releveNumberOf(const WorkArea& old)
{
  if (old.fieldIndex("RELEVE_NR") < 0)
    return {};
  std::string number = xbase_text::trim(old.getString("RELEVE_NR"));
  // Right-aligns the number to six places, so "42" gets four blanks in front. The size test keeps
  // the unsigned subtraction from wrapping when the number is longer than six.
  return std::string(number.size() < 6 ? 6 - number.size() : 0, ' ') + number;
}

const char* const kPositionQuestion =
    "Only the name, type, width or number of decimals has been changed of some of the fields?";

} // namespace

int& rebuildSwapStop()
{
  // The value lives as long as the program, so a step set through the reference also applies to
  // later rebuilds until it is set back to -1.
  static int step = -1;
  return step;
}

bool REBUILD_(WorkArea& old, WorkArea& fresh, Meter* meter, RebuildCopy copy)
{
  bool byPosition = copy == RebuildCopy::ByPosition;
  if (copy == RebuildCopy::Ask && old.fields().size() == fresh.fields().size())
    byPosition = ui().yesNo(kPositionQuestion);
  const std::vector<FieldCopy> copies = plan(old, fresh, byPosition);
  // The log opens at the first message, so a copy without any shows no window.
  ERRORS* log = OERRORS();
  // Set only when this copy opened the log itself, so a log that was already open stays open
  // afterwards.
  bool openedLog = false;
  old.setHideDeleted(false);
  if (meter)
    meter->setTotal(old.recCount());
  bool ok = true;
  for (old.goTop(); ok && !old.eof(); old.skip()) {
    if (meter)
      meter->set(old.recno());
    ok = fresh.appendBlank().isOk();
    for (size_t i = 0; ok && i < copies.size(); ++i) {
      const std::string problem = copyField(old, fresh, copies[i]);
      if (problem.empty() || !log)
        continue;
      if (!log->lOpen) {
        log->Open();
        openedLog = log->lOpen;
      }
      log->Write(releveNumberOf(old), problem);
    }
    if (ok && old.deleted())
      fresh.deleteRecord();
  }
  ok = ok && fresh.commit().isOk();
  if (openedLog)
    log->Close();
  return ok;
}

bool rebuildTable(int table, std::vector<DbfField> fields, RebuildCopy copy, Meter* meter, std::string* reason)
{
  WorkArea* old = Workspace::instance().area(table == 2 ? "abu" : "hab");
  if (!old) {
    if (reason)
      *reason = "The table is not open";
    return false;
  }
  // The path is copied now because CLOSEDATABASE below ends the work area that old points to.
  const std::string path = old->path();
  for (DbfField& f : fields)
    if (f.type == 'C')
      f.decimals = 0;
  const bool built = table_rebuild::buildReplacement(
      path, fields, [&](WorkArea& fresh) { return REBUILD_(*old, fresh, meter, copy); }, reason);
  // The fill step reads from old, so closing waits until the build has ended. It happens after a
  // failed build too, so the caller finds the database closed either way.
  CLOSEDATABASE(true);
  if (!built)
    return false;
  if (swapInTable(path, rebuildSwapStop()))
    return true;
  if (reason)
    *reason = "The new table could not take the place of the old one";
  return false;
}

bool REBUILD(const DbEntry& entry, int table, std::vector<DbfField> fields, RebuildCopy copy, Meter* meter)
{
  // The path for the alert is fetched before the rebuild, which closes the table.
  const WorkArea* old = Workspace::instance().area(table == 2 ? "abu" : "hab");
  const std::string path = old ? old->path() : entry.folder + (table == 2 ? "qdabund.dbf" : "qdhabita.dbf");
  bool ok = false;
  std::string reason;
  if (meter)
    ok = rebuildTable(table, std::move(fields), copy, meter, &reason);
  else
    ui().meter("Rebuilding database...", "",
               [&](Meter& shown) { ok = rebuildTable(table, std::move(fields), copy, &shown, &reason); });
  if (!ok) {
    ui().alert("Unable to modify " + codepage::upper(path) + (reason.empty() ? "" : "\r\n" + reason));
    return false;
  }
  RESETFORM(entry);
  return true;
}
