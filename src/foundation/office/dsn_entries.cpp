/*
 * Keeps each ODBC entry in two places of an ini file: a line in the list of sources, and a section
 * of its own with driver and database. Only the list decides whether an entry is registered; the
 * section is read when the connection text is built. The path for a caller that needs an entry is
 * ensure, which clears leftovers, writes the entry and looks it up again. The global functions at
 * the end run the same steps on the default ini file.
 */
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
constexpr const char* kMdbDescription = "MDBTools Driver";

bool isMdb(const std::string& driver) { return codepage::upper(driver) == codepage::upper(kMdbDriver); }

// A name that the ini layout can hold: no brackets, equals signs or line breaks.
bool usableName(const std::string& name)
{
  // Trimming serves the test for blankness only; create and remove use the name with its blanks.
  return !xbase_text::trim(name).empty() && name.find_first_of("[]=\r\n") == std::string::npos;
}

}  // namespace

std::string defaultIniFile()
{
  return paths::configDir() + "odbc.ini";
}

bool create(const std::string& iniFile, const std::string& name, const std::string& file, const std::string& systemDb,
            const std::string& driver)
{
  // The name becomes both a key and a section header, so one that would break either is refused
  // before the ini file is touched.
  if (!usableName(name))
    return false;
  std::error_code ec;
  std::filesystem::create_directories(paths::folderOf(iniFile), ec);
  IniFile ini(iniFile);
  const bool mdb = isMdb(driver);
  // The && chain stops at the first value that cannot be written, with the list line first. A
  // driver other than kMdbDriver, an empty one included, gives the SQLite entry.
  bool written = ini.set(kSourcesSection, name, mdb ? kMdbDescription : kDriverDescription) &&
                 ini.set(name, "Driver", mdb ? kMdbDriver : kAccessDriver) && ini.set(name, "Database", file);
  if (!systemDb.empty())
    written = written && ini.set(name, "SystemDB", systemDb);
  else
    ini.remove(name, "SystemDB");
  // Without a system database an older SystemDB value is taken out, so rewriting an entry leaves
  // none behind; that removal does not count in the result.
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
  // Blanks around the name and its case do not matter: " orders" finds a listed "ORDERS".
  const std::string wanted = codepage::upper(xbase_text::trim(name));
  for (const std::string& key : IniFile(iniFile).keys(kSourcesSection))
    if (codepage::upper(xbase_text::trim(key)) == wanted)
      return true;
  return false;
}

bool ensure(const std::string& iniFile, const std::string& name, const std::string& file, const std::string& systemDb,
            const std::string& driver)
{
  // Remains of an entry that is not listed are cleared before it is made anew.
  if (!isRegistered(iniFile, name))
    remove(iniFile, name);
  create(iniFile, name, file, systemDb, driver);
  // Success is judged by reading the list back, not by the result of create.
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
  const IniFile ini(iniFile);
  const std::string database = ini.get(name, "Database");
  // An MDB entry for /data/a.mdb gives "DRIVER=MDBTools;DBQ=/data/a.mdb;". An unlisted name, a
  // missing database or a ";" in the path gives an empty text.
  if (database.empty())
    return {};
  // MDB Tools takes the file as DBQ and, as the SQLite driver, no ";" in it.
  if (isMdb(ini.get(name, "Driver")))
    return database.find(';') == std::string::npos ? std::string("DRIVER=") + kMdbDriver + ";DBQ=" + database + ";"
                                                   : std::string();
  return accessConnectionText(database);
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

bool ISDSNENTRY(const std::string& name, const std::string& file, const std::string& systemDb,
                const std::string& driver)
{
  return dsn_entries::ensure(dsn_entries::defaultIniFile(), name, file, systemDb, driver);
}

std::string dsnConnectionText(const std::string& name)
{
  return dsn_entries::connectionText(dsn_entries::defaultIniFile(), name);
}
