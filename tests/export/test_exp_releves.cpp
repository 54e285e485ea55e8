#include "export/exp_releves.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "../export_front/scan_fixture.h"
#include "foundation/settings/global.h"
#include "releves/browse.h"
#include "releves/copyreleves.h"
#include "recording_meter.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

size_t count(const std::string& text, const std::string& what)
{
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++n;
  return n;
}

class ExpReleves : public ::testing::Test
{
protected:
  void SetUp() override
  {
    installDictionary(fixture.env.global, testDictionary(0));
    fixture.add("Heide", testDictionary(0), 3, 2);
    options.folder = dir.path() + "sheets/";
  }
  TempDir dir;
  TestUi ui;
  ScanFixture fixture{dir.path()};
  ReleveSheetOptions options;
};

} // namespace

TEST_F(ExpReleves, WritesOneSheetPerSelectedReleveIntoANewFolder)
{
  // A number the selection holds but the database lacks is left out without a message.
  fixture.selection->AddRows({7}, "Heide", "", "P");
  RecordingMeter meter;
  const std::string path = EXP_RELEVES(meter, options);
  ASSERT_EQ(path, dir.path() + "sheets/releves.txt");
  const std::string text = TempDir::read(path);
  EXPECT_EQ(count(text, "=> "), 3u);
  EXPECT_EQ(text.find("=> RELEVE_NR: 1\r\n\r\n"), 0u);
  EXPECT_NE(text.find("=> RELEVE_NR: 3\r\n"), std::string::npos);
  // Every sheet ends with two empty lines; there is no bare LF.
  EXPECT_EQ(text.substr(text.size() - 6), "\r\n\r\n\r\n");
  EXPECT_EQ(count(text, "\n"), count(text, "\r\n"));
  EXPECT_EQ(meter.texts, std::vector<std::string>{"Writing releves..."});
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  EXPECT_TRUE(ui.texts("alert").empty());
  EXPECT_TRUE(ui.texts("stop").empty());
}

TEST_F(ExpReleves, CancelKeepsTheSheetsWrittenSoFar)
{
  RecordingMeter meter(1);
  const std::string path = EXP_RELEVES(meter, options);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(count(TempDir::read(path), "=> "), 1u);
}

TEST_F(ExpReleves, OptionSlotsRoundTrip)
{
  std::vector<XbValue> info = {XbValue::text("/tmp/x/")};
  ReleveSheetOptions o;
  o.file = "sheets.txt";
  o.remarks = false;
  o.emptyEntries = true;
  o.recordedNames = true;
  o.toInfo(info);
  ASSERT_EQ(info.size(), 8u);
  const ReleveSheetOptions back = ReleveSheetOptions::fromInfo(info);
  EXPECT_EQ(back.file, "sheets.txt");
  EXPECT_TRUE(back.header && !back.remarks && !back.ecological && back.emptyEntries && !back.identification &&
              back.recordedNames);
  // An array the dialog has not filled gives the dialog's defaults.
  const ReleveSheetOptions empty = ReleveSheetOptions::fromInfo({});
  EXPECT_EQ(empty.file, "releves.txt");
  EXPECT_TRUE(empty.header && empty.remarks && !empty.emptyEntries);
}

namespace {

// Identification results naming the database open when they were made.
class DatabaseResults : public IdentificationResults
{
public:
  explicit DatabaseResults(std::string name) : m_name(std::move(name)) {}
  bool resultsOpen() const override { return true; }
  int program() const override { return 2; }
  std::string releveText() override { return "results of " + m_name; }

private:
  std::string m_name;
};

} // namespace

// Each database's sheets show its own identification results; a database
// without results shows none, never those of the browse or of the database before.
TEST_F(ExpReleves, SheetsShowTheIdentificationResultsOfTheirOwnDatabase)
{
  fixture.add("Duin", testDictionary(0), 2, 1);
  const auto saved = BROWSE::openIdentification;
  BROWSE::openIdentification = [](const std::string& folder) -> std::unique_ptr<IdentificationResults> {
    const std::string name = std::filesystem::path(folder).parent_path().filename().string();
    if (name == "Duin")
      return nullptr;
    return std::make_unique<DatabaseResults>(name);
  };
  BROWSE* browse = WBROWSE();
  browse->New();
  browse->oAssocia = std::make_unique<DatabaseResults>("the browse");
  options.identification = true;
  RecordingMeter meter;
  const std::string text = TempDir::read(EXP_RELEVES(meter, options));
  BROWSE::openIdentification = saved;
  OBROWSE(true);
  EXPECT_EQ(count(text, "=> "), 5u);
  EXPECT_EQ(count(text, "Syndiat analysis\r\nresults of Heide\r\n"), 3u);
  EXPECT_EQ(count(text, "Syndiat analysis"), 3u) << text;
  // Without the option no sheet shows results.
  options.identification = false;
  EXPECT_EQ(count(TempDir::read(EXP_RELEVES(meter, options)), "analysis"), 0u);
}
