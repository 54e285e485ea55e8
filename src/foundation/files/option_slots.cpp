#include "foundation/files/option_slots.h"

namespace option_slots {

const XbValue& at(const std::vector<XbValue>& info, size_t n)
{
  static const XbValue nil;
  return n >= 1 && n <= info.size() ? info[n - 1] : nil;
}

std::string text(const std::vector<XbValue>& info, size_t n, const std::string& fallback)
{
  const XbValue& v = at(info, n);
  return v.isText() ? v.asText() : fallback;
}

bool flag(const std::vector<XbValue>& info, size_t n, bool fallback)
{
  const XbValue& v = at(info, n);
  return v.isLogical() ? v.asLogical() : fallback;
}

int number(const std::vector<XbValue>& info, size_t n, int fallback)
{
  const XbValue& v = at(info, n);
  return v.isNumber() ? static_cast<int>(v.asNumber()) : fallback;
}

void put(std::vector<XbValue>& info, size_t n, XbValue value)
{
  if (info.size() < n)
    info.resize(n);
  info[n - 1] = std::move(value);
}

} // namespace option_slots
