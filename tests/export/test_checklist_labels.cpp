/*
 * Runs the checklist export and the label export on small databases and compares the text they
 * write with fixed lines. The checklist fixture writes two species lists in its constructor; a
 * test then opens databases with heide() and precis(), which bind a list to the database just
 * added. The run() of either fixture fills the options, runs the export with a RecordingMeter,
 * checks the status texts and returns the file's content, or empty text when the export gave no
 * path. The databases must be built before the export runs.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "../analysis/analysis_fixture.h"
#include "export/exp_checklst.h"
#include "export/exp_etikettes.h"
#include "databases/opendatabase.h"
#include "platform/table/work_area.h"
#include "species/species_list_table.h"
#include "recording_meter.h"
#include "text_export_fixture.h"

namespace fs = std::filesystem;
using namespace text_fixture;

namespace {

struct ListTaxon
{
  int number;
  const char* name;
  // Equal to number for an accepted taxon; another value makes writeList() mark the row as a
  // synonym.
  int validNr;
  const char* author = "";
  // Precision codes such as 0012 and 03, not names; they are written when the list is made with
  // precision.
  const char* genus = "";
  const char* species = "";
};

// A species list of its own beside the fixture's, with AUTHOR and, with `precision`, PRECIS_GEN and PRECIS_SPE.
void writeList(const std::string& folder, const std::vector<ListTaxon>& taxa, bool precision)
{
  fs::create_directories(folder);
  std::vector<DbfField> fields = newListFields();
  fields.push_back({"VALID_NR", 'N', 5, 0});
  fields.push_back({"LAYER", 'N', 1, 0});
  if (precision) {
    fields.push_back({"PRECIS_GEN", 'C', 4, 0});
    fields.push_back({"PRECIS_SPE", 'C', 2, 0});
  }
  WorkArea::create(folder + "species.dbf", fields);
  TableStatus status;
  auto list = WorkArea::open(folder + "species.dbf", "fill", {false, false}, status);
  for (const ListTaxon& t : taxa) {
    list->appendBlank();
    list->putDouble("SPECIES_NR", t.number);
    list->putString("SHORTNAME", t.name);
    list->putString("ABBREVIAT", t.name);
    list->putBool("SYNONYM", t.number != t.validNr);
    list->putDouble("VALID_NR", t.validNr);
    list->putMemo("AUTHOR", t.author);
    if (precision) {
      list->putString("PRECIS_GEN", t.genus);
      list->putString("PRECIS_SPE", t.species);
    }
  }
  list->close();
}

class ChecklistTest : public TextExportTest
{
protected:
  ChecklistTest()
  {
    const std::string species = dir.path() + "SPECIES/";
    // "Checks": 50001 is a synonym of 4, 12 sorts after 5 as a number but before it as text.
    writeList(species + "Checks/",
              {{1, "Achillea millefolium", 1}, {2, "Anthoxanthum odoratum", 2}, {4, "Festuca rubra", 4},
               {5, "Quercus robur", 5}, {12, "Zostera marina", 12}, {50001, "Festuca rubra", 4}},
              false);
    // 50001 has no row here, so Festuca rubra gets Poaceae through its accepted number 4. Precis
    // gets no such table, which is why Carex arenaria comes out with an empty family.
    analysis_fixture::writeEcoTable(species + "Checks/", {{"FAMILY", 'C', 20, 0}},
                                    {{1, {"Asteraceae"}}, {2, {"Poaceae"}}, {4, {"Poaceae"}}, {5, {"Fagaceae"}},
                                     {12, {"Zosteraceae"}}});
    // "Precis": AUTHOR fills the name where it is given, precision codes sort the list.
    writeList(species + "Precis/",
              {{1, "Achillea millefolium", 1, "", "0012", "03"},
               {30, "Carex arenaria", 30, "Carex arenaria L.", "0007", "01"}},
              true);
    // Each database opens with its own list.
    SpeciesListSeam& seam = speciesListSeam();
    seam.set = [this](const std::string& list) { return flora.Set(list, false); };
    seam.exists = [](const std::string&) { return true; };
  }

  // Heide (list Checks): relevé 1 holds taxon 4 under its synonym and its own
  // number and taxon 1 in two layers; 2 a number missing from the list.
  void heide()
  {
    // In relevé 1 the records 50001 and 4 must merge into one line for taxon 4, and the two
    // records of taxon 1 into one for taxon 1. Number 123 turns up in none of the expected lists.
    database("Heide", {},
             {{1, {{1, "3"}, {50001, "1"}, {4, "+"}, {5, "+", 1}, {1, "r", 7}}},
              {2, {{2, "1"}, {123, "2"}}},
              {3, {{4, "1"}, {12, "1"}}}});
    bindList("Checks");
  }
  // Precis (list Precis): relevé 7 holds 1 and 30.
  void precis()
  {
    database("Precis", {}, {{7, {{1, "1"}, {30, "1"}}}});
    bindList("Precis");
  }
  // Works on the last entry of aDbfNames, so it must follow directly on the database() call whose
  // list it sets.
  void bindList(const std::string& list) { fixture.env.global.aDbfNames.back().speciesList = list; }

  std::string run(int order, int format, bool releves)
  {
    ChecklistOptions o;
    o.folder = out;
    o.order = order;
    o.format = format;
    o.releveNumbers = releves;
    RecordingMeter meter;
    const std::string path = EXP_CHECKLST(meter, o);
    EXPECT_EQ(meter.texts, (std::vector<std::string>{"Collecting data...", "Writing data..."}));
    return path.empty() ? std::string() : TempDir::read(path);
  }
};

std::string crlf(const std::vector<std::string>& lines)
{
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}

// Pads a name to the 60 columns of the fixed-length format: Achillea millefolium has 20 characters
// and gets 40 blanks. The name may not be longer than 60, because the unsigned difference would
// wrap round to a huge count.
std::string fixedName(const std::string& name) { return name + std::string(60 - name.size(), ' '); }

} // namespace

TEST_F(ChecklistTest, TaxaInBothFormatsAndEveryOrder)
{
  heide();
  struct Case
  {
    const char* name;
    // Order 1 is by name, 2 by number, 3 by family; format 1 puts TABs between the columns, 2 pads
    // them to fixed widths.
    int order, format;
    bool releves;
    std::vector<std::string> lines;
  };
  const std::string head = "Species no\tSpecies name\tFamily";
  // Family order has two layouts: with relevé numbers the ordinary lines sorted by family, without
  // them upper-case family headings over indented names. In number order 12 has to follow 5, which
  // a text comparison would turn round. Taxon 4 shows relevé 1 once although it was recorded there
  // twice.
  const std::vector<Case> cases = {
      {"by name, TAB",
       1,
       1,
       false,
       {head, "1\tAchillea millefolium\tAsteraceae", "2\tAnthoxanthum odoratum\tPoaceae", "4\tFestuca rubra\tPoaceae",
        "5\tQuercus robur\tFagaceae", "12\tZostera marina\tZosteraceae"}},
      {"by number, TAB, with relevés",
       2,
       1,
       true,
       {head, "1\tAchillea millefolium\tAsteraceae\t1;", "2\tAnthoxanthum odoratum\tPoaceae\t2;",
        "4\tFestuca rubra\tPoaceae\t1;3;", "5\tQuercus robur\tFagaceae\t1;", "12\tZostera marina\tZosteraceae\t3;"}},
      {"by name, fixed length",
       1,
       2,
       false,
       {head, "    1 " + fixedName("Achillea millefolium") + " Asteraceae",
        "    2 " + fixedName("Anthoxanthum odoratum") + " Poaceae", "    4 " + fixedName("Festuca rubra") + " Poaceae",
        "    5 " + fixedName("Quercus robur") + " Fagaceae", "   12 " + fixedName("Zostera marina") + " Zosteraceae"}},
      {"by family, fixed length, with relevés: the ordinary list",
       3,
       2,
       true,
       {head, "    1 " + fixedName("Achillea millefolium") + " Asteraceae 1;",
        "    5 " + fixedName("Quercus robur") + " Fagaceae 1;",
        "    2 " + fixedName("Anthoxanthum odoratum") + " Poaceae 2;",
        "    4 " + fixedName("Festuca rubra") + " Poaceae 1;3;",
        "   12 " + fixedName("Zostera marina") + " Zosteraceae 3;"}},
      {"by family without relevés: the family list",
       3,
       1,
       false,
       {"ASTERACEAE", "\tAchillea millefolium", "FAGACEAE", "\tQuercus robur", "POACEAE", "\tAnthoxanthum odoratum",
        "\tFestuca rubra", "ZOSTERACEAE", "\tZostera marina"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run(c.order, c.format, c.releves), crlf(c.lines));
  }
}

TEST_F(ChecklistTest, PrecisionColumnWhenAnyListHasTheFields)
{
  // heide() must come first, so that taxon 1 is met in Checks before relevé 7 brings it from
  // Precis with the codes 0012 and 03.
  heide();
  precis();
  // Taxon 1 came first from a list without codes: its code cell stays empty.
  // The codes sort the list, the empty ones first in the order met.
  EXPECT_EQ(run(2, 1, true), crlf({"Species no\t\tSpecies name\tFamily", "1\t\tAchillea millefolium\tAsteraceae\t1;7;",
                                   "4\t\tFestuca rubra\tPoaceae\t1;3;", "5\t\tQuercus robur\tFagaceae\t1;",
                                   "2\t\tAnthoxanthum odoratum\tPoaceae\t2;", "12\t\tZostera marina\tZosteraceae\t3;",
                                   "30\t0007-01\tCarex arenaria L.\t\t7;"}));
  // Names decide the order here, not codes: Carex falls between Anthoxanthum and Festuca. The code
  // column takes seven characters, as 0007-01 does, and stays blank where there is no code. The
  // Carex line ends in the blank before its empty family.
  EXPECT_EQ(run(1, 2, false),
            crlf({"Species no\t\tSpecies name\tFamily", "    1         " + fixedName("Achillea millefolium") + " Asteraceae",
                  "    2         " + fixedName("Anthoxanthum odoratum") + " Poaceae",
                  "   30 0007-01 " + fixedName("Carex arenaria L.") + " ",
                  "    4         " + fixedName("Festuca rubra") + " Poaceae",
                  "    5         " + fixedName("Quercus robur") + " Fagaceae",
                  "   12         " + fixedName("Zostera marina") + " Zosteraceae"}));
}

TEST_F(ChecklistTest, CancelWritesNothing)
{
  heide();
  ChecklistOptions o;
  o.folder = out;
  RecordingMeter meter(1);
  EXPECT_TRUE(EXP_CHECKLST(meter, o).empty());
  EXPECT_FALSE(fs::exists(out + "checklst.txt"));
}

TEST(ChecklistOptionsSlots, SlotsFillTheOptions)
{
  const ChecklistOptions o = ChecklistOptions::fromInfo(
      {XbValue::text("/tmp/x/"), XbValue::text("list.txt   "), XbValue::number(3), XbValue::number(2),
       XbValue::logical(true)});
  // The second slot is the file name, whose trailing blanks are dropped; order, format and the
  // relevé switch follow.
  EXPECT_EQ(o.file, "list.txt");
  EXPECT_EQ(o.order, 3);
  EXPECT_EQ(o.format, 2);
  EXPECT_TRUE(o.releveNumbers);
}

// ---------------------------------------------------------------- text labels

class LabelsTest : public TextExportTest
{
protected:
  // Four relevés, with and without ";" in their remarks, coordinates in
  // degrees, minutes and seconds.
  void labelDatabase()
  {
    // Relevé 1 has three remark parts, 2 has no ";", 3 has no remarks, and 123456 fills the whole
    // six-digit number. The coordinates are packed digits, two each for degrees, minutes and
    // seconds: 335530 is 33-55-30.
    database("Labels", {{"LATITUDE", 'C', 6, 0}, {"LONGITUDE", 'C', 6, 0}},
             {{1, {{1, "1"}}, "02",
               {{"DATE", "20240501"}, {"ALTITUDE", "12"}, {"LATITUDE", "335530"}, {"LONGITUDE", "182510"}},
               "Table Mountain; rocky slope;  north side"},
              {2, {}, "02", {{"DATE", "20231115"}}, "Cape Point"},
              {3, {}, "02", {{"DATE", "20230704"}}, ""},
              {123456, {}, "02", {{"DATE", "20220630"}, {"ALTITUDE", "1250"}}, "Karoo;" + std::string(3, ' ') + "dry"}});
  }
  std::string run(int copies, long cancelAfter = -1)
  {
    LabelOptions o;
    o.folder = out;
    o.copies = copies;
    o.title = "Flora of South Africa";
    RecordingMeter meter(cancelAfter);
    const std::string path = EXP_ETIKETTES(meter, o);
    EXPECT_EQ(meter.texts, std::vector<std::string>{"Writing labels..."});
    return path.empty() ? std::string() : TempDir::read(path);
  }
};

TEST_F(LabelsTest, LabelLinesFromHeaderAndRemarks)
{
  labelDatabase();
  const std::string text = run(1);
  // A label takes 14 lines, so line k of the label at position i, counted from 0, is lines[i * 14
  // + k]; with one copy, 3 * 14 starts relevé 123456.
  const std::vector<std::string> lines = linesOf(text);
  ASSERT_GE(lines.size(), 14u);
  // The third part of the remarks, north side, does not appear on the label, and the blanks before
  // a part are dropped. The stored date 20240501 is printed as 2024-05-01.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 14),
            (std::vector<std::string>{"Flora of South Africa", "no: QD1/", "", "", "", "Loc.: Table Mountain",
                                      "Habitat: rocky slope", "Alt.: 12", "Coordinates: 33-55-30 S   18-25-10 E",
                                      "Date: 2024-05-01", "Leg.:", "Det.:", "", ""}));
  // Without ";" the whole remarks are the locality and the habitat is empty;
  // the number carries no blanks.
  EXPECT_EQ(lines[14 + 5], "Loc.: Cape Point");
  EXPECT_EQ(lines[14 + 6], "Habitat: ");
  EXPECT_EQ(lines[3 * 14 + 1], "no: QD123456/");
  EXPECT_EQ(lines[3 * 14 + 5], "Loc.: Karoo");
  EXPECT_EQ(lines[3 * 14 + 6], "Habitat: dry");
  EXPECT_EQ(lines[3 * 14 + 7], "Alt.: 1250");
  // Separators and letters are still printed when the fields are empty; a value out of range,
  // tested further down, leaves just the letters.
  EXPECT_EQ(lines[3 * 14 + 8], "Coordinates:   -  -   S     -  -   E") << "empty coordinate fields";
}

TEST_F(LabelsTest, FormFeedAfterEveryFifthLabel)
{
  labelDatabase();
  // Four relevés of three labels: twelve labels, a page after the fifth and the tenth.
  const std::string text = run(3);
  size_t labels = 0;
  std::vector<size_t> feeds;
  for (size_t at = 0; (at = text.find("no: QD", at)) != std::string::npos; ++at)
    ++labels;
  for (size_t at = 0; (at = text.find('\f', at)) != std::string::npos; ++at)
    feeds.push_back(at);
  EXPECT_EQ(labels, 12u);
  ASSERT_EQ(feeds.size(), 2u);
  // The feed follows the fifth label's last CR LF and precedes the sixth's title.
  EXPECT_EQ(text.substr(feeds[0] - 4, 4), "\r\n\r\n");
  EXPECT_EQ(text.substr(feeds[0] + 1, 21), "Flora of South Africa");
  // A page holds five labels of 14 lines, 70 in all, with the feed itself left out of the text
  // counted.
  EXPECT_EQ(linesOf(text.substr(0, feeds[0])).size(), 5u * 14);
  EXPECT_EQ(linesOf(text.substr(feeds[0] + 1, feeds[1] - feeds[0] - 1)).size(), 5u * 14);
  // With three copies each, relevé 123456 has labels 10 to 12, so two of them stand after the
  // second feed. Pages may break inside a relevé's copies: label 5 is the second one of relevé 2.
  EXPECT_NE(text.substr(feeds[1] + 1).find("no: QD123456/"), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
}

// Decimal degrees become the label's degrees, minutes and seconds, in
// number fields and text fields alike; the letters give the hemisphere, so
// the sign goes. A value beyond +-90 or +-180 is no position and shows nothing.
TEST_F(LabelsTest, DecimalDegreesOnTheLabel)
{
  // -33.92 gives 33 degrees, 0.92 * 60 = 55.2 and so 55 minutes, then 0.2 * 60 = 12 seconds:
  // 33-55-12. In the same way 18.425 gives 18-25-30. Relevé 3 lies outside both ranges.
  database("Decimal", {{"LATITUDE", 'N', 11, 6}, {"LONGITUDE", 'C', 12, 0}},
           {{1, {}, "02", {{"LATITUDE", "52.1"}, {"LONGITUDE", "5.25"}}},
            {2, {}, "02", {{"LATITUDE", "-33.92"}, {"LONGITUDE", "18.425"}}},
            {3, {}, "02", {{"LATITUDE", "95.5"}, {"LONGITUDE", "181.5"}}}});
  const std::vector<std::string> lines = linesOf(run(1));
  ASSERT_EQ(lines.size(), 3u * 14);
  EXPECT_EQ(lines[8], "Coordinates: 52-06-00 S   05-15-00 E");
  EXPECT_EQ(lines[14 + 8], "Coordinates: 33-55-12 S   18-25-30 E");
  EXPECT_EQ(lines[2 * 14 + 8], "Coordinates:  S    E");
}

TEST_F(LabelsTest, CancelKeepsTheLabelsWritten)
{
  labelDatabase();
  // The meter cancels at the first position above 2. Unlike the checklist, the labels still return
  // their path, so run() can read what was finished by then.
  const std::string text = run(1, 2);
  EXPECT_NE(text.find("no: QD1/"), std::string::npos);
  EXPECT_NE(text.find("no: QD2/"), std::string::npos);
  EXPECT_EQ(text.find("no: QD3/"), std::string::npos);
}
