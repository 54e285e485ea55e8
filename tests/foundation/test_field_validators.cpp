/*
 * Puts validation texts into a small header dictionary, compiles them and runs the resulting
 * blocks, so the validators are tested by the route a stored text takes. The fixture owns the
 * settings objects that the validators reach through process-wide pointers, and a scripted Ui that
 * records what is shown. A validator test calls guard(), builds an EditContext for one field or
 * for a whole form, and then calls validate(). What counts afterwards is the answer, the
 * normalised value left in the context, the alerts, and the row of the open header table. The date
 * and UTM helpers are also called directly, without a dictionary.
 */
#include "foundation/dictionary/field_validators.h"

#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/settings/access.h"
#include "foundation/dictionary/dictionary_validators.h"
#include "foundation/dictionary/edit_context.h"
#include "foundation/settings/global.h"
#include "foundation/dictionary/utm_conversion.h"
#include "foundation/tables/workspace.h"
#include "platform/ini/ini_file.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_block.h"
#include "platform/xbase/xb_expression.h"
#include "platform/xbase/xb_function_registry.h"
#include "temp_dir.h"
#include "test_ui.h"

namespace {

// Header fields of the fixture dictionary, by dictionary number.
enum Field { kNumber = 1, kCode, kDate, kAltitude, kLetters, kUtmX, kUtmY, kUtmZone, kLongitude, kLatitude, kRkq };

// Builds one dictionary entry; `list` is the number of the popup list belonging to the field, and
// 0 stands for a field without one.
DictEntry entry(const char* name, const char* type, int length, const char* caption, int list = 0)
{
  // The dict:: positions count from 1 and the vector from 0, hence the - 1 on each index. The
  // validation slot stays unfilled here; guard() writes it later.
  DictEntry e(18);
  e[dict::kFieldName - 1] = XbValue::text(name);
  e[dict::kFieldType - 1] = XbValue::text(type);
  e[dict::kFieldLen - 1] = XbValue::number(length);
  e[dict::kCaption - 1] = XbValue::text(caption);
  e[dict::kFieldList - 1] = XbValue::number(list);
  return e;
}

// A popup row holds the code first and its description second. The lookups under test concern the
// code, so one description serves for all rows.
PopupRow row(const char* code) { return {XbValue::text(code), XbValue::text("name")}; }

// Gives every test its own folder, settings, dictionary and Ui. The registered pointers refer to
// members of this object, so they are valid just as long as the fixture lives.
class FieldValidators : public ::testing::Test
{
protected:
  FieldValidators() : access(dir.path() + "install")
  {
    // Dictionaries are addressed from 1: the header dictionary is element 1, and element 0 stays
    // empty.
    global.aDict.resize(2);
    // The order must follow enum Field, because guard() and validate() find an entry by its number
    // minus one. CODE, with number 2, is therefore element 1. Inserting an entry means inserting
    // an enumerator at the same place.
    global.aDict[1] = {entry("RELEVE_NR", "N", 6, "Releve"),  entry("CODE", "C", 3, "Code", 1),
                       entry("DATE", "C", 8, "Date"),         entry("ALTITUDE", "N", 5, "Altitude"),
                       entry("LETTERS", "C", 6, "Letters"),   entry("UTM_X", "N", 7, "X"),
                       entry("UTM_Y", "N", 7, "Y"),           entry("UTM_ZONE", "C", 3, "Zone"),
                       entry("LONGITUDE", "N", 11, "Longitude"), entry("LATITUDE", "N", 11, "Latitude"),
                       entry("TEROPNP_NR", "N", 7, "Terreinopname")};
    // The validation texts also count lists from 1. CHECK_2(1, ...) searches 001, 007 and ABC,
    // while CHECK_2(2, ...) meets a list with no rows.
    global.aHelpLst = {{row("001"), row("007"), row("ABC")}, {}};
    setOGLOBAL(&global);
    setOACCESS(&access);
    // The validators have to be in the function registry before guard() compiles a text that calls
    // them.
    registerDictionaryValidators();
    // The register test writes a setting into the ini file, so its folder must exist beforehand.
    std::filesystem::create_directories(std::filesystem::path(access.cIniFile).parent_path());
  }
  ~FieldValidators() override
  {
    // The workspace is shared by the whole process, so a table left open would reach the next
    // test. This body runs before the members are destroyed, which means the tables are closed
    // while `dir` still exists.
    Workspace::instance().closeAll();
    // The global and access members are about to go; resetting the pointers keeps later code from
    // following them.
    setOGLOBAL(nullptr);
    setOACCESS(nullptr);
  }

  // Compiles `text` as the validation text of `field`, as a dictionary load does.
  void guard(int field, const std::string& text)
  {
    // Compile() works on the complete dictionary. A second guard() in one test therefore compiles
    // again with the block of the first already in place, and both fields stay usable.
    global.aDict[1][static_cast<size_t>(field - 1)][dict::kValidator - 1] = XbValue::text(text);
    global.Compile();
    // A failed ASSERT leaves this helper but not the calling test, which then goes on to
    // validate() and its isBlock() check.
    ASSERT_TRUE(global.aCompileErrors.empty()) << global.aCompileErrors.front();
  }

  // Runs the validation block of `field` in `context`; a run-time error refuses and is kept in `error`.
  bool validate(int field, EditContext& context)
  {
    // Compile() has put the block into the slot that held the text.
    const XbValue& block = dict::at(global.aDict[1][static_cast<size_t>(field - 1)], dict::kValidator);
    EXPECT_TRUE(block.isBlock());
    // The block is evaluated without arguments, so the scope is what tells a validator which field
    // and value it is working on. It has to be open before eval().
    EditContext::Scope scope(context);
    XbValue out;
    error.clear();
    // A failed evaluation and a refusal both give false; `error` tells them apart, which is why
    // tests print it on failure.
    return block.asBlock()->eval({}, out, &error) && out.asLogical();
  }

  // A header table "hab" with one row holding the coordinates and the field-survey number.
  WorkArea* openHab(double longitude, double latitude, double x, double y)
  {
    // The alias can serve one table at a time, so the table of an earlier call is closed first. A
    // WorkArea pointer from that call must not be used any more.
    Workspace::instance().close("hab");
    // The counter gives each call a new file name, so a test can start again with a fresh row
    // without creating over an existing file.
    const std::string path = dir.file("qdhabita" + std::to_string(++m_tables) + ".dbf");
    // The decimals matter to the expectations: UTM_X and UTM_Y hold whole metres, so derived
    // values are compared after rounding, and the geographic columns keep six decimals, which sets
    // the tolerance of 1e-6.
    EXPECT_TRUE(WorkArea::create(path, {{"RELEVE_NR", 'N', 6, 0},
                                        {"UTM_X", 'N', 7, 0},
                                        {"UTM_Y", 'N', 7, 0},
                                        {"UTM_ZONE", 'C', 3, 0},
                                        {"LONGITUDE", 'N', 11, 6},
                                        {"LATITUDE", 'N', 11, 6},
                                        {"TEROPNP_NR", 'N', 7, 0}})
                    .isOk());
    TableStatus status;
    WorkArea* h = Workspace::instance().open(path, "hab", {}, status);
    EXPECT_TRUE(h && h->appendBlank().isOk());
    // UTM_ZONE and TEROPNP_NR are left blank, so a zone found there later was put there by a
    // validator.
    h->putDouble("RELEVE_NR", 1);
    h->putDouble("LONGITUDE", longitude);
    h->putDouble("LATITUDE", latitude);
    h->putDouble("UTM_X", x);
    h->putDouble("UTM_Y", y);
    EXPECT_TRUE(h->commit().isOk());
    return h;
  }

  // Form values indexed by dictionary number, element 0 unused.
  static std::vector<XbValue> form(std::initializer_list<std::pair<int, XbValue>> values)
  {
    // kRkq is 11, so there are 12 elements and a dictionary number is directly an index. Fields
    // that are not listed hold empty text, the numeric ones included; a test can recognise an
    // untouched field by it.
    std::vector<XbValue> v(kRkq + 1, XbValue::text(""));
    for (const auto& [n, value] : values)
      v[static_cast<size_t>(n)] = value;
    return v;
  }

  // Declared before `access`, because members are initialised in this order and `access` is built
  // from the path of this folder.
  TempDir dir;
  TestUi ui;
  ACCESS access;
  GLOBAL global;
  std::string error;

private:
  // Number of header tables created so far in this test, used for their file names.
  int m_tables = 0;
};

// Each row runs one validation text on one control value. Padding happens before the lookup: with
// .T. the code 7 becomes 007 and is found, with .F. it is looked up as it stands and refused.
// Blank codes and blank dates pass. For dates, zero parts turn into blanks and short texts are
// filled to 8 positions, so 19870000 and 1987 both end as the year followed by four blanks.
TEST_F(FieldValidators, SingleFieldModeChecksTheControlAndLeavesItsValueNormalised)
{
  const struct
  {
    int field;
    const char* validator;
    XbValue input;
    bool accepted;
    // Compared for refused input too: 8 is not in the list, yet the control keeps the padded 008,
    // and the alert quotes that form.
    XbValue after;
    const char* alert;
  } cases[] = {
      {kAltitude, "CHECK_1('cVar <= 100', , .F.)", XbValue::number(50), true, XbValue::number(50), ""},
      {kAltitude, "CHECK_1('cVar <= 100', , .F.)", XbValue::number(150), false, XbValue::number(150),
       "Input NOT correct (Altitude: 150)"},
      {kAltitude, "CHECK_1('cVar <= 100', , .F.)", XbValue::number(0), true, XbValue::number(0), ""},
      {kAltitude, "CHECK_1('cVar <= 100', , .F.)", XbValue::text("150"), false, XbValue::text("150"),
       "Input NOT correct (Altitude: 150)"},
      {kCode, "CHECK_2(1, .T.)", XbValue::text("7"), true, XbValue::text("007"), ""},
      {kCode, "CHECK_2(1, .T.)", XbValue::text("8"), false, XbValue::text("008"), "Code unknown (Code: 008)"},
      {kCode, "CHECK_2(1, .F.)", XbValue::text("7"), false, XbValue::text("7"), "Code unknown (Code: 7)"},
      {kCode, "CHECK_2(1, .F.)", XbValue::text("ABCD"), true, XbValue::text("ABCD"), ""},  // cut to 3
      {kCode, "CHECK_2(1, .T.)", XbValue::text("   "), true, XbValue::text("   "), ""},
      {kCode, "CHECK_2(2, .F.)", XbValue::text("x"), false, XbValue::text("x"),
       "Code unknown (Code: x)\r\nPopup list is empty!!!!"},
      {kCode, "CHECK_3()", XbValue::text(" 7 "), true, XbValue::text("007"), ""},
      {kLetters, "CHECK_4('ABC')", XbValue::text("CAB  "), true, XbValue::text("CAB  "), ""},
      {kLetters, "CHECK_4('ABC')", XbValue::text("ABXCY"), false, XbValue::text("ABXCY"), "Illegal character 'X'"},
      {kDate, "CHECK_5()", XbValue::text("20240229"), true, XbValue::text("20240229"), ""},
      {kDate, "CHECK_5()", XbValue::text("20230229"), false, XbValue::text("20230229"), "Date NOT correct"},
      {kDate, "CHECK_5()", XbValue::text("19000229"), false, XbValue::text("19000229"), "Date NOT correct"},
      {kDate, "CHECK_5()", XbValue::text("20000229"), true, XbValue::text("20000229"), ""},
      {kDate, "CHECK_5()", XbValue::text("20230431"), false, XbValue::text("20230431"), "Date NOT correct"},
      {kDate, "CHECK_5()", XbValue::text("29990101"), false, XbValue::text("29990101"), "Date NOT correct"},
      {kDate, "CHECK_5()", XbValue::text("14991231"), false, XbValue::text("14991231"), "Date NOT correct"},
      {kDate, "CHECK_5()", XbValue::text("00000000"), true, XbValue::text("        "), ""},
      {kDate, "CHECK_5()", XbValue::text("19870000"), true, XbValue::text("1987    "), ""},
      {kDate, "CHECK_5()", XbValue::text("198705"), true, XbValue::text("198705  "), ""},
      {kDate, "CHECK_5()", XbValue::text("1987"), true, XbValue::text("1987    "), ""},
      {kDate, "CHECK_5()", XbValue::text(""), true, XbValue::text(""), ""},
      {kLatitude, "CHECK_AREA()", XbValue::number(1), true, XbValue::number(1), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.validator) + " " + (c.input.isText() ? c.input.asText() : "number"));
    guard(c.field, c.validator);
    // Alerts add up in the Ui, so those of the previous row are dropped first.
    ui.clear();
    // This constructor selects single-field mode, where the value lives in context.oRecord and is
    // read back from there.
    EditContext context(c.field, 0, c.input);
    EXPECT_EQ(validate(c.field, context), c.accepted) << error;
    EXPECT_EQ(context.oRecord, c.after);
    // The complete list is compared, so a second alert fails the row, and a row without alert text
    // demands silence.
    EXPECT_EQ(ui.texts("alert"), *c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{});
  }
}

// In form mode a validator compares the entry with the loaded value first and applies its rule to
// a difference.
TEST_F(FieldValidators, FormModeChecksOnlyChangedFieldsAndPadsTheEntry)
{
  // Each of these values breaks its own rule: 999 is not in the list, 2023 has no 29 February, X
  // is not among ABC, and 500 exceeds 100. A pass with an unchanged value therefore proves that
  // the rule was skipped.
  const std::vector<XbValue> loaded =
      form({{kCode, XbValue::text("999")}, {kDate, XbValue::text("20230229")}, {kLetters, XbValue::text("XYZ   ")},
            {kAltitude, XbValue::number(500)}});
  // In the last row the condition sees the entry without its outer blanks, so Len(cVar) is 2 for
  // 12. The accepted text is then filled with zeros to the field length of 6, giving 000012.
  const struct
  {
    int field;
    const char* validator;
    XbValue entry;
    bool accepted;
    XbValue after;
  } cases[] = {
      // Old data that breaks the rule never blocks a save while untouched.
      {kCode, "CHECK_2(1, .T.)", XbValue::text("999"), true, XbValue::text("999")},
      {kDate, "CHECK_5()", XbValue::text("20230229"), true, XbValue::text("20230229")},
      {kLetters, "CHECK_4('ABC')", XbValue::text("XYZ   "), true, XbValue::text("XYZ   ")},
      {kAltitude, "CHECK_1('cVar <= 100', , .F.)", XbValue::number(500), true, XbValue::number(500)},
      // Changed entries are checked, and normalised in the form.
      {kCode, "CHECK_2(1, .T.)", XbValue::text("7  "), true, XbValue::text("007")},
      {kCode, "CHECK_2(1, .T.)", XbValue::text("5  "), false, XbValue::text("005")},
      {kDate, "CHECK_5()", XbValue::text("20230000"), true, XbValue::text("2023    ")},
      {kLetters, "CHECK_4('ABC')", XbValue::text("ABD   "), false, XbValue::text("ABD   ")},
      {kAltitude, "CHECK_1('cVar <= 100', , .F.)", XbValue::number(0), true, XbValue::number(0)},
      {kAltitude, "CHECK_1('cVar <= 100', , .F.)", XbValue::number(101), false, XbValue::number(101)},
      {kLetters, "CHECK_1('Len(cVar) = 2', , .T.)", XbValue::text("  12  "), true, XbValue::text("000012")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.validator);
    guard(c.field, c.validator);
    // Every row starts from the loaded values again, so its own field is the one difference.
    std::vector<XbValue> values = loaded;
    values[static_cast<size_t>(c.field)] = c.entry;
    // The context works on `values` itself: the normalised entry is read back from that vector
    // below.
    EditContext context(c.field, values, loaded);
    EXPECT_EQ(validate(c.field, context), c.accepted) << error;
    EXPECT_EQ(values[static_cast<size_t>(c.field)], c.after);
  }
  // The monitoring-network check shows nothing; the refusal stands.
  ui.clear();
  guard(kCode, "CHECK_2(1, .F.)");
  std::vector<XbValue> values = loaded;
  // 123 differs from the loaded 999 and is not in the list, so the check really runs and has a
  // reason to refuse.
  values[kCode] = XbValue::text("123");
  EditContext quiet(kCode, values, loaded);
  quiet.quiet = true;
  EXPECT_FALSE(validate(kCode, quiet));
  // shown() covers every kind of message, not just alerts.
  EXPECT_TRUE(ui.shown().empty());
}

// With this setting an incomplete date is accepted with a warning and left alone. Without it
// 19870000 loses its zeros; here 20230500 keeps them.
TEST_F(FieldValidators, IncompleteDatesOfTheVmhEditionWarnAndPass)
{
  global.lVmhVersion = true;
  guard(kDate, "CHECK_5()");
  for (const char* text : {"202300  ", "20230500", "2023    "}) {
    SCOPED_TRACE(text);
    ui.clear();
    EditContext context(kDate, 0, XbValue::text(text));
    EXPECT_TRUE(validate(kDate, context));
    EXPECT_EQ(context.oRecord.asText(), text) << "kept as entered";
    EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Datum niet volledig (jaar/maand/dag)"});
  }
}

// Passing today as an argument keeps the outcome independent of the day on which the test runs.
// Today itself passes and tomorrow is refused. An incomplete date is held to the same limit:
// 20240600 lies below 20240610 and passes, 20240700 lies above it and does not. A zero year blanks
// the whole date, whatever month and day follow.
TEST_F(FieldValidators, DateRulesAgainstAFixedToday)
{
  // A day written as one number, yyyymmdd.
  const int today = 20240610;
  const struct
  {
    const char* text;
    bool accepted;
    const char* normalised;
  } cases[] = {
      {"20240610", true, "20240610"}, {"20240611", false, ""},         {"20240700", false, ""},
      {"20240600", true, "202406  "}, {"20240000", true, "2024    "},  {"20241300", false, ""},
      {"20230132", false, ""},        {"0000", true, "        "},       {"00001231", true, "        "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const DateCheck check = checkReleveDate(c.text, 1500, false, today);
    EXPECT_EQ(check.accepted, c.accepted);
    // For a refused date the normalised text has no agreed content, so it is not compared.
    if (c.accepted) {
      EXPECT_EQ(check.normalised, c.normalised);
    }
  }
  // The second argument is the first year allowed, so the last day of 1899 falls just outside.
  EXPECT_FALSE(checkReleveDate("18991231", 1900, false, today).accepted) << "monitoring network: from 1900";
}

TEST_F(FieldValidators, DateHelpers)
{
  // 2000 is divisible by 400 and is a leap year; 1900 is divisible by 100 but not by 400 and is
  // not.
  EXPECT_TRUE(LEAPYEAR(2000));
  EXPECT_FALSE(LEAPYEAR(1900));
  EXPECT_TRUE(LEAPYEAR(2024));
  // VALIDDATEEX also takes a year alone or a year with a month, whereas VALIDDATE is given full
  // dates below.
  EXPECT_TRUE(VALIDDATEEX("2023"));
  EXPECT_FALSE(VALIDDATEEX("20231")) << "day 0";
  EXPECT_TRUE(VALIDDATEEX("202302"));
  EXPECT_FALSE(VALIDDATE("19000229"));
  EXPECT_FALSE(VALIDDATE("14991231"));
}

TEST_F(FieldValidators, OnlyTheValidationTextMayCallValidatorsAndConditionsStayPure)
{
  // The closing false registers the function as impure. The registry is global and nothing here
  // removes the entry again, so the name must not clash with that of a real function.
  XbFunctionRegistry::global().add("TESTWRITEFILE", 0, -1, [](const XbCall&, XbValue& out) { out.setLogical(true); },
                                   false);
  // Default options, as for a derived item: validators are not admitted.
  XbCompileOptions derived;
  EXPECT_FALSE(XbExpression::compile("CHECK_5(3)", derived).isValid()) << "a derived item may not validate";
  derived.validators = true;
  EXPECT_TRUE(XbExpression::compile("CHECK_5(3)", derived).isValid());
  // The validators option opens the door to validators, not to impure functions in general.
  EXPECT_FALSE(XbExpression::compile("TESTWRITEFILE()", derived).isValid());
  // A condition of CHECK_1 is a stored text too: it cannot reach an impure function.
  guard(kAltitude, "CHECK_1('TestWriteFile()', , .F.)");
  // guard() succeeded because the condition is just a string inside the outer text. It is compiled
  // when CHECK_1 runs, so the refusal arrives as a run-time error that names the function in upper
  // case.
  EditContext context(kAltitude, 0, XbValue::number(5));
  EXPECT_FALSE(validate(kAltitude, context));
  EXPECT_NE(error.find("TESTWRITEFILE"), std::string::npos) << error;
}

TEST_F(FieldValidators, CoordinatesAreDerivedIntoTheHeaderRowOnly)
{
  guard(kLatitude, "CHECK_LNGLAT()");
  guard(kUtmZone, "CHECK_UTM()");
  // The row supplies longitude 5; its latitude of 0 differs from the 52 in the control, so the
  // zone letter shows which of the two was used.
  WorkArea* h = openHab(5.0, 0, 0, 0);
  // Single-field mode: the longitude comes from the row, the latitude from the control.
  EditContext cell(kLatitude, 0, XbValue::number(52.0));
  EXPECT_TRUE(validate(kLatitude, cell));
  // Zone 31 spans 0 to 6 degrees east, which includes 5, and band U spans 48 to 56 degrees north,
  // which includes 52.
  EXPECT_EQ(h->getString("UTM_ZONE"), "31U");
  const std::optional<UtmPosition> expected = geographicToUtm({5.0, 52.0});
  ASSERT_TRUE(expected);
  // The column has no decimals, so the stored easting is the rounded one.
  EXPECT_EQ(h->getDouble("UTM_X"), std::round(expected->easting));
  EXPECT_EQ(h->getDouble("UTM_Y"), std::round(expected->northing));

  // Form mode of a new relevé: nothing goes into whichever row is current.
  h = openHab(0, 0, 0, 0);
  std::vector<XbValue> values =
      form({{kUtmX, XbValue::number(640000)}, {kUtmY, XbValue::number(5760000)}, {kUtmZone, XbValue::text("31U")}});
  // Nothing was loaded, so X, Y and zone all count as changed and the derivation is due.
  const std::vector<XbValue> loaded = form({});
  EditContext added(kUtmZone, values, loaded);
  added.newReleve = true;
  EXPECT_TRUE(validate(kUtmZone, added));
  // The row belongs to another relevé while a new one is being entered, so its longitude must stay
  // at 0.
  EXPECT_EQ(h->getDouble("LONGITUDE"), 0);
  // Editing the relevé: the form's X and Y give the geographic position in the row, not in the form.
  EditContext edited(kUtmZone, values, loaded);
  EXPECT_TRUE(validate(kUtmZone, edited));
  const std::optional<GeoPosition> geo = utmToGeographic({31, false, 640000, 5760000});
  ASSERT_TRUE(geo);
  // The row keeps six decimals, so the stored value differs from the computed one by rounding
  // alone.
  EXPECT_NEAR(h->getDouble("LONGITUDE"), geo->longitude, 1e-6);
  EXPECT_NEAR(h->getDouble("LATITUDE"), geo->latitude, 1e-6);
  // Still the filler of form(): the derived position went to the row and left the form values
  // alone.
  EXPECT_EQ(values[kLongitude], XbValue::text(""));
  // A row that has coordinates already keeps them.
  h = openHab(4.0, 51.0, 0, 0);
  EXPECT_TRUE(validate(kUtmZone, edited));
  // The form's X of 640000 would give a longitude of about 5, so an overwritten value would be
  // noticed.
  EXPECT_EQ(h->getDouble("LONGITUDE"), 4.0);
}

TEST_F(FieldValidators, UtmConversionRoundTrips)
{
  // 3 degrees east is the central meridian of zone 31, where the easting is 500000 by definition,
  // and the northing on the equator is 0.
  const std::optional<UtmPosition> equator = geographicToUtm({3.0, 0.0});
  ASSERT_TRUE(equator);
  EXPECT_EQ(equator->zone, 31);
  EXPECT_NEAR(equator->easting, 500000, 1e-6);
  EXPECT_NEAR(equator->northing, 0, 1e-6);
  // The points lie east and west of Greenwich and on both hemispheres. A southern northing is
  // ambiguous without its hemisphere, so the whole UtmPosition is handed back and not just its two
  // distances.
  for (const GeoPosition p : {GeoPosition{5.1, 52.3}, GeoPosition{-70.5, -33.4}, GeoPosition{150.2, -30.0},
                              GeoPosition{23.9, 69.9}}) {
    SCOPED_TRACE(p.longitude);
    const std::optional<UtmPosition> utm = geographicToUtm(p);
    ASSERT_TRUE(utm);
    const std::optional<GeoPosition> back = utmToGeographic(*utm);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->longitude, p.longitude, 1e-6);
    EXPECT_NEAR(back->latitude, p.latitude, 1e-6);
  }
  // UTM ends at 84 degrees north.
  EXPECT_FALSE(geographicToUtm({5, 85}));
  // Zones run from 1 to 60.
  EXPECT_FALSE(utmZone("61"));
  EXPECT_FALSE(utmZone("x"));
  // Band letters before N lie south of the equator; a zone without a letter counts as north, and a
  // leading blank is ignored.
  EXPECT_TRUE(utmZone("33H")->south);
  EXPECT_FALSE(utmZone(" 31")->south);
}

TEST_F(FieldValidators, FieldSurveyNumbersAreLookedUpInTheRegister)
{
  guard(kRkq, "CHECK_RKQ()");
  openHab(0, 0, 0, 0);
  const std::string reg = dir.file("teropnp.dbf");
  ASSERT_TRUE(WorkArea::create(reg, {{"TEROPNP_NR", 'N', 7, 0}}).isOk());
  {
    TableStatus status;
    // Opened directly and not through the workspace, so "hab" stays the current table. It is
    // closed again before the validator needs the file.
    std::unique_ptr<WorkArea> area = WorkArea::open(reg, "reg", {false, false}, status);
    ASSERT_TRUE(area);
    for (double n : {100, 200}) {
      ASSERT_TRUE(area->appendBlank().isOk());
      area->putDouble("TEROPNP_NR", n);
    }
    ASSERT_TRUE(area->close().isOk());
  }
  // No register configured: the user picks it and the choice is remembered.
  ui.answerText(reg);
  EditContext known(kRkq, 0, XbValue::number(200));
  EXPECT_TRUE(validate(kRkq, known)) << error;
  // The unknown number further down relies on this setting: no further file answer is queued for
  // it.
  EXPECT_EQ(IniFile::read(access.cIniFile, "RKQ", "Terreinopnnrs_bestand", ""), dir.file("teropnp.dbf"));
  EXPECT_EQ(ui.texts("file").size(), 1u);
  ui.clear();
  EditContext unknown(kRkq, 0, XbValue::number(300));
  EXPECT_FALSE(validate(kRkq, unknown));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"Terreinopnamenr. 300 onbekend"});
  EXPECT_EQ(Workspace::instance().current()->alias(), "hab") << "the register is closed again";
  // Zero means that no number was entered; it passes although the register holds just 100 and 200.
  EditContext none(kRkq, 0, XbValue::number(0));
  EXPECT_TRUE(validate(kRkq, none));
  // A register that cannot be opened refuses.
  ASSERT_TRUE(IniFile::write(access.cIniFile, "RKQ", "Terreinopnnrs_bestand", dir.file("gone.dbf")));
  ui.clear();
  ui.answerText(dir.file("gone.dbf"));
  // 200 was accepted before, so this refusal comes from the register and not from the number.
  EXPECT_FALSE(validate(kRkq, known));
  // The message names the table without its extension.
  EXPECT_EQ(ui.texts("alert").back(), "Unable to open " + dir.file("gone"));
}

} // namespace
