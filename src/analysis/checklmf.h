#pragma once
// The batch check of a monitoring-network database: species, header fields, plot size, regions, distances and permanent quadrats.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/xbase/xb_value.h"

class Meter;

// What the check looks at, and which findings it writes.
struct LmfCheckOptions
{
  bool errors = true;     // findings of level F ("Fout: ")
  bool warnings = true;   // findings of level W ("Waarschuwing: ")
  bool species = true;    // 1: species data
  bool geography = true;  // 2: the location against the regions
  bool distances = true;  // 3: distances within region and plot type
  bool quadrats = true;   // 4: the relevés of each permanent quadrat
  bool header = true;     // 5: header data
  std::string firstYear;  // only relevés whose DATE begins with a year not below it; empty: all
};

// Checks the relevés of the open database, which must follow the monitoring
// layout (false, nothing done, when it does not). Findings go to the message
// log in its monitoring layout; a few are corrected in the tables instead,
// where the user has the edit right (each corrected relevé's provenance is
// updated). Data-dictionary validators run quietly. False when stopped.
bool CHECKLMF_(Meter& progress, const LmfCheckOptions& options);

// The plot-size range in square metres of a plot type; nothing for an unknown type.
std::optional<std::pair<double, double>> plotSizeRange(const std::string& plotType);
// Whether an area fits the range of its plot type (an unknown type has no range to leave).
bool CHECKOPP(double area, const std::string& plotType);
// The day in the year (1 to 366) of a yyyymmdd date; 0 when it is no date.
int DAYINYEAR(const std::string& date);
// The current header record's values by field number (element 0 unused),
// texts in ANSI, as the validators read a form.
std::vector<XbValue> GETHABDATA();

// Installed at start-up: the atlas grid code of whole-kilometre national-grid
// coordinates, the key of the geography table. Without it the regions are not checked.
std::function<std::string(double x, double y)>& lmfGridCode();
