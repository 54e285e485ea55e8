#pragma once
// The clock that times the table engine's runs of work, swappable so that tests can move time on.

#include <cstdint>

// Monotonic time in nanoseconds.
using TableClock = int64_t (*)();

// The clock in use; the system's monotonic clock unless a test replaced it.
TableClock& tableClock();
int64_t systemTableClock();
