#include "platform/xbase/xb_key_shape.h"

#include <cmath>
#include <cstring>

#include "platform/codepage/codepage.h"
#include "platform/table/dbf_value.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_lexer.h"

namespace {

using Kind = XbToken::Kind;

// Widths STR accepts, as the evaluator does.
constexpr int kMaxWidth = 4096;

// Reads one term at `at`; false when it is of no known shape.
class TermReader
{
public:
  TermReader(const std::vector<XbToken>& tokens, const WorkArea& area) : m_tokens(tokens), m_area(area) {}

  bool name(size_t& at, std::string& out) const
  {
    if (m_tokens[at].kind != Kind::Name)
      return false;
    out = m_tokens[at++].text;
    return true;
  }
  bool is(size_t& at, Kind kind) const
  {
    if (m_tokens[at].kind != kind)
      return false;
    ++at;
    return true;
  }
  // A field of one of `types`, its index in `field`.
  bool field(size_t& at, std::string_view types, int& field) const
  {
    std::string n;
    if (!name(at, n))
      return false;
    field = m_area.fieldIndex(n);
    return field >= 0 && types.find(m_area.fields()[size_t(field)].type) != std::string_view::npos;
  }
  // A whole number literal within [low, high].
  bool whole(size_t& at, int low, int high, int& value) const
  {
    const XbToken& t = m_tokens[at];
    if (t.kind != Kind::Number || t.number != std::floor(t.number) || t.number < low || t.number > high)
      return false;
    value = static_cast<int>(t.number);
    ++at;
    return true;
  }

private:
  const std::vector<XbToken>& m_tokens;
  const WorkArea& m_area;
};

} // namespace

std::shared_ptr<const XbKeyShape> XbKeyShape::compile(std::string_view text, const WorkArea& area)
{
  std::vector<XbToken> tokens;
  std::string error;
  if (!XbLexer::split(text, tokens, error) || tokens.empty())
    return nullptr;
  if (tokens.back().kind != Kind::End)
    tokens.push_back({});
  const TermReader r(tokens, area);
  auto shape = std::make_shared<XbKeyShape>();
  size_t at = 0;
  for (;;) {
    Term t{Op::Bytes, -1, 0, 0};
    std::string function;
    const size_t start = at;
    if (r.name(at, function) && r.is(at, Kind::LParen)) {
      if (function == "UPPER" && r.field(at, "C", t.field)) {
        t.op = Op::Upper;
        t.width = area.fields()[size_t(t.field)].length;
      } else if (function == "DTOS" && r.field(at, "D", t.field)) {
        t.op = Op::Dtos;
        t.width = 8;
      } else if (function == "STR" && r.field(at, "NF", t.field)) {
        t.op = Op::Str;
        const DbfField& f = area.fields()[size_t(t.field)];
        t.width = f.length;
        t.decimals = f.decimals;
        if (r.is(at, Kind::Comma)) {
          t.decimals = 0;
          if (!r.whole(at, 1, kMaxWidth, t.width))
            return nullptr;
          if (r.is(at, Kind::Comma) && !r.whole(at, 0, 15, t.decimals))
            return nullptr;
        }
      } else {
        return nullptr;
      }
      if (!r.is(at, Kind::RParen))
        return nullptr;
    } else {
      at = start;
      if (!r.field(at, "C", t.field))
        return nullptr;
      t.width = area.fields()[size_t(t.field)].length;
    }
    const DbfField& f = area.fields()[size_t(t.field)];
    t.offset = static_cast<size_t>(f.offset);
    t.length = f.length;
    shape->m_terms.push_back(t);
    shape->m_length += static_cast<size_t>(t.width);
    if (tokens[at].kind == Kind::End)
      return shape;
    if (tokens[at].kind != Kind::Op || tokens[at].text != "+")
      return nullptr;
    ++at;
  }
}

bool XbKeyShape::isNotDeleted(std::string_view text)
{
  std::vector<XbToken> tokens;
  std::string error;
  if (!XbLexer::split(text, tokens, error))
    return false;
  std::string joined;
  for (const XbToken& t : tokens)
    if (t.kind != Kind::End)
      joined += t.text + (t.kind == Kind::LParen ? "(" : t.kind == Kind::RParen ? ")" : "") + " ";
  return joined == "! DELETED ( ) " || joined == ".NOT. DELETED ( ) ";
}

void XbKeyShape::write(const char* record, char* out) const
{
  for (const Term& t : m_terms) {
    const char* field = record + t.offset;
    switch (t.op) {
    case Op::Bytes:
      std::memcpy(out, field, static_cast<size_t>(t.length));
      break;
    case Op::Upper:
      std::memcpy(out, field, static_cast<size_t>(t.length));
      codepage::upperOem(out, static_cast<size_t>(t.length));
      break;
    case Op::Str:
      dbfvalue::formatNumber(dbfvalue::parseNumber(field, t.length), t.width, t.decimals, out);
      break;
    case Op::Dtos: {
      const std::string text = XDate::fromDtos(std::string_view(field, 8)).dtos();
      std::memcpy(out, text.data(), 8);
      break;
    }
    }
    out += t.width;
  }
}
