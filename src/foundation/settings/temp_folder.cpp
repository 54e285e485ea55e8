#include "foundation/settings/temp_folder.h"

#include "foundation/settings/global.h"
#include "platform/paths/paths.h"

std::string workTempFolder()
{
  const GLOBAL* global = OGLOBAL();
  return global && !global->cTempDir.empty() ? global->cTempDir : paths::privateTempDir();
}
