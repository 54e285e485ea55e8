#pragma once
// ODBC data-source entries of the program: named file databases kept in odbc.ini of the configuration folder.

#include <string>

// The driver of the file databases the program writes (the SQLite driver),
// and the one that reads Access files (MDB Tools).
inline constexpr const char* kMdbDriver = "MDBTools";

// Each entry is a section in unixODBC's own layout (Driver, Database), listed
// under "ODBC 32 bit Data Sources"; connecting goes by the connection text
// that dsnConnectionText builds from it. The functions without `iniFile`
// use paths::configDir() + "odbc.ini". `driver` is the SQLite driver unless
// kMdbDriver is named.
bool CREATEDSNENTRY(const std::string& name, const std::string& file, const std::string& systemDb = {});
void DELETEDSNENTRY(const std::string& name);
// (Re)creates the entry; the alert "Unable to create the DSN entry '<name>'"
// and false when it is not registered afterwards.
bool ISDSNENTRY(const std::string& name, const std::string& file, const std::string& systemDb = {},
                const std::string& driver = {});
// The connection text of a registered entry; empty when there is none.
std::string dsnConnectionText(const std::string& name);

namespace dsn_entries {
inline constexpr const char* kSourcesSection = "ODBC 32 bit Data Sources";
std::string defaultIniFile();
bool create(const std::string& iniFile, const std::string& name, const std::string& file, const std::string& systemDb,
            const std::string& driver = {});
void remove(const std::string& iniFile, const std::string& name);
bool isRegistered(const std::string& iniFile, const std::string& name);
bool ensure(const std::string& iniFile, const std::string& name, const std::string& file, const std::string& systemDb,
            const std::string& driver = {});
std::string connectionText(const std::string& iniFile, const std::string& name);
}
