#include "foundation/tables/db_settings.h"

#include "foundation/files/array_file.h"
#include "platform/paths/paths.h"
#include "platform/xbase/xb_value.h"

namespace {

const char* const kSettingsFile = "qdmain.set";

std::string textAt(const XbArray& a, size_t i) { return i < a.size() && a[i].isText() ? a[i].asText() : ""; }

void pairAt(const XbArray& a, size_t i, long& first, long& second)
{
  first = second = 0;
  if (i >= a.size() || !a[i].isArray())
    return;
  const XbArray& pair = *a[i].asArray();
  if (!pair.empty() && pair[0].isNumber())
    first = static_cast<long>(pair[0].asNumber());
  if (pair.size() > 1 && pair[1].isNumber())
    second = static_cast<long>(pair[1].asNumber());
}

XbValue pair(long first, long second)
{
  XbValue p = XbValue::newArray(2);
  (*p.asArray())[0] = XbValue::number(static_cast<double>(first));
  (*p.asArray())[1] = XbValue::number(static_cast<double>(second));
  return p;
}

} // namespace

bool readDbSettings(const std::string& folder, DbSettings& settings)
{
  const std::string file = paths::resolve(paths::join(folder, kSettingsFile));
  if (!paths::isFile(file))
    return false;
  const XbValue value = CDARESTORE(file, false);
  if (!value.isArray())
    return false;
  const XbArray& a = *value.asArray();
  // Element positions of the file, 1 to 5.
  settings.speciesList = textAt(a, 0);
  pairAt(a, 1, settings.rangeMin, settings.rangeMax);
  pairAt(a, 2, settings.firstReleve, settings.lastReleve);
  settings.map = textAt(a, 3);
  settings.dictionary = textAt(a, 4);
  return true;
}

bool writeDbSettings(const std::string& folder, const DbSettings& settings)
{
  XbValue value = XbValue::newArray(5);
  XbArray& a = *value.asArray();
  a[0] = XbValue::text(settings.speciesList);
  a[1] = pair(settings.rangeMin, settings.rangeMax);
  a[2] = pair(settings.firstReleve, settings.lastReleve);
  a[3] = XbValue::text(settings.map);
  a[4] = XbValue::text(settings.dictionary);
  return CDASAVE(paths::resolve(paths::join(folder, kSettingsFile)), value, false);
}
