#include "species/flora.h"

#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "platform/paths/paths.h"
#include "species/area_letter_code_list.h"
#include "species/flora_createcode.h"

void FLORA::CreateCode(Meter* oMeter, const std::function<void(const std::string&)>& oSay, const std::string& alias)
{
  WorkArea* area = Workspace::instance().area(alias);
  if (!area)
    return;
  const GLOBAL* global = OGLOBAL();
  AreaLetterCodeList codes(*area, global && !global->cTempDir.empty() ? global->cTempDir : paths::privateTempDir());
  FLORA_CREATECODE(codes, oMeter, oSay);
}
