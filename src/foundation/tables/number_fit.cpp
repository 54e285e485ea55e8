/*
 * Rounds a number to its field's decimals, then stores it or blanks the field.
 */
#include "foundation/tables/number_fit.h"

#include "foundation/text/xbase_text.h"
#include "platform/table/work_area.h"

std::string putFittingNumber(WorkArea& area, const std::string& name, double value)
{
  const int index = area.fieldIndex(name);
  if (index < 0)
    return {};
  const DbfField& field = area.fields()[static_cast<size_t>(index)];
  const TableStatus status = area.putDouble(index, xbase_text::round(value, field.decimals));
  // An empty result covers every status but TooWide, not just success.
  if (status.code() != TableStatus::TooWide)
    return {};
  area.putBlank(index);
  return status.message() + ", left empty";
}
