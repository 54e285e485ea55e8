#include "platform/table/table_log.h"

#include <cstdio>

TableLog& tableLog()
{
  static TableLog log;
  return log;
}

void logTableRepair(const std::string& line)
{
  if (tableLog())
    tableLog()(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}
