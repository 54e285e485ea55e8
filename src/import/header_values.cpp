/*
 * Stores one outside value in the current header record, converting it to suit the type of the
 * field found by name. Both writers end in a single put call on the table and hand its status
 * back, so a refusal reaches the caller unchanged.
 */
#include "import/header_values.h"

#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"

namespace header_values {

namespace {

TableStatus missing(const std::string& name) { return {TableStatus::NotFound, "no field " + name}; }

} // namespace

TableStatus put(WorkArea& hab, const std::string& name, const std::string& value, double factor)
{
  const int field = hab.fieldIndex(name);
  if (field < 0)
    return missing(name);
  const char type = hab.fields()[static_cast<size_t>(field)].type;
  if ((type == 'N' || type == 'F') && xbase_text::trim(value).empty())
    return hab.putBlank(field);
  // "2,5" with factor 10 is read as 2.5 and stored as 25.
  if (type == 'N' || type == 'F')
    return hab.putDouble(field, xbase_text::val(xbase_text::replaceAll(value, ",", ".")) * factor);
  return hab.putString(field, codepage::ansiToOem(value));
}

TableStatus putNumber(WorkArea& hab, const std::string& name, double value)
{
  const int field = hab.fieldIndex(name);
  if (field < 0)
    return missing(name);
  const DbfField& def = hab.fields()[static_cast<size_t>(field)];
  if (def.type == 'N' || def.type == 'F')
    return hab.putDouble(field, value);
  return hab.putString(field, xbase_text::numberText(value, 3));
}

std::string zeroPadded(long value, size_t width)
{
  std::string text = std::to_string(value);
  // 7 at width 3 gives "007"; 1234 at width 3 comes back whole, not cut.
  return text.size() < width ? std::string(width - text.size(), '0') + text : text;
}

} // namespace header_values
