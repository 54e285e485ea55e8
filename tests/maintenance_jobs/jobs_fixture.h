#pragma once
// Small tables for the maintenance job tests: made from rows of field values, read back as rows of texts.

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/table/work_area.h"

namespace jobs_fixture {

using Value = std::variant<std::string, double, bool>;
using Row = std::map<std::string, Value>;

// Creates `path` with `fields` and appends `rows` (fields not named stay blank); texts are stored as given.
void table(const std::string& path, const std::vector<DbfField>& fields, const std::vector<Row>& rows);
// Every record of `path` as {field: trimmed text, numbers as "%.10g"}, in record order.
std::vector<std::map<std::string, std::string>> rows(const std::string& path);

} // namespace jobs_fixture
