#include "databases/table_rebuild.h"

#include <cstdlib>
#include <memory>

#include "platform/table/table_swap.h"
#include "foundation/ui/ui.h"
#include "platform/table/work_area.h"

namespace table_rebuild {

std::string trimmed(std::string text)
{
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string hyphensToUnderscores(std::string name)
{
  for (char& c : name)
    if (c == '-')
      c = '_';
  return name;
}

bool isNumber(char type) { return type == 'N' || type == 'F'; }

namespace {

// The text form of a value for a field of another type.
std::string textOf(const WorkArea& from, int field)
{
  const DbfField& f = from.fields()[static_cast<size_t>(field)];
  if (f.type == 'D')
    return from.getDate(field).text();
  return trimmed(from.getString(field));
}

} // namespace

// Stores the old record's value of field `from` into field `to`; a value that
// does not fit is left out and the refusal returned.
TableStatus copyValue(const WorkArea& old, int from, WorkArea& fresh, int to)
{
  const char oldType = old.fields()[static_cast<size_t>(from)].type;
  const char newType = fresh.fields()[static_cast<size_t>(to)].type;
  if (oldType == 'M' || newType == 'M') {
    std::string memo;
    if (oldType == 'M' && newType == 'M' && old.getMemo(from, memo).isOk())
      return fresh.putMemo(to, memo);
    if (newType == 'M')
      return fresh.putMemo(to, textOf(old, from));
    if (old.getMemo(from, memo).isOk())
      return fresh.putString(to, memo);
    return {};
  }
  if (oldType == newType)
    return fresh.putString(to, old.getString(from));
  if (oldType == 'C' && isNumber(newType)) {
    // A blank text stays no value; putString keeps a blank number blank likewise.
    const std::string text = trimmed(old.getString(from));
    return text.empty() ? fresh.putBlank(to) : fresh.putDouble(to, std::strtod(text.c_str(), nullptr));
  }
  return fresh.putString(to, textOf(old, from));
}

// The new field of each old field, found by name (and, with `hyphens`, by the
// name with hyphens as underscores); -1 when the new table has none.
std::vector<int> fieldMap(const WorkArea& old, const WorkArea& fresh, bool hyphens)
{
  std::vector<int> map;
  for (const DbfField& f : old.fields()) {
    int to = fresh.fieldIndex(f.name);
    if (to < 0 && hyphens)
      to = fresh.fieldIndex(hyphensToUnderscores(f.name));
    map.push_back(to);
  }
  return map;
}

// Copies every record of `old` in physical order, deleted ones with their mark.
// `special` may store a field itself (returns true when it did).
bool copyRecords(WorkArea& old, WorkArea& fresh, const std::vector<int>& map, Meter* meter,
                 const std::function<bool(int from, int to)>& special)
{
  old.setHideDeleted(false);
  if (meter)
    meter->setTotal(old.recCount());
  for (old.goTop(); !old.eof(); old.skip()) {
    if (meter)
      meter->set(old.recno());
    if (!fresh.appendBlank().isOk())
      return false;
    for (size_t i = 0; i < map.size(); ++i)
      if (map[i] >= 0 && !(special && special(static_cast<int>(i), map[i])))
        copyValue(old, static_cast<int>(i), fresh, map[i]);
    if (old.deleted())
      fresh.deleteRecord();
  }
  return fresh.commit().isOk();
}

// Builds the replacement of `table` with `fields` and fills it through `fill`.
// Leaves no built files behind when it fails.
bool buildReplacement(const std::string& table, const std::vector<DbfField>& fields,
                      const std::function<bool(WorkArea& fresh)>& fill, std::string* reason)
{
  const auto failed = [&](const std::string& why) {
    recoverTableSwap(table);
    if (reason)
      *reason = why;
    return false;
  };
  const std::string built = beginTableSwap(table);
  if (built.empty())
    return failed("Another rebuild of the table is under way, or its folder cannot be written");
  if (TableStatus created = WorkArea::create(built, fields); !created)
    return failed(created.message());
  TableStatus status;
  std::unique_ptr<WorkArea> fresh = WorkArea::open(built, "_new", {false, false}, status);
  if (!fresh)
    return failed(status.message());
  const bool filled = fill(*fresh);
  status = fresh->close();
  if (!filled)
    return failed("The records could not be copied into the new table");
  if (!status)
    return failed(status.message());
  return true;
}


} // namespace table_rebuild
