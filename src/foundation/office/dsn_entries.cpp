#include "foundation/office/dsn_entries.h"

#include <filesystem>

#include "foundation/office/access_database.h"
#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"

namespace dsn_entries {

namespace {

constexpr const char* kDriverDescription = "SQLite3 ODBC Driver";

// A name that the ini layout can hold: no brackets, equals signs or line breaks.
bool usableName(const std::string& name)
{
  return !xbase_text::trim(name).empty() && name.find_first_of("[]=\r\n") == std::string::npos;
}

}  // namespace

std::string defaultIniFile()
{
  return paths::configDir() + "odbc.ini";
}

bool create(const std::string& iniFile, const std::string& name, const std::string& file, const std::string& systemDb)
{
  if (!usableName(name))
    return false;
  std::error_code ec;
  std::filesystem::create_directories(paths::folderOf(iniFile), ec);
  IniFile ini(iniFile);
  bool written = ini.set(kSourcesSection, name, kDriverDescription) && ini.set(name, "Driver", kAccessDriver) &&
                 ini.set(name, "Database", file);
  if (!systemDb.empty())
    written = written && ini.set(name, "SystemDB", systemDb);
  else
    ini.remove(name, "SystemDB");
  return written;
}

void remove(const std::string& iniFile, const std::string& name)
{
  if (!usableName(name))
    return;
  IniFile ini(iniFile);
  ini.removeSection(name);
  ini.remove(kSourcesSection, name);
}

bool isRegistered(const std::string& iniFile, const std::string& name)
{
  const std::string wanted = codepage::upper(xbase_text::trim(name));
  for (const std::string& key : IniFile(iniFile).keys(kSourcesSection))
    if (codepage::upper(xbase_text::trim(key)) == wanted)
      return true;
  return false;
}

bool ensure(const std::string& iniFile, const std::string& name, const std::string& file, const std::string& systemDb)
{
  // Remains of an entry that is not listed are cleared before it is made anew.
  if (!isRegistered(iniFile, name))
    remove(iniFile, name);
  create(iniFile, name, file, systemDb);
  if (!isRegistered(iniFile, name)) {
    ui().alert("Unable to create the DSN entry '" + name + "'");
    return false;
  }
  return true;
}

std::string connectionText(const std::string& iniFile, const std::string& name)
{
  if (!isRegistered(iniFile, name))
    return {};
  const std::string database = IniFile(iniFile).get(name, "Database");
  return database.empty() ? std::string() : accessConnectionText(database);
}

}  // namespace dsn_entries

bool CREATEDSNENTRY(const std::string& name, const std::string& file, const std::string& systemDb)
{
  return dsn_entries::create(dsn_entries::defaultIniFile(), name, file, systemDb);
}

void DELETEDSNENTRY(const std::string& name)
{
  dsn_entries::remove(dsn_entries::defaultIniFile(), name);
}

bool ISDSNENTRY(const std::string& name, const std::string& file, const std::string& systemDb)
{
  return dsn_entries::ensure(dsn_entries::defaultIniFile(), name, file, systemDb);
}

std::string dsnConnectionText(const std::string& name)
{
  return dsn_entries::connectionText(dsn_entries::defaultIniFile(), name);
}
