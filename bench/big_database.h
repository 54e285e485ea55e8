#pragma once
// The generated database the maintenance benchmarks work on: 100,000 relevés of 20 species records, opened once so that its indexes exist.

#include <sys/stat.h>

#include "databases/opendatabase.h"
#include "databases/tadmin.h"
#include "db_builder.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "temp_dir.h"
#include "test_ui.h"

struct BigDatabase
{
  BigDatabase()
  {
    setOADMIN(&admin);
    speciesListSeam().set = [](const std::string&) { return true; };
    env.access.cIniFile = dir.path() + "qdmain.ini";
    entry.name = "Big";
    entry.folder = dir.path() + "big/";
    ::mkdir(entry.folder.c_str(), 0755);
    buildDatabase(entry.folder, dictionary, kReleves, 20);
    ok = OPENDATABASE_(entry);
    CLOSEDATABASE();
  }
  static constexpr long kReleves = 100000;
  TempDir dir;
  TestUi ui;
  DbDictionary dictionary = testDictionary(1);
  DbEnvironment env{dir.path(), dictionary};
  TADMIN admin;
  DbEntry entry;
  bool ok = false;
};
