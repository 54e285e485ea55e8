/*
 * Checks the validators for grid coordinates and atlas codes against a fake editor that keeps its
 * values in maps. CHECK_COORD tests a coordinate against a range and, on the Y field without an
 * explicit range, derives the code from X and Y; CHECK_BLOK tests the code part by part, converts
 * older codes and fills in missing coordinates. Most rules are run in two modes: in form mode the
 * input comes from the record and results go to the entry fields, in control mode the input is the
 * control's own value and results go to the record. A test UI collects the messages, so verdict
 * and message are checked separately. The last test reaches the same functions through the
 * expression evaluator.
 */
#include <gtest/gtest.h>

#include <map>

#include "foundation/dictionary/edit_context.h"
#include "maps/grid_validators.h"
#include "platform/xbase/xb_expression.h"
#include "test_ui.h"

namespace {

// Dictionary numbers of the three fields, in their dictionary order.
constexpr int kX = 4, kY = 5, kBlok = 6;

// The relevé editor's form or one entry control, with what the validator wrote.
class FakeEdit : public GridEdit
{
public:
  bool form = true;
  bool withRecord = true;
  bool silent = false;
  // Input in form mode. In control mode the validators also write their results here.
  std::map<int, XbValue> values;   // aRecord
  std::map<int, XbValue> entries;  // entry fields written (form mode)
  XbValue controlValue;

  bool formMode() const override { return form; }
  bool hasRecord() const override { return withRecord; }
  // A field that was not set yields a nil value, so a test leaves a coordinate out simply by not
  // assigning it.
  XbValue record(int n) const override
  {
    auto it = values.find(n);
    return it == values.end() ? XbValue() : it->second;
  }
  void setRecord(int n, const XbValue& value) override { values[n] = value; }
  // Kept apart from setRecord's map, so that a test can tell a result sent to the form from a
  // value that was in the record beforehand.
  void putField(int n, const XbValue& value) override { entries[n] = value; }
  XbValue control() const override { return controlValue; }
  bool quiet() const override { return silent; }

  // The marker separates a field that was not written from one written as blank.
  std::string entry(int n) const { return entries.count(n) ? entries.at(n).asText() : "(none)"; }
};

XbValue num(double v) { return XbValue::number(v); }
XbValue txt(const std::string& v) { return XbValue::text(v); }

struct RangeCase
{
  int axis;
  XbValue value;
  // Without a value the validator uses the default range of the axis: 0 to 280 for axis 1, 300 to
  // 619 for axis 2.
  std::optional<CoordRange> range;
  bool accepted;
  const char* message;  // alert on refusal
};

class CoordinateRange : public testing::TestWithParam<RangeCase>
{
};

TEST_P(CoordinateRange, AcceptsOrRefusesWithTheRange)
{
  const RangeCase& c = GetParam();
  // The messages and the fake are made anew for each mode, so an alert from the first round cannot
  // satisfy the second.
  for (bool form : {true, false}) {
    TestUi ui;
    FakeEdit edit;
    edit.form = form;
    const int n = c.axis == 1 ? kX : kY;
    // Only the range matters here: no second coordinate to derive a code from.
    (form ? edit.values[n] : edit.controlValue) = c.value;
    EXPECT_EQ(CHECK_COORD(edit, n, c.axis, c.range), c.accepted) << form;
    if (c.accepted)
      EXPECT_TRUE(ui.texts("alert").empty());
    else
      EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{c.message});
  }
}

// The messages are in a single-byte code page, where F6 is o with diaeresis. The hex escape ends
// at the r, which is no hex digit.
const char* const kX0 = "Het co\xF6rdinaat valt buiten het toegestane bereik (0 <> 280)";
const char* const kY0 = "Het co\xF6rdinaat valt buiten het toegestane bereik (300 <> 619)";

// Both bounds belong to the range: 280, 300 and 619 pass, 280.5 and 299.9 do not. Nil and blank
// input pass as not filled in. An explicit range replaces the default instead of narrowing it: X
// 25 is refused for 10 to 20.5, and Y 15, far below 300, is accepted for 10 to 20.
INSTANTIATE_TEST_SUITE_P(
    Table, CoordinateRange,
    testing::Values(RangeCase{1, num(0), {}, true, ""}, RangeCase{1, XbValue(), {}, true, ""},
                    RangeCase{1, txt("  "), {}, true, ""}, RangeCase{1, num(280), {}, true, ""},
                    RangeCase{1, txt("150.5"), {}, true, ""}, RangeCase{1, num(280.5), {}, false, kX0},
                    RangeCase{1, num(-1), {}, false, kX0}, RangeCase{1, txt("281"), {}, false, kX0},
                    RangeCase{2, num(300), {}, true, ""}, RangeCase{2, num(619), {}, true, ""},
                    RangeCase{2, num(299.9), {}, false, kY0}, RangeCase{2, num(620), {}, false, kY0},
                    RangeCase{1, num(25), CoordRange{10, 20.5}, false,
                              "Het co\xF6rdinaat valt buiten het toegestane bereik (10 <> 20.5)"},
                    RangeCase{2, num(15), CoordRange{10, 20}, true, ""}));

struct DeriveCase
{
  bool form;
  double x, y;
  const char* code;  // what BLOK gets; nullptr: left alone
};

class DerivedCode : public testing::TestWithParam<DeriveCase>
{
};

TEST_P(DerivedCode, YFieldWritesTheAtlasCode)
{
  const DeriveCase& c = GetParam();
  TestUi ui;
  FakeEdit edit;
  edit.form = c.form;
  // X is in the record in both modes, because the validator runs on the Y field and only Y can be
  // the control's own value.
  edit.values[kX] = num(c.x);
  (c.form ? edit.values[kY] : edit.controlValue) = num(c.y);
  EXPECT_TRUE(CHECK_COORD(edit, kY, 2));
  // The code is looked for where the mode puts it, and nil stands for not written.
  const XbValue written = c.form ? (edit.entries.count(kBlok) ? edit.entries[kBlok] : XbValue()) : edit.record(kBlok);
  if (c.code)
    EXPECT_EQ(written.asText(), c.code);
  else
    EXPECT_TRUE(written.isNil());
  EXPECT_TRUE(ui.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, DerivedCode,
                         testing::Values(DeriveCase{true, 155, 463, "323421"},      // whole km: kilometre square
                                         DeriveCase{true, 155.05, 463, "32342100"}, // finer: all 8 characters
                                         DeriveCase{true, 155.37, 463.81, "32342138"},
                                         DeriveCase{true, 0, 463, nullptr},         // no X yet
                                         DeriveCase{false, 155, 463, "323421"},
                                         DeriveCase{false, 155.05, 463, "323421"},  // no test of decimals
                                         DeriveCase{false, 0, 463, nullptr}));

TEST(CheckCoord, CodeOutsideTheSheetsIsRefused)
{
  for (bool silent : {false, true}) {
    TestUi ui;
    FakeEdit edit;
    edit.silent = silent;
    // Both values lie within their own ranges, so the refusal comes from the combination, for
    // which there is no sheet. Quiet mode drops the message but keeps the refusal.
    edit.values[kX] = num(1);
    edit.values[kY] = num(619);  // west of the northern band's only sheets
    EXPECT_FALSE(CHECK_COORD(edit, kY, 2));
    EXPECT_EQ(edit.entry(kBlok), "(none)");
    if (silent)
      EXPECT_TRUE(ui.shown().empty());
    else
      EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{"X- en/of Y-co\xF6rdinaat niet correct"});
  }
}

TEST(CheckCoord, RangeGivenOrXAxisDerivesNothing)
{
  TestUi ui;
  FakeEdit edit;
  edit.values[kX] = num(155);
  edit.values[kY] = num(463);
  // DerivedCode gets 323421 from this same pair, so the empty entries show that the derivation was
  // skipped: here by the explicit range, in the next call by the X axis.
  EXPECT_TRUE(CHECK_COORD(edit, kY, 2, CoordRange{300, 619}));
  EXPECT_TRUE(CHECK_COORD(edit, kX, 1));
  EXPECT_TRUE(edit.entries.empty());
}

struct BlokCase
{
  // Up to four pairs of characters, from the sheet down to the tenths of a kilometre.
  const char* code;
  const char* refusedPart;  // nullptr: accepted
};

class BlokRules : public testing::TestWithParam<BlokCase>
{
};

TEST_P(BlokRules, RefusesNamingThePart)
{
  const BlokCase& c = GetParam();
  for (bool form : {true, false}) {
    TestUi ui;
    FakeEdit edit;
    edit.form = form;
    // Coordinates present: nothing to fill.
    edit.values[kX] = num(1);
    // These coordinates do not belong to the codes in the table, which are still accepted: the
    // check does not compare code and coordinates.
    edit.values[kY] = num(301);
    (form ? edit.values[kBlok] : edit.controlValue) = txt(c.code);
    EXPECT_EQ(CHECK_BLOK(edit, kBlok), c.refusedPart == nullptr) << c.code;
    if (c.refusedPart)
      EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{std::string(c.refusedPart) + " NIET correct"});
    else
      EXPECT_TRUE(ui.shown().empty());
    // Without messages the verdict stays.
    TestUi quietUi;
    // The fourth argument switches the messages off for this call, while the fake itself is not
    // quiet.
    EXPECT_EQ(CHECK_BLOK(edit, kBlok, std::nullopt, false), c.refusedPart == nullptr);
    EXPECT_TRUE(quietUi.shown().empty());
  }
}

// A code may stop after any pair, and a blank one passes. A gap is refused under the name of the
// missing part: 45, two blanks and 12 lacks the Uurhok. Kilometre digits run from 1 to 5, so 21
// and 55 pass while 61 and 16 fail. Sheet 62 passes and 63 does not. A letter sheet must be a
// known one in capitals: m5 is refused here, whereas M5 is converted in the next test.
INSTANTIATE_TEST_SUITE_P(Table, BlokRules,
                         testing::Values(BlokCase{"", nullptr}, BlokCase{"        ", nullptr}, BlokCase{"32", nullptr},
                                         BlokCase{"3234", nullptr}, BlokCase{"323421", nullptr},
                                         BlokCase{"32342138", nullptr}, BlokCase{"326121", nullptr},
                                         BlokCase{"62585500", nullptr}, BlokCase{"4510", "Uurhok"},
                                         BlokCase{"45  12", "Uurhok"}, BlokCase{"3239", "Uurhok"},
                                         BlokCase{"3271", "Uurhok"}, BlokCase{"00****00", "Uurhok"},
                                         BlokCase{"  34", "Kaartblad"}, BlokCase{"63", "Kaartblad"},
                                         BlokCase{"4534  12", "Kilometerhok"}, BlokCase{"323461", "Kilometerhok"},
                                         BlokCase{"323416", "Kilometerhok"}, BlokCase{"Z5", "Kaartblad"},
                                         BlokCase{"m5", "Kaartblad"}, BlokCase{"G4", "Kaartblad"}));

TEST(CheckBlok, OlderSheetAloneBecomesTheCurrentSheet)
{
  for (bool form : {true, false}) {
    TestUi ui;
    FakeEdit edit;
    edit.form = form;
    edit.values[kX] = num(150);
    edit.values[kY] = num(480);
    (form ? edit.values[kBlok] : edit.controlValue) = txt("M5");
    EXPECT_TRUE(CHECK_BLOK(edit, kBlok));
    // The new sheet number is padded with blanks to the eight characters of the code field.
    EXPECT_EQ(form ? edit.entry(kBlok) : edit.record(kBlok).asText(), "26      ");
    EXPECT_TRUE(ui.shown().empty());
  }
}

TEST(CheckBlok, OlderCodeIsConvertedAndRefusedOnce)
{
  TestUi ui;
  FakeEdit edit;
  edit.values[kBlok] = txt("M53122");
  // The new code is written although the result is a refusal, so the user stays on the field and
  // can check it. The message is an info, not an alert.
  EXPECT_FALSE(CHECK_BLOK(edit, kBlok));
  EXPECT_EQ(edit.entry(kBlok), "262145  ");
  ASSERT_EQ(ui.shown().size(), 1u);
  EXPECT_EQ(ui.shown()[0].kind, "info");
  EXPECT_EQ(ui.shown()[0].text, "Het oude bloknummer wordt omgezet naar het nieuwe,");
  EXPECT_EQ(ui.shown()[0].title, "controleer dit nummer m.b.v. de VMH-atlas");
  // The converted code now passes.
  edit.values[kBlok] = edit.entries[kBlok];
  // The earlier info message would otherwise still be counted by the next check.
  ui.clear();
  EXPECT_TRUE(CHECK_BLOK(edit, kBlok));
  EXPECT_TRUE(ui.shown().empty());

  // Quiet mode suppresses the explanation, and the older code is refused all the same.
  TestUi quietUi;
  edit.silent = true;
  edit.values[kBlok] = txt("M53122");
  EXPECT_FALSE(CHECK_BLOK(edit, kBlok));
  EXPECT_TRUE(quietUi.shown().empty());
}

TEST(CheckBlok, FillsMissingCoordinatesFromTheCode)
{
  TestUi ui;
  FakeEdit form;
  form.values[kBlok] = txt("32342138");
  // One missing coordinate is enough to replace both: X is absent, and Y changes from 463 to 463.8
  // to match the code, whose last digits 3 and 8 are the tenths.
  form.values[kY] = num(463);
  EXPECT_TRUE(CHECK_BLOK(form, kBlok));
  EXPECT_DOUBLE_EQ(form.entries[kX].asNumber(), 155.3);
  EXPECT_DOUBLE_EQ(form.entries[kY].asNumber(), 463.8);

  FakeEdit shortCode;  // a 5 km square does not fill the form
  shortCode.values[kBlok] = txt("3234");
  EXPECT_TRUE(CHECK_BLOK(shortCode, kBlok));
  EXPECT_TRUE(shortCode.entries.empty());

  FakeEdit single;
  single.form = false;
  // In control mode a four-digit code does fill the record, with the lower corner of its 5 km
  // square: 155 and 460.
  single.controlValue = txt("3234");
  EXPECT_TRUE(CHECK_BLOK(single, kBlok));
  EXPECT_DOUBLE_EQ(single.record(kX).asNumber(), 155);
  EXPECT_DOUBLE_EQ(single.record(kY).asNumber(), 460);

  FakeEdit keeps;  // both coordinates present: they stay
  keeps.form = false;
  keeps.values[kX] = num(1);
  keeps.values[kY] = num(2);
  keeps.controlValue = txt("32342138");
  EXPECT_TRUE(CHECK_BLOK(keeps, kBlok));
  EXPECT_DOUBLE_EQ(keeps.record(kX).asNumber(), 1);
}

// Through the evaluator, as a dictionary's validation text calls them.
TEST(GridValidators, RegisteredWithTheEvaluator)
{
  // The names must be registered before the expressions below are compiled.
  registerGridValidators();
  TestUi ui;
  const std::pair<const char*, bool> cases[] = {
      {"CHECK_BLOK(6)", false}, {"CHECK_COORD(5, 2)", false}, {"CHECK_COORD(5, 2, 600, 700)", true}};
  for (const auto& [text, accepted] : cases) {
    const bool coord = std::string(text).starts_with("CHECK_COORD");
    // The context takes the role the fake has elsewhere: it supplies the field number and the
    // value being edited. Y 650 fails the default limit of 619 but passes 600 to 700.
    EditContext context(coord ? kY : kBlok, 0, coord ? num(650) : txt("4510"));
    // The scope makes the context current for this round, so that the validator finds the value
    // during evaluation.
    EditContext::Scope scope(context);
    // Only a field's validation text may call a validator.
    EXPECT_FALSE(XbExpression::compile(text).isValid()) << text;
    XbCompileOptions options;
    options.validators = true;
    const XbExpression e = XbExpression::compile(text, options);
    ASSERT_TRUE(e.isValid()) << e.error();
    XbValue out;
    ASSERT_TRUE(e.evaluate(out)) << text;
    EXPECT_EQ(out.asLogical(), accepted) << text;
  }
  // The two refused cases give one alert each. The failed compilations and the accepted case add
  // none.
  EXPECT_EQ(ui.texts("alert").size(), 2u);
}

} // namespace
