#include "foundation/files/program_ini.h"

namespace {

std::string& iniPath()
{
  static std::string path;
  return path;
}

} // namespace

void setProgramIniPath(const std::string& path) { iniPath() = path; }

const std::string& programIniPath() { return iniPath(); }
