/*
 * Collects species rows and header values per relevé and turns them into one delimited text. Rows
 * are made with rowFor and filled through setCell, header values arrive through setHeader, and
 * text() then writes the number line, the header rows, the species heading and the species rows.
 * Every line starts with a name and a layer column, so the relevé columns line up throughout.
 * Names, identifiers, groups and ecological values are asked of the TableSpeciesSource while
 * writing.
 */
#include "export/table_sheet.h"

#include <algorithm>

#include "export/table_species.h"
#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"

namespace {

constexpr const char* kEol = "\r\n";
// A name ending in "-" and two characters carries its layer's suffix.
constexpr size_t kSuffixLength = 2;

// A value as the table writes it: ANSI, on one line, without the delimiter.
std::string cellText(const std::string& oem, const std::string& delimiter)
{
  return export_rows::withoutDelimiter(export_rows::oneLine(codepage::oemToAnsi(oem)), delimiter);
}

std::string clean(const std::string& ansi, const std::string& delimiter)
{
  return export_rows::withoutDelimiter(export_rows::oneLine(ansi), delimiter);
}

} // namespace

TableSheet::TableSheet(size_t columns)
    : m_columns(columns), m_header(columns), m_remarks(columns)
{
}

size_t TableSheet::rowFor(int species, int layer)
{
  // Packs both numbers into one key: species 12 in layer 3 gives 195. Keys stay distinct as long
  // as the layer lies between 0 and 15.
  const long long key = static_cast<long long>(species) * 16 + layer;
  const auto [it, added] = m_rowOf.try_emplace(key, m_species.size());
  if (added) {
    // Both vectors grow together, so one row index is valid in each.
    m_species.emplace_back(species, layer);
    m_cells.emplace_back();
  }
  return it->second;
}

void TableSheet::setCell(size_t row, size_t column, std::string text)
{
  // Just the last cell is compared, so the columns of a row must arrive in increasing order;
  // speciesRow depends on that order too.
  auto& cells = m_cells[row];
  if (!cells.empty() && cells.back().first == column)
    cells.back().second = std::move(text);
  else
    cells.emplace_back(column, std::move(text));
}

void TableSheet::setHeader(size_t column, std::vector<std::string> values, std::string remarks)
{
  // A column outside 1 to m_columns is ignored.
  if (column < 1 || column > m_columns)
    return;
  m_header[column - 1] = std::move(values);
  m_remarks[column - 1] = std::move(remarks);
}

// speciesRow reads a negative species number as a position in this list: position 1 belongs to
// species -1.
int TableSheet::unmatched(const std::string& name)
{
  for (size_t i = 0; i < m_unmatched.size(); ++i)
    if (m_unmatched[i] == name)
      return static_cast<int>(i) + 1;
  m_unmatched.push_back(name);
  return static_cast<int>(m_unmatched.size());
}

std::string TableSheet::text(const TableLayout& layout, TableSpeciesSource& species, Meter& progress) const
{
  const std::string& d = layout.delimiter;
  progress.setTotal(static_cast<long>(layout.header.size() + m_species.size()));
  std::string out = "Table number" + d + d;
  for (size_t c = 1; c <= m_columns; ++c)
    out += std::to_string(c) + d;
  out += kEol;
  headerRows(out, layout);
  progress.set(static_cast<long>(layout.header.size()));
  if (!layout.syntaxon)
    speciesHeader(out, layout, species);
  for (size_t row = 0; row < m_species.size(); ++row) {
    progress.set(static_cast<long>(layout.header.size() + row + 1));
    // Cancelling discards the lines built so far and gives an empty text.
    if (progress.cancelled())
      return {};
    speciesRow(out, row, layout, species);
  }
  return out;
}

void TableSheet::headerRows(std::string& out, const TableLayout& layout) const
{
  const std::string& d = layout.delimiter;
  for (size_t f = 0; f < layout.header.size(); ++f) {
    const HeaderColumn& column = layout.header[f];
    const auto value = [&](size_t c) {
      // A relevé whose header was never set, or has fewer values, gives an empty cell, so the line
      // keeps its number of columns.
      return f < m_header[c].size() ? m_header[c][f] : std::string();
    };
    if (!layout.vertical) {
      out += clean(column.label, d) + d + d;
      for (size_t c = 0; c < m_columns; ++c)
        out += (column.kind == HeaderColumn::Kind::Remarks ? clean(codepage::oemToAnsi(m_remarks[c]), d)
                                                           : cellText(value(c), d)) + d;
      out += kEol;
      continue;
    }
    // At least one line is written, even for a width of 0.
    const size_t width = static_cast<size_t>(std::max(1, column.width()));
    for (size_t i = 0; i < width; ++i) {
      out += (i == 0 ? clean(column.label, d) : std::string()) + d + d;
      for (size_t c = 0; c < m_columns; ++c) {
        // Padding to the full width keeps substr within the text for each line. With width 4, the
        // value "123" puts 1, 2, 3 and a blank on four successive lines, and the label stands on
        // the first.
        const std::string v = xbase_text::padRight(value(c), static_cast<int>(width));
        out += cellText(v.substr(i, 1), d) + d;
      }
      out += kEol;
    }
  }
}

void TableSheet::speciesHeader(std::string& out, const TableLayout& layout, TableSpeciesSource& species) const
{
  const std::string& d = layout.delimiter;
  // Skips the name, the layer and the relevé columns: 3 relevés need 5 delimiters before the first
  // heading.
  for (size_t i = 0; i < m_columns + 2; ++i)
    out += d;
  out += std::string(species.hasIdTaxon() ? "ID_TAXON" : "Species no.") + d + "Species name" + d;
  if (species.hasGroup())
    out += "Species group" + d;
  for (const int field : layout.eco)
    out += clean(species.ecoDescription(field), d) + d;
  out += kEol;
}

void TableSheet::speciesRow(std::string& out, size_t row, const TableLayout& layout, TableSpeciesSource& species) const
{
  const std::string& d = layout.delimiter;
  // Numbers of 0 or below are not looked up in the species list.
  const auto [number, layer] = m_species[row];
  const std::optional<TableSpeciesRow> info = number > 0 ? species.row(number, layer, layout.recordedNames)
                                                         : std::nullopt;
  // Name and layer columns.
  std::string name, suffix;
  if (info) {
    name = info->name;
    // A comma would split a comma-delimited line: it becomes ";" unless ";" is the delimiter.
    if (d != ";")
      name = xbase_text::replaceAll(name, ",", ";");
    // "Salix-hl" becomes the name "Salix" and the suffix "hl"; the hyphen is dropped with the
    // suffix.
    if (name.size() > kSuffixLength && name[name.size() - kSuffixLength - 1] == '-') {
      suffix = name.substr(name.size() - kSuffixLength);
      name.resize(name.size() - kSuffixLength - 1);
    }
  } else if (number < 0 && static_cast<size_t>(-number) <= m_unmatched.size()) {
    // -1 reads the first unmatched name, at index 0; the brackets set it apart from names of the
    // list.
    name = "[" + codepage::oemToAnsi(m_unmatched[static_cast<size_t>(-number - 1)]) + "]";
  } else {
    // A number that the list lacks stands in for its own name.
    name = std::to_string(number);
  }
  out += clean(name, d) + d + clean(suffix, d) + d;
  // One cell per relevé.
  const auto& cells = m_cells[row];
  // The cells are sorted by column, so one position moving forward serves the whole row.
  size_t next = 0;
  for (size_t c = 1; c <= m_columns; ++c) {
    std::string cell;
    if (next < cells.size() && cells[next].first == c)
      cell = xbase_text::trim(cells[next++].second);
    if (cell.empty() && layout.emptyAsPoint)
      cell = ".";
    out += clean(cell, d) + d;
  }
  const bool idTaxon = species.hasIdTaxon();
  out += clean(info && idTaxon ? info->identifier : std::to_string(number), d) + d;
  if (!layout.syntaxon) {
    std::string text;
    // A native name goes before the author; an empty one falls back to the author where the list
    // has authors.
    if (info && species.hasNativeNames() && !info->nativeName.empty())
      text = info->nativeName;
    else if (info && species.hasAuthors()) {
      text = info->author;
      // Keeps the part from the first equals sign on: "A = B" gives "= B".
      if (text.find(" = ") != std::string::npos)
        text = text.substr(text.find('='));
    }
    // No delimiter follows here, because the group and the ecological block each bring their own
    // in front. Without this text its column stays blank but keeps its place when one of them
    // follows.
    out += clean(text, d);
  }
  if (species.hasGroup())
    out += d + clean(info ? info->group : std::string(), d);
  if (!layout.eco.empty()) {
    out += d;
    for (const int field : layout.eco)
      out += clean(number > 0 ? xbase_text::trimLeft(species.ecoValue(number, field)) : std::string(), d) + d;
  }
  out += kEol;
}
