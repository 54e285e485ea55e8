/*
 * Writes typed row values into a table on disk and reads a table back as plain texts, so a test
 * can prepare input, run a job on the path and compare strings. Both directions go through
 * WorkArea and let the field types decide which put or get call handles a value.
 */
#include "jobs_fixture.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "foundation/text/xbase_text.h"

namespace jobs_fixture {

void table(const std::string& path, const std::vector<DbfField>& fields, const std::vector<Row>& rows)
{
  // A failed assertion leaves this function but not the calling test, which runs on.
  ASSERT_TRUE(WorkArea::create(path, fields).isOk()) << path;
  TableStatus status;
  auto area = WorkArea::open(path, "fixture", {false, false}, status);
  ASSERT_TRUE(area) << status.message();
  for (const Row& row : rows) {
    area->appendBlank();
    for (const auto& [field, value] : row) {
      if (const auto* text = std::get_if<std::string>(&value)) {
        // Memo text is kept outside the record, so an 'M' field needs putMemo although its value
        // is a string like any other.
        const bool memo = area->fields()[static_cast<size_t>(area->fieldIndex(field))].type == 'M';
        if (memo)
          area->putMemo(field, *text);
        else
          area->putString(field, *text);
      } else if (const auto* number = std::get_if<double>(&value)) {
        area->putDouble(field, *number);
      } else {
        area->putBool(field, std::get<bool>(value));
      }
    }
    area->commit();
  }
}

std::vector<std::map<std::string, std::string>> rows(const std::string& path)
{
  TableStatus status;
  auto area = WorkArea::open(path, "fixture", {true, true}, status);
  std::vector<std::map<std::string, std::string>> out;
  // A table that does not open gives no rows, so a caller's at(0) throws.
  if (!area)
    return out;
  for (area->goTop(); !area->eof(); area->skip()) {
    std::map<std::string, std::string>& row = out.emplace_back();
    for (const DbfField& f : area->fields()) {
      if (f.type == 'N' || f.type == 'F') {
        char text[32];
        // Trailing zeros go: a stored 28.260000 reads back as "28.26".
        std::snprintf(text, sizeof text, "%.10g", area->getDouble(f.name));
        row[f.name] = text;
      } else if (f.type == 'L') {
        row[f.name] = area->getBool(f.name) ? "T" : "F";
      } else if (f.type == 'M') {
        std::string memo;
        area->getMemo(f.name, memo);
        row[f.name] = xbase_text::trim(memo);
      } else {
        row[f.name] = xbase_text::trim(area->getString(f.name));
      }
    }
  }
  return out;
}

} // namespace jobs_fixture
