// Puts the database layer's hooks back after each test.
#include "databases/database_extension.h"
#include "databases/database_windows.h"
#include "databases/opendatabase.h"
#include "databases/tadmin.h"
#include "test_hooks.h"

namespace {

const bool kRegistered = TestHooks::addReset(4, [] {
  speciesListSeam() = {};
  databaseWindows() = {};
  setOADMIN(nullptr);
  databaseExtender() = {};
});

} // namespace
