#pragma once
// The online update: dictionary templates from the maker's FTP server, and the program update that an outside loader installs.

#include <functional>
#include <string>
#include <vector>

#include "foundation/office/myrun.h"

// The settings of section "Update" of the program's ini file.
struct UpdateSettings
{
  std::string loader;              // "Loader": the update loader; default the program folder's loader.exe
  long long fileSize = 0;          // "FileSize": size of the last program update archive installed
  std::string networkInstaller;    // "Network installer": web address of the network update installer
  std::string singleInstaller;     // "Single-user installer": web address of the single-user one

  static UpdateSettings read();
};

// The whole update in `mode` "templates" (the chosen dictionary template
// into its dictionary folder) or "core" (the program update, handed to the
// loader, after which the program ends). "core" downloads only over TLS
// with a verified certificate.
void CHECKNEWVERSION(const std::string& mode);
// Writes the Internet shortcut "wwwqdmain.url" to the web download of the
// network or single-user update installer into the temporary folder; its path.
std::string URLFILE();

// Starts the loader without waiting; tests put their own in.
struct OnlineUpdate
{
  static std::function<ProgramRun(const std::vector<std::string>& arguments)> startLoader;
};
