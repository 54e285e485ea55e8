#include "platform/table/table_clock.h"

#include <chrono>

int64_t systemTableClock()
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TableClock& tableClock()
{
  static TableClock clock = systemTableClock;
  return clock;
}
