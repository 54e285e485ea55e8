#pragma once
// The message log of one batch command: opened at its first message, ended with the batch.

#include <string>

#include "foundation/log/errors.h"

class BatchLog
{
public:
  BatchLog() = default;
  BatchLog(const BatchLog&) = delete;
  BatchLog& operator=(const BatchLog&) = delete;

  void write(long releveNr, const std::string& message);

private:
  // Ends the batch when it opened the log: with messages its window stays on screen.
  ErrorBatch m_batch;
};
