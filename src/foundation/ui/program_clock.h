#pragma once
// The program's clock: the time that interval checks read and the pauses the program makes, swappable so that tests never wait.

#include <chrono>

class ProgramClock
{
public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~ProgramClock() = default;
  virtual TimePoint now() = 0;
  // Waits `duration` (nothing for zero or less).
  virtual void pause(std::chrono::milliseconds duration) = 0;
};

// The installed clock; the steady clock and real sleeps unless another is installed.
ProgramClock& programClock();
// Installs `clock` (not owned); nullptr restores the real clock.
void setProgramClock(ProgramClock* clock);
