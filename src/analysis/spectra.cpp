/*
 * Turns the ecological parameter values of the species in the selected relevés into either a table
 * of class shares or a set of statistical figures. EXP_SPECTRA runs the whole path: readSelection
 * gathers the values per taxon, then the numerical branch writes the figures to the file at once,
 * while the nominal branch builds a SpectrumTable and hands it to the installed dialog or straight
 * to SPECTRAEXPORT. The table carries the legend and the marked rows between later calls;
 * spectrumText and GETVALUES both derive their columns from it through legendNames and
 * categoryValues, so file and chart group the classes alike.
 */
#include "analysis/spectra.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "foundation/files/aside_file.h"
#include "foundation/files/option_slots.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/layer_combination.h"
#include "releves/releve_species.h"
#include "releves/selection_walker.h"
#include "species/flora.h"

namespace {

const char* const kEol = "\r\n";
constexpr size_t kLegendWidth = 15;

// The values of one taxon of a relevé, one per chosen parameter (empty when none).
using TaxonValues = std::vector<std::string>;

struct ReadReleve
{
  long number = 0;
  // Set once a taxon has been read, even if all its values are empty; the numerical file uses it
  // to decide whether the relevé gets a row.
  bool hasSpecies = false;
  std::vector<TaxonValues> taxa;
};

std::string number6(long n)
{
  char text[16];
  std::snprintf(text, sizeof text, "%6ld", n);
  return text;
}

std::string twoDecimals(double value)
{
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", xbase_text::round(value, 2));
  return text;
}

// The valid taxa of the relevé `hab` stands on, each once whatever its layers.
std::vector<int> taxaOf(WorkArea& abu, long releveNr, FLORA* flora)
{
  // Only the species numbers of the records are used here, so the reader gets an empty scale list.
  static const CoverScaleList kNoScales;
  TCOVER scale(kNoScales);
  std::vector<int> taxa;
  for (const SpeciesRecord& r : ReleveSpecies::read(abu, releveNr, scale)) {
    // The number is mapped before the duplicate test, so records that differ only in layer, or
    // whose numbers map to the same valid number, count as one taxon. Without a flora the recorded
    // number is used.
    const int valid = flora ? flora->ValidNr(r.species) : r.species;
    if (std::find(taxa.begin(), taxa.end(), valid) == taxa.end())
      taxa.push_back(valid);
  }
  return taxa;
}

// Reads the selected relevés; false when the reading was cancelled.
bool readSelection(Meter& progress, const SpectraOptions& o, std::vector<ReadReleve>& read)
{
  FLORA* flora = OFLORA();
  SpeciesCodeSource& codes = currentSpeciesCodes();
  SelectionWalker walker(&progress);
  return walker.walkFound([&](const SelectedReleve& row, WorkArea&, WorkArea& abu, bool) {
    abu.clearScope();
    ReadReleve releve;
    releve.number = row.releveNr;
    for (const int taxon : taxaOf(abu, row.releveNr, flora)) {
      releve.hasSpecies = true;
      TaxonValues values;
      for (const int parameter : o.parameters) {
        std::string value = xbase_text::trim(codes.ecoValue(taxon, parameter).value_or(std::string()));
        // A value without any digit, sign or point becomes empty here and so drops out of both the
        // classes and the figures.
        if (o.stripNonNumerical)
          value = STRIPNONNUMERICALS(value);
        // Empty values are kept as well, which gives each taxon one slot per parameter; the code
        // that uses them has to skip the empty ones.
        values.push_back(value);
      }
      releve.taxa.push_back(std::move(values));
    }
    read.push_back(std::move(releve));
  });
}

SpectrumTable nominalTable(const std::vector<ReadReleve>& read, bool overall)
{
  SpectrumTable table;
  table.overall = overall;
  // The classes are collected in a pass of their own, because the share vectors below need the
  // final number and order of classes.
  for (const ReadReleve& r : read)
    for (const TaxonValues& taxon : r.taxa)
      for (const std::string& value : taxon)
        if (!value.empty() && std::find(table.classes.begin(), table.classes.end(), value) == table.classes.end())
          table.classes.push_back(value);
  // Classes with the same numeric value but different text stay separate and keep the order in
  // which they were first met.
  std::stable_sort(table.classes.begin(), table.classes.end(),
                   [](const std::string& a, const std::string& b) { return xbase_text::val(a) < xbase_text::val(b); });
  table.legend.assign(table.classes.size(), std::string(kLegendWidth, ' '));
  const std::vector<double> zeros(table.classes.size(), 0.0);
  if (overall)
    table.rows.push_back({"", zeros});
  for (const ReadReleve& r : read) {
    if (!overall)
      table.rows.push_back({number6(r.number), zeros});
    // Overall, this is the single row added before the loop, so all relevés add to it; otherwise
    // it is the row just added for this relevé.
    std::vector<double>& shares = table.rows.back().shares;
    for (const TaxonValues& taxon : r.taxa) {
      const long filled = std::count_if(taxon.begin(), taxon.end(), [](const std::string& v) { return !v.empty(); });
      for (const std::string& value : taxon) {
        if (value.empty())
          continue;
        const auto at = std::find(table.classes.begin(), table.classes.end(), value);
        // A taxon with at least one value adds 1 in total, split over its filled values. The
        // values "3", "3", "5" and "" give 2/3 to class 3 and 1/3 to class 5. The row therefore
        // sums to its number of taxa with values, not to 1 or 100.
        shares[static_cast<size_t>(at - table.classes.begin())] += 1.0 / static_cast<double>(filled);
      }
    }
  }
  return table;
}

// Every non-empty value of the relevé's taxa, as a number.
void numbersOf(const ReadReleve& r, std::vector<double>& values)
{
  for (const TaxonValues& taxon : r.taxa)
    for (const std::string& value : taxon)
      if (!value.empty())
        values.push_back(xbase_text::val(value));
}

std::string figuresLine(const std::string& first, const SpectraFigures& f)
{
  return xbase_text::trimLeft(first) + "\t" + twoDecimals(f.mean) + "\t" + twoDecimals(f.deviation) + "\t" +
         twoDecimals(f.median) + "\t" + std::to_string(f.number) + kEol;
}

// The numerical file: the headers, then the figures per relevé or overall.
std::string figuresText(const std::vector<ReadReleve>& read, bool overall)
{
  std::string text = std::string(overall ? "" : "Releve nr") + "\tMean\tStandard deviation\tMedian\tNr of observations" + kEol;
  std::vector<double> all;
  for (const ReadReleve& r : read) {
    // The values are pooled before anything is calculated, so the overall mean weighs each value
    // equally and is not a mean of relevé means.
    if (overall) {
      numbersOf(r, all);
      continue;
    }
    // A relevé without species records gets no row.
    if (!r.hasSpecies)
      continue;
    std::vector<double> values;
    numbersOf(r, values);
    text += figuresLine(number6(r.number), CALCULATE(values));
  }
  // This row is written even when nothing was read; the figures are then zeros.
  if (overall)
    text += figuresLine("", CALCULATE(all));
  return text;
}

bool writeFile(const std::string& file, const std::string& text)
{
  WaitCursor wait;
  {
    AsideFile out(file, [](const std::string& path) { ui().stop("Unable to create '" + path + "'"); });
    if (!out.isOpen())
      return false;
    out.stream() << text;
    if (!out.commit())
      return false;
  }
  ui().info("Export file '" + file + "' created");
  return true;
}

// The legend names in order of first appearance, and per class the 1-based
// number of its name (0: the class is left out). Empty names: no legend in use.
std::vector<std::string> legendNames(const SpectrumTable& table, std::vector<size_t>& classToName)
{
  std::vector<std::string> names;
  classToName.assign(table.classes.size(), 0);
  for (size_t c = 0; c < table.legend.size() && c < table.classes.size(); ++c) {
    // The legend "wet", "", "wet", "dry" gives the names wet and dry and the numbers 1, 0, 1, 2.
    // Comparing trimmed texts makes the padding of the cells irrelevant.
    const std::string name = xbase_text::trim(table.legend[c]);
    if (name.empty())
      continue;
    auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end())
      at = names.insert(names.end(), name);
    classToName[c] = static_cast<size_t>(at - names.begin()) + 1;
  }
  return names;
}

// The values of a row by category: the class shares, or per legend name the sum of its classes.
std::vector<double> categoryValues(const SpectrumTable::Row& row, const std::vector<std::string>& names,
                                   const std::vector<size_t>& classToName)
{
  if (names.empty())
    return row.shares;
  std::vector<double> sums(names.size(), 0.0);
  // The numbers in classToName are 1-based, hence the minus one; classes with 0 add to no sum.
  for (size_t c = 0; c < row.shares.size() && c < classToName.size(); ++c)
    if (classToName[c] > 0)
      sums[classToName[c] - 1] += row.shares[c];
  return sums;
}

} // namespace

SpectraOptions SpectraOptions::fromInfo(const std::vector<XbValue>& info, const std::vector<int>& parameters)
{
  SpectraOptions o;
  o.folder = paths::withSlash(xbase_text::trim(option_slots::text(info, 1)));
  o.file = xbase_text::trimRight(option_slots::text(info, 2, o.file));
  // Both choices compare with 2, so any other number means per relevé here and nominal below. Slot
  // 4 is not read: the parameters come in as their own argument.
  o.overall = option_slots::number(info, 3, 1) == 2;
  o.parameters = parameters;
  o.numerical = option_slots::number(info, 5, 1) == 2;
  o.stripNonNumerical = option_slots::flag(info, 6);
  o.title = xbase_text::trim(option_slots::text(info, 7));
  return o;
}

std::string SpectraOptions::path() const { return folder + xbase_text::trimRight(file); }

std::string STRIPNONNUMERICALS(const std::string& text)
{
  std::string out;
  for (char c : text) {
    // The replacement has to come before the filter, which does not let a comma through. "<7,5x"
    // becomes "7.5".
    if (c == ',')
      c = '.';
    if (c == '-' || c == '.' || (c >= '0' && c <= '9'))
      out += c;
  }
  return out;
}

// Works on its own copy of the values, since the median needs them sorted. For 2, 4, 4, 10 the
// mean is 5, the median (4 + 4) / 2 = 4, the squared differences add up to 36, the variance is 36
// / 3 = 12 and the deviation about 3.46.
SpectraFigures CALCULATE(std::vector<double> values)
{
  SpectraFigures f;
  if (values.empty())
    return f;
  const double n = static_cast<double>(values.size());
  double sum = 0;
  for (double v : values)
    sum += v;
  f.mean = sum / n;
  f.number = static_cast<long>(values.size());
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  f.median = values.size() % 2 == 0 ? (values[mid - 1] + values[mid]) / 2 : values[mid];
  // A single value would make the divisor n - 1 zero, so its deviation stays 0.
  if (values.size() > 1) {
    double sumD = 0, sumD2 = 0;
    for (double v : values) {
      sumD += v - f.mean;
      sumD2 += (v - f.mean) * (v - f.mean);
    }
    // In exact arithmetic sumD is zero; subtracting its square over n corrects the rounding error
    // left in the mean.
    const double variance = (sumD2 - sumD * sumD / n) / (n - 1);
    // Rounding can leave a variance slightly below zero for nearly equal values, and the square
    // root of that would be NaN.
    f.deviation = variance > 0 ? std::sqrt(variance) : 0;
  }
  return f;
}

std::function<void(SpectrumTable& table, const SpectraOptions& options)>& spectraDialog()
{
  // One shared slot, empty until a dialog is assigned through the returned reference.
  static std::function<void(SpectrumTable&, const SpectraOptions&)> dialog;
  return dialog;
}

void EXP_SPECTRA(Meter& progress, const SpectraOptions& o)
{
  std::vector<ReadReleve> read;
  progress.setText("Scanning data...");
  readSelection(progress, o, read);
  progress.setText("Collecting data...");
  if (o.numerical) {
    const std::string text = figuresText(read, o.overall);
    progress.setText("");
    writeFile(o.path(), text);
    return;
  }
  SpectrumTable table = nominalTable(read, o.overall);
  progress.setText("");
  // Calling an empty std::function throws, so the slot is tested first. The dialog receives the
  // table by reference and may change its legend and marks.
  if (spectraDialog())
    spectraDialog()(table, o);
  else
    SPECTRAEXPORT(table, o.path(), false);
}

bool LEGENDOKE(const std::vector<std::string>& legend)
{
  const long filled = std::count_if(legend.begin(), legend.end(),
                                    [](const std::string& cell) { return !xbase_text::trim(cell).empty(); });
  // Nothing filled means no legend is used, and everything filled leaves no class out, so neither
  // needs the question. A legend without cells counts as the first case.
  if (filled == 0 || filled == static_cast<long>(legend.size()))
    return true;
  return ui().yesNo("Did you completely fill in the alternative legend at the first row ?\n"
                    "Classes allied to an empty cell will be ignored!",
                    Preset::No);
}

void MARKSEL(SpectrumTable& table, size_t row)
{
  if (row >= table.rows.size())
    return;
  // New marks go to the end, so the order of marking becomes the order of the series in the chart.
  // Unmarking and marking a row again moves it to the last place.
  const auto at = std::find(table.marked.begin(), table.marked.end(), row);
  if (at == table.marked.end())
    table.marked.push_back(row);
  else
    table.marked.erase(at);
}

std::string spectrumText(const SpectrumTable& table)
{
  std::vector<size_t> classToName;
  const std::vector<std::string> names = legendNames(table, classToName);
  const std::vector<std::string>& headers = names.empty() ? table.classes : names;
  // Without a legend the first column is headed "Releve nr" even overall.
  std::string text = names.empty() || !table.overall ? "Releve nr" : "";
  for (const std::string& h : headers)
    text += "\t" + h;
  text += kEol;
  for (const SpectrumTable::Row& row : table.rows) {
    text += xbase_text::trimLeft(row.first);
    for (const double value : categoryValues(row, names, classToName))
      text += "\t" + twoDecimals(value);
    text += kEol;
  }
  return text;
}

std::vector<GraRow> GETVALUES(const SpectrumTable& table, size_t current, std::vector<std::string>& seriesNames,
                              ChartStep& scale)
{
  std::vector<size_t> classToName;
  const std::vector<std::string> names = legendNames(table, classToName);
  const std::vector<std::string>& categories = names.empty() ? table.classes : names;
  std::vector<size_t> series = table.marked;
  // The grid's row stands in only when nothing is marked. If it lies outside the table too, the
  // chart rows hold categories without values.
  if (series.empty() && current < table.rows.size())
    series.push_back(current);
  seriesNames.clear();
  std::vector<std::vector<double>> values;
  // Marked indexes are used unchecked: MARKSEL admits only existing rows, so rows must not be
  // removed while marks remain.
  for (const size_t r : series) {
    seriesNames.push_back("Releve nr" + table.rows[r].first);
    values.push_back(categoryValues(table.rows[r], names, classToName));
  }
  std::vector<GraRow> rows(categories.size());
  // Turns the values around, from one list per series to one row per category. With two marked
  // rows a category becomes {name, value of the first, value of the second}.
  for (size_t c = 0; c < categories.size(); ++c) {
    GraRow& row = rows[c];
    row.resize(values.size() + 1);
    row[0] = categories[c];
    for (size_t v = 0; v < values.size(); ++v)
      row[v + 1] = values[v][c];
  }
  // The axis step follows from the largest value, so the rows must be complete by now.
  scale = chartStep(largestValue(rows));
  return rows;
}

bool SPECTRAEXPORT(const SpectrumTable& table, const std::string& file, bool chart, size_t current,
                   AnalysisChart* drawn, const std::string& caption)
{
  if (chart) {
    if (drawn) {
      *drawn = {};
      drawn->rows = GETVALUES(table, current, drawn->seriesNames, drawn->scale);
      drawn->caption = caption.empty() ? "Ecological spectrum" : caption;
      drawn->seriesInView = static_cast<int>(drawn->seriesNames.size());
    }
    // False here only says that no file was written; the chart is in `drawn` if the caller passed
    // one, and `file` goes unused.
    return false;
  }
  return writeFile(file, spectrumText(table));
}
