#pragma once
// A stand-in for the ASSOCIA identification program: a script that writes its result file for given relevés.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "platform/ini/ini_file.h"

// ASSOCIA's typall.out for relevés `numbers`: two alternatives each.
inline std::string typall(const std::vector<long>& numbers)
{
  std::string text;
  for (long n : numbers) {
    char line[128];
    std::snprintf(line, sizeof line, " Rel. %8ld\r\n", n);
    std::string block = line;
    for (int l = 2; l <= 15; ++l) {
      if (l >= 8 && l <= 11) {
        std::snprintf(line, sizeof line, " %-9s%6.1f %-9s%6.1f \r\n", "16AA2", 10.0 * (l - 7) + n % 7, "16AA1",
                      5.0 * (l - 7));
        block += line;
      } else {
        block += " \r\n";
      }
    }
    text += block;
  }
  return text;
}

// Installs, below `root`, a reference system and a script that answers with
// the results of `numbers`, and makes it the configured ASSOCIA program.
inline void installAssociaStandIn(const std::string& root, const std::vector<long>& numbers)
{
  namespace fs = std::filesystem;
  const std::string ident = root + "ident/";
  fs::create_directories(ident);
  std::ofstream(ident + "pg-01-43.sys") << "reference";
  OACCESS()->cIdentDir = ident;
  std::ofstream(root + "typall.fixture", std::ios::binary) << typall(numbers);
  const std::string script = root + "associa.sh";
  std::ofstream(script) << "#!/bin/sh\ncp '" << root << "typall.fixture' typall.out\nrm -f \"$1\"\n";
  fs::permissions(script, fs::perms::owner_all);
  IniFile::write(OACCESS()->cIniFile, "ASSOCIA", "Program", script);
  IniFile::write(OACCESS()->cIniFile, "ASSOCIA", "Version", "2006");
  OGLOBAL()->nIdentMethod = 1;
}
