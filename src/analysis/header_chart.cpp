/*
 * Turns the selected relevés into a chart or text file of one header item against another.
 * GRAPHICS() drives the work: collect() walks the selection, reads X and Y through ITEM() and sums
 * them in a map keyed by the X text, and INTERVAL() may then gather the rows into classes. Until
 * that step y holds a sum and `valued` the number of Y values in it; afterwards y is a mean. When
 * X and Y are the same item, the chart counts relevés instead. Values come from the current record
 * of the work area "hab", so ITEM() depends on where the walker stands.
 */
#include "analysis/header_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "foundation/files/aside_file.h"
#include "foundation/ui/get_file.h"
#include "foundation/settings/global.h"
#include "foundation/files/option_slots.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "platform/xbase/xb_std_functions.h"
#include "releves/releve_species.h"
#include "releves/selection_walker.h"

namespace {

const char* const kEol = "\r\n";
const char* const kSpeciesCountItem = "NR_OF_SPEC";
// Up to 50 rows are drawn at once; from 51 on GRAPHICS() asks first.
constexpr size_t kMostRowsWithoutAsking = 50;

// What the chart needs of one item of the list.
struct Item
{
  std::string name;
  char type = 'C';
  int width = 0;
  int decimals = 0;
  std::string label;
};

// Reads the item at a position counted from 1. Outside the list it gives a nameless text item of
// width 0, so callers need no check of their own.
Item itemAt(const DictGroup& items, int position)
{
  Item item;
  if (position < 1 || position > static_cast<int>(items.size()))
    return item;
  const DictEntry& e = items[static_cast<size_t>(position - 1)];
  auto text = [&](int pos) {
    const XbValue& v = dict::at(e, pos);
    return v.isText() ? xbase_text::trim(v.asText()) : std::string();
  };
  auto number = [&](int pos) {
    const XbValue& v = dict::at(e, pos);
    return v.isNumber() ? static_cast<int>(v.asNumber()) : 0;
  };
  item.name = codepage::upper(text(dict::kFieldName));
  const std::string type = text(dict::kFieldType);
  item.type = type.empty() ? 'C' : type[0];
  item.width = number(dict::kFieldLen);
  item.decimals = number(dict::kFieldDec);
  item.label = text(dict::kCaption);
  if (item.label.empty())
    item.label = item.name;
  return item;
}

bool numericType(char type) { return type == 'N' || type == 'F'; }

std::string fixed(double value, int width, int decimals)
{
  std::string out;
  xbnum::appendFixed(out, value, width, decimals);
  return out;
}

// Text is read as a number by val(), and anything else counts as 0. collect() leaves out nil
// values beforehand, so a blank Y doesn't enter a mean as 0.
double numericValue(const XbValue& value)
{
  if (value.isNumber())
    return value.asNumber();
  if (value.isText())
    return xbase_text::val(value.asText());
  return 0;
}

// The X text of a value: a number in the item's width and decimals, a text padded to the width.
std::string xText(const XbValue& value, const Item& item)
{
  // A blank number is an empty X of its own, apart from 0.
  if (numericType(item.type) && value.isNil())
    return std::string(static_cast<size_t>(std::max(0, item.width)), ' ');
  if (numericType(item.type))
    return fixed(numericValue(value), item.width, item.decimals);
  std::string text;
  if (value.isText())
    text = value.asText();
  else if (value.isDate())
    text = value.asDate().dtos();
  else if (value.isLogical())
    text = value.asLogical() ? "T" : "F";
  // The length is the item's width or, if larger, that of the text without its trailing blanks, so
  // a text longer than its declared width isn't cut and distinct values don't fall under one key.
  return xbase_text::padRight(text, std::max(item.width, static_cast<int>(xbase_text::trimRight(text).size())));
}

// The working table: rows by their X text.
using WorkTable = std::map<std::string, HeaderChartRow>;

// Collects the selected relevés into `table`; false when cancelled.
bool collect(Meter& progress, const HeaderChartOptions& o, const DictGroup& items, WorkTable& table)
{
  const Item x = itemAt(items, o.xPos);
  const Item y = itemAt(items, o.yPos);
  // Equal positions ask for a frequency: each relevé then adds 1 to y.
  const bool frequency = o.xPos == o.yPos;
  // Counting species goes through the species table for each relevé, so it is done only when an
  // axis asks for it.
  const bool needCount = x.name == kSpeciesCountItem || y.name == kSpeciesCountItem;
  progress.setText("Collecting data...");
  SelectionWalker walker(&progress);
  return walker.walkFound([&](const SelectedReleve& row, WorkArea&, WorkArea& abu, bool) {
    int count = 0;
    if (needCount) {
      abu.clearScope();
      count = ReleveSpecies::distinctCount(abu, row.releveNr);
    }
    const XbValue xValue = ITEM(o.xPos, items, count);
    if (o.exclude && xbstd::empty(xValue))
      return;
    const std::string key = xText(xValue, x);
    HeaderChartRow& r = table[key];
    r.x = key;
    ++r.nr;
    const XbValue y = frequency ? XbValue::number(1) : ITEM(o.yPos, items, count);
    // `nr` counts every relevé of this X, `valued` only those with a Y. With Y values 4, blank and
    // 6 the row holds nr 3, valued 2 and sum 10, which later gives the mean 5.
    if (!y.isNil()) {
      r.y += numericValue(y);
      ++r.valued;
    }
  });
}

// The class bounds as text: right-aligned in `width`, never cut.
std::string boundText(double value, int width)
{
  const std::string text = xbase_text::numberText(value, 4);
  // The length is compared first because width - text.size() is unsigned and would wrap to a huge
  // count for a longer text.
  return text.size() >= static_cast<size_t>(width) ? text : std::string(width - text.size(), ' ') + text;
}

bool multipleOf(double value, double step)
{
  // The tolerance is needed because decimal steps aren't exact in binary: 0.3 / 0.1 comes out just
  // under 3.
  const double ratio = value / step;
  return std::fabs(ratio - std::round(ratio)) < 1e-9;
}

// The first lower bound of the classes, or nothing when the interval does not fit.
std::optional<double> firstBound(double lowest, double highest, double w, bool numericX)
{
  // The search for a round bound moves in steps p finer than the class width: 1 for widths above
  // 1, 0.1 for widths above 0.1 up to 1, and so on down to 0.001.
  double p = 1;
  int decimals = 0;
  if (w <= 0.01)
    p = 0.001, decimals = 3;
  else if (w <= 0.1)
    p = 0.01, decimals = 2;
  else if (w <= 1)
    p = 0.1, decimals = 1;
  // Example with lowest 3 and width 5: for a numeric X, start becomes -2 and climbs to 0, the
  // first multiple of 5; for a text X it climbs from 3 to 5.
  double start = xbase_text::round(lowest, decimals);
  if (numericX)
    start -= w;
  // Never more than one class width upwards.
  for (double moved = 0; !multipleOf(start, w) && moved + p <= w + 1e-9; moved += p)
    start = xbase_text::round(start + p, decimals);
  // For a text X with values from 3 to 4 and width 5, start reaches 5, beyond the highest value,
  // so the interval is refused.
  if (start > highest + 1e-9)
    return std::nullopt;
  if (numericX) {
    if (lowest < start - w / 2)
      start -= p;
    // Half a width down puts the multiples in the middle of the classes: start 0 with width 5
    // becomes -2.5, so the classes centre on 0, 5, 10.
    start -= w / 2;
  } else {
    // For a text X the multiples are the bounds themselves: 5 goes back to 0, and the lowest value
    // 3 falls in the class 0 to 5.
    start -= w;
  }
  return start;
}

} // namespace

// Reads the options from numbered slots, with a default for each that is missing. Without an
// interval it is 0, which means no classes; with both positions missing, X and Y are both item 1,
// which makes a frequency chart.
HeaderChartOptions HeaderChartOptions::fromInfo(const std::vector<XbValue>& info)
{
  HeaderChartOptions o;
  o.title = xbase_text::trim(option_slots::text(info, 2));
  o.xPos = option_slots::number(info, 3, 1);
  o.sort = option_slots::flag(info, 4, true);
  o.exclude = option_slots::flag(info, 5, true);
  const XbValue& interval = option_slots::at(info, 6);
  o.interval = interval.isNumber() ? interval.asNumber() : 0;
  o.yPos = option_slots::number(info, 7, 1);
  o.draw = option_slots::flag(info, 8, true);
  return o;
}

// Gives an item's value for the current "hab" record. A real field of that name comes first,
// converted by the table's own field type and not the dictionary's; only then come the date parts
// and the species count. Any other name gives 0 or blanks according to the item's type.
XbValue ITEM(int position, const DictGroup& items, int speciesCount)
{
  const Item item = itemAt(items, position);
  const WorkArea* hab = Workspace::instance().area("hab");
  const int field = hab ? hab->fieldIndex(item.name) : -1;
  if (hab && field >= 0) {
    switch (hab->fields()[static_cast<size_t>(field)].type) {
    case 'N':
    // A blank number stays nil, so xText() can give it an X of its own and collect() can leave it
    // out of the mean.
    case 'F': return hab->isBlank(field) ? XbValue() : XbValue::number(hab->getDouble(field));
    case 'D': return XbValue::date(hab->getDate(field));
    case 'L': return XbValue::logical(hab->getBool(field));
    default: return XbValue::text(codepage::oemToAnsi(hab->getString(field)));
    }
  }
  if (item.name == "_YEAR_" || item.name == "_MONTH_" || item.name == "_DAY_") {
    const std::string date = hab && hab->fieldIndex("DATE") >= 0 ? hab->getString("DATE") : std::string();
    // The offsets fit a date written as year, month, day: "19980615" gives "1998", "06" and "15".
    // A missing or short date gives blanks of the same length.
    const size_t from = item.name == "_YEAR_" ? 0 : item.name == "_MONTH_" ? 4 : 6;
    const size_t length = item.name == "_YEAR_" ? 4 : 2;
    return XbValue::text(xbase_text::padRight(date.size() > from ? date.substr(from, length) : "", static_cast<int>(length)));
  }
  if (item.name == kSpeciesCountItem)
    return XbValue::number(speciesCount);
  return numericType(item.type) ? XbValue::number(0) : XbValue::text(std::string(static_cast<size_t>(std::max(0, item.width)), ' '));
}

bool INTERVAL(std::vector<HeaderChartRow>& rows, double interval, bool numericX, int xWidth, bool frequency)
{
  // Rows with a blank X have no place on the number scale, so they are kept apart and put
  // unclassed in front of the classes.
  std::vector<HeaderChartRow> valued, emptyX;
  for (const HeaderChartRow& r : rows)
    (xbase_text::trim(r.x).empty() ? emptyX : valued).push_back(r);
  if (valued.empty() || interval <= 0)
    return true;
  // The range over every row: text X values do not come in the order of their numbers.
  double lowest = xbase_text::val(valued.front().x), highest = lowest;
  for (const HeaderChartRow& r : valued) {
    lowest = std::min(lowest, xbase_text::val(r.x));
    highest = std::max(highest, xbase_text::val(r.x));
  }
  const std::optional<double> first = firstBound(lowest, highest, interval, numericX);
  if (!first) {
    ui().stop("Interval NOT correct");
    return false;
  }
  const int boundWidth = xWidth + (numericX ? 1 : 0);
  std::vector<HeaderChartRow> classes = emptyX;
  const size_t firstClass = classes.size();
  std::vector<double> lower;
  // Classes are added until the lower bound passes the highest value, so the last one holds it.
  // Empty classes in between are kept, which leaves no gaps in the axis.
  for (double start = *first; start <= highest + 1e-9; start += interval) {
    lower.push_back(start);
    HeaderChartRow c;
    // A numeric X is labelled with the class middle, so -2.5 to 2.5 becomes 0; a text X shows both
    // bounds.
    c.x = numericX ? xbase_text::numberText((start + start + interval) / 2, 4)
                   : boundText(start, boundWidth) + "-" + boundText(start + interval, boundWidth);
    classes.push_back(c);
  }
  for (const HeaderChartRow& r : valued) {
    const double value = xbase_text::val(r.x);
    // The class whose lower bound is the last not above the value.
    const auto at = std::upper_bound(lower.begin(), lower.end(), value + 1e-9);
    // A value under the first bound belongs to no class. Otherwise, with bounds 0, 5 and 10, the
    // value 5 finds 10 as the first bound above it and goes to the class before, 5 to 10.
    if (at == lower.begin())
      continue;
    HeaderChartRow& c = classes[firstClass + static_cast<size_t>(at - lower.begin() - 1)];
    c.nr += r.nr;
    c.y += frequency ? static_cast<double>(r.nr) : r.y;
    c.valued += r.valued;
  }
  // The sums are divided only after all rows are in, by the count of Y values, so a class's mean
  // weighs each relevé equally. The blank-X rows in front still hold sums and are divided here
  // too.
  if (!frequency)
    for (HeaderChartRow& c : classes)
      c.y = c.valued > 0 ? c.y / static_cast<double>(c.valued) : 0;
  // The caller's rows are replaced only at the end, so a refused interval leaves them as they
  // were.
  rows = std::move(classes);
  return true;
}

// Writes a heading and one line per row, with a tab after each of the two fields and y to two
// decimals. It returns false when the file can't be opened or commit() fails.
bool EXPORTDATA(const std::vector<HeaderChartRow>& rows, const std::string& file)
{
  WaitCursor wait;
  AsideFile out(file);
  if (!out.isOpen())
    return false;
  out.stream() << "X\tY_01\t" << kEol;
  char y[64];
  for (const HeaderChartRow& r : rows) {
    std::snprintf(y, sizeof y, "%.2f", xbase_text::round(r.y, 2));
    out.stream() << xbase_text::trimRight(r.x) << '\t' << y << '\t' << kEol;
  }
  return out.commit();
}

std::vector<GraRow> GETVALUES(const std::vector<HeaderChartRow>& rows, ChartStep& scale)
{
  std::vector<GraRow> values;
  for (const HeaderChartRow& r : rows)
    values.push_back({xbase_text::trim(r.x), r.y});
  // The axis step is taken from the largest value, so the values must be complete first.
  scale = chartStep(largestValue(values));
  return values;
}

// Returns a chart only when there is one to draw. Nothing comes back after a cancelled walk, an
// empty result, a refused interval or a "no" to the question, and also after an export, where the
// file is the result.
std::optional<AnalysisChart> GRAPHICS(Meter& progress, const HeaderChartOptions& o, const DictGroup& items)
{
  const std::string caption = xbase_text::trim(o.title).empty() ? "Header data analysis" : xbase_text::trim(o.title);
  const bool frequency = o.xPos == o.yPos;
  const Item x = itemAt(items, o.xPos);
  WorkTable table;
  const bool complete = collect(progress, o, items, table);
  progress.setText("");
  if (!complete)
    return std::nullopt;
  if (table.empty()) {
    ui().alert("No values for the X-axis");
    return std::nullopt;
  }
  std::vector<HeaderChartRow> rows;
  // The map hands out its rows in the order of their X texts, which becomes the order on the axis.
  for (auto& [key, row] : table)
    rows.push_back(row);
  progress.setText("Classifying data...");
  bool classed = true;
  if (o.interval > 0)
    classed = INTERVAL(rows, o.interval, numericType(x.type), x.width, frequency);
  else if (!frequency)
    for (HeaderChartRow& r : rows)
      r.y = r.valued > 0 ? r.y / static_cast<double>(r.valued) : 0;
  progress.setText("");
  if (!classed)
    return std::nullopt;
  if (!o.draw) {
    const GLOBAL* g = OGLOBAL();
    const std::string file =
        GETFILE("Delimited text files (*.del)|*.del|", "Save as...", g ? g->cExportDir : std::string());
    if (!file.empty())
      EXPORTDATA(rows, file);
    return std::nullopt;
  }
  // The question comes after the classing, as an interval may have brought hundreds of X values
  // under the limit. An export has already returned above and isn't asked about.
  if (rows.size() > kMostRowsWithoutAsking &&
      !ui().yesNo("There are more than 50 (" + std::to_string(rows.size()) + ") X-values\n" +
                  "Would you like to continue? (or to make a smaller selection " +
                  "or define a larger interval for the X-axis values"))
    return std::nullopt;
  AnalysisChart chart;
  chart.caption = caption;
  chart.rows = GETVALUES(rows, chart.scale);
  if (frequency) {
    chart.title = "Frequency '" + x.label + "'";
    chart.subTitle = "Number";
  } else {
    chart.title = x.label;
    chart.subTitle = itemAt(items, o.yPos).label;
  }
  return chart;
}
