#pragma once
// The value rules the databank uploads share: cleaned texts, decades, positions with their precision squares, and identification results.

#include <optional>
#include <string>
#include <vector>

class WorkArea;

namespace lvd {

// A text (ANSI) as the MySQL databank takes it: every pair of blanks
// becomes one blank and every backslash "/".
std::string cleanText(const std::string& ansi);

// The remarks (OEM) as the PostGIS databank keeps them, plain ASCII: pairs
// of blanks become one blank, a backslash "/", CR LF and TAB LF "; ", then
// & > < " ' become &amp; &gt; &lt; &apos; &quot; (the program's crossed
// pair), every character beyond ASCII "&#" + its Unicode code point + ";",
// every control character "?", and runs of blanks one blank.
std::string remarksCode(const std::string& oem);

// The two-digit decade of a year text ("1987" -> "08", "2005" -> "10");
// "00" for no year. `before1900` is set for a year before 1900, which also
// gives "00".
std::string decade(const std::string& year, bool* before1900 = nullptr);

// A number as its shortest text with up to `decimals` decimals, "." as the point.
std::string numberText(double value, int decimals = 3);

// The value of a field of the current record as CVALTOCHAR shows it, in
// ANSI: texts trimmed on the right, numbers trimmed, dates dd/mm/yyyy,
// logicals ".T." or ".F.", memos their text; a blank number or date empty.
std::string fieldText(const WorkArea& area, int field);
// A header field of the record as a text, trimmed on both sides; empty when the table lacks it.
std::string optionalField(const WorkArea& area, const char* name);

// A relevé's position: national-grid metres and its atlas grid code.
struct GridPosition
{
  double x = 0;
  double y = 0;
  std::string code;
};

// KM_HOK_X and KM_HOK_Y in metres and BLOK trimmed, each completed from the
// other: no position and a code of at least 4 characters take the code's
// south-west corner (a 4-character code with "51" appended); a position in
// both directions with a code shorter than 6 characters takes the first 6
// characters of the position's code.
GridPosition completedPosition(double xKm, double yKm, const std::string& blok);

// A square (or rectangle) in national-grid metres: its south-west corner and sides.
struct GridSquare
{
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};
// The square of a precision class: 5 the 2 m square around the point, 1 the
// 5 km square of the code's first 4 characters, 2 to 4 the 1000, 100 and 10
// m square the point lies in. Nothing for class 0 or a code whose 5 km
// square has no corner.
std::optional<GridSquare> precisionSquare(const GridPosition& position, int precisionClass);

// The square of a precision class as five corners "x y" of a closed ring,
// clockwise from its south-west corner.
std::optional<std::vector<std::string>> squareCorners(const GridPosition& position, int precisionClass);

// One syntaxon of the identification results: its code and the four values
// of its run of result rows (method value, normalised likelihood,
// incompleteness, weird species).
struct SyntaxonResult
{
  std::string syntaxon;
  double values[4] = {0, 0, 0, 0};
};
// The relevé's runs of four rows in the identification results open as
// `ass`, in table order; none when the table is not open.
std::vector<SyntaxonResult> identificationResults(long releveNr);

} // namespace lvd
