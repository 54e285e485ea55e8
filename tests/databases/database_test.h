#pragma once
// A test of the database layer: its own installation with the test dictionary, the provenance object installed and retries that give up at once.

#include <gtest/gtest.h>
#include <unistd.h>

#include "databases/opendatabase.h"
#include "databases/tadmin.h"
#include "db_builder.h"
#include "foundation/tables/opendbase.h"
#include "temp_dir.h"
#include "test_ui.h"

// `extraHeader` extra header fields in the dictionary (see testDictionary).
// The test's TestHooks puts the hooks back when it ends.
class DatabaseTest : public ::testing::Test
{
public:
  explicit DatabaseTest(int extraHeader) : dictionary(testDictionary(extraHeader))
  {
    retryTiming() = {1, 1, 1, 1};
    setOADMIN(&admin);
  }
  // The open database closes while the objects it reaches still live.
  void TearDown() override { CLOSEDATABASE(); }

  static bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

  TempDir dir;
  TestUi ui;
  DbDictionary dictionary;
  DbEnvironment env{dir.path(), dictionary};
  GLOBAL& global = env.global;
  ACCESS& access = env.access;
  TADMIN admin;
};
