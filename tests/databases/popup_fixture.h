#pragma once
// A popup folder built in code: a reference list, a cover-scale list, an observer list and a dictionary, with the global object that knows them.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db_builder.h"
#include "temp_dir.h"
#include "test_ui.h"

// One list table of the fixture.
struct ListTable
{
  int tableNr;
  const char* file;
  const char* title;
  bool loaded;
  std::vector<DbfField> fields;
  std::vector<std::vector<std::string>> rows;
};

// Lists "References" (qdrefenc, not loaded), "Cover scales" (qdscale, table
// 6) and "Observers" (wncodes, table 7, whose code has a check), and a
// dbasedic with two header definitions. reloads counts the reloads of the lists.
class PopupEditing : public ::testing::Test
{
protected:
  PopupEditing();
  ~PopupEditing() override;

  static PopupRow fileRow(int nr, const std::string& path, const std::string& title, bool loaded);
  void add(const ListTable& t);
  void makeDictionary();
  // The stored texts of field `field` of a list table, trimmed on the right, in record order.
  std::vector<std::string> column(const std::string& file, int field);

  TempDir dir;
  TestUi ui;
  DbEnvironment env;
  std::string popup;
  int reloads = 0;
};
