#pragma once
// A small installation with relevé databases built in code, one of them open, for the importers' tests.

#include <string>
#include <vector>

#include <memory>

#include "databases/tadmin.h"
#include "db_builder.h"
#include "foundation/tables/db_entry.h"
#include "foundation/log/errors.h"
#include "temp_dir.h"
#include "test_ui.h"

class ImportFixture
{
public:
  ImportFixture();
  ~ImportFixture();

  // Database `name` with relevés 1..`releves`, two species each (not opened).
  DbEntry make(const std::string& name, int releves, const DbDictionary& dictionary);
  // Opens `entry` as the only open database.
  bool open(DbEntry& entry);

  TempDir dir;
  TestUi ui;
  DbDictionary dictionary = testDictionary(1);
  DbEnvironment env{dir.path(), dictionary};
  TADMIN admin;
  // The message log of this installation's temporary folder.
  std::unique_ptr<ERRORS> log;
};

class WorkArea;

// A field's value as text; numbers and logical values by their value.
std::string valueText(const WorkArea& area, int field);
// The field names of a table file.
std::vector<std::string> fieldNames(const std::string& table);
// Every record of a table file as text, field by field, in physical order;
// numbers by their value.
std::vector<std::string> records(const std::string& table);
