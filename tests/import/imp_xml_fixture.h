#pragma once
// The demo installation with its export, an empty database to import into, and readers of the result, for the XML import's tests.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demo_installation.h"
#include "foundation/tables/db_entry.h"
#include "foundation/log/errors.h"
#include "exchange/exp_xml.h"
#include "temp_dir.h"
#include "test_ui.h"

using Row = std::map<std::string, std::string>;

// Every record of a table by its relevé number (several per relevé for
// species), each as field name -> trimmed value; `skip` names fields left out.
std::multimap<long, Row> table(const std::string& path, const std::set<std::string>& skip = {});
std::multiset<std::pair<long, Row>> asSet(const std::multimap<long, Row>& rows);
// The remarks of every relevé of an open database, as GETREMARKS reads them.
std::map<long, std::string> remarks();

class ImpXml : public ::testing::Test
{
protected:
  void SetUp() override;
  void TearDown() override;
  void writeLongRemark();
  // Exports the selected relevés of the demo database with `options` (into
  // the test's folder unless they name one); returns the file.
  std::string exportDemo(const std::vector<long>& numbers = {}, XmlExportOptions options = {});
  // A new empty database with the demo's species list, open as the only one.
  DbEntry emptyDatabase(const std::string& name);
  void importFile(const std::string& path);
  // The messages of the import's log.
  std::vector<std::string> logged() const;

  TempDir dir;
  TestUi ui;
  DemoInstallation demo{dir.path()};
  std::unique_ptr<ERRORS> log;
  DbEntry source;
  std::map<long, std::string> sourceRemarks;
};
