#include "releves/header_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "foundation/files/aside_file.h"
#include "foundation/ui/get_file.h"
#include "foundation/settings/global.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/office/write2excel.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_transform.h"
#include "releves/browse.h"
#include "releves/header_field.h"
#include "releves/header_walk.h"
#include "releves/releve_species.h"

namespace {

const char* const kEol = "\r\n";

bool numeric(char type) { return type == 'N' || type == 'F'; }

// A class key: its text, and the value it sorts by. Numbers and dates sort
// by value (9 before 10), texts by their bytes.
struct ClassKey
{
  std::string text;
  double value = 0;
  bool byValue = false;

  bool operator<(const ClassKey& other) const
  {
    if (byValue && other.byValue && value != other.value)
      return value < other.value;
    return text < other.text;
  }
};

ClassKey classKey(const HeaderField& field, const WorkArea& hab, int leading)
{
  const XbValue value = field.value(hab);
  ClassKey key;
  // A blank number or date is a class of its own, apart from 0.
  if (hab.holdsNoValue(field.name))
    return key;
  if (value.isText()) {
    const std::string text = xbase_text::trimRight(value.asText());
    key.text = leading > 0 ? xbase_text::trimRight(xbase_text::left(text, static_cast<size_t>(leading))) : text;
    return key;
  }
  key.text = xbpicture::valueText(value);
  if (value.isNumber()) {
    key.value = value.asNumber();
    key.byValue = true;
  } else if (value.isDate()) {
    key.value = static_cast<double>(value.asDate().dayNumber());
    key.byValue = true;
  }
  return key;
}

void add(StatisticsRow& row, double value)
{
  if (row.count == 0 || value < row.minimum)
    row.minimum = value;
  if (row.count == 0 || value > row.maximum)
    row.maximum = value;
  ++row.count;
  row.sum += value;
  row.sumSquares += value * value;
}

// Average and standard deviation. Rounding can make the variance of equal
// values a hair below 0; it is 0 then.
void finish(StatisticsRow& row)
{
  if (row.count == 0)
    return;
  const double n = static_cast<double>(row.count);
  row.average = row.sum / n;
  if (row.count == 1) {
    row.deviation = 0;
    return;
  }
  const double variance = (n * row.sumSquares - row.sum * row.sum) / (n * (n - 1));
  row.deviation = variance > 0 ? std::sqrt(variance) : 0;
}

// "@E" pictures: the number with points between thousands and a decimal comma.
std::string european(double value, int decimals)
{
  char plain[64];
  std::snprintf(plain, sizeof plain, "%.*f", decimals, xbase_text::round(value, decimals));
  std::string digits = plain;
  const bool negative = !digits.empty() && digits[0] == '-';
  if (negative)
    digits.erase(0, 1);
  const size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  const std::string fraction = point == std::string::npos ? std::string() : digits.substr(point + 1);
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3)
    whole.insert(static_cast<size_t>(at), ".");
  return (negative ? "-" : "") + whole + (fraction.empty() ? "" : "," + fraction);
}

// A figure of the export: whole numbers without decimals, others with two.
std::string plainNumber(double value)
{
  char text[64];
  const double rounded = xbase_text::round(value, 2);
  if (rounded == std::floor(rounded))
    std::snprintf(text, sizeof text, "%.0f", rounded);
  else
    std::snprintf(text, sizeof text, "%.2f", rounded);
  return text;
}

std::string lowerExtension(const std::string& file)
{
  const size_t dot = file.find_last_of('.');
  const size_t slash = file.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return {};
  return codepage::lower(file.substr(dot));
}

// The value of the item for the current relevé; nothing for a blank field.
std::optional<double> itemValue(const StatisticsRequest& request, WorkArea& hab, WorkArea* abu)
{
  if (request.field == 0)
    return abu ? ReleveSpecies::distinctCount(*abu, static_cast<long>(hab.getDouble("RELEVE_NR"))) : 0;
  if (hab.isBlank(request.field - 1))
    return std::nullopt;
  return hab.getDouble(request.field - 1);
}

// Puts "hab" back on `recno` and scopes "abu" to that relevé, as the browse keeps them.
void restorePlace(WorkArea& hab, WorkArea* abu, uint32_t recno)
{
  hab.goTo(recno);
  if (BROWSE* browse = OBROWSE()) {
    browse->RefreshAbu();
    return;
  }
  if (abu) {
    const std::string key = ReleveSpecies::key(static_cast<long>(hab.getDouble("RELEVE_NR")));
    abu->setScope(key, key);
    abu->goTop();
  }
}

} // namespace

std::vector<std::pair<int, std::string>> statisticsItems()
{
  std::vector<std::pair<int, std::string>> items;
  if (WorkArea* hab = Workspace::instance().area("hab"))
    for (int n = 2; n <= static_cast<int>(hab->fields().size()); ++n)
      if (numeric(hab->fields()[static_cast<size_t>(n - 1)].type))
        items.emplace_back(n, HeaderField::of(*hab, n).caption);
  items.emplace_back(0, "Number of species");
  return items;
}

std::vector<std::pair<int, std::string>> statisticsClassItems()
{
  std::vector<std::pair<int, std::string>> items;
  if (WorkArea* hab = Workspace::instance().area("hab"))
    for (int n = 2; n <= static_cast<int>(hab->fields().size()); ++n)
      items.emplace_back(n, HeaderField::of(*hab, n).caption);
  return items;
}

bool statisticsClassIsText(int field)
{
  WorkArea* hab = Workspace::instance().area("hab");
  return hab && field >= 1 && field <= static_cast<int>(hab->fields().size()) &&
         hab->fields()[static_cast<size_t>(field - 1)].type == 'C';
}

bool STATISTICS_(Meter& progress, const StatisticsRequest& request, std::vector<StatisticsRow>& rows)
{
  rows.clear();
  WorkArea* hab = Workspace::instance().area("hab");
  WorkArea* abu = Workspace::instance().area("abu");
  if (!hab)
    return false;
  const uint32_t current = hab->recno();
  if (abu)
    abu->clearScope();
  const bool grouped = request.group && request.classField >= 1;
  const HeaderField classField = grouped ? HeaderField::of(*hab, request.classField) : HeaderField{};
  const int leading = classField.type == 'C' ? std::max(0, request.leading) : 0;
  StatisticsRow whole;
  whole.name = request.caption;
  std::map<ClassKey, StatisticsRow> classes;
  const bool finished = walkHeader(*hab, progress, [&] {
    const std::optional<double> value = itemValue(request, *hab, abu);
    if (!value)
      return;
    if (!grouped) {
      add(whole, *value);
      return;
    }
    const ClassKey key = classKey(classField, *hab, leading);
    StatisticsRow& row = classes[key];
    row.name = key.text;
    add(row, *value);
  });
  if (grouped)
    for (auto& [key, row] : classes)
      rows.push_back(row);
  else
    rows.push_back(whole);
  for (StatisticsRow& row : rows)
    finish(row);
  restorePlace(*hab, abu, current);
  return finished;
}

std::vector<std::string> FLDINFO(const std::vector<StatisticsRow>& rows, size_t row)
{
  if (row >= rows.size())
    return {};
  const StatisticsRow& r = rows[row];
  return {r.name,
          european(static_cast<double>(r.count), 0),
          european(r.minimum, 2),
          european(r.maximum, 2),
          european(r.sum, 2),
          european(r.average, 2),
          european(r.deviation, 2)};
}

std::vector<std::vector<std::string>> statisticsCells(const std::vector<StatisticsRow>& rows)
{
  std::vector<std::vector<std::string>> cells = {
      {"Name", "Number", "Minimum", "Maximum", "Sum", "Average", "Std_deviation"}};
  for (const StatisticsRow& r : rows)
    cells.push_back({r.name, plainNumber(static_cast<double>(r.count)), plainNumber(r.minimum),
                     plainNumber(r.maximum), plainNumber(r.sum), plainNumber(r.average), plainNumber(r.deviation)});
  return cells;
}

std::string statisticsText(const std::vector<StatisticsRow>& rows)
{
  const std::vector<std::vector<std::string>> cells = statisticsCells(rows);
  std::vector<size_t> widths(cells.front().size(), 0);
  for (const auto& line : cells)
    for (size_t c = 0; c < line.size(); ++c)
      widths[c] = std::max(widths[c], line[c].size() + 1);
  auto right = [](const std::string& text, size_t width) { return std::string(width - text.size(), ' ') + text; };
  std::string text, dashes;
  for (size_t c = 0; c < widths.size(); ++c) {
    const std::string& heading = cells.front()[c];
    text += c == 0 ? heading + std::string(widths[c] - heading.size(), ' ') : right(heading, widths[c]);
    dashes += " " + std::string(widths[c] - 1, '-');
  }
  text += kEol + dashes + kEol;
  for (size_t r = 1; r < cells.size(); ++r) {
    for (size_t c = 0; c < widths.size(); ++c)
      text += right(cells[r][c], widths[c]);
    text += kEol;
  }
  return text;
}

bool writeStatistics(const std::vector<StatisticsRow>& rows, const std::string& file)
{
  const std::string extension = lowerExtension(file);
  // The file dialog offers ".xls"; a typed ".xlsx" is a workbook as well.
  if (extension == ".xls" || extension == ".xlsx") {
    std::string text;
    for (const auto& line : statisticsCells(rows)) {
      for (size_t c = 0; c < line.size(); ++c)
        text += (c ? "\t" : "") + line[c];
      text += kEol;
    }
    return WRITE2EXCEL(file, text);
  }
  AsideFile out(file, "Unable to create ");
  if (!out.isOpen())
    return false;
  out.stream() << statisticsText(rows);
  return out.commit();
}

void EXPORT_STATISTICS(const std::vector<StatisticsRow>& rows)
{
  const GLOBAL* g = OGLOBAL();
  const std::string file = GETFILE("Text files (*.txt) |*.txt|Excel file (*.xls) |*.xls|", "Save statistics as...",
                                   g ? g->cExportDir : std::string());
  if (!file.empty())
    writeStatistics(rows, file);
}
