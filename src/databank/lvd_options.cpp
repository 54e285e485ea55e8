/*
 * Moves the upload options between the struct and slots 2 to 4 of the export's option array; both
 * directions must use the same slot numbers.
 */
#include "databank/lvd_options.h"

#include "foundation/files/option_slots.h"

LvdExportOptions LvdExportOptions::fromInfo(const std::vector<XbValue>& info)
{
  // The struct's own defaults serve as the fallbacks.
  LvdExportOptions o;
  o.serverChoice = option_slots::number(info, 2, o.serverChoice);
  o.fromScratch = option_slots::flag(info, 3, o.fromScratch);
  o.updatePopupLists = option_slots::flag(info, 4, o.updatePopupLists);
  return o;
}

void LvdExportOptions::toInfo(std::vector<XbValue>& info) const
{
  option_slots::put(info, 2, XbValue::number(serverChoice));
  option_slots::put(info, 3, XbValue::logical(fromScratch));
  option_slots::put(info, 4, XbValue::logical(updatePopupLists));
}
