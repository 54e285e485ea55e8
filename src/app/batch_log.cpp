#include "app/batch_log.h"

#include "foundation/log/errors.h"

BatchLog::~BatchLog()
{
  if (ERRORS* log = OERRORS(); log && m_opened)
    log->Close();
}

void BatchLog::write(long releveNr, const std::string& message)
{
  ERRORS* log = OERRORS();
  if (!log)
    return;
  if (!log->lOpen) {
    log->Open();
    m_opened = log->lOpen;
  }
  log->Write(std::to_string(releveNr), message);
}
