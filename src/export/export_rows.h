#pragma once
// The header values of one relevé as the header-data and table exports write them, and the text rules those files share.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/dictionary/dictionary_types.h"

class WorkArea;

// One picked header field: a field of the header table or one of the pseudo
// fields _YEAR_, _MONTH_, _DAY_ and NR_OF_SPEC that the field pickers add.
struct HeaderColumn
{
  enum class Kind { Field, Year, Month, Day, SpeciesCount, Grid, Remarks };

  std::string name;  // upper case, trimmed
  char type = 'C';
  int length = 0;    // the dictionary's length; grid fields are written 10 wide
  int decimals = 0;
  std::string label;
  Kind kind = Kind::Field;

  // The column of a dictionary entry.
  static HeaderColumn of(const DictEntry& entry);
  // The width its values take in a fixed-width line.
  int width() const;
};

// The remarks of the relevés of the open database as GETREMARKS gives them.
// When many relevés are wanted, the remarks table is read once in record
// order instead of sought for each relevé.
class ReleveRemarks
{
public:
  // On the first row of each database: `wanted` is how many relevés the run may ask for.
  void prepare(long wanted);
  // The remarks of the current row of `hab`, trailing blanks removed.
  std::string of(const WorkArea& hab) const;

private:
  bool m_loaded = false;
  std::unordered_map<long, std::string> m_continued;
};

namespace export_rows {

// Grid coordinates are held in kilometres and written in metres, 10 wide with 3 decimals.
constexpr int kGridWidth = 10;
constexpr int kGridDecimals = 3;

// The columns of the entries at the picked positions (1-based), in picked order.
std::vector<HeaderColumn> pickedColumns(const DictGroup& fields, const std::vector<int>& picked);

// The value of `column` for the current row of `hab` (OEM, as stored):
// the date parts from DATE, the species count in 3, blanks of the length
// for a field this table lacks, grid fields in metres, numbers with the
// column's length and decimals, other fields as stored, padded or cut to
// the length; a blank number as blanks. The remarks column gives the header
// field only.
std::string headerValue(const HeaderColumn& column, const WorkArea& hab, int speciesCount);

// The number of distinct species numbers among the relevé's species records
// in `abu`, read from the keys of its releve_nr tag where they hold the species.
int speciesCount(WorkArea& abu, long releveNr);

// STR(value, width, decimals): right-aligned, "*" when it does not fit.
std::string fixed(double value, int width, int decimals);
// Right-aligned in `width` characters, cut to the width when longer.
std::string padLeft(std::string_view text, size_t width);
// Runs of blanks reduced to one.
std::string collapseBlanks(std::string_view text);
// A value kept on one line: each CR LF becomes "/ ", any other CR or LF "/"
// (the width stays as it was).
std::string oneLine(std::string_view text);
// Every occurrence of `delimiter` replaced by "/"; an empty delimiter changes nothing.
std::string withoutDelimiter(std::string_view text, std::string_view delimiter);

} // namespace export_rows
