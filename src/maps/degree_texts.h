#pragma once
// LONGLATCONVERSION, DEC2LONG and DEC2LAT: longitude and latitude texts in the user's format read as decimal degrees, and degrees written as texts.

#include <optional>
#include <string>

#include "maps/coordinate_conversions.h"

// How the user writes longitude and latitude (ini section "User").
struct LongLatFormat
{
  int format = 1;           // "Format long/lat": 1 decimal or blank-separated, else by position
  std::string formatString; // "Formatstring long/lat": D, M, S and "." by position; empty: ddmmss
};

// The format the user chose: GLOBAL nFormatLongLat and the ini file's format string.
LongLatFormat currentLongLatFormat();

// The values as texts, trimmed (a number field's text keeps its decimals),
// read by `format` as {longitude, latitude} in decimal degrees; nothing when
// either text is empty or the result lies beyond +-180 or +-90. In the
// degrees-minutes-seconds formats a value with a decimal point is decimal
// degrees, unless the format string puts its own point there.
std::optional<LongLat> longLatConversion(const std::string& longitude, const std::string& latitude,
                                         const LongLatFormat& format);
// The same in the user's format.
std::optional<LongLat> LONGLATCONVERSION(const std::string& longitude, const std::string& latitude);

// "dd-mm-ss": whole degrees, minutes and seconds, each cut after rounding
// to 1e-9 so that 52.26 reads 52-15-36; a negative value has its sign in
// front (degree_values::joined).
std::string DEC2LONG(double degrees);
// DEC2LONG of the value's magnitude preceded by "-", the mark of a southern
// latitude: 33.25 and -33.25 both give "-33-15-00".
std::string DEC2LAT(double degrees);
