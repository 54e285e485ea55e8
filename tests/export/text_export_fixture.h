#pragma once
// Two small relevé databases with chosen species, covers, layers and remarks, a species list with a synonym, and three cover scales, for the text export writers.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../export_front/scan_fixture.h"
#include "foundation/log/errors.h"
#include "species/flora.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace text_fixture {

struct Record
{
  int species;
  std::string code;
  int layer = 6;
  std::string extra{};  // the first extra species field, when the database has one
};

struct Releve
{
  long number;
  std::vector<Record> records;
  std::string scale = "02";
  // Header fields by name, stored as text (numbers as their digits).
  std::map<std::string, std::string> fields{};
  std::string remarks{};
};

// Every line of a text that ends its lines with CR LF.
std::vector<std::string> linesOf(const std::string& text);

} // namespace text_fixture

class TextExportTest : public ::testing::Test
{
protected:
  TextExportTest();
  ~TextExportTest() override;

  // Database `name` with its header table's fields after the 36 core fields
  // (name, type, length), holding `releves`; every relevé is selected.
  void database(const std::string& name, const std::vector<DbfField>& extra,
                const std::vector<text_fixture::Releve>& releves, const std::vector<DbfField>& speciesExtra = {});
  // The two databases "Heide" and "Duin" whose extra fields come in different orders.
  void standardDatabases();
  // `count` relevés of database `name`, each holding `species` species
  // (numbers 1000 on, missing from the list) of scale "02".
  void wideDatabase(int count, int species, const std::string& name = "Wide");
  // Compares a written text with the golden file tests/data/export/text/`name`
  // (rewritten with UPDATE_GOLDEN set).
  void expectGolden(const std::string& written, const std::string& name);
  // The messages of the message log as "releve|text".
  std::vector<std::string> logged() const;

  TempDir dir;
  TestUi ui;
  ScanFixture fixture{dir.path()};
  ERRORS log{dir.path()};
  FLORA flora;
  std::string out;  // the target folder
};
