#pragma once
// A meter for the writer tests: records the status texts and cancels once a given number of rows has passed.

#include <string>
#include <vector>

#include "foundation/ui/ui.h"

class RecordingMeter : public SilentMeter
{
public:
  // `steps` below 0: never cancels.
  explicit RecordingMeter(long steps = -1) : m_steps(steps) {}
  void setText(const std::string& text) override { texts.push_back(text); }
  void set(long position) override
  {
    if (m_steps >= 0 && position > m_steps)
      cancel();
  }
  std::vector<std::string> texts;

private:
  long m_steps;
};
