#include "foundation/tables/number_fit.h"

#include "foundation/text/xbase_text.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"

std::string putFittingNumber(WorkArea& area, const std::string& name, double value)
{
  const int index = area.fieldIndex(name);
  if (index < 0)
    return {};
  const DbfField& field = area.fields()[static_cast<size_t>(index)];
  const double rounded = xbase_text::round(value, field.decimals);
  std::string text;
  xbnum::appendFixed(text, rounded, field.length, field.decimals);
  if (text.find('*') == std::string::npos && area.putDouble(index, rounded).isOk())
    return {};
  area.putBlank(index);
  return "Value " + xbase_text::numberText(rounded, field.decimals) + " too wide for field " + name + " (N " +
         std::to_string(field.length) + "," + std::to_string(field.decimals) + "), left empty";
}
