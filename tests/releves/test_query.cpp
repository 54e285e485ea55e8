/*
 * Runs QUERY from criteria to selection on small databases and compares the relevés that end up
 * selected. Criteria are expression texts for the header (hab) and species (abu) tables plus lists
 * of species; Condition builds the texts, SetAndOr and aAndNot hold the species, and Execute
 * applies them while restricting, extending or replacing the old selection. Other tests cover
 * quoting, undo, saving and restoring, the embargo filter, loading value lists, validation of
 * typed values and several open databases. Global settings and tables are set up before a QUERY
 * runs, as it reads them.
 */
#include "releves/query.h"

#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "foundation/dictionary/dictionary_types.h"
#include "foundation/files/array_file.h"
#include "foundation/settings/global.h"
#include "foundation/tables/index_def.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_expression.h"
#include "multi_databases.h"
#include "releve_fixture.h"
#include "releves/checkdatabases.h"
#include "releves/selection.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace fs = std::filesystem;

namespace {

// Species of the fixture database of 30 relevés: which relevés hold each, with cover code and layer.
struct Holding
{
  int species;
  std::vector<int> releves;
  const char* cover;
  int layer;
};
// The numbers overlap on purpose: 101 and 102 share 5 to 10, 102 and 103 share 8 to 12, and 8 to
// 10 hold all three. Relevés 16 to 19 and 21 to 30 hold none, which the and-not case needs.
const std::vector<Holding> kHoldings = {
    {101, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "1 ", 1},
    {102, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "3 ", 2},
    {103, {8, 9, 10, 11, 12, 20}, "4 ", 1},
};

std::vector<int> range(int first, int last)
{
  std::vector<int> v;
  for (int n = first; n <= last; ++n)
    v.push_back(n);
  return v;
}

DictEntry speciesEntry(const char* name, char type, int length, const char* caption)
{
  // Slots count from 0 here, so e[1] is the field name, e[2] its type, e[3] its length and e[11]
  // the caption; slots not set keep the value they are constructed with.
  DictEntry e(18);
  e[0] = XbValue::number(3);
  e[1] = XbValue::text(name);
  e[2] = XbValue::text(std::string(1, type));
  e[3] = XbValue::number(length);
  e[4] = XbValue::number(0);
  e[11] = XbValue::text(caption);
  e[14] = XbValue::number(0);
  return e;
}

QuerySpecies species(long number, bool obligatory = false, const std::string& min = "", const std::string& max = "")
{
  QuerySpecies s;
  s.number = number;
  s.obligatory = obligatory;
  s.minCover = min;
  s.maxCover = max;
  s.name = "Species " + std::to_string(number);
  return s;
}

class Query : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The 0 asks for no species rows, so the abundance table holds just what fillSpecies adds.
    env = std::make_unique<releve_fixture::Environment>(dir.path(), 30, 0);
    env->access.cOldSelDir = dir.path() + "OLD_SELS/";
    fs::create_directories(env->access.cOldSelDir);
    env->global.aDictHab = releve_fixture::headerDictionary();
    env->global.aDictAbu = {speciesEntry("RELEVE_NR", 'N', 6, "Releve"), speciesEntry("SPECIES_NR", 'N', 5, "Species"),
                            speciesEntry("COVER_CODE", 'C', 2, "Cover"), speciesEntry("LAYER", 'N', 1, "Layer"),
                            speciesEntry("_ORIG_NAME", 'C', 30, "Original name"),
                            speciesEntry("NOTES", 'C', 60, "Notes")};
    env->global.lIsLayer = true;
    // A pair scale: code and percentage.
    using S = std::string;
    // Code 1 stands for 5 percent, 3 for 37.5 and 4 for 62.5; cover limits are compared with these
    // percentages.
    env->global.aCoverScales = {CoverScaleRow{S("01"), S("Test scale"), S("T"), S("1 "), 5.0, S("3 "), 37.5,
                                              S("4 "), 62.5}};
    fillSpecies();
  }
  void TearDown() override { env.reset(); }

  void fillSpecies()
  {
    const std::string path = env->folder + "qdabund";
    // The table is let go under its usual alias before it is opened again for filling, so that one
    // work area holds it while rows are written.
    Workspace::instance().close("abu");
    TableStatus status;
    auto abu = WorkArea::open(path + ".dbf", "fill", {false, false}, status);
    ASSERT_TRUE(abu);
    for (const Holding& h : kHoldings)
      for (int releve : h.releves) {
        abu->appendBlank();
        // Columns are addressed by position from 0, in the order relevé, species, cover, layer and
        // original name; a change of the table layout must be followed here.
        abu->putDouble(0, releve);
        abu->putDouble(1, h.species);
        abu->putString(2, h.cover);
        abu->putDouble(3, h.layer);
        abu->putString(4, "Name " + std::to_string(h.species));
      }
    abu->close();
    // With the index file gone, no index from before the new rows is left when OPENDBASE receives
    // the index definitions.
    fs::remove(path + ".cdx");
    ASSERT_TRUE(OPENDBASE(path, "abu", true, true, false, false, releveIndexDefs("qdabund", path)));
  }

  std::set<int> selected() const
  {
    std::set<int> out;
    for (long n : env->selection->ReleveNumbers())
      out.insert(static_cast<int>(n));
    return out;
  }
  static std::set<int> set(const std::vector<int>& v) { return {v.begin(), v.end()}; }
  // The index in QUERY::Fields of a field name.
  static int field(int group, const std::string& name)
  {
    const auto fields = QUERY::Fields(group);
    for (size_t i = 0; i < fields.size(); ++i)
      if (fields[i].name == name)
        return static_cast<int>(i);
    return -1;
  }

  TempDir dir;
  TestUi ui;
  std::unique_ptr<releve_fixture::Environment> env;
};

// A run whose Cancel is pressed after `after` looks.
class CancellingStatus : public QueryStatus
{
public:
  explicit CancellingStatus(int after) : m_after(after) {}
  void database(const std::string& name) override { databases.push_back(name); }
  void total(long n) override { searched = n; }
  void selected(long n) override { added = n; }
  void embargo(bool on) override { embargoShown = on; }
  // With 0 the first look already cancels, since the counter is raised to 1 before the comparison;
  // with 2 the third look does. A negative value never cancels and leaves the counter alone.
  bool cancelled() override { return m_after >= 0 && ++m_looks > m_after; }

  std::vector<std::string> databases;
  long searched = 0, added = 0;
  bool embargoShown = false;

private:
  int m_after;
  int m_looks = 0;
};

} // namespace

TEST(QueryText, TypedValuesCannotLeaveTheirQuotes)
{
  // The values hold single quotes, double quotes and square brackets, the three ways to delimit a
  // text in xBase, and the last has all of them, so no single pair of delimiters will do.
  // Compiling the quoted form must give back the very same text.
  const std::vector<std::string> values = {"oak", "O'Brien", "say \"hi\"", "it's \"x\"", "a'b\"c[d]e", "'", "", "]'\"["};
  for (const std::string& v : values) {
    SCOPED_TRACE(v);
    const XbExpression e = XbExpression::compile(query_text::quoted(v));
    ASSERT_TRUE(e.isValid()) << query_text::quoted(v) << ": " << e.error();
    const XbValue out = e.value();
    ASSERT_TRUE(out.isText());
    EXPECT_EQ(out.asText(), v);
  }
}

TEST(QueryText, RangesAndCombinations)
{
  QueryField author{"AUTHOR", "Author", 'C', 20};
  QueryField altitude{"ALTITUDE", "Altitude", 'N', 4};
  QueryField altitudeText{"ALTITUDE", "Altitude", 'C', 6};
  QueryField date{"DATE", "Date", 'D', 8};
  EXPECT_EQ(query_text::range("hab", author, "Author A  ", "Author C"),
            "hab->AUTHOR>='Author A'.and. hab->AUTHOR<='Author C'");
  EXPECT_EQ(query_text::range("abu", altitude, " 100", "2 00"), "abu->ALTITUDE>=100.and. abu->ALTITUDE<=200");
  // For a text field with numbers as bounds both sides pass through Val, because compared as text
  // 1000 would lie between 100 and 200.
  EXPECT_EQ(query_text::range("hab", altitudeText, "100", "200"),
            "Val(hab->ALTITUDE)>=Val('100').and.Val(hab->ALTITUDE)<=Val('200')");
  // A number field takes only a number; anything else cannot enter the text.
  EXPECT_EQ(query_text::literal(altitude, "1).or.(.t."), "0");
  EXPECT_EQ(query_text::literal(date, "01/02/2003"), "CtoD('01/02/2003')");
  // Without an earlier condition the operator is dropped. Otherwise the result is bracketed as a
  // whole, so a criterion added later applies to all that came before, whatever the precedence of
  // .and. and .or.
  EXPECT_EQ(query_text::combine("", QUERY::Operator::And, "a"), "(a)");
  EXPECT_EQ(query_text::combine("(a)", QUERY::Operator::Or, "b"), "((a).or.b)");
  EXPECT_EQ(query_text::combine("(a)", QUERY::Operator::AndNot, "b"), "((a).and..not.b)");
}

TEST_F(Query, CriteriaTextsListsAndUndo)
{
  QUERY q;
  const std::vector<std::string> authors = {"Author C", "Author A"};
  ASSERT_TRUE(q.Condition(field(QUERY::kHeader, "AUTHOR"), QUERY::Operator::And, nullptr, &authors, QUERY::kHeader));
  // The condition refers to the stored list and block by number, counted from 1, so the list at
  // C++ index 0 is aHabCondition[1]. The values stay out of the text itself.
  EXPECT_EQ(q.cHabCondition, "(Ascan(aHabCondition[1],aHabBlock[1])>0)");
  EXPECT_EQ(q.aHabBlock, std::vector<std::string>{"{|a| hab->AUTHOR=a}"});
  const std::vector<std::string> heights = {"300", "20"};
  ASSERT_TRUE(q.Condition(field(QUERY::kHeader, "ALTITUDE"), QUERY::Operator::Or, nullptr, &heights, QUERY::kHeader));
  EXPECT_EQ(q.cHabCondition,
            "((Ascan(aHabCondition[1],aHabBlock[1])>0).or.BinScan(aHabCondition[2], hab->ALTITUDE, 1,2)>0)");
  ASSERT_EQ(q.aHabCondition.size(), 2u);
  EXPECT_EQ((*q.aHabCondition[1].asArray())[0].asNumber(), 20);  // sorted
  const std::vector<std::string> words = {"rest"};
  ASSERT_TRUE(q.Condition(field(QUERY::kHeader, "REMARKS"), QUERY::Operator::And, nullptr, &words, QUERY::kHeader));
  EXPECT_EQ(q.aHabBlock.back(), "{|a| WildMatch(Upper(a), Upper(GetRemarks(.t.))) }");
  // Stars are put round the typed word, so it matches anywhere in the remarks; both sides are
  // turned to upper case, which makes rest and REST the same.
  EXPECT_EQ((*q.aHabCondition.back().asArray())[0].asText(), "*rest*");
  ASSERT_EQ(q.aHabHistory.size(), 3u);
  // Undo steps back one Condition at a time; three steps empty the text, and a fourth has nothing
  // left and returns false.
  EXPECT_TRUE(q.Undo(QUERY::kHeader));
  EXPECT_EQ(q.cHabCondition,
            "((Ascan(aHabCondition[1],aHabBlock[1])>0).or.BinScan(aHabCondition[2], hab->ALTITUDE, 1,2)>0)");
  EXPECT_TRUE(q.Undo(QUERY::kHeader));
  EXPECT_TRUE(q.Undo(QUERY::kHeader));
  EXPECT_EQ(q.cHabCondition, "");
  EXPECT_FALSE(q.Undo(QUERY::kHeader));
  // A list on a long species field gives no criterion.
  const std::vector<std::string> names = {"Name"};
  EXPECT_FALSE(q.Condition(field(QUERY::kSpecies, "NOTES"), QUERY::Operator::And, nullptr, &names, QUERY::kSpecies));
  EXPECT_TRUE(q.cAbuCondition.empty());
  EXPECT_EQ(field(QUERY::kSpecies, "SPECIES_NR"), -1) << "core species fields are not offered";
}

TEST_F(Query, SelectsByHeaderAndSpeciesCriteria)
{
  struct Case
  {
    const char* name;
    std::function<void(QUERY&)> build;
    std::vector<int> expected;
  };
  // In the last case species 101 has cover 5 percent, below its limit of 10, and does not count;
  // 102 with 37.5 lies within 30 to 40, which leaves 5 to 15. Relevés without a single species row
  // also pass an and-not criterion, so 11 to 30 includes 16.
  const std::vector<Case> cases = {
      {"header list of authors", [](QUERY& q) {
         const std::vector<std::string> v = {"Author A"};
         q.Condition(field(QUERY::kHeader, "AUTHOR"), QUERY::Operator::And, nullptr, &v, QUERY::kHeader);
       }, {5, 10, 15, 20, 25, 30}},
      {"header range on a number", [](QUERY& q) {
         // Relevé 3 has altitude 111 and relevé 8 has 296; relevé 30 has 1110 % 1000 = 110 and so
         // falls in the range again.
         const std::vector<std::string> v = {"100", "300"};  // altitude (n * 37) % 1000
         q.Condition(field(QUERY::kHeader, "ALTITUDE"), QUERY::Operator::And, &v, nullptr, QUERY::kHeader);
       }, {3, 4, 5, 6, 7, 8, 30}},
      {"range or list", [](QUERY& q) {
         const std::vector<std::string> r = {"1", "3"};
         q.Condition(field(QUERY::kHeader, "SURFACE"), QUERY::Operator::And, &r, nullptr, QUERY::kHeader);
         const std::vector<std::string> l = {"45"};
         q.Condition(field(QUERY::kHeader, "SURFACE"), QUERY::Operator::Or, nullptr, &l, QUERY::kHeader);
       }, {1, 2, 30}},
      {"wildcards in the remarks, any case", [](QUERY& q) {
         const std::vector<std::string> v = {"REST"};
         q.Condition(field(QUERY::kHeader, "REMARKS"), QUERY::Operator::And, nullptr, &v, QUERY::kHeader);
       }, {2}},
      {"one species (the species-tag shortcut)", [](QUERY& q) { q.SetAndOr({species(103)}); },
       {8, 9, 10, 11, 12, 20}},
      {"obligatory species and one of two others", [](QUERY& q) {
         // Obligatory 101 limits the result to 1 to 10, and one of the others is needed besides:
         // 102 gives 5 to 10, and 103 adds none outside those.
         q.SetAndOr({species(102), species(101, true), species(103)});
       }, {5, 6, 7, 8, 9, 10}},
      {"two of three", [](QUERY& q) {
         q.SetAndOr({species(101), species(102), species(103)});
         // 101 and 102 together give 5 to 10, 102 and 103 give 8 to 12; relevé 20 has 103 alone
         // and drops out.
         q.nMatch = 2;
       }, {5, 6, 7, 8, 9, 10, 11, 12}},
      {"and not alone", [](QUERY& q) { q.aAndNot = {species(101)}; }, range(11, 30)},
      {"and-or with and-not", [](QUERY& q) {
         q.SetAndOr({species(102)});
         q.aAndNot = {species(103)};
       }, {5, 6, 7, 13, 14, 15}},
      {"header and species together", [](QUERY& q) {
         const std::vector<std::string> v = {"Author A", "Author B"};
         q.Condition(field(QUERY::kHeader, "AUTHOR"), QUERY::Operator::And, nullptr, &v, QUERY::kHeader);
         q.SetAndOr({species(102)});
       }, {5, 6, 10, 11, 15}},
      {"species condition alone", [](QUERY& q) { q.cAbuCondition = "abu->LAYER=2"; }, range(5, 15)},
      {"header and species condition", [](QUERY& q) {
         q.cHabCondition = "hab->RELEVE_NR>=12";
         q.cAbuCondition = "abu->LAYER=1";
       }, {12, 20}},
      {"cover limits", [](QUERY& q) { q.SetAndOr({species(101, false, "10", "100"), species(102, false, "30", "40")}); },
       range(5, 15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear();
    // Each case gets a new QUERY, which by default drops the selection of the case before;
    // otherwise the results would pile up.
    QUERY q;
    c.build(q);
    EXPECT_TRUE(q.Execute(nullptr));
    EXPECT_FALSE(q.lAborted);
    EXPECT_EQ(selected(), set(c.expected));
    EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{});
  }
}

TEST_F(Query, RestrictExtendAndCancel)
{
  QUERY first;
  first.SetAndOr({species(101)});
  ASSERT_TRUE(first.Execute(nullptr));
  ASSERT_EQ(selected(), set(range(1, 10)));

  QUERY restrict;
  restrict.nOldSel = QUERY::OldSelection::Restrict;
  restrict.SetAndOr({species(103)});
  ASSERT_TRUE(restrict.Execute(nullptr));
  EXPECT_EQ(selected(), set({8, 9, 10}));

  QUERY extend;
  extend.nOldSel = QUERY::OldSelection::Extend;
  extend.SetAndOr({species(103)});
  ASSERT_TRUE(extend.Execute(nullptr));
  EXPECT_EQ(selected(), set({8, 9, 10, 11, 12, 20}));
  // Counts the relevés this run added, 11, 12 and 20, and not the six now selected.
  EXPECT_EQ(extend.nSelected, 3);

  QUERY none;
  none.nOldSel = QUERY::OldSelection::Restrict;
  none.cHabCondition = "hab->RELEVE_NR>1000";
  // No match is not a failure: Execute returns true and Restrict leaves an empty selection.
  ASSERT_TRUE(none.Execute(nullptr));
  EXPECT_TRUE(selected().empty());

  // Cancel keeps what was recorded and leaves the run aborted.
  QUERY stopped;
  stopped.cHabCondition = "hab->RELEVE_NR>0";
  CancellingStatus status(0);
  EXPECT_FALSE(stopped.Execute(&status));
  EXPECT_TRUE(stopped.lAborted);
  EXPECT_LE(selected().size(), 1u);
  EXPECT_EQ(status.databases, std::vector<std::string>{"HEIDE"});
}

TEST_F(Query, BadCriteriaAreReportedAndChangeNothing)
{
  QUERY first;
  first.SetAndOr({species(103)});
  ASSERT_TRUE(first.Execute(nullptr));
  const std::set<int> before = selected();
  const struct
  {
    const char* condition;
    const char* alert;
  } cases[] = {
      {"hab->ALTITUDE >", "Selection condition not correct ("},
      {"hab->AUTHOR > 5", "Selection condition not correct ("},  // a type mismatch on the first record
      {"FErase('x')", "Selection condition not correct ("},      // not callable from a criterion
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.condition);
    ui.clear();
    QUERY q;
    q.nOldSel = QUERY::OldSelection::Extend;
    q.cHabCondition = c.condition;
    EXPECT_FALSE(q.Execute(nullptr));
    ASSERT_EQ(ui.texts("alert").size(), 1u);
    EXPECT_EQ(ui.texts("alert")[0].rfind(c.alert, 0), 0u) << ui.texts("alert")[0];
    EXPECT_EQ(selected(), before);
  }
}

TEST_F(Query, EmbargoWrapsTheConditionForUsersWithoutTheRight)
{
  // The user lacks the right, so the filter is on from the start and no check box is offered to
  // switch it off.
  env->access.lEmbargo = false;
  env->access.nLevel = 2;
  // The dictionary gives AUTHOR list 3; list 2 (countries here) marks a
  // code that is also an author's and must not be taken for one.
  env->global.aDict[dict::kHeaderGroup - 1][1][dict::kFieldList - 1] = XbValue::number(3);
  PopupList countries = {{XbValue::text("Author B"), XbValue::logical(true)}};
  PopupList authors = {{XbValue::text("Author A"), XbValue::logical(true)},
                       {XbValue::text("Author B"), XbValue::logical(false)}};
  // List numbers count from 1, so number 3 is the third entry, authors. Were list 2 taken instead,
  // Author B would be hidden and relevé 6 would be missing below.
  env->global.aHelpLst = {PopupList(), countries, authors};
  QUERY q;
  EXPECT_TRUE(q.lEmbargo);
  EXPECT_FALSE(QUERY::EmbargoOffered());
  // Since .and. binds more tightly than .or., a filter joined without brackets would apply to one
  // half of this text and let embargoed relevés through the other.
  q.cHabCondition = "hab->RELEVE_NR<=10 .or. hab->RELEVE_NR>=29";
  CancellingStatus status(-1);
  ASSERT_TRUE(q.Execute(&status));
  EXPECT_TRUE(status.embargoShown);
  // Relevés 5, 10 and 30 are by Author A; the .or. stays inside its brackets.
  EXPECT_EQ(selected(), set({1, 2, 3, 4, 6, 7, 8, 9, 29}));
  EXPECT_EQ(q.cHabCondition, "hab->RELEVE_NR<=10 .or. hab->RELEVE_NR>=29") << "the user's text is kept as typed";

  // A query file saved without the filter does not lift it.
  q.lEmbargo = false;
  const std::string file = dir.file("open.sel");
  ASSERT_TRUE(q.Save(file));
  QUERY restored;
  ASSERT_TRUE(restored.Restore(file));
  EXPECT_TRUE(restored.lEmbargo);
}

// The check box is offered by the marks of the list the dictionary gives
// AUTHOR, whatever its number; marks in another list offer nothing.
TEST_F(Query, EmbargoIsOfferedByTheAuthorsListTheDictionaryNames)
{
  env->access.lEmbargo = true;
  env->access.nLevel = 2;
  const PopupList marked = {{XbValue::text("Author A"), XbValue::logical(true)}};
  // The second column holds a text instead of a logical mark, so this list marks nobody.
  const PopupList plain = {{XbValue::text("Author A"), XbValue::text("A.")}};
  const struct
  {
    const char* name;
    // Number of the list in the AUTHOR entry, counted from 1; 0 means that the field has none.
    int authorList;
    PopupList second, third;
    bool offered;
  } cases[] = {
      {"marks in the authors' list 3", 3, plain, marked, true},
      {"marks only in list 2, the countries", 3, marked, plain, false},
      {"the dictionary names list 2", 2, marked, plain, true},
      {"no list for AUTHOR", 0, marked, marked, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env->global.aDict[dict::kHeaderGroup - 1][1][dict::kFieldList - 1] = XbValue::number(c.authorList);
    env->global.aHelpLst = {PopupList(), c.second, c.third};
    EXPECT_EQ(QUERY::EmbargoOffered(), c.offered);
  }
}

TEST_F(Query, QueryFilesRoundTripAndDamagedOnesAreRefused)
{
  QUERY q;
  const std::vector<std::string> authors = {"Author A", "Au'thor"};
  q.Condition(field(QUERY::kHeader, "AUTHOR"), QUERY::Operator::And, nullptr, &authors, QUERY::kHeader);
  const std::vector<std::string> heights = {"370", "740"};  // relevés 10 and 20
  q.Condition(field(QUERY::kHeader, "ALTITUDE"), QUERY::Operator::AndNot, nullptr, &heights, QUERY::kHeader);
  q.cAbuCondition = "abu->LAYER=2";
  q.SetAndOr({species(101, true), species(102), species(103)});
  q.aAndNot = {species(104)};
  q.nOldSel = QUERY::OldSelection::Extend;
  q.nMatch = 2;
  const std::string file = dir.file("criteria.sel");
  ASSERT_TRUE(q.Save(file));

  QUERY back;
  ASSERT_TRUE(back.Restore(file));
  EXPECT_EQ(back.cHabCondition, q.cHabCondition);
  EXPECT_EQ(back.aHabHistory, q.aHabHistory);
  EXPECT_EQ(back.aHabBlock, q.aHabBlock);
  ASSERT_EQ(back.aHabCondition.size(), 2u);
  // The list was given with Author A first; it is stored sorted, and the apostrophe comes before
  // the letter t.
  EXPECT_EQ((*back.aHabCondition[0].asArray())[0].asText(), "Au'thor");
  EXPECT_EQ(back.cAbuCondition, q.cAbuCondition);
  EXPECT_EQ(back.nOldSel, QUERY::OldSelection::Extend);
  EXPECT_EQ(back.nMatch, 2);
  EXPECT_EQ(back.nFixed, 1);
  ASSERT_EQ(back.aAndOr.size(), 3u);
  EXPECT_TRUE(back.aAndOr[0].obligatory);
  EXPECT_EQ(back.aAndOr[2].number, 103);
  ASSERT_EQ(back.aAndNot.size(), 1u);
  // Blocks are compiled again when the restored query runs.
  back.nOldSel = QUERY::OldSelection::Delete;
  back.cAbuCondition.clear();
  back.aAndOr.clear();
  back.aAndNot.clear();
  ASSERT_TRUE(back.Execute(nullptr));
  // Author A has relevés 5, 10, 15, 20, 25 and 30; the and-not list takes out altitudes 370 and
  // 740, which are relevés 10 and 20.
  EXPECT_EQ(selected(), set({5, 15, 25, 30}));

  // Damaged files: each slot of the wrong kind, a short array, not an array, garbage.
  auto slots = [&] {
    // Reads the good file anew for each damaged copy, so one replaced slot does not carry over
    // into the next.
    XbValue v = CDARESTORE(file);
    std::vector<XbValue> copy = *v.asArray();
    return copy;
  };
  std::vector<std::pair<std::string, XbValue>> damaged;
  for (size_t i = 0; i < 14; ++i) {
    std::vector<XbValue> s = slots();
    s[i] = XbValue::date(XDate());
    damaged.emplace_back("slot " + std::to_string(i + 1), XbValue::array(std::make_shared<XbArray>(s)));
  }
  std::vector<XbValue> shortArray = slots();
  shortArray.pop_back();
  damaged.emplace_back("13 slots", XbValue::array(std::make_shared<XbArray>(shortArray)));
  damaged.emplace_back("a text", XbValue::text("criteria"));
  for (const auto& [name, value] : damaged) {
    SCOPED_TRACE(name);
    const std::string bad = dir.file("bad.sel");
    ASSERT_TRUE(CDASAVE(bad, value));
    ui.clear();
    QUERY target;
    // This marker shows that a refused file leaves the condition as it was.
    target.cHabCondition = "kept";
    EXPECT_FALSE(target.Restore(bad));
    EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"This is not a correct file"});
    EXPECT_EQ(target.cHabCondition, "kept");
  }
  // The length is given explicitly: three bytes and seven letters. The temporary stream is closed
  // at the end of this statement, so the file is complete when Restore reads it.
  std::ofstream(dir.file("garbage.sel"), std::ios::binary) << std::string("\x01\xff\x07garbage", 10);
  ui.clear();
  QUERY target;
  EXPECT_FALSE(target.Restore(dir.file("garbage.sel")));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"This is not a correct file"});
}

TEST_F(Query, ListsLoadFromTextAndTableFiles)
{
  // A tab ends the value, so first is ignored; empty lines, a line of blanks and values already in
  // the list are skipped. Lines may end in CR LF or LF, and the last needs no line end.
  const std::string text = dir.write("values.txt", "oak\tfirst\r\n\r\nbeech\noak\n  \nash");
  std::vector<std::string> list = {"ash"};
  QUERY::LoadFile(text, list);
  EXPECT_EQ(list, (std::vector<std::string>{"ash", "oak", "beech"}));

  const std::string table = dir.file("values.dbf");
  ASSERT_TRUE(WorkArea::create(table, {{"CODE", 'C', 10, 0}, {"OTHER", 'N', 3, 0}}).isOk());
  TableStatus status;
  auto area = WorkArea::open(table, "fill", {false, false}, status);
  for (const char* code : {"elm", "oak"}) {
    area->appendBlank();
    area->putString(0, code);
  }
  area->close();
  // From a table the first column is taken: oak is known already, so only elm is added, at the
  // end.
  QUERY::LoadFile(table, list);
  EXPECT_EQ(list, (std::vector<std::string>{"ash", "oak", "beech", "elm"}));
}

// Two databases that share relevé numbers: each relevé is selected as the
// relevé of its own database, also when a Restrict run keeps one database's.
TEST(QueryMany, DatabasesSharingNumbersAreToldApart)
{
  TempDir dir;
  TestUi ui;
  MultiDatabases dbs(dir.path());
  dbs.add("Heide", {1, 2, 3});
  dbs.add("Duin", {2, 3, 4});
  {
    TableStatus status;
    // Entry 1 is Duin, the second database added; its authors become XX, which tells its relevés
    // from those of Heide.
    auto hab = WorkArea::open(dbs.env.global.aDbfSels[1].folder + "qdhabita.dbf", "duin", {false, false}, status);
    ASSERT_TRUE(hab);
    for (hab->goTop(); !hab->eof(); hab->skip())
      hab->putString("AUTHOR", "XX");
    hab->close();
  }
  SELECTION selection;
  setOSELECT(&selection);
  const auto rows = [&] {
    std::multiset<std::string> out;
    const uint32_t count = static_cast<uint32_t>(selection.count());
    WorkArea* sel = Workspace::instance().area("sel");
    for (uint32_t i = 1; sel && i <= sel->recCount(); ++i) {
      sel->goTo(i);
      // recCount includes records marked as deleted, which remain in the table until it is packed;
      // they are no longer part of the selection.
      if (!sel->deleted())
        out.insert(xbase_text::trim(sel->getString("DATABASE")) + ":" +
                   std::to_string(static_cast<long>(sel->getDouble("RELEVE_NR"))));
    }
    EXPECT_EQ(out.size(), count);
    return out;
  };

  QUERY all;
  all.cHabCondition = "hab->RELEVE_NR>0";
  ASSERT_TRUE(all.Execute(nullptr));
  EXPECT_EQ(rows(), (std::multiset<std::string>{"Heide:1", "Heide:2", "Heide:3", "Duin:2", "Duin:3", "Duin:4"}));

  QUERY heide;
  heide.nOldSel = QUERY::OldSelection::Restrict;
  heide.cHabCondition = "hab->AUTHOR=\"JS\"";
  ASSERT_TRUE(heide.Execute(nullptr));
  // Numbers 2 and 3 exist in both databases; matching on the number alone would keep Duin:2 and
  // Duin:3 as well.
  EXPECT_EQ(rows(), (std::multiset<std::string>{"Heide:1", "Heide:2", "Heide:3"}));

  QUERY duin;
  duin.nOldSel = QUERY::OldSelection::Extend;
  duin.cHabCondition = "hab->AUTHOR=\"XX\"";
  ASSERT_TRUE(duin.Execute(nullptr));
  EXPECT_EQ(duin.nSelected, 3);
  EXPECT_EQ(rows().size(), 6u);
  setOSELECT(nullptr);
}

// With several databases open the builder offers the header fields they all
// have: a field of one database alone is not among them.
TEST(QueryMany, OffersTheFieldsCommonToTheOpenDatabases)
{
  TempDir dir;
  TestUi ui;
  MultiDatabases dbs(dir.path());
  // The last argument gives Heide EXTRA1 and Duin both EXTRA1 and EXTRA2, so of these just EXTRA1
  // is common.
  dbs.add("Heide", {1, 2}, false, 1);
  dbs.add("Duin", {5, 6}, false, 2);
  struct NoProgress : CheckProgress
  {
    void checked(const CheckedDatabase&, long) override {}
    bool cancelled() override { return false; }
  } progress;
  // The check opens both databases, which Fields needs to compare them. The ranges 1-2 and 5-6 do
  // not overlap, so no question comes that would need a queued answer.
  ASSERT_TRUE(CHECKDATABASES(progress).completed);
  const auto names = [](int group) {
    std::set<std::string> out;
    for (const QueryField& f : QUERY::Fields(group))
      out.insert(f.name);
    return out;
  };
  const std::set<std::string> header = names(QUERY::kHeader);
  EXPECT_TRUE(header.count("EXTRA1"));
  EXPECT_TRUE(header.count("ALTITUDE"));
  EXPECT_FALSE(header.count("EXTRA2")) << "Heide has no EXTRA2";
}

// Values typed for a list or range pass the field's validation block as the
// editor's entries do: normalised where the validator rewrites them, refused
// with its message where it refuses them.
TEST_F(Query, TypedValuesPassTheFieldsValidator)
{
  // A reference into aDict, so guard changes the dictionary itself, which Compile then works on.
  DictGroup& header = env->global.aDict[1];
  const auto guard = [&](const std::string& name, const std::string& text) {
    for (DictEntry& entry : header)
      if (xbase_text::trim(dict::at(entry, dict::kFieldName).asText()) == name)
        entry[dict::kValidator - 1] = XbValue::text(text);
  };
  guard("COVERSCALE", "CHECK_3()");
  guard("ALTITUDE", "CHECK_1('cVar <= 100', , .F.)");
  guard("AUTHOR", "CHECK_4('ABC ')");
  env->global.Compile();
  ASSERT_TRUE(env->global.aCompileErrors.empty()) << env->global.aCompileErrors.front();
  // Copied after Compile, since aDictHab is a separate copy and has to hold the compiled
  // validators.
  env->global.aDictHab = header;

  const struct
  {
    const char* field;
    const char* typed;
    bool accepted;
    const char* after;
    const char* alert;
  } cases[] = {
      {"COVERSCALE", "2", true, "02", ""},
      {"ALTITUDE", "50", true, "50", ""},
      {"ALTITUDE", "150", false, "150", "Input NOT correct (Altitude: 150)"},
      {"AUTHOR", "CAB", true, "CAB", ""},
      {"AUTHOR", "ABX", false, "ABX", "Illegal character 'X'"},
      {"AUTHOR", "", true, "", ""},  // the empty value has its own question
      {"SURFACE", "12.5", true, "12.5", ""},  // no validator
  };
  const std::vector<QueryField> fields = QUERY::Fields(QUERY::kHeader);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.typed);
    ui.clear();
    const auto f = std::find_if(fields.begin(), fields.end(), [&](const QueryField& q) { return q.name == c.field; });
    ASSERT_NE(f, fields.end());
    // ValidateValue may rewrite its argument, as 2 becomes 02, so it gets a copy that can be
    // compared afterwards; a refused value keeps the typed text.
    std::string value = c.typed;
    EXPECT_EQ(QUERY::ValidateValue(*f, value), c.accepted);
    EXPECT_EQ(value, c.after);
    EXPECT_EQ(ui.texts("alert"), *c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{});
  }
}
