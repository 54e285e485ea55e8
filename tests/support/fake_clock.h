#pragma once
// A clock for tests: time moves only when a test advances it or the program pauses, so nothing waits.

#include <chrono>

#include "foundation/ui/program_clock.h"

class FakeClock : public ProgramClock
{
public:
  TimePoint now() override { return m_now; }
  void pause(std::chrono::milliseconds duration) override
  {
    if (duration.count() <= 0)
      return;
    m_now += duration;
    m_paused += duration;
    ++m_pauses;
  }

  void advance(std::chrono::milliseconds duration) { m_now += duration; }
  // The pauses the program made, summed, and how many there were.
  std::chrono::milliseconds paused() const { return m_paused; }
  int pauses() const { return m_pauses; }

private:
  TimePoint m_now = TimePoint(std::chrono::hours(1));
  std::chrono::milliseconds m_paused{0};
  int m_pauses = 0;
};
