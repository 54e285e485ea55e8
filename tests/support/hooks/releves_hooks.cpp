// Puts the relevé layer's hooks back after each test.
#include "releves/browse.h"
#include "releves/grid_code_link.h"
#include "releves/selection.h"
#include "releves/table_entry.h"
#include "test_hooks.h"

namespace {

const bool kRegistered = TestHooks::addReset(5, [] {
  BROWSE::openHabWindow = nullptr;
  BROWSE::openAbuWindow = nullptr;
  BROWSE::multipleCheckDialog = nullptr;
  BROWSE::openMultipleWindow = nullptr;
  BROWSE::closeDatabase = nullptr;
  BROWSE::reopenDatabase = nullptr;
  BROWSE::openTimeSeries = nullptr;
  TableEntry::pickSpecies = nullptr;
  TableEntryDialogs::setup = nullptr;
  TableEntryDialogs::entry = nullptr;
  OBROWSE(true);
  setOSELECT(nullptr);
  gridCodeLink() = {};
});

} // namespace
