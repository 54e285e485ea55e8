#pragma once
// Reading and filling the positional option array of an export (1-based slots).

#include <string>
#include <vector>

#include "platform/xbase/xb_value.h"

namespace option_slots {

const XbValue& at(const std::vector<XbValue>& info, size_t n);
// The slot's text, `fallback` when the slot holds no text.
std::string text(const std::vector<XbValue>& info, size_t n, const std::string& fallback = {});
bool flag(const std::vector<XbValue>& info, size_t n, bool fallback = false);
int number(const std::vector<XbValue>& info, size_t n, int fallback = 0);
// Stores `value` in slot `n`, growing the array when it is shorter.
void put(std::vector<XbValue>& info, size_t n, XbValue value);

} // namespace option_slots
