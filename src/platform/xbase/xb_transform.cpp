#include "platform/xbase/xb_transform.h"

#include <cstring>

#include "platform/codepage/codepage.h"
#include "platform/xbase/xb_number_format.h"
#include "platform/xbase/xb_value.h"

namespace {

struct Picture
{
  bool upper = false;
  bool insert = false;
  bool zeroBlank = false;
  bool leftAlign = false;
  bool parentheses = false;  // @( negative numbers in parentheses
  bool debit = false;        // @X negative numbers with " DB" after them
  bool credit = false;       // @C positive numbers with " CR" after them
  bool european = false;     // @E point and comma swapped
  std::string_view mask;
};

Picture split(std::string_view picture)
{
  Picture p;
  if (!picture.empty() && picture[0] == '@') {
    size_t end = picture.find(' ');
    const std::string_view flags = picture.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
    for (char f : flags) {
      const char c = codepage::upper(f);
      p.upper |= c == '!';
      p.insert |= c == 'R';
      p.zeroBlank |= c == 'Z';
      p.leftAlign |= c == 'B';
      p.parentheses |= c == '(';
      p.debit |= c == 'X';
      p.credit |= c == 'C';
      p.european |= c == 'E';
    }
    picture = end == std::string_view::npos ? std::string_view() : picture.substr(end + 1);
  }
  p.mask = picture;
  return p;
}

bool isDigitSlot(char c) { return c == '9' || c == '#'; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A number too wide for its mask fills every digit slot and comma with "*"
// and keeps the point and the literals.
std::string overflow(std::string_view mask)
{
  std::string out(mask);
  for (char& c : out)
    if (isDigitSlot(c) || c == ',')
      c = '*';
  return out;
}

// A comma with no digit before it shows as a blank; the minus sign then
// moves right, next to the first digit ("  -123.45", not " - 123.45").
void closeUpSign(std::string& out)
{
  const size_t minus = out.find('-');
  if (minus == std::string::npos)
    return;
  size_t first = minus + 1;
  while (first < out.size() && out[first] == ' ')
    ++first;
  if (first > minus + 1 && first < out.size() && (isDigit(out[first]) || out[first] == '.')) {
    out[minus] = ' ';
    out[first - 1] = '-';
  }
}

std::string numberByMask(double value, std::string_view mask)
{
  int before = 0, after = 0;
  bool point = false;
  for (char c : mask) {
    if (c == '.')
      point = true;
    else if (isDigitSlot(c))
      (point ? after : before) += 1;
  }
  std::string digits;
  xbnum::appendFixed(digits, value, before + (point ? after + 1 : 0), point ? after : 0);
  if (!digits.empty() && digits[0] == '*')
    return overflow(mask);
  std::string out;
  size_t k = 0;
  for (char c : mask) {
    if (isDigitSlot(c) || (c == '.' && point)) {
      out += k < digits.size() ? digits[k++] : ' ';
    } else if (c == ',') {
      out += !out.empty() && isDigit(out.back()) ? ',' : ' ';
    } else {
      out += c;
    }
  }
  closeUpSign(out);
  return out;
}

std::string number(const XbValue& value, const Picture& p)
{
  const double v = value.asNumber();
  // Parentheses and DB stand for the sign: the digits show the magnitude.
  const bool signApart = v < 0 && (p.parentheses || p.debit) && !p.mask.empty();
  std::string s = p.mask.empty() ? xbnum::str(value) : numberByMask(signApart ? -v : v, p.mask);
  if (p.zeroBlank && v == 0)
    return std::string(s.size(), ' ');
  const bool overflowed = s.find('*') != std::string::npos && s.find_first_of("0123456789") == std::string::npos;
  if (p.european)
    for (char& c : s)
      c = c == '.' ? ',' : (c == ',' ? '.' : c);
  if (p.leftAlign) {
    const size_t first = s.find_first_not_of(' ');
    const size_t width = s.size();
    s = first == std::string::npos ? std::string() : s.substr(first);
    s.resize(width, ' ');
  }
  if (overflowed)
    return s;
  if (signApart && p.parentheses)
    s = (s[0] == ' ' ? "(" + s.substr(1) : "(" + s) + ")";
  else if (signApart)
    s += " DB";
  else if (p.credit && v > 0)
    s += " CR";
  return s;
}

std::string text(const std::string& value, const Picture& p)
{
  if (p.mask.empty())
    return p.upper ? codepage::upper(value) : value;
  std::string out;
  size_t k = 0;
  for (char c : p.mask) {
    const char u = codepage::upper(c);
    if (std::strchr("9#ANXL!Y", u) && u != '\0') {
      const char v = k < value.size() ? value[k] : ' ';
      ++k;
      out += (u == '!' || p.upper) ? codepage::upper(v) : v;
    } else {
      out += c;
      if (!p.insert)
        ++k;
    }
  }
  return out;
}

} // namespace

namespace xbpicture {

std::string transform(const XbValue& value, std::string_view picture)
{
  const Picture p = split(picture);
  switch (value.type()) {
  case XbValue::Type::Number:
    return number(value, p);
  case XbValue::Type::Text:
    return text(value.asText(), p);
  case XbValue::Type::Date:
    return value.asDate().text();
  case XbValue::Type::Logical:
    if (!p.mask.empty() && codepage::upper(p.mask[0]) == 'Y')
      return value.asLogical() ? "Y" : "N";
    return value.asLogical() ? "T" : "F";
  default:
    return std::string();
  }
}

std::string valueText(const XbValue& value)
{
  switch (value.type()) {
  case XbValue::Type::Text:
    return value.asText();
  case XbValue::Type::Number: {
    const std::string s = xbnum::str(value);
    return s.substr(s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  }
  case XbValue::Type::Date:
    return value.asDate().text();
  case XbValue::Type::Logical:
    return value.asLogical() ? ".T." : ".F.";
  case XbValue::Type::Nil:
    return "NIL";
  default:
    return std::string();
  }
}

} // namespace xbpicture
