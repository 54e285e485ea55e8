#include "platform/xbase/xb_std_functions.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "platform/xbase/xb_context.h"
#include "platform/xbase/xb_function_registry.h"
#include "platform/xbase/xb_number_format.h"
#include "platform/xbase/xb_operators.h"
#include "platform/xbase/xb_transform.h"

namespace {

bool isEmpty(const XbValue& v)
{
  switch (v.type()) {
  case XbValue::Type::Nil:
    return true;
  case XbValue::Type::Logical:
    return !v.asLogical();
  case XbValue::Type::Number:
    return v.asNumber() == 0;
  case XbValue::Type::Date:
    return v.asDate().isEmpty();
  case XbValue::Type::Text:
    return v.asText().find_first_not_of(" \t\r\n") == std::string::npos;
  case XbValue::Type::Array:
    return v.asArray()->empty();
  case XbValue::Type::Block:
    return false;
  }
  return true;
}

// Max and Min: two numbers or two dates.
void extreme(const XbCall& call, XbValue& out, bool highest)
{
  const XbValue& a = call.arg(0);
  const XbValue& b = call.arg(1);
  if (a.isNumber() && b.isNumber()) {
    out = (a.asNumber() >= b.asNumber()) == highest ? a : b;
  } else if (a.isDate() && b.isDate()) {
    out = (a.asDate() >= b.asDate()) == highest ? a : b;
  } else {
    call.argumentError();
  }
}

// Ascan(array, value or block, start, count): the first position whose
// element equals the value (as "=" compares) or makes the block true; 0 when none.
void ascan(const XbCall& call, XbValue& out)
{
  if (!call.arg(0).isArray())
    call.argumentError();
  const XbArrayPtr array = call.arg(0).asArray();
  const XbValue& wanted = call.arg(1);
  const long size = static_cast<long>(array->size());
  const long start = std::max(call.given(2) ? xbnum::toCount(call.number(2)) : 1, 1L);
  const long n = call.given(3) ? xbnum::toCount(call.number(3)) : size;
  XbValue result;
  for (long i = start; i <= size && i < start + n; ++i) {
    const XbValue& element = (*array)[static_cast<size_t>(i - 1)];
    bool hit;
    if (wanted.isBlock()) {
      call.eval(wanted, std::span<const XbValue>(&element, 1), result);
      hit = result.isLogical() && result.asLogical();
    } else {
      hit = xbops::looseEquals(element, wanted);
    }
    if (hit) {
      out.setNumber(static_cast<double>(i));
      return;
    }
  }
  out.setNumber(0);
}

void eval(const XbCall& call, XbValue& out)
{
  std::vector<XbValue> args;
  for (size_t i = 1; i < call.count(); ++i)
    args.push_back(call.arg(i));
  call.eval(call.arg(0), args, out);
}

void addDateFunctions(XbFunctionRegistry& r)
{
  auto add = [&r](const char* name, int minArgs, int maxArgs, XbFunction f) {
    r.add(name, minArgs, maxArgs, std::move(f), true);
  };
  add("DATE", 0, 0, [](const XbCall&, XbValue& out) { out.setDate(XDate::today()); });
  add("DTOS", 1, 1, [](const XbCall& c, XbValue& out) { out.setText(c.date(0).dtos()); });
  add("DTOC", 1, 1, [](const XbCall& c, XbValue& out) { out.setText(c.date(0).text()); });
  add("STOD", 1, 1, [](const XbCall& c, XbValue& out) { out.setDate(XDate::fromDtos(c.text(0))); });
  add("CTOD", 1, 1, [](const XbCall& c, XbValue& out) { out.setDate(XDate::fromText(c.text(0))); });
  add("YEAR", 1, 1, [](const XbCall& c, XbValue& out) {
    const XDate d = c.date(0);
    out.setNumber(d.isEmpty() ? 0 : d.year());
  });
  add("MONTH", 1, 1, [](const XbCall& c, XbValue& out) {
    const XDate d = c.date(0);
    out.setNumber(d.isEmpty() ? 0 : d.month());
  });
  add("DAY", 1, 1, [](const XbCall& c, XbValue& out) {
    const XDate d = c.date(0);
    out.setNumber(d.isEmpty() ? 0 : d.day());
  });
}

void addNumberFunctions(XbFunctionRegistry& r)
{
  auto add = [&r](const char* name, int minArgs, int maxArgs, XbFunction f) {
    r.add(name, minArgs, maxArgs, std::move(f), true);
  };
  add("INT", 1, 1, [](const XbCall& c, XbValue& out) { out.setNumber(std::trunc(c.number(0))); });
  add("ABS", 1, 1, [](const XbCall& c, XbValue& out) {
    out.setNumber(std::fabs(c.number(0)), 0, c.arg(0).decimals());
  });
  add("ROUND", 2, 2, [](const XbCall& c, XbValue& out) {
    const int decimals = static_cast<int>(std::fmin(std::fmax(c.number(1), 0), 15));
    out.setNumber(xbnum::round(c.number(0), decimals), 0, decimals);
  });
  add("MAX", 2, 2, [](const XbCall& c, XbValue& out) { extreme(c, out, true); });
  add("MIN", 2, 2, [](const XbCall& c, XbValue& out) { extreme(c, out, false); });
}

} // namespace

namespace xbstd {

bool empty(const XbValue& value) { return isEmpty(value); }


void addOtherFunctions(XbFunctionRegistry& r)
{
  auto add = [&r](const char* name, int minArgs, int maxArgs, XbFunction f) {
    r.add(name, minArgs, maxArgs, std::move(f), true);
  };
  addDateFunctions(r);
  addNumberFunctions(r);
  add("EMPTY", 1, 1, [](const XbCall& c, XbValue& out) { out.setLogical(isEmpty(c.arg(0))); });
  add("VALTYPE", 1, 1, [](const XbCall& c, XbValue& out) { out.setText(std::string(1, c.arg(0).typeLetter())); });
  add("CVALTOCHAR", 1, 1, [](const XbCall& c, XbValue& out) { out.setText(xbpicture::valueText(c.arg(0))); });
  add("TRANSFORM", 2, 2, [](const XbCall& c, XbValue& out) {
    out.setText(xbpicture::transform(c.arg(0), c.given(1) ? c.text(1) : std::string()));
  });
  add("DELETED", 0, 0, [](const XbCall& c, XbValue& out) { out.setLogical(c.context() && c.context()->deleted()); });
  add("RECNO", 0, 0, [](const XbCall& c, XbValue& out) {
    out.setNumber(c.context() ? static_cast<double>(c.context()->recNo()) : 0.0);
  });
  add("ASCAN", 2, 4, ascan);
  add("EVAL", 1, -1, eval);
}

} // namespace xbstd
