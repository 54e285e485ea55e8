#pragma once
// Popup folders built in code (lists and a dictionary) with the global object that knows them, for the popup-list and dictionary editors.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "databases/dictionary_editor.h"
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

// A dictionary folder whose dbasedic holds the test dictionary (the header
// with one field of its own, EXTRA1), with files.dbf for its four tables;
// the lists are loaded again from it whenever the program reloads them
// (reloads counts them).
class DictionaryEditing : public ::testing::Test
{
protected:
  DictionaryEditing();
  ~DictionaryEditing() override;

  // Writes dbasedic anew with the table's fields `fields`: every definition
  // with its caption, and with "S " and its name in `shortColumn` when one is named.
  void writeDictionary(const std::vector<DbfField>& fields, const std::string& shortColumn = {});
  // The loaded header definition of `name`; nullptr when none.
  const DictEntry* header(const std::string& name) const;
  // Entries as CLEAR leaves them, with a name, type, length and decimals.
  static DictionaryItem item(const std::string& name, const std::string& type, int length, int decimals);

  TempDir dir;
  TestUi ui;
  DbEnvironment env;
  std::string popup;
  int reloads = 0;
};
