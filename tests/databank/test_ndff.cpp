// The loader files of the flora and fauna databank: golden files, the location check, the archive and the mail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "../exchange/xml_checks.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/files/zip_archive.h"
#include "ndff_fixture.h"

namespace fs = std::filesystem;

namespace {

using text_fixture::Releve;
using Fields = std::map<std::string, std::string>;

// Header fields added to the test databases: name, type, width and decimals. INCOMPL_01 has one
// decimal in a width of five, enough for the 12.5 used below.
const std::vector<DbfField> kNdffFields = {{"ASSOCIA_01", 'C', 7, 0}, {"INCOMPL_01", 'N', 5, 1}, {"PLOT_ID", 'C', 6, 0}};

// The last part of this address, kelmora, is also the name of the zip archive that the NdffExport
// tests expect.
std::string contact(const NdffSettings& s) { return s.codeListBase + "/contacts/kelmora"; }

// The lines of the message log that start with a relevé's key.
std::vector<std::string> messagesOf(const std::vector<std::string>& logged, const std::string& key)
{
  // A log line is the key, a bar and the message. The bar is part of the prefix compared, so a key
  // cannot match a longer one that starts alike. Keys are relevé numbers padded to six places, as
  // in "     6".
  std::vector<std::string> found;
  for (const std::string& line : logged)
    if (line.rfind(key + "|", 0) == 0)
      found.push_back(line.substr(key.size() + 1));
  return found;
}

TEST(NdffNextDay, TheStopDateIsTheDayAfterByTheGregorianCalendar)
{
  // The century years pin the leap rule: 1900 has no 29 February, 2000 has one. A missing month or
  // day counts as 01, each by itself, so "2024  15" with a blank month is 15 January.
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

// Drives TNdffXml directly, so that a test can inspect the numbered files before anything is
// zipped or removed, and can read the writer's counters afterwards.
class NdffFiles : public NdffTest
{
protected:
  // Runs the writer without its archive and mail; false when it was cancelled.
  bool writeFiles(bool shapefiles = false, const std::string& linkField = {})
  {
    // A new writer for each run starts the counters and the list of refused species afresh.
    // ClearDir comes before the export because a test may call this several times on the same
    // folder, and files of the previous run would otherwise be mistaken for new ones.
    writer = std::make_unique<TNdffXml>(out, contact(settings), settings);
    writer->ClearDir();
    // EXPECT and not ASSERT: the ASSERT macros return without a value and cannot be used in a
    // function that returns bool.
    EXPECT_TRUE(writer->LoadSpecies());
    if (shapefiles) {
      EXPECT_TRUE(writer->GetWKTs());
    }
    SilentMeter meter;
    return writer->Export(meter, shapefiles, linkField);
  }

  // The name has fixed zeros and room for one digit. Since the file after the last one is looked
  // up too, count may be at most 8.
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

  // Kept after writeFiles so that tests can check what the run counted and refused.
  std::unique_ptr<TNdffXml> writer;
};

TEST_F(NdffFiles, GridSquaresOfEachPrecisionClassAndTheObservationsOfTheirSpecies)
{
  // Three decimals of a kilometre place the relevé to the metre. Relevés 2 and 3 below have two
  // decimals and one, and relevés 4 and 5 lean on BLOK, so the precision gets coarser down the
  // list.
  const Fields point = {{"KM_HOK_X", "155.123"}, {"KM_HOK_Y", "463.456"}, {"LENGTH", "4"}, {"WIDTH", "3"}};
  // The base is a copy, so point itself stays as it is. Insert does not replace a key that is
  // already there: on a clash the value of the base wins.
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
  // The third value 1 marks relevé 6 as rejected, and relevé 10 has an empty guid. Relevés 6 to 10
  // each lack just one thing, so each reason for refusal is tested by itself; relevés 1 to 5 and
  // 11 are written.
  writeProvenance("Heide", {{1, guid(1)}, {2, guid(2)}, {3, guid(3)}, {4, guid(4)}, {5, guid(5)}, {6, guid(6), 1},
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
  // Equal totals show that the written relevés logged nothing, and that a refused species or an
  // unknown taxon does not reach this log either.
  EXPECT_EQ(messages.size(), reasons.size());
  // Species 5 is in the databank but has no translation, so it is listed. Number 60000 is left out
  // of the observations without being listed.
  EXPECT_EQ(writer->aSpeciesRefused, std::vector<int>{5});
  // Every relevé written was checked once by the location service.
  EXPECT_EQ(service->requests().size(), 6u);
  // Relevé 1 gives three observations (1, 2 and the synonym 50001), relevé 2 gives two because its
  // two tree layers merge, and relevés 3, 4, 5 and 11 give one each: 3 + 2 + 4 = 9.
  EXPECT_EQ(writer->nTotObservations, 9);
}

TEST_F(NdffFiles, TheLocationServiceDecidesWhetherAReleveIsInTheCountry)
{
  database("Heide", kNdffFields,
           {{1, {{1, "3"}, {2, "+"}}, "02", {{"KM_HOK_X", "155.123"}, {"KM_HOK_Y", "463.456"}, {"DATE", "20240501"}}}});
  writeProvenance("Heide", {{1, guid(1)}});
  struct Case
  {
    std::string reply;
    bool answer;
    std::string logged;  // empty: the relevé is written
  };
  // Only the reply "1" lets the relevé through. An unreadable reply and no reply at all share one
  // message: a location that could not be checked is not exported.
  const Case cases[] = {{"1", true, ""},
                        {"0", true, "Opname buiten Nederland gelocaliseerd"},
                        {"2", true, "Ongeldige geometry"},
                        {"-1", true, "Server-fout tijdens controleren geometrie"},
                        {"<html>busy</html>", true, "Opname niet geexporteerd; ligging niet gecontroleerd"},
                        {"", false, "Opname niet geexporteerd; ligging niet gecontroleerd"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer ? c.reply : "silence");
    // Each round sets up the service again, so the request count below starts from nothing and
    // must be exactly one.
    locationService(c.reply, c.answer);
    // The log is closed between runs because each round expects its own message alone, without
    // those of earlier rounds.
    log.CloseDatabase();
    ASSERT_TRUE(writeFiles());
    EXPECT_EQ(logged(), c.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{"     1|" + c.logged});
    // The one relevé is one folder with an observation for each of its two species. A refused
    // relevé must leave neither behind, not even a part.
    EXPECT_EQ(count(outFile("qdexport00004.xml"), "<ns:Folder>"), c.logged.empty() ? 1u : 0u);
    EXPECT_EQ(count(outFile("qdexport00005.xml"), "<ns:Observation>"), c.logged.empty() ? 2u : 0u);
    // The polygon goes in the query percent-encoded.
    ASSERT_EQ(service->requests().size(), 1u);
    // The corners lie 1 m either side of 155123, 463456 and are sent with two decimals. This ring
    // runs counter-clockwise, the reverse of the order in which squareCorners gives its corners.
    EXPECT_EQ(service->requests().front(),
              "GET /quadrell/.net/geocheck.aspx?geometrie=POLYGON%28%28155122.00%20463455.00%2C155124.00%20463455.00"
              "%2C155124.00%20463457.00%2C155122.00%20463457.00%2C155122.00%20463455.00%29%29&restrictie=nederland "
              "HTTP/1.1");
  }
}

TEST_F(NdffFiles, AFullObservationsFileStartsANewSetBeforeTheNextReleve)
{
  // 15 observations a relevé (three species in the five layer classes):
  // after 34 relevés the file holds 510 and the 35th starts files 6 to 8.
  std::vector<Releve> releves;
  std::vector<ProvenanceRow> rows;
  for (long nr = 1; nr <= 35; ++nr) {
    Releve r{nr, {}, "02", {{"KM_HOK_X", "155.123"}, {"KM_HOK_Y", "463.456"}, {"DATE", "20240501"}}};
    // The layers must belong to different classes: layers of one class, such as tree layers 1 and
    // 2, would merge into one observation and spoil the count of 15.
    for (const int species : {1, 2, 4})
      for (const int layer : {0, 1, 4, 6, 9})
        r.records.push_back({species, "1", layer});
    releves.push_back(r);
    rows.push_back({nr, guid(static_cast<int>(nr))});
  }
  database("Heide", kNdffFields, releves);
  writeProvenance("Heide", rows);
  ASSERT_TRUE(writeFiles());
  EXPECT_EQ(count(outFile("qdexport00004.xml"), "<ns:Folder>"), 34u);
  // The file had 495 observations after relevé 33 and still took relevé 34 whole, so the limit is
  // tested between relevés and a file can go past it. A relevé is never split over two sets here.
  EXPECT_EQ(count(outFile("qdexport00005.xml"), "<ns:Observation>"), 510u);
  // All 35 relevés lie at the same point, so the location is written once for the whole run and
  // not once for each relevé.
  EXPECT_EQ(count(outFile("qdexport00003.xml"), "<ns:Location>"), 1u);
  for (int i = 1; i <= 5; ++i)
    EXPECT_TRUE(xmllintAccepts(out + "qdexport0000" + std::to_string(i) + ".xml"));
  // The second set holds relevé 35 whole; its location was written in the first set.
  for (const char* name : {"qdexport00006.xml", "qdexport00007.xml", "qdexport00008.xml"}) {
    SCOPED_TRACE(name);
    expectGolden(outFile(name), std::string("rollover/") + name);
    EXPECT_TRUE(xmllintAccepts(out + name));
  }
  // The second set takes three numbers where the first took five, so the run ends at file 8.
  EXPECT_FALSE(fs::exists(out + "qdexport00009.xml"));
  // The total runs on over both sets: 35 relevés of 15 observations.
  EXPECT_EQ(writer->nTotObservations, 525);
}

// A scale without databank identifiers, or one the scale table lacks, has no
// count-method URI: its observations carry the element as nil, the folder
// leaves out the scale's custom field, and the log names the scale once.
TEST_F(NdffFiles, AScaleWithoutDatabankIdentifierWritesNoBrokenUri)
{
  // Blanks the databank identifier of scale 03 in the fixture's own table, which leaves the scale
  // known but without an identifier. Scale 07 of relevé 4 stands for the other case, a scale that
  // is not in the table.
  for (CoverScaleRow& row : fixture.env.global.aCoverScales)
    if (std::get<std::string>(row[0]) == "03")
      row[2] = std::string();
  const Fields place = {{"KM_HOK_X", "155.123"}, {"KM_HOK_Y", "463.456"}};
  // Makes a copy of the shared place for each date, so the relevés differ only in what the test is
  // about.
  const auto on = [&place](const char* date) {
    Fields f = place;
    f["DATE"] = date;
    return f;
  };
  database("Heide", kNdffFields,
           {{1, {{1, "a"}, {2, "c"}}, "03", on("20240501")},
            {2, {{1, "b"}}, "03", on("20240502")},
            {3, {{1, "3"}}, "02", on("20240503")},
            {4, {{2, "x"}}, "07", on("20240504")}});
  writeProvenance("Heide", {{1, guid(1)}, {2, guid(2)}, {3, guid(3)}, {4, guid(4)}});
  ASSERT_TRUE(writeFiles());
  const std::string observations = outFile("qdexport00005.xml");
  const std::string folders = outFile("qdexport00004.xml");
  // Relevés 1 and 2 give three observations on scale 03, relevé 3 gives one on scale 02 and relevé
  // 4 one on scale 07. That makes five in all, four with the nil element and one with a real
  // address.
  EXPECT_EQ(count(observations, "<ns:Observation>"), 5u) << "no observation is left out";
  // An empty identifier pasted into the address would show as a double slash here, and as a slash
  // right before the closing tag in the folder file.
  EXPECT_EQ(count(observations, "countmethods//"), 0u);
  EXPECT_EQ(count(observations, "countmethods/??"), 0u);
  EXPECT_EQ(count(observations, "<ns1:countMethodUri xsi:nil=\"true\"/>"), 4u);
  EXPECT_EQ(count(observations, "<ns1:countMethodUri>http://register.test/codes/countmethods/31</ns1:countMethodUri>"),
            1u);
  EXPECT_EQ(count(folders, "/surveymethods/scale/<"), 0u);
  EXPECT_EQ(count(folders, "/surveymethods/scale/??"), 0u);
  EXPECT_EQ(count(folders, "/codes/domainvalues/surveymethods/scale/6<"), 1u) << "relevé 3's scale has its identifier";
  for (const char* name : {"qdexport00004.xml", "qdexport00005.xml"})
    EXPECT_TRUE(xmllintAccepts(out + name)) << name;
  // The message stands under the first relevé that uses the scale: relevé 2 is also on scale 03
  // and adds no second line.
  EXPECT_EQ(logged(), (std::vector<std::string>{
                          "     1|Bedekkingsschaal 03 heeft geen NDFF-identificatie; telmethode niet ingevuld",
                          "     4|Bedekkingsschaal 07 heeft geen NDFF-identificatie; telmethode niet ingevuld"}));
}

// Drives the whole export through EXP_NDFF: checks, files, archive and mail, with the recorded
// messages of the user interface as the outcome.
class NdffExport : public NdffTest
{
protected:
  NdffExport()
  {
    // Of relevé 1 only species 1 can be exported; 5 and 123 are refused and must turn up in the
    // mail. With species 2 of relevé 2 that makes two observations.
    database("Heide", kNdffFields,
             {{1, {{1, "3"}, {5, "1"}, {123, "+"}}, "02",
               {{"KM_HOK_X", "155.123"}, {"KM_HOK_Y", "463.456"}, {"DATE", "20240501"}}},
              {2, {{2, "3"}}, "02", {{"BLOK", "3234"}, {"DATE", "20240502"}}}});
    writeProvenance("Heide", {{1, guid(1)}, {2, guid(2)}});
    options.folder = out;
    options.contactUri = contact(settings);
  }

  // The client is the mail command: a probe program, the file in which it records its arguments,
  // and a last value that is 0 for a sent mail and 1 for a failed one.
  void run(const std::vector<std::string>& client)
  {
    SilentMeter meter;
    EXP_NDFF(meter, options, settings, client);
  }

  // Each argument, the last one included, is read up to its closing zero byte. Line breaks and
  // tabs inside the mail text therefore stay part of their argument.
  std::vector<std::string> mailArguments() const
  {
    std::vector<std::string> arguments;
    const std::string bytes = TempDir::read(dir.file("mail-arguments"));
    for (size_t at = 0; at < bytes.size();) {
      const size_t end = bytes.find('\0', at);
      arguments.push_back(bytes.substr(at, end - at));
      at = end + 1;
    }
    return arguments;
  }

  NdffOptions options;
};

TEST_F(NdffExport, TheFilesOfTheRunGoZippedToTheHelpDeskWithTheRefusedSpecies)
{
  // Files of the folder that this run did not write stay as they are.
  dir.write("out/notes.xml", "<notes/>");
  // A numbered file left by an earlier run is treated differently from notes.xml: it must be gone
  // afterwards and must not end up in the archive.
  dir.write("out/qdexport00009.xml", "<old/>");
  run({QD_ARGV_PROBE, dir.file("mail-arguments"), "0"});
  EXPECT_EQ(ui.texts("info"), std::vector<std::string>{"Aantal geexporteerde soortobserbaties: 2"});
  EXPECT_TRUE(ui.texts("alert").empty());
  const std::string archive = out + "kelmora.zip";
  // An outside program tests the archive first, so an error shared by the writer and the reader of
  // zip_archive cannot hide.
  EXPECT_EQ(std::system(("unzip -tq '" + archive + "' >/dev/null").c_str()), 0);
  std::vector<std::string> members;
  ASSERT_TRUE(zip_archive::members(archive, members));
  EXPECT_EQ(members, (std::vector<std::string>{"qdexport00001.xml", "qdexport00002.xml", "qdexport00003.xml",
                                               "qdexport00004.xml", "qdexport00005.xml"}));
  // Once they are in the archive the loose files are removed from the folder.
  for (const std::string& member : members)
    EXPECT_FALSE(fs::exists(out + member));
  EXPECT_TRUE(fs::exists(out + "notes.xml"));
  EXPECT_FALSE(fs::exists(out + "qdexport00009.xml"));
  // The mail text has a line for each refused species with its number, a tab and its name. Species
  // 123 has no name to show, so its number is repeated.
  EXPECT_EQ(mailArguments(),
            (std::vector<std::string>{"--utf8", "--subject", "Quadrell-export voor NDFF", "--body",
                                      "NDFF-vreemde soorten: \r\n\r\n5\tQuercus robur\r\n123\t123\r\n", "--attach",
                                      archive, "helpdesk@codes.test"}));
}

TEST_F(NdffExport, RefusalsBeforeAnythingIsWritten)
{
  const std::string table = dir.path() + "SPECIES/Floraned/ndff_taxa_translation.dbf";
  struct Case
  {
    std::string name;
    // Changes the run's options or the installation; gives back what puts it right again.
    std::function<std::function<void()>(NdffOptions&, NdffSettings&)> arrange;
    std::vector<std::string> stops;
  };
  // The first two cases end without a message, the others with one. Cases that only change the
  // copied options or settings have nothing to put back; those that touch the fixture or rename
  // the table must undo it, or the next case would stop for the wrong reason.
  const Case cases[] = {
      {"a user above the manager level",
       [&](NdffOptions&, NdffSettings&) -> std::function<void()> {
         fixture.env.access.nLevel = 1;
         return [&] { fixture.env.access.nLevel = 0; };
       },
       {}},
      {"no output folder",
       [](NdffOptions& o, NdffSettings&) -> std::function<void()> {
         o.folder = "  ";
         return [] {};
       },
       {}},
      {"another dictionary",
       [&](NdffOptions&, NdffSettings&) -> std::function<void()> {
         fixture.env.global.cDefDict = "Other";
         return [&] { fixture.env.global.cDefDict.clear(); };
       },
       {"The database is not connected to the default database dictionary"}},
      {"no translation table",
       [&](NdffOptions&, NdffSettings&) -> std::function<void()> {
         fs::rename(table, table + ".away");
         return [&] { fs::rename(table + ".away", table); };
       },
       {"Unable to open the translation table 'ndff_taxa_translation' of the species list"}},
      {"no databank addresses",
       [](NdffOptions&, NdffSettings& s) -> std::function<void()> {
         s.ownBase.clear();
         return [] {};
       },
       {"The addresses of the flora and fauna databank are not set (section [NDFF] of the ini file)"}},
      {"no converter's file",
       [](NdffOptions& o, NdffSettings&) -> std::function<void()> {
         o.shapefiles = true;
         return [] {};
       },
       {"Geometrien kunnen NIET worden geladen"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages of the previous case are dropped, so the stops compared below belong to this case
    // alone.
    ui.clear();
    NdffOptions o = options;
    NdffSettings s = settings;
    const std::function<void()> restore = c.arrange(o, s);
    SilentMeter meter;
    EXP_NDFF(meter, o, s, {QD_ARGV_PROBE, dir.file("mail-arguments"), "0"});
    restore();
    EXPECT_EQ(ui.texts("stop"), c.stops);
    EXPECT_TRUE(ui.texts("info").empty());
    EXPECT_FALSE(fs::exists(dir.file("mail-arguments")));
    // The folder is still empty, so each check comes before the first file is made. The absent
    // argument file shows the same for the mail.
    EXPECT_TRUE(fs::is_empty(out));
  }
}

TEST_F(NdffExport, ACancelledRunKeepsItsFilesAndAFailedMailIsSaid)
{
  // The cancelled run must come first: its checks that there is no archive and no mail would fail
  // after the second run, which makes both.
  CancellingMeter cancelled(1);
  EXP_NDFF(cancelled, options, settings, {QD_ARGV_PROBE, dir.file("mail-arguments"), "0"});
  EXPECT_TRUE(fs::exists(out + "qdexport00005.xml"));
  EXPECT_FALSE(fs::exists(out + "kelmora.zip"));
  EXPECT_FALSE(fs::exists(dir.file("mail-arguments")));
  run({QD_ARGV_PROBE, dir.file("mail-arguments"), "1"});
  // A failed mail does not cost the user the archive: it stays in the folder and can still be sent
  // by hand.
  EXPECT_TRUE(fs::exists(out + "kelmora.zip"));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Unable to send e-mail"});
}

} // namespace
