/*
 * Describes header fields as columns and formats the values of one header row by those
 * descriptions. HeaderColumn::of() settles the kind of a column once, from its name, and
 * headerValue() then combines that kind with the field type found in the open table. Long remarks
 * take a separate path through ReleveRemarks, which answers from a map if prepare() filled one and
 * asks for each relevé otherwise. The other text functions keep no state.
 */
#include "export/export_rows.h"

#include <algorithm>

#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "foundation/tables/workspace.h"
#include "releves/releve_species.h"
#include "releves/remarks.h"

namespace {

constexpr const char* kDateField = "DATE";
constexpr const char* kRemarksField = "REMARKS";
// Reading a remarks row in record order costs about a tenth of a seek.
constexpr long kScanRatio = 10;

// Compares exactly, so the name must already be trimmed and in upper case, as HeaderColumn::of()
// makes it.
HeaderColumn::Kind kindOf(const std::string& name)
{
  using Kind = HeaderColumn::Kind;
  if (name == "_YEAR_")
    return Kind::Year;
  if (name == "_MONTH_")
    return Kind::Month;
  if (name == "_DAY_")
    return Kind::Day;
  if (name == "NR_OF_SPEC")
    return Kind::SpeciesCount;
  if (name == "KM_HOK_X" || name == "KM_HOK_Y")
    return Kind::Grid;
  if (name == "REMARKS")
    return Kind::Remarks;
  return Kind::Field;
}

std::string datePart(const WorkArea& hab, size_t from, size_t count)
{
  const int field = hab.fieldIndex(kDateField);
  const std::string date = field >= 0 ? hab.getString(field) : std::string();
  return from < date.size() ? date.substr(from, count) : std::string();
}

} // namespace

HeaderColumn HeaderColumn::of(const DictEntry& entry)
{
  HeaderColumn c;
  const XbValue& name = dict::at(entry, dict::kFieldName);
  c.name = codepage::upper(xbase_text::trim(name.isText() ? name.asText() : std::string()));
  const XbValue& type = dict::at(entry, dict::kFieldType);
  // Only the first letter of the type counts, and a missing or empty type becomes 'C'.
  c.type = type.isText() && !type.asText().empty() ? codepage::upper(type.asText()[0]) : 'C';
  c.length = static_cast<int>(dict::at(entry, dict::kFieldLen).asNumber());
  c.decimals = static_cast<int>(dict::at(entry, dict::kFieldDec).asNumber());
  const XbValue& label = dict::at(entry, dict::kCaption);
  c.label = label.isText() ? xbase_text::trim(label.asText()) : std::string();
  if (c.label.empty())
    c.label = c.name;
  c.kind = kindOf(c.name);
  return c;
}

int HeaderColumn::width() const { return kind == Kind::Grid ? export_rows::kGridWidth : length; }

void ReleveRemarks::prepare(long wanted)
{
  // Reset first, so that every early return below leaves of() on the GETREMARKS path and no text
  // of an earlier database remains in the map.
  m_loaded = false;
  m_continued.clear();
  WorkArea* rem = Workspace::instance().area("rem");
  // With 1000 remarks rows the scan is chosen from 100 wanted relevés, as 100 x 10 reaches 1000;
  // 99 still means a seek for each.
  if (!rem || wanted * kScanRatio < static_cast<long>(rem->recCount()))
    return;
  const std::string order = rem->order();
  const int number = rem->fieldIndex("RELEVE_NR");
  const int text = rem->fieldIndex(kRemarksField);
  // An empty order gives record order, in which the pieces of one relevé are joined. The order
  // saved above is put back after the loop.
  if (number < 0 || text < 0 || !rem->setOrder("").isOk())
    return;
  for (rem->goTop(); !rem->eof(); rem->skip())
    if (!rem->deleted())
      m_continued[static_cast<long>(rem->getDouble(number))] += rem->getString(text);
  rem->setOrder(order);
  m_loaded = true;
}

std::string ReleveRemarks::of(const WorkArea& hab) const
{
  if (!m_loaded)
    return GETREMARKS();
  const auto it = m_continued.find(static_cast<long>(hab.getDouble("RELEVE_NR")));
  const int field = hab.fieldIndex(kRemarksField);
  // The header field holds the start of the remarks and the map the continuation; only the end of
  // the joined text is trimmed.
  return xbase_text::trimRight((field >= 0 ? hab.getString(field) : std::string()) +
                               (it != m_continued.end() ? it->second : std::string()));
}

namespace export_rows {

std::vector<HeaderColumn> pickedColumns(const DictGroup& fields, const std::vector<int>& picked)
{
  std::vector<HeaderColumn> columns;
  // Positions outside the dictionary are skipped, so the result can be shorter than `picked`. A
  // position picked twice gives two columns.
  for (const int position : picked)
    if (position >= 1 && static_cast<size_t>(position) <= fields.size())
      columns.push_back(HeaderColumn::of(fields[static_cast<size_t>(position - 1)]));
  return columns;
}

std::string headerValue(const HeaderColumn& column, const WorkArea& hab, int speciesCount)
{
  using Kind = HeaderColumn::Kind;
  // A real field takes precedence: a table with its own NR_OF_SPEC is read from that field and
  // `speciesCount` is ignored. Only without one are the pseudo values made, so a DATE of
  // "20240315" gives "2024", "03" and "15".
  const int field = hab.fieldIndex(column.name);
  if (field < 0) {
    switch (column.kind) {
    case Kind::Year: return datePart(hab, 0, 4);
    case Kind::Month: return datePart(hab, 4, 2);
    case Kind::Day: return datePart(hab, 6, 2);
    case Kind::SpeciesCount: return fixed(speciesCount, 3, 0);
    default: return std::string(static_cast<size_t>(std::max(0, column.width())), ' ');
    }
  }
  const char type = hab.fields()[static_cast<size_t>(field)].type;
  // A blank number holds no value: blanks, never 0.
  if ((type == 'N' || type == 'F') && hab.isBlank(field))
    return std::string(static_cast<size_t>(std::max(0, column.width())), ' ');
  // Must precede the general number branch, which would write kilometres: 123.456 becomes
  // "123456.000", exactly 10 wide.
  if (column.kind == Kind::Grid)
    return fixed(hab.getDouble(field) * 1000, kGridWidth, kGridDecimals);
  if (type == 'N' || type == 'F')
    return fixed(hab.getDouble(field), column.length, column.decimals);
  return xbase_text::padRight(hab.getString(field), column.length);
}

int speciesCount(WorkArea& abu, long releveNr) { return ReleveSpecies::distinctCount(abu, releveNr); }

std::string fixed(double value, int width, int decimals)
{
  std::string out;
  xbnum::appendFixed(out, value, width, decimals);
  return out;
}

std::string padLeft(std::string_view text, size_t width)
{
  // The cut keeps the left part: "abcdef" in 4 gives "abcd".
  if (text.size() >= width)
    return std::string(text.substr(0, width));
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string collapseBlanks(std::string_view text)
{
  std::string out;
  out.reserve(text.size());
  // A blank is dropped only after another blank, so a leading run also shrinks to one blank and
  // does not vanish.
  for (const char c : text)
    if (c != ' ' || out.empty() || out.back() != ' ')
      out += c;
  return out;
}

std::string oneLine(std::string_view text)
{
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The pair is tested first and both characters are consumed, so "a\r\nb" becomes "a/ b", four
    // characters as before.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "/ ";
      ++i;
    } else {
      out += text[i] == '\r' || text[i] == '\n' ? '/' : text[i];
    }
  }
  return out;
}

std::string withoutDelimiter(std::string_view text, std::string_view delimiter)
{
  return delimiter.empty() ? std::string(text) : xbase_text::replaceAll(text, delimiter, "/");
}

} // namespace export_rows
