#pragma once
// Rebuilding a table aside: values copied field by field between layouts, then swapped in.

#include <functional>
#include <string>
#include <vector>

#include "platform/table/dbf_file.h"
#include "platform/table/table_status.h"

class Meter;
class WorkArea;

namespace table_rebuild {

std::string trimmed(std::string text);
std::string hyphensToUnderscores(std::string name);
bool isNumber(char type);

// Stores the old record's value of field `from` into field `to`; a value that
// does not fit is left out and the refusal returned (a number too wide for
// its new field: TooWide, naming both).
TableStatus copyValue(const WorkArea& old, int from, WorkArea& fresh, int to);
// The new field of each old field, found by name (and, with `hyphens`, by the
// name with hyphens as underscores); -1 when the new table has none.
std::vector<int> fieldMap(const WorkArea& old, const WorkArea& fresh, bool hyphens);
// Copies every record of `old` in physical order, deleted ones with their mark.
// `special` may store a field itself (returns true when it did).
bool copyRecords(WorkArea& old, WorkArea& fresh, const std::vector<int>& map, Meter* meter,
                 const std::function<bool(int from, int to)>& special = {});
// Builds the replacement of `table` with `fields` and fills it through `fill`.
// Leaves no built files behind when it fails; `reason`, when given, then
// says why.
bool buildReplacement(const std::string& table, const std::vector<DbfField>& fields,
                      const std::function<bool(WorkArea& fresh)>& fill, std::string* reason = nullptr);

} // namespace table_rebuild
