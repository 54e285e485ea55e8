/*
 * Turns stored table values into the forms the uploads send: texts are recoded and cleaned, years
 * become decades, and kilometres or a grid code become a position in metres. completedPosition
 * fills in whichever half of a position is absent, precisionSquare makes a square of the result,
 * and squareCorners calls precisionSquare itself to print that square as a ring.
 * identificationResults stands apart: it moves the record pointer of the table `ass` and groups
 * its rows. Input that yields nothing comes back as an empty text, "00", nullopt or an empty
 * vector.
 */
#include "databank/lvd_values.h"

#include <cmath>

#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/grid_code_link.h"
#include "releves/releve_species.h"

namespace lvd {

namespace {

// Whole metres of the precision squares: classes 2, 3 and 4.
constexpr double kSquareSide[] = {0, 5000, 1000, 100, 10};
// Half the side of the square around a point of class 5.
constexpr double kPointHalfSide = 1;
// A code of the 5 km square alone gets the km square at its south-west corner.
constexpr const char* kSouthWestSquare = "51";

// The Unicode code point of the UTF-8 sequence at `at`, which moves past it.
char32_t nextCodePoint(const std::string& utf8, size_t& at)
{
  // Unsigned, because a lead byte held in a signed char would be negative and fail the comparisons
  // below.
  const auto lead = static_cast<unsigned char>(utf8[at++]);
  int follow = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  // The lead byte keeps only its payload bits, and each following byte adds six: C3 A9 gives 3,
  // then 3 * 64 + 41 = 233.
  char32_t point = follow == 3 ? lead & 0x07 : follow == 2 ? lead & 0x0F : follow == 1 ? lead & 0x1F : lead;
  // The size test ends a sequence cut off at the end of the text without reading past it.
  for (; follow > 0 && at < utf8.size(); --follow)
    point = (point << 6) | (static_cast<unsigned char>(utf8[at++]) & 0x3F);
  return point;
}

std::string collapsePairs(const std::string& text) { return xbase_text::replaceAll(text, "  ", " "); }

// Compares with the last character written, so a run of any length shrinks to one blank, where
// collapsePairs works pair by pair.
std::string collapseRuns(const std::string& text)
{
  std::string out;
  for (const char c : text)
    if (!(c == ' ' && !out.empty() && out.back() == ' '))
      out += c;
  return out;
}

} // namespace

std::string cleanText(const std::string& ansi)
{
  return xbase_text::replaceAll(collapsePairs(ansi), "\\", "/");
}

std::string remarksCode(const std::string& oem)
{
  std::string text = xbase_text::replaceAll(codepage::oemToAnsi(collapsePairs(oem)), "\\", "/");
  // Line breaks go before the loop below, which would turn CR, LF and TAB, all under 32, into "?".
  text = xbase_text::replaceAll(text, "\r\n", "; ");
  text = xbase_text::replaceAll(text, "\t\n", "; ");
  const std::string utf8 = codepage::ansiToUtf8(text);
  std::string out;
  for (size_t at = 0; at < utf8.size();) {
    const char32_t c = nextCodePoint(utf8, at);
    switch (c) {
    case '&': out += "&amp;"; break;
    case '>': out += "&gt;"; break;
    case '<': out += "&lt;"; break;
    case '"': out += "&apos;"; break;
    case '\'': out += "&quot;"; break;
    default:
      if (c > 127)
        out += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
      else if (c < 32)
        out += '?';
      else
        out += static_cast<char>(c);
    }
  }
  // The replacements can bring blanks together again: a line break followed by a blank gives ";"
  // and two blanks.
  return collapseRuns(out);
}

std::string decade(const std::string& year, bool* before1900)
{
  if (before1900)
    *before1900 = false;
  const std::string y = xbase_text::trim(year);
  // Three characters are enough, as the last digit of a year plays no part. `before1900` stays
  // false here, which tells a missing year from an early one.
  if (y.size() < 3)
    return "00";
  const int century = static_cast<int>(xbase_text::val(y.substr(0, 2)));
  const int digit = static_cast<int>(xbase_text::val(y.substr(2, 1)));
  // "2013" gives (20 - 19) * 10 + 1 = 11; "1899" gives -10 + 8 = -2 and counts as before 1900.
  const int number = (century - 19) * 10 + digit;
  if (number < 0) {
    if (before1900)
      *before1900 = true;
    return "00";
  }
  const std::string text = std::to_string(number);
  return text.size() < 2 ? "0" + text : text;
}

std::string numberText(double value, int decimals) { return xbase_text::numberText(value, decimals); }

std::string fieldText(const WorkArea& area, int field)
{
  // `field` must be a valid index of this table, as it is used unchecked.
  const DbfField& f = area.fields()[static_cast<size_t>(field)];
  switch (f.type) {
  case 'N':
  case 'F':
    return xbase_text::trim(area.getString(field));
  case 'D': {
    const XDate date = area.getDate(field);
    return date.isEmpty() ? std::string() : date.text();
  }
  case 'L':
    return area.getBool(field) ? ".T." : ".F.";
  case 'M': {
    std::string memo;
    area.getMemo(field, memo);
    return codepage::oemToAnsi(xbase_text::trimRight(memo));
  }
  default:
    return codepage::oemToAnsi(xbase_text::trimRight(area.getString(field)));
  }
}

std::string optionalField(const WorkArea& area, const char* name)
{
  const int at = area.fieldIndex(name);
  return at < 0 ? std::string() : xbase_text::trim(area.getString(at));
}

GridPosition completedPosition(double xKm, double yKm, const std::string& blok)
{
  GridPosition p{xKm * 1000, yKm * 1000, xbase_text::trim(blok)};
  // Exactly 0 in both directions means no position. With only one of them filled neither branch
  // applies, and the position returns as it came.
  if (p.x == 0 && p.y == 0 && p.code.size() >= 4) {
    const std::string code = p.code.size() == 4 ? p.code + kSouthWestSquare : p.code;
    // The grid link works in kilometres. A code it has no corner for leaves the position at 0, 0.
    if (const auto corner = gridCodeLink().corner(code)) {
      p.x = corner->first * 1000;
      p.y = corner->second * 1000;
    }
  } else if (p.x > 0 && p.y > 0 && p.code.size() < 6) {
    p.code = xbase_text::trimRight(xbase_text::left(gridCodeLink().code(p.x / 1000, p.y / 1000), 6));
  }
  return p;
}

std::optional<GridSquare> precisionSquare(const GridPosition& p, int precisionClass)
{
  // Also keeps the class within the bounds of kSquareSide.
  if (precisionClass < 1 || precisionClass > 5)
    return std::nullopt;
  if (precisionClass == 5)
    return GridSquare{p.x - kPointHalfSide, p.y - kPointHalfSide, 2 * kPointHalfSide, 2 * kPointHalfSide};
  if (precisionClass == 1) {
    const auto corner = gridCodeLink().corner(xbase_text::left(p.code, 4) + kSouthWestSquare);
    if (!corner)
      return std::nullopt;
    return GridSquare{corner->first * 1000, corner->second * 1000, kSquareSide[1], kSquareSide[1]};
  }
  const double side = kSquareSide[precisionClass];
  // Rounds down to a multiple of the side: in class 3, x 155237 gives a square from 155200 to
  // 155300.
  return GridSquare{std::floor(p.x / side) * side, std::floor(p.y / side) * side, side, side};
}

std::optional<std::vector<std::string>> squareCorners(const GridPosition& p, int precisionClass)
{
  const std::optional<GridSquare> s = precisionSquare(p, precisionClass);
  if (!s)
    return std::nullopt;
  const auto corner = [](double cx, double cy) { return numberText(cx) + " " + numberText(cy); };
  return std::vector<std::string>{corner(s->x, s->y), corner(s->x, s->y + s->height),
                                  corner(s->x + s->width, s->y + s->height), corner(s->x + s->width, s->y),
                                  corner(s->x, s->y)};
}

std::vector<SyntaxonResult> identificationResults(long releveNr)
{
  std::vector<SyntaxonResult> results;
  WorkArea* ass = Workspace::instance().area("ass");
  if (!ass)
    return results;
  // The seek searches the active order, so this comes first. The table keeps this order and its
  // new record position afterwards.
  ass->setOrder("releve_nr");
  ass->seek(ReleveSpecies::key(releveNr));
  if (!ass->found())
    return results;
  const auto belongs = [&] { return !ass->eof() && static_cast<long>(ass->getDouble("RELEVE_NR")) == releveNr; };
  while (belongs()) {
    SyntaxonResult run;
    run.syntaxon = codepage::oemToAnsi(xbase_text::trimRight(ass->getString("SYNTAXON")));
    // Both loops move the same record pointer. Testing belongs() again for each row stops a short
    // last run at the next relevé: six rows give two results, the second with its last two values
    // left at 0.
    for (int i = 0; i < 4 && belongs(); ++i, ass->skip())
      run.values[i] = ass->getDouble("VALUE");
    results.push_back(run);
  }
  return results;
}

} // namespace lvd
