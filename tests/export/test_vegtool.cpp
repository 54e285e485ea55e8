/*
 * Exports small made-up relevé sets with EXP_VEGTOOL and decodes the binary result, then checks
 * the settings file and program start of EXECECOTYP. The output is a run of fixed-length records:
 * one header, 30 variable definitions, then the relevés, so the first relevé is record 31 counted
 * from 0. The fixture supplies a cover scale and a conversion table before a test fills its
 * database, and run() hands back the file's bytes. Helpers turn those bytes into integers and
 * species pairs, which the tests compare with values worked out by hand.
 */
#include <filesystem>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "export/exececotyp.h"
#include "export/exp_vegtool.h"
#include "foundation/dictionary/tcover.h"
#include "platform/ini/ini_file.h"
#include "platform/table/work_area.h"
#include "species/species.h"
#include "recording_meter.h"
#include "text_export_fixture.h"

namespace fs = std::filesystem;
using namespace text_fixture;

namespace {

// A relevé record has 30 integers of 2 bytes, the last being the species count at byte 58, and
// then room for 100 species of 3 bytes: 60 + 300 = 360. Header and definitions are padded to the
// same length.
constexpr size_t kRecord = 360;

// Low byte first: E2 04 gives 226 + 4 * 256 = 1250. The bytes go through uint8_t because a signed
// char of 80 or above would spread its sign over the high byte. Both at and at + 1 must lie inside
// the string.
int int16At(const std::string& bytes, size_t at)
{
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// The 16-bit integers of a record from `first`, `count` of them.
std::vector<int> ints(const std::string& record, size_t count, size_t first = 0)
{
  // The start is a byte offset, not an index of integers; variable n of a relevé lies at byte 2 *
  // (n - 1).
  std::vector<int> values;
  for (size_t i = 0; i < count; ++i)
    values.push_back(int16At(record, first + 2 * i));
  return values;
}

// The {number, cover byte} pairs of a relevé record.
std::vector<std::pair<int, int>> speciesOf(const std::string& record)
{
  std::vector<std::pair<int, int>> pairs;
  // Only the stored count tells where the pairs end, as the unused room behind them holds blanks
  // that would decode as numbers.
  const int count = int16At(record, 58);
  for (int i = 0; i < count; ++i)
    pairs.emplace_back(int16At(record, 60 + 3 * i), static_cast<uint8_t>(record[60 + 3 * i + 2]));
  return pairs;
}

// Fixture whose constructor prepares what the export needs besides a database. Tests may call
// writeConversion again for another table, and then database and run, in that order.
class VegtoolTest : public TextExportTest
{
protected:
  VegtoolTest()
  {
    // The percentage scale, whose codes are the percentages themselves.
    fixture.env.global.aCoverScales.push_back({std::string("00"), std::string("Percentages"), std::string("pc")});
    // 4 refers to itself and stays, 5 refers to 0 and is dropped. Numbers without a row, such as 1
    // and 2 in the first test, are kept as they are.
    writeConversion({{4, 4}, {5, 0}});
  }
  // The dialog hook is static and outlives the test, while the lambda set below refers to a local
  // vector, so it must be cleared here.
  ~VegtoolTest() override { SPECIES::pickDialog = {}; }

  // The species list's conversion table cml: number -> VERWIJS_NR.
  void writeConversion(const std::vector<std::pair<int, int>>& rows)
  {
    const std::string path = dir.path() + "SPECIES/Floraned/cml.dbf";
    WorkArea::create(path, {{"SPECIES_NR", 'N', 5, 0}, {"VERWIJS_NR", 'N', 5, 0}});
    TableStatus status;
    auto cml = WorkArea::open(path, "fill", {false, false}, status);
    for (const auto& [number, target] : rows) {
      cml->appendBlank();
      cml->putDouble("SPECIES_NR", number);
      cml->putDouble("VERWIJS_NR", target);
    }
    // Closed here because the export opens the same table itself.
    cml->close();
  }

  // Returns the whole file, or an empty string when the export reports no path after a cancel or
  // an error. The default of -1 lets the export run to its end. Tests of a failure also look at
  // the folder, since an empty string alone does not prove that no file was left.
  std::string run(long cancelAfter = -1)
  {
    VegtoolOptions o;
    o.folder = out;
    RecordingMeter meter(cancelAfter);
    const std::string path = EXP_VEGTOOL(meter, o);
    return path.empty() ? std::string() : TempDir::read(path);
  }
};

} // namespace

TEST_F(VegtoolTest, HeaderDefinitionsAndReleveRecords)
{
  // Species 1 occurs twice, once with layer 7. Merging combines the part left uncovered: 99.5 % of
  // 80 % is 79.6 %, leaving a cover of 20.4 %, written as 20.
  database("Veg", {{"IPI", 'C', 3, 0}, {"OEVER_CODE", 'C', 14, 0}, {"DWW_CODE", 'C', 8, 0}, {"WEEGFACTOR", 'N', 6, 3}},
           {{123456,
             {{1, ".5"}, {2, "45"}, {4, "3"}, {5, "10"}, {1, "20", 7}},
             "00",
             {{"PROJECT", "12"}, {"KM_HOK_X", "155.9"}, {"KM_HOK_Y", "463.2"}, {"DATE", "19870615"}, {"IPI", "77"},
              {"AUTHOR", "15"}, {"COV_TOTAL", "80"}, {"LENGTH", "4.5"}, {"WIDTH", "2.4"}, {"SURF_AREA", "10.8"},
              {"OEVER_CODE", "xx123l45678901"}, {"DWW_CODE", "abCDef07"}, {"WEEGFACTOR", "1.25"}}},
            {7, {{2, "1"}}, "02"}});
  const std::string file = run();
  ASSERT_EQ(file.size(), kRecord * 33);
  // Header: 33 records, 2 relevés, then 22, 0, 0, 1, 109 and blanks.
  EXPECT_EQ(file.substr(0, 6), std::string("\x21\x00\x02\x00\x16\x00", 6));
  // Seven integers fill bytes 0 to 13, which is why the blanks are checked from byte 14.
  EXPECT_EQ(ints(file, 7), (std::vector<int>{33, 2, 22, 0, 0, 1, 109}));
  EXPECT_EQ(file.substr(14, kRecord - 14), std::string(kRecord - 14, ' '));
  // Definitions: bounds, number, name right-aligned in 5, description padded to 40.
  const std::string first = file.substr(kRecord, kRecord);
  EXPECT_EQ(ints(first, 4), (std::vector<int>{0, 1, 999, 1}));
  EXPECT_EQ(first.substr(8, 45), " PROJProjektnummer" + std::string(27, ' '));
  const std::string blank = file.substr(kRecord * 27, kRecord);
  // Definition 27 has bounds and a number but neither name nor description, so everything after
  // the four integers is blank.
  EXPECT_EQ(ints(blank, 4), (std::vector<int>{0, 0, 100, 27}));
  EXPECT_EQ(blank.substr(8), std::string(kRecord - 8, ' '));
  EXPECT_EQ(file.substr(kRecord * 30 + 8, 45), "  EASAantal soorten in opname" + std::string(16, ' '));
  // Relevé 7 comes first in the selection's order.
  const std::string first7 = file.substr(kRecord * 31, kRecord);
  EXPECT_EQ(ints(first7, 4), (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ(speciesOf(first7), (std::vector<std::pair<int, int>>{{2, 3}}));
  // Relevé 123456, the second entry of the set: the number splits into 123 and
  // 456, the bank and water-board codes into their parts.
  const std::string releve = file.substr(kRecord * 32, kRecord);
  // Kilometre squares are cut off (155.9 gives 155), but length, width and area are rounded (4.5
  // gives 5, 2.4 gives 2, 10.8 gives 11). WEEGFACTOR is stored in thousandths, 1.25 as 1250. In
  // the bank code "l4" becomes 14, and letter pairs of the DWW code are put in upper case and
  // joined as character codes, so "ab" gives 6566.
  EXPECT_EQ(ints(releve, 29),
            (std::vector<int>{12, 155, 463, 2, 0, 87, 0, 77, 3, 15, 80, 5, 2, 123, 14, 5678, 901, 65 * 100 + 66,
                              67 * 100 + 68, 69 * 100 + 70, 7, 11, 0, 123, 456, 1250, 0, 0, 0}));
  // Species of a list with layers are sorted and merged: 1 at 0.5 % and 20 %
  // is one species at 20.4 %. 5 is dropped by the conversion table.
  EXPECT_EQ(speciesOf(releve), (std::vector<std::pair<int, int>>{{1, 20}, {2, 45}, {4, 3}}));
  EXPECT_EQ(releve.substr(60 + 9), std::string(300 - 9, ' '));
}

TEST_F(VegtoolTest, PercentageBelowOneBecomesOneHundredAndMore)
{
  database("Veg", {}, {{1, {{2, ".5"}}, "00"}, {2, {{2, "45"}}, "00"}});
  const std::string file = run();
  ASSERT_EQ(file.size(), kRecord * 33);
  // The cover byte holds whole numbers, so 0.5 % is written as 100 plus its tenths, 105, while 45
  // % stays 45. In the merged case above 0.5 % still counts as 0.5, so this coding follows the
  // merging.
  EXPECT_EQ(speciesOf(file.substr(kRecord * 31, kRecord)), (std::vector<std::pair<int, int>>{{2, 105}}));
  EXPECT_EQ(speciesOf(file.substr(kRecord * 32, kRecord)), (std::vector<std::pair<int, int>>{{2, 45}}));
}

TEST_F(VegtoolTest, MoreThanAHundredSpeciesAreCutAndLogged)
{
  writeConversion({});
  flora.lIsLayer = false;
  Releve wide{1, {}, "02"};
  for (int s = 0; s < 120; ++s)
    wide.records.push_back({1000 + s, "1"});
  database("Veg", {}, {wide});
  const std::string file = run();
  const std::string releve = file.substr(kRecord * 31, kRecord);
  // The stored count is the number of species written, not the 120 found. Numbers start at 1000,
  // so the hundredth and last one is 1099.
  EXPECT_EQ(int16At(releve, 58), 100);
  EXPECT_EQ(speciesOf(releve).back(), (std::pair<int, int>{1099, 3}));
  EXPECT_EQ(logged(), std::vector<std::string>{
                          "     1|Opname bevat > 100 soorten, alleen eerste 100 soorten zijn weggeschreven"});
}

TEST_F(VegtoolTest, HighNumbersAreOfferedForReplacement)
{
  writeConversion({});
  database("Veg", {}, {{1, {{7500, "1"}, {7600, "1"}, {1, "1"}}, "02"}});
  std::vector<std::pair<std::string, long>> asked;
  // The number is noted before the answer is chosen, so a size of 1 means the first question: 7500
  // gets species 2 and 7600 gets no pick. Both lie above the maximum of 7000 that the dialog
  // receives.
  SPECIES::pickDialog = [&](SPECIES& s, const std::string& title, std::optional<std::pair<long, int>>) {
    asked.emplace_back(title, s.nMaxNumber);
    return asked.size() == 1 ? std::optional<PickedSpecies>(PickedSpecies{2, 0, "Anthoxanthum odoratum"})
                             : std::nullopt;
  };
  const std::string file = run();
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, long>>{{"Replace ' 7500' with...", 7000},
                                                              {"Replace ' 7600' with...", 7000}}));
  // 7500 became 2; 7600, left unpicked, is dropped.
  EXPECT_EQ(speciesOf(file.substr(kRecord * 31, kRecord)), (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}}));
}

TEST_F(VegtoolTest, NoFileAfterCancelOrACoverAboveAHundred)
{
  // Relevé 2 has a cover of 150 % between two valid relevés; one such value refuses the whole
  // export. The single stop message expected after both runs also shows that the cancelled run
  // gave none.
  database("Veg", {}, {{1, {{1, "1"}}, "02"}, {2, {{1, SQZN2(150)}}, "99"}, {3, {{1, "1"}}, "02"}});
  EXPECT_TRUE(run(1).empty());
  EXPECT_FALSE(fs::exists(out + "qdexport.opn"));
  EXPECT_TRUE(run().empty());
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{"Cover value > 100% detected"});
  EXPECT_FALSE(fs::exists(out + "qdexport.opn"));
  EXPECT_FALSE(fs::exists(out + "qdexport.opn.part"));
}

TEST_F(VegtoolTest, VariableOutsideSixteenBitsIsLoggedAndWrittenAsZero)
{
  database("Veg", {{"WEEGWAARDE", 'N', 6, 1}}, {{1, {{1, "1"}}, "02", {{"WEEGWAARDE", "40.5"}}}});
  const std::string file = run();
  // WEEGWAARDE goes to variable 26 in thousandths: 40.5 becomes 40500, above the 16-bit limit of
  // 32767. Only this variable turns into 0 and the file is still written.
  EXPECT_EQ(int16At(file.substr(kRecord * 31, kRecord), 2 * 25), 0);
  EXPECT_EQ(logged(), std::vector<std::string>{"     1|Variable 26 (40500) does not fit in 16 bits, written as 0"});
}

TEST_F(VegtoolTest, WithoutTheConversionTableNothingIsWritten)
{
  database("Veg", {}, {{1, {{1, "1"}}, "02"}});
  fs::remove(dir.path() + "SPECIES/Floraned/cml.dbf");
  EXPECT_TRUE(run().empty());
  ASSERT_EQ(ui.texts("stop").size(), 1u);
  EXPECT_EQ(ui.texts("stop").front().substr(0, 15), "Unable to open ");
  // The message gives the path in upper case although the file was created in mixed case, so only
  // this tail is searched for.
  EXPECT_NE(ui.texts("stop").front().find("/FLORANED/CML.DBF"), std::string::npos);
  EXPECT_FALSE(fs::exists(out + "qdexport.opn"));
}

// ---------------------------------------------------------------- run settings

TEST_F(VegtoolTest, RunSettingsAndTheProgramStart)
{
  const std::string folder = dir.path() + "vegtool";
  fs::create_directories(folder);
  // A stand-in program that tells through a pipe that it ran, and where.
  const std::string pipe = dir.path() + "started";
  // Opening a pipe waits for the other end, so the read below blocks until the script writes and
  // needs no polling. It also demands that EXECECOTYP returns without waiting for the program,
  // which would otherwise hang with nobody reading.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string program = dir.write("ecotyp.sh", "#!/bin/sh\npwd > " + pipe + "\n");
  fs::permissions(program, fs::perms::owner_all);
  IniFile::write(fixture.env.access.cIniFile, "VEGTOOL", "Folder", folder);
  IniFile::write(fixture.env.access.cIniFile, "VEGTOOL", "Program", program);
  ASSERT_TRUE(EXECECOTYP(250));
  // The script's pwd shows that the program was started inside the configured folder.
  EXPECT_EQ(TempDir::read(pipe), folder + "\n");
  const std::string stu = TempDir::read(folder + "/ecotyp.stu");
  // Values are padded to 40 columns before the label. A value longer than 40 would make the
  // unsigned subtraction wrap around.
  auto line = [](const std::string& value, const std::string& label) {
    return value + std::string(40 - value.size(), ' ') + label + "\r\n";
  };
  // The c:\vegtool paths are fixed text and do not follow the Folder setting. The argument 250
  // returns as the last relevé, right-aligned in 6, and the closing J has no line end.
  EXPECT_EQ(stu, line("c:\\vegtool\\opn\\QDEXPORT.OPN", "Opnamen-bestand") +
                     line("c:\\vegtool\\uitvoer\\QDEXPORT.ECT", "Uitvoerbestand") +
                     line("N", "Wel/niet uitvoer voor QUADRELL maken") +
                     line("C:\\VEGTOOL\\UITVOER\\QDEXPORT.QDE", "QUADRELL-Uitvoerbestand") +
                     line("N", "Wel/niet plantengegevens in de uitvoer") +
                     line("B", "Beknopte of Uitgebreide versie bedekkingsmatrices") +
                     line("N", "Wel/niet IPI gebruiken bij eco-bepaling") + line("N", "Wel/niet losse opnamen toedelen") +
                     line("     1", "Begin-opname") + line("   250", "Eind-opname") +
                     line("     5", "Minimumverschil voor eenduidige toed.") +
                     line("     5", "Ondergrens obl.brak/zilt voor zout") + line("     2", "Wijze van weging bedekking") +
                     "J");
  // A program that is not there says so.
  IniFile::write(fixture.env.access.cIniFile, "VEGTOOL", "Program", folder + "/missing.exe");
  EXPECT_FALSE(EXECECOTYP(250));
  // Exactly one message in total, so the successful start before it raised none.
  ASSERT_EQ(ui.texts("stop").size(), 1u);
  EXPECT_EQ(ui.texts("stop").front().substr(0, 16 + folder.size()), "Unable to start " + folder);
}
