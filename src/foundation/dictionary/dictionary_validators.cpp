#include "foundation/dictionary/dictionary_validators.h"

#include <stdexcept>

#include "foundation/dictionary/dictionary_types.h"
#include "foundation/dictionary/edit_context.h"
#include "foundation/dictionary/field_validators.h"
#include "foundation/text/xbase_text.h"
#include "platform/xbase/xb_function_registry.h"

namespace {

constexpr int kLowestYear = 1500;

bool allDigits(const std::string& s)
{
  for (char c : s)
    if (c < '0' || c > '9')
      return false;
  return true;
}

int monthLength(int month, int year)
{
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && LEAPYEAR(year) ? 29 : lengths[month - 1];
}

int guarded(const XbCall& c) { return static_cast<int>(c.number(0)); }

// A validator over the edit running now. Run-time errors of its own (a
// condition that does not compile) end the evaluation, so the caller refuses.
template <typename Check>
XbFunction overContext(Check check)
{
  return [check](const XbCall& c, XbValue& out) {
    EditContext* context = EditContext::current();
    if (!context)
      c.fail("No entry field is being checked");
    bool accepted = false;
    try {
      accepted = check(*context, c);
    } catch (const std::runtime_error& e) {
      c.fail(e.what());
    }
    out.setLogical(accepted);
  };
}

// The compiler puts the field number before the text's own arguments, so
// "CHECK_5()" arrives as CHECK_5(n, nil): one argument more than written.
void registerFieldValidators(XbFunctionRegistry& r)
{
  r.addValidator("CHECK_1", 2, 4, overContext([](EditContext& cx, const XbCall& c) {
                   return CHECK_1(cx, guarded(c), c.text(1), c.given(3) && c.logical(3));
                 }));
  r.addValidator("CHECK_2", 2, 3, overContext([](EditContext& cx, const XbCall& c) {
                   return CHECK_2(cx, guarded(c), static_cast<int>(c.number(1)), c.given(2) && c.logical(2));
                 }));
  // CHECK_3 pads the given text, or without one the guarded field's value.
  r.addValidator("CHECK_3", 1, 3, overContext([](EditContext& cx, const XbCall& c) {
                   const XbValue& given = c.arg(1);
                   const XbValue own = cx.value(guarded(c));
                   return CHECK_3(cx, guarded(c), given.isText() ? given.asText() : own.isText() ? own.asText() : "");
                 }));
  r.addValidator("CHECK_4", 2, 2, overContext([](EditContext& cx, const XbCall& c) {
                   return CHECK_4(cx, guarded(c), c.text(1));
                 }));
  r.addValidator("CHECK_5", 1, 2, overContext([](EditContext& cx, const XbCall& c) { return CHECK_5(cx, guarded(c)); }));
  r.addValidator("CHECK_UTM", 1, 2,
                 overContext([](EditContext& cx, const XbCall& c) { return CHECK_UTM(cx, guarded(c)); }));
  r.addValidator("CHECK_LNGLAT", 1, 2,
                 overContext([](EditContext& cx, const XbCall& c) { return CHECK_LNGLAT(cx, guarded(c)); }));
  r.addValidator("CHECK_RKQ", 1, 2, overContext([](EditContext& cx, const XbCall& c) { return CHECK_RKQ(cx, guarded(c)); }));
}

} // namespace

const std::vector<std::string>& pendingValidators()
{
  static const std::vector<std::string> names = {"CHECK_COORD", "CHECK_BLOK", "ADDPLANTENGEOGRAFISCHDISTRICT"};
  return names;
}

bool LEAPYEAR(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

bool VALIDDATE(const std::string& text)
{
  const std::string s = xbase_text::trim(text);
  if (s.size() != 8 || !allDigits(s))
    return false;
  const int year = std::stoi(s.substr(0, 4));
  const int month = std::stoi(s.substr(4, 2));
  const int day = std::stoi(s.substr(6, 2));
  return year >= kLowestYear && month >= 1 && month <= 12 && day >= 1 && day <= monthLength(month, year);
}

bool VALIDDATEEX(const std::string& text)
{
  std::string s = xbase_text::trim(text);
  if (s.size() < 4)
    return false;
  if (s.size() == 4)
    s += "0101";
  else if (s.size() == 6)
    s += "01";
  return VALIDDATE(s);
}

void registerDictionaryValidators()
{
  XbFunctionRegistry& r = XbFunctionRegistry::global();
  registerFieldValidators(r);
  // Validators of higher layers (the grid codes, the plant-geographic
  // district) register themselves; until
  // they have, a field naming one is refused rather than accepted unchecked.
  for (const std::string& name : pendingValidators())
    if (!r.find(name))
      r.addValidator(name, 0, -1, [name](const XbCall& c, XbValue&) { c.fail("Validator " + name + " is not available"); });
  // Validators that accept every value.
  for (const char* name : {"CHECK_6", "CHECK_AREA", "CHECK_RADIUS"})
    r.add(name, 0, -1, [](const XbCall&, XbValue& out) { out.setLogical(true); }, true);
  r.add("LEAPYEAR", 1, 1, [](const XbCall& c, XbValue& out) { out.setLogical(LEAPYEAR(static_cast<int>(c.number(0)))); },
        true);
  r.add("VALIDDATE", 1, 1, [](const XbCall& c, XbValue& out) { out.setLogical(VALIDDATE(c.text(0))); }, true);
  r.add("VALIDDATEEX", 1, 1, [](const XbCall& c, XbValue& out) { out.setLogical(VALIDDATEEX(c.text(0))); }, true);
}

XbExpression compileDictionaryExpression(std::string text, int pos, size_t fieldNr)
{
  // A validator learns which field it guards from its first argument.
  const size_t open = text.find('(');
  if (pos == dict::kValidator && open != std::string::npos)
    text.replace(open, 1, "(" + std::to_string(fieldNr) + ",");
  // Texts from dictionary files are compiled untrusted: pure functions
  // only, and in the validation text the field validators.
  registerDictionaryValidators();
  XbCompileOptions options;
  options.validators = pos == dict::kValidator;
  return XbExpression::compile("{||" + text + "}", options);
}
