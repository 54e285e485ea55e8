#include "foundation/dictionary/dictionary_columns.h"

#include "foundation/dictionary/dictionary_types.h"
#include "platform/table/work_area.h"

int dict::shortCaptionField(const WorkArea& dic)
{
  for (const char* name : {"FIELD_MENU", "FIELD_SHRT"})
    if (const int field = dic.fieldIndex(name); field >= 0)
      return field;
  return static_cast<int>(dic.fields().size()) >= kShortCaption ? kShortCaption - 1 : -1;
}
