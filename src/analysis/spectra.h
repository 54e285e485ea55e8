#pragma once
// Ecological spectra: the selected relevés described by ecological parameters of their species, as class shares (nominal) or figures (numerical).

#include <functional>
#include <string>
#include <vector>

#include "analysis/chart_step.h"
#include "platform/xbase/xb_value.h"

class Meter;

// The options of the analysis, as the export dialog sets them.
struct SpectraOptions
{
  std::string folder;                 // with its trailing separator
  std::string file = "qdexport.del";
  bool overall = false;               // one row for all relevés instead of one per relevé
  std::vector<int> parameters;        // 1-based positions in the side table's field list
  bool numerical = false;
  bool stripNonNumerical = false;
  std::string title;

  // From the option array (1 folder, 2 file, 3 analysis 1 per relevé or 2
  // overall, 5 treat values as 1 nominal or 2 numerical, 6 strip, 7 title)
  // and the picked parameters.
  static SpectraOptions fromInfo(const std::vector<XbValue>& info, const std::vector<int>& parameters);
  // The folder followed by the file name trimmed on the right.
  std::string path() const;
};

// The nominal spectrum: one row per relevé (or one overall row) of class
// shares, and row 1, the alternative legend, one text per class.
struct SpectrumTable
{
  struct Row
  {
    std::string first;           // the relevé number in 6 characters, empty overall
    std::vector<double> shares;  // one per class
  };
  std::vector<std::string> classes;  // sorted by numeric value
  std::vector<std::string> legend;   // 15 blanks each at first
  std::vector<Row> rows;
  bool overall = false;
  // Rows marked in the dialog (indexes into rows), in the order of marking.
  std::vector<size_t> marked;
};

// The four figures of a list of values.
struct SpectraFigures
{
  double mean = 0;
  double deviation = 0;
  double median = 0;
  long number = 0;
};

// The text with every character outside "-.0123456789" removed; a decimal
// comma counts as a point.
std::string STRIPNONNUMERICALS(const std::string& text);
// Mean, standard deviation, median and number of the values. No values give
// four zeros; one value gives itself as mean and median, deviation 0, number 1.
SpectraFigures CALCULATE(std::vector<double> values);

// Reads the selected relevés and builds the spectrum: nominal, it is handed
// to the spectrum dialog; numerical, the figures are written to the file at
// once. Cancelling stops the reading; what was read is still used.
void EXP_SPECTRA(Meter& progress, const SpectraOptions& options);

// Whether the legend row may be used: when some class cells are filled and
// others empty the user is asked (default No); No gives false.
bool LEGENDOKE(const std::vector<std::string>& legend);
// Marks or unmarks a row of the table (index into rows).
void MARKSEL(SpectrumTable& table, size_t row);
// The file's text of a nominal spectrum: with a filled legend one column per
// legend name summing its classes, otherwise one per class; shares with two decimals.
std::string spectrumText(const SpectrumTable& table);
// Writes the spectrum to `file`, or with `chart` gives the chart to show
// (`current` is the grid's row, used when no row is marked). False when nothing was written.
bool SPECTRAEXPORT(const SpectrumTable& table, const std::string& file, bool chart, size_t current = 0,
                   AnalysisChart* drawn = nullptr, const std::string& caption = {});
// The chart rows {category, value per series} and the series names.
std::vector<GraRow> GETVALUES(const SpectrumTable& table, size_t current, std::vector<std::string>& seriesNames,
                              ChartStep& scale);

// Installed by the GUI: the spectrum dialog over a nominal spectrum, which
// exports or draws it. Without one the table is written to the file.
std::function<void(SpectrumTable& table, const SpectraOptions& options)>& spectraDialog();
