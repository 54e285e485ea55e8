/*
 * Keeps a pointer to the clock in use, which is never null because a null argument selects the
 * real clock.
 */
#include "foundation/ui/program_clock.h"

#include <thread>

namespace {

class RealClock : public ProgramClock
{
public:
  // The steady clock never runs backwards, so measured intervals survive changes of the system
  // time.
  TimePoint now() override { return std::chrono::steady_clock::now(); }
  void pause(std::chrono::milliseconds duration) override
  {
    if (duration.count() > 0)
      std::this_thread::sleep_for(duration);
  }
};

RealClock g_realClock;
ProgramClock* g_clock = &g_realClock;

} // namespace

ProgramClock& programClock() { return *g_clock; }

void setProgramClock(ProgramClock* clock) { g_clock = clock ? clock : &g_realClock; }
