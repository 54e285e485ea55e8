#pragma once
// Several fixture databases of one installation in a temporary folder, chosen together as the open-database list.

#include <string>
#include <vector>

#include "db_builder.h"
#include "databases/tadmin.h"

class MultiDatabases
{
public:
  explicit MultiDatabases(const std::string& root);
  ~MultiDatabases();
  MultiDatabases(const MultiDatabases&) = delete;
  MultiDatabases& operator=(const MultiDatabases&) = delete;

  // Adds a database `name` to GLOBAL aDbfSels whose header records carry
  // `numbers`, in record order; `broken` writes no tables, so it cannot be opened.
  // Its header table has `extraHeader` fields EXTRA1... after the standard ones.
  void add(const std::string& name, const std::vector<long>& numbers, bool broken = false, int extraHeader = 1);
  // Any of hab, abu, rem or the provenance table in use.
  bool anyTableOpen() const;
  std::vector<std::string> openNames() const;

  std::string root;
  DbDictionary dictionary = testDictionary(1);
  DbEnvironment env;
  TADMIN admin;
};
