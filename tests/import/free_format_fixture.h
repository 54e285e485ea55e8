#pragma once
// The demo installation with an empty target database open, for the free-format and SORT import tests.

#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "demo_installation.h"
#include "foundation/log/errors.h"
#include "temp_dir.h"
#include "test_ui.h"

// One species record: relevé, species, cover code (trimmed), layer.
using SpeciesRecord = std::tuple<long, long, std::string, int>;

class FreeFormatTest : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;

  // A new empty database with the demo's species list (or `speciesList`), open as the only one.
  DbEntry emptyDatabase(const std::string& name, long rangeMin = 1, long rangeMax = 999999,
                        const std::string& speciesList = {});
  // Writes `text` as a file of the test folder; its path.
  std::string write(const std::string& name, const std::string& text) const;
  // The species records of the open database.
  std::multiset<SpeciesRecord> speciesRecords() const;
  // The relevé numbers of the open database, in record order.
  std::vector<long> releveNumbers() const;
  // A header value of relevé `number`, trimmed; numbers by their value.
  std::string headerValue(long number, const std::string& field) const;
  // The whole remarks of relevé `number` as stored (the header field and its continuation rows).
  std::string remarksOf(long number) const;
  // The messages of the import log.
  std::vector<std::string> logMessages() const;
  // Whether the three tables of the open database can be locked (nothing left locked).
  bool tablesFree() const;

  TempDir dir;
  TestUi ui;
  DemoInstallation demo{dir.path()};
  std::unique_ptr<ERRORS> log;
  DbEntry target;
};
