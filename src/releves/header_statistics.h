#pragma once
// Simple statistics of a numeric header item, or of the number of species, over the relevés the header browse shows, optionally per class.

#include <string>
#include <utility>
#include <vector>

class Meter;

// One result row: the whole set, or one class of it.
struct StatisticsRow
{
  std::string name;  // the item's caption, or the class value (ANSI)
  long count = 0;
  double minimum = 0;
  double maximum = 0;
  double sum = 0;
  double sumSquares = 0;
  double average = 0;
  double deviation = 0;
};

// What the statistics dialog asks for.
struct StatisticsRequest
{
  int field = 0;         // header field number of the item; 0 for the number of species
  std::string caption;   // the item's caption, the name of the row without classes
  bool group = false;
  int classField = 0;    // header field number of the class item
  int leading = 0;       // classes of a character item by its first n characters (0: whole value)
};

// The items offered, as {header field number, caption}: the numeric header
// fields from number 2 on, then {0, "Number of species"}.
std::vector<std::pair<int, std::string>> statisticsItems();
// The class items: every header field from number 2 on.
std::vector<std::pair<int, std::string>> statisticsClassItems();
// Whether the header field is a character field (the only kind whose first characters can class).
bool statisticsClassIsText(int field);

// Walks "hab" in its current order and filter (the browse's) from its first
// row and computes the rows: one without classes, else one per class sorted
// by the class value (numbers and dates by value, texts by text). The meter
// gets the key count as total; its cancel flag stops the walk (false then).
// "hab" returns to the relevé that was current and "abu" is scoped to it again.
bool STATISTICS_(Meter& progress, const StatisticsRequest& request, std::vector<StatisticsRow>& rows);

// The grid cells of a row: the name, the count as "@E 9,999,999,999" and the
// other figures as "@E 9,999,999,999.99" (points between thousands, a decimal comma).
std::vector<std::string> FLDINFO(const std::vector<StatisticsRow>& rows, size_t row);

// The column table of the export: a heading line, then one line per row;
// numbers as plain text, two decimals where not whole.
std::vector<std::vector<std::string>> statisticsCells(const std::vector<StatisticsRow>& rows);
// The text file: columns as wide as their widest entry + 1, "Name" left-aligned,
// the rest right-aligned, a line of "-" under the headings, CR LF line ends.
std::string statisticsText(const std::vector<StatisticsRow>& rows);
// Writes the rows to `file`: a spreadsheet for a name ending in ".xls" or
// ".xlsx" (any case), else the text file. A failure alerts "Unable to create "
// and the name in capitals; false then.
bool writeStatistics(const std::vector<StatisticsRow>& rows, const std::string& file);
// Asks the file ("Save statistics as...", in the export folder) and writes it.
void EXPORT_STATISTICS(const std::vector<StatisticsRow>& rows);
