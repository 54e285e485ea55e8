#pragma once
// Longitude and latitude values as the header fields hold them, decimal degrees or degree texts of two-digit pairs, read and written one way for every reader.

#include <optional>
#include <string>

namespace degree_values {

// The largest longitude and latitude a position can have, either sign.
constexpr double kLongitudeLimit = 180;
constexpr double kLatitudeLimit = 90;

// A stored value that is decimal degrees: a whole number with a decimal
// point ("52.083333", "-33.9", " 5.5 "). Nothing for any other text: degree
// texts ("521536", "52-15-36", "52 15 36", "52.15.36") and empty ones.
std::optional<double> decimalDegrees(const std::string& value);

// Degrees in characters 1-2, minutes in 3-4 and seconds in 5-6 of a degree
// text; characters it lacks count 0.
double fromPairs(const std::string& text);

// Whether `value` is a number within +-limit.
bool within(double value, double limit);

// Whole degrees, minutes and seconds of decimal degrees, each cut (not
// rounded) after rounding to 1e-9, so that 52.26 gives 52 15 36.
struct Parts
{
  bool negative = false;
  long degrees = 0;
  long minutes = 0;
  long seconds = 0;
};
Parts partsOf(double decimalDegrees);

// The parts as two-digit texts, each followed by its mark ("05-30-00" with
// "-", "-" and nothing), "-" in front of a negative value.
std::string written(double decimalDegrees, const std::string& afterDegrees, const std::string& afterMinutes,
                    const std::string& afterSeconds);
// The parts joined by `separator`: written(value, separator, separator, "").
std::string joined(double decimalDegrees, const std::string& separator);

} // namespace degree_values
