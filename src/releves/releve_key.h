#pragma once
// The key of a relevé number in the "releve_nr" tags of the header and species tables.

#include <string>

#include "platform/xbase/xb_number_format.h"

// The number right-aligned in six places, as STR(RELEVE_NR, 6) keys it.
inline std::string releveNrKey(long number)
{
  std::string key;
  xbnum::appendFixed(key, static_cast<double>(number), 6, 0);
  return key;
}
