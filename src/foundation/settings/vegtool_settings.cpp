#include "foundation/settings/vegtool_settings.h"

#include <cstdlib>

#include "foundation/settings/access.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"

namespace {

constexpr const char* kSection = "VEGTOOL";

std::string setting(const char* key, const std::string& fallback)
{
  const ACCESS* access = OACCESS();
  if (!access || access->cIniFile.empty())
    return fallback;
  return IniFile::read(access->cIniFile, kSection, key, fallback);
}

// The folder a wine installation shows as c:\vegtool.
std::string defaultFolder()
{
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix && *prefix)
    return paths::join(prefix, "drive_c/vegtool");
  const char* home = std::getenv("HOME");
  return paths::join(home ? home : "", ".wine/drive_c/vegtool");
}

} // namespace

namespace vegtool_settings {

std::string folder() { return paths::withoutSlash(paths::fromDos(setting("Folder", defaultFolder()))); }

std::string subfolder(const std::string& name) { return paths::withSlash(paths::join(folder(), name)); }

std::vector<std::string> ecotypCommand()
{
  std::vector<std::string> command;
  const std::string launcher = setting("Launcher", "");
  if (!launcher.empty())
    command.push_back(launcher);
  command.push_back(paths::fromDos(setting("Program", paths::join(folder(), "Ecotyp7.exe"))));
  return command;
}

} // namespace vegtool_settings
