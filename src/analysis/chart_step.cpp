/*
 * Finds the largest magnitude among a chart's rows and turns such a magnitude into a tick step
 * with a label picture to match.
 */
#include "analysis/chart_step.h"

#include <algorithm>
#include <cmath>
#include <variant>

namespace {

// The whole-number places of a picture for values up to `largest`, in groups of three.
std::string wholePlaces(double largest)
{
  int digits = 6;
  // For 1,500,000 the count stops at 7 and the picture is 9,999,999; beyond 15 digits it grows no
  // further.
  while (digits < 15 && largest >= std::pow(10.0, digits))
    ++digits;
  std::string places;
  for (int i = 0; i < digits; ++i) {
    if (i > 0 && (digits - i) % 3 == 0)
      places += ',';
    places += '9';
  }
  return places;
}

} // namespace

ChartStep chartStep(double largest)
{
  const double m = std::fabs(largest);
  ChartStep out;
  if (m <= 10)
    out.step = 1;
  else if (m <= 20)
    out.step = 2;
  else if (m <= 50)
    out.step = 5;
  else if (m <= 100)
    out.step = 10;
  else {
    double limit = 125;
    out.step = 12.5;
    // For 300 the pair goes from 125 and 12.5 over 250 and 25 to 500 and 50.
    while (m > limit) {
      limit *= 2;
      out.step *= 2;
    }
  }
  const std::string whole = wholePlaces(m);
  if (out.step == 1 || m >= 1000)
    out.picture = whole + ".99";
  else if (out.step != std::floor(out.step))
    out.picture = whole + ".9";
  else
    out.picture = whole;
  return out;
}

double largestValue(const std::vector<GraRow>& rows)
{
  double largest = 0;
  for (const GraRow& row : rows)
    for (size_t i = 1; i < row.size(); ++i)
      if (const double* value = std::get_if<double>(&row[i]))
        largest = std::max(largest, std::fabs(*value));
  return largest;
}
