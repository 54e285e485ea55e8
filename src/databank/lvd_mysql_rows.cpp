/*
 * Builds the row of values that one relevé's header record sends to the databank. lvdExtraFields
 * picks the fields beyond the standard ones, and lvdHeaderRow takes that list back for the last
 * column. The row is positional: database name, fields 1 to 34 with two shortened grid codes after
 * field 9, remarks, the two ASSOCIA fields, longitude, latitude and the extra text, 43 values in
 * all. A change of order or number here has to go with the statement that takes the row.
 */
#include "databank/tlvdmysql.h"

#include "databank/lvd_values.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/grid_code_link.h"

namespace {

// Header fields by position (1-based): the standard ones that are sent,
// the position and grid code among them, and the first extra field.
constexpr int kLastSentField = 34;
constexpr int kFieldX = 7;
constexpr int kFieldY = 8;
constexpr int kFieldGridCode = 9;
constexpr int kFirstExtraField = 36;

// A header field as the databank gets it: texts (ANSI) trimmed on the right
// without single quotes, other values as their number text; a blank number
// or date is NULL.
std::optional<std::string> headerValue(const WorkArea& hab, int field)
{
  // `field` counts from 0 here, unlike the position constants above.
  const DbfField& f = hab.fields()[static_cast<size_t>(field)];
  switch (f.type) {
  case 'C':
  case 'M':
    return xbase_text::replaceAll(lvd::fieldText(hab, field), "'", "");
  case 'L':
    return hab.getBool(field) ? "1" : "0";
  default:
    if (hab.isBlank(field))
      return std::nullopt;
    return f.type == 'D' ? hab.getDate(field).dtos() : lvd::numberText(hab.getDouble(field), f.decimals);
  }
}

// The atlas grid code completed from the position, or the position from a code of 6 or more characters.
void completePosition(double& x, double& y, std::string& code)
{
  // Exactly one side is filled in from the other: a code that is present is never replaced, nor is
  // a position. A code under 6 characters without a position leaves x and y at 0.
  if (code.empty() && x > 0 && y > 0) {
    code = xbase_text::trimRight(gridCodeLink().code(x, y));
  } else if (code.size() >= 6 && x == 0 && y == 0) {
    if (const auto corner = gridCodeLink().corner(code)) {
      x = corner->first;
      y = corner->second;
    }
  }
}

std::string extraText(const WorkArea& hab, const std::vector<int>& extraFields)
{
  std::string text;
  for (const int field : extraFields) {
    if (!text.empty())
      text += ";";
    // Gives "name=value" pairs parted by semicolons, the names in lower case; cleanText goes over
    // the joined text.
    text += codepage::lower(hab.fields()[static_cast<size_t>(field)].name) + "=" + lvd::fieldText(hab, field);
  }
  return lvd::cleanText(text);
}

} // namespace

std::vector<int> lvdExtraFields(const WorkArea& hab)
{
  std::vector<int> fields;
  const int count = static_cast<int>(hab.fields().size());
  for (int i = kFirstExtraField - 1; i < count; ++i) {
    const std::string name = codepage::upper(hab.fields()[static_cast<size_t>(i)].name);
    // These two have columns of their own in lvdHeaderRow and would otherwise be sent twice. The
    // numbers collected count from 0.
    if (name != "ASSOCIA_01" && name != "ASSOCIA_02")
      fields.push_back(i);
  }
  return fields;
}

std::vector<std::optional<std::string>> lvdHeaderRow(const WorkArea& hab, const std::string& database,
                                                     const std::string& remarks, const std::vector<int>& extraFields)
{
  const int count = static_cast<int>(hab.fields().size());
  double x = count >= kFieldX ? hab.getDouble(kFieldX - 1) : 0;
  double y = count >= kFieldY ? hab.getDouble(kFieldY - 1) : 0;
  std::string code = count >= kFieldGridCode ? xbase_text::trimRight(hab.getString(kFieldGridCode - 1)) : "";
  // Must come before the row is built: x, y and the code go into it, and the longitude and
  // latitude are worked out from the completed position.
  completePosition(x, y, code);

  std::vector<std::optional<std::string>> row = {codepage::oemToAnsi(xbase_text::trimRight(database))};
  for (int field = 1; field <= kLastSentField; ++field) {
    if (field == kFieldX)
      row.push_back(lvd::numberText(x * 1000));
    else if (field == kFieldY)
      row.push_back(lvd::numberText(y * 1000));
    else if (field == kFieldGridCode)
      row.push_back(codepage::oemToAnsi(code));
    else
      row.push_back(field <= count ? headerValue(hab, field - 1) : std::string());
    // The first 6 and the first 4 characters of the code follow it as separate values; a shorter
    // code gives empty texts, so the number of values stays the same.
    if (field == kFieldGridCode) {
      row.push_back(code.size() >= 6 ? codepage::oemToAnsi(code.substr(0, 6)) : std::string());
      row.push_back(code.size() >= 4 ? codepage::oemToAnsi(code.substr(0, 4)) : std::string());
    }
  }
  row.push_back(remarks);
  for (const char* name : {"ASSOCIA_01", "ASSOCIA_02"}) {
    const int at = hab.fieldIndex(name);
    // A field that exists but holds no value becomes NULL, while a field the table lacks becomes
    // an empty text.
    if (at >= 0 && hab.holdsNoValue(at))
      row.push_back(std::nullopt);
    else
      row.push_back(at < 0 ? std::string() : lvd::fieldText(hab, at));
  }
  // Both stay 0 when the position is still unknown.
  double longitude = 0, latitude = 0;
  if (x > 0 && y > 0)
    std::tie(longitude, latitude) = gridCodeLink().longLat(x * 1000, y * 1000);
  row.push_back(lvd::numberText(longitude, 6));
  row.push_back(lvd::numberText(latitude, 6));
  row.push_back(extraText(hab, extraFields));
  return row;
}
