#pragma once
// The standard functions every registry starts with; all of them are pure.

class XbFunctionRegistry;
class XbValue;

namespace xbstd {

// Str, Val, SubStr, Left, Right, Upper, Lower, the trims and pads, StrZero,
// Len, At, RAt, Space, Replicate, Chr, Asc, Stuff, StrTran, WildMatch.
void addTextFunctions(XbFunctionRegistry& registry);
// Dates, numbers, arrays and blocks, record functions, Empty, ValType,
// cValToChar, Transform.
void addOtherFunctions(XbFunctionRegistry& registry);
// EMPTY() of xBase: nil, false, 0, an empty date, blanks, an empty array.
bool empty(const XbValue& value);

} // namespace xbstd
