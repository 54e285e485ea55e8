#pragma once
// CornellLayout: the text of a Cornell condensed species file: header variants, the FORTRAN format line, couplet lines and blocks of eight-character codes.

#include <string>
#include <vector>

// The three header variants the ordination programs read.
enum class CornellVariant
{
  Classic = 1,
  Canoco = 2,
  Vespan = 3,
};

// One couplet of a data line: the species' sequence number in the file and its value.
struct CornellCouplet
{
  int species = 0;
  double value = 0;
};

// The widths of a file: relevé numbers in `releveWidth` columns, species
// sequence numbers in five, values in `valueWidth` with `decimals`.
struct CornellLayout
{
  int releveWidth = 5;
  int valueWidth = 8;
  int decimals = 2;

  // The relevé-number width of a selection of `rows` rows: six past 99999.
  static int releveWidthFor(long rows);
  // Couplets per data line: as many as fit in 75 columns after the number.
  int couplets() const;
  // "(I5,5(I5,F8.2))".
  std::string formatText() const;
  // The header lines of `variant`, each ending in CR LF; the title is cut to its 70 columns.
  std::string header(CornellVariant variant, const std::string& title) const;
  // The data lines of relevé `number`: its couplets, `couplets()` to a line,
  // each line led by the number; a relevé without couplets gives its number alone.
  void appendReleve(std::string& out, long number, const std::vector<CornellCouplet>& couplets) const;
  // Widens the value columns so that `value` fits them; true when they grew.
  bool fit(double value);
};

// The width of a title line.
inline constexpr size_t kCornellTitleWidth = 70;
// The line that ends the data.
inline constexpr const char* kCornellDataEnd = "0000";

// Codes or labels, each cut or padded to eight characters, ten to a line (CR LF).
std::string cornellBlock(const std::vector<std::string>& items);
// A text made fit for one eight-character column: line breaks become blanks, cut or padded to 8.
std::string cornellLabel(const std::string& text);
// A text whose line breaks are blanks, so a column keeps its place.
std::string withoutLineBreaks(std::string text);
