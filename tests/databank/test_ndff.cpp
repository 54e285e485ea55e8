// The loader files of the flora and fauna databank: golden files, the location check, the archive and the mail.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "../exchange/xml_checks.h"
#include "foundation/dictionary/tcover.h"
#include "ndff_fixture.h"

namespace fs = std::filesystem;

namespace {

using text_fixture::Releve;
using Fields = std::map<std::string, std::string>;

const std::vector<DbfField> kNdffFields = {{"ASSOCIA_01", 'C', 7, 0}, {"INCOMPL_01", 'N', 5, 1}, {"PLOT_ID", 'C', 6, 0}};

std::string contact(const NdffSettings& s) { return s.codeListBase + "/contacts/kelmora"; }

// The lines of the message log that start with a relevé's key.
std::vector<std::string> messagesOf(const std::vector<std::string>& logged, const std::string& key)
{
  std::vector<std::string> found;
  for (const std::string& line : logged)
    if (line.rfind(key + "|", 0) == 0)
      found.push_back(line.substr(key.size() + 1));
  return found;
}

TEST(NdffNextDay, TheStopDateIsTheDayAfterByTheGregorianCalendar)
{
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"20240228", "2024-02-28", "2024-02-29"}, {"20230228", "2023-02-28", "2023-03-01"},
      {"19000228", "1900-02-28", "1900-03-01"}, {"20000228", "2000-02-28", "2000-02-29"},
      {"20231231", "2023-12-31", "2024-01-01"}, {"20240430", "2024-04-30", "2024-05-01"},
      {"20240131", "2024-01-31", "2024-02-01"}, {"202404", "2024-04-01", "2024-04-02"},
      {"2024", "2024-01-01", "2024-01-02"},     {"2024  15", "2024-01-15", "2024-01-16"}};
  for (const auto& [date, start, stop] : cases) {
    SCOPED_TRACE(date);
    EXPECT_EQ(TNdffXml::NextDay(date), std::make_pair(start, stop));
  }
}

class NdffFiles : public NdffTest
{
protected:
  // Runs the writer without its archive and mail; false when it was cancelled.
  bool writeFiles(bool shapefiles = false, const std::string& linkField = {})
  {
    writer = std::make_unique<TNdffXml>(out, contact(settings), settings);
    writer->ClearDir();
    EXPECT_TRUE(writer->LoadSpecies());
    if (shapefiles) {
      EXPECT_TRUE(writer->GetWKTs());
    }
    SilentMeter meter;
    return writer->Export(meter, shapefiles, linkField);
  }

  void expectFiles(const std::string& golden, int count)
  {
    for (int i = 1; i <= count; ++i) {
      const std::string name = "qdexport0000" + std::to_string(i) + ".xml";
      SCOPED_TRACE(name);
      expectGolden(outFile(name), golden + "/" + name);
      EXPECT_TRUE(xmllintAccepts(out + name));
    }
    EXPECT_FALSE(fs::exists(out + "qdexport0000" + std::to_string(count + 1) + ".xml"));
  }

  std::unique_ptr<TNdffXml> writer;
};

TEST_F(NdffFiles, GridSquaresOfEachPrecisionClassAndTheObservationsOfTheirSpecies)
{
  const Fields point = {{"KM_HOK_X", "155.123"}, {"KM_HOK_Y", "463.456"}, {"LENGTH", "4"}, {"WIDTH", "3"}};
  const auto with = [](Fields base, const Fields& more) {
    base.insert(more.begin(), more.end());
    return base;
  };
  database("Heide", kNdffFields,
           {// Class 5: a rectangle of LENGTH by WIDTH; species 5 has no translation, 60000 is no taxon
            // of the databank, 50001 is a synonym of 4.
            {1, {{1, "3"}, {2, "+"}, {5, "1", 1}, {60000, "r"}, {50001, "1", 7}}, "02",
             with(point, {{"DATE", "20240228"}, {"COV_TOTAL", "80"}, {"EXPOSITION", "N&W"}, {"INCLINATIO", "5"},
                          {"ASSOCIA_01", "16AA01"}, {"INCOMPL_01", "12.5"}})},
            // Class 4; one species in tree layers 1 and 2 at 50 is one observation of 75.
            {2, {{1, "c", 1}, {1, "c", 2}, {2, "a", 9}}, "03",
             {{"KM_HOK_X", "155.12"}, {"KM_HOK_Y", "463.45"}, {"DATE", "20231231"}, {"SURF_AREA", "100"}}},
            {3, {{4, "2", 4}}, "02", {{"KM_HOK_X", "155.1"}, {"KM_HOK_Y", "463.4"}, {"DATE", "19000228"}}},
            {4, {{2, "1", 0}}, "02",
             {{"KM_HOK_X", "155"}, {"KM_HOK_Y", "463"}, {"BLOK", "32342100"}, {"DATE", "202404"}}},
            {5, {{1, "4"}}, "02", {{"BLOK", "3234"}, {"DATE", "20240515"}}},
            {6, {{1, "4"}}, "02", with(point, {{"DATE", "20240601"}})},
            {7, {}, "02", with(point, {{"DATE", "20240601"}})},
            {8, {{1, "4"}}, "02", point},
            {9, {{1, "4"}}, "02", {{"DATE", "20240601"}}},
            {10, {{1, "4"}}, "02", with(point, {{"DATE", "20240601"}})},
            // The location of relevé 1 again: written once.
            {11, {{2, "5"}}, "02", with(point, {{"DATE", "20240602"}})}});
  provenance("Heide", {{1, guid(1)}, {2, guid(2)}, {3, guid(3)}, {4, guid(4)}, {5, guid(5)}, {6, guid(6), 1},
                       {7, guid(7)}, {8, guid(8)}, {9, guid(9)}, {10, ""}, {11, guid(11)}});
  ASSERT_TRUE(writeFiles());
  expectFiles("grid", 5);
  const std::vector<std::string> messages = logged();
  const std::vector<std::pair<std::string, std::string>> reasons = {
      {"     6", "Opname niet geexporteerd; is afgekeurd voor de NDFF"},
      {"     7", "Opname niet geexporteerd; bevat geen soorten"},
      {"     8", "Opname niet geexporteerd; datum ontbreekt"},
      {"     9", "Opname niet geexporteerd; geometrie ontbreekt"},
      {"    10", "Opname niet geexporteerd; guid ontbreekt"}};
  for (const auto& [key, reason] : reasons)
    EXPECT_EQ(messagesOf(messages, key), std::vector<std::string>{reason});
  EXPECT_EQ(messages.size(), reasons.size());
  EXPECT_EQ(writer->aSpeciesRefused, std::vector<int>{5});
  // Every relevé written was checked once by the location service.
  EXPECT_EQ(service->requests().size(), 6u);
  EXPECT_EQ(writer->nTotObservations, 9);
}

} // namespace
