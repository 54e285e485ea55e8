#pragma once
// The program's global hooks around one test: a fake clock installed, and every hook put back as the program starts when the test ends.

#include <functional>

#include "fake_clock.h"

// Every test program runs each test inside one of these (see test_main.cpp
// and gui_test_main.cpp), so no hook a test installs reaches the next test:
// the Ui, the clock, the table engine's file calls (fault injection), clock, repair log and page cache size, the
// installed objects (OGLOBAL, OACCESS, ...), the retry timing, the command
// registry, the password hash work (low while a test runs) and the open
// work areas. Hooks of the layers above foundation are reset by the
// functions those layers' test support registers.
class TestHooks
{
public:
  TestHooks();
  ~TestHooks();
  TestHooks(const TestHooks&) = delete;
  TestHooks& operator=(const TestHooks&) = delete;

  // The hooks of the running test; the program aborts the test when none is active.
  static TestHooks& current();
  FakeClock& clock() { return m_clock; }

  // Registers a reset of the hooks of `layer` (its place in the layer order,
  // lowest first) that every TestHooks runs when it ends, higher layers
  // first; returns true so that it can initialise a namespace-scope constant.
  static bool addReset(int layer, std::function<void()> reset);

private:
  FakeClock m_clock;
};

// The gtest listener that wraps every test of the program in a TestHooks.
void installTestHooks();
