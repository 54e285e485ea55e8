#pragma once
// The message log of one batch command: opened at its first message, ended with the batch.

#include <string>

class BatchLog
{
public:
  BatchLog() = default;
  // Ends the batch when this opened the log: with messages its window stays on screen.
  ~BatchLog();
  BatchLog(const BatchLog&) = delete;
  BatchLog& operator=(const BatchLog&) = delete;

  void write(long releveNr, const std::string& message);

private:
  bool m_opened = false;
};
