#pragma once
// The values the databank exports read from relevé tables, popup lists and the species list, as program (ANSI) texts.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/dictionary/tcover.h"
#include "platform/table/dbf_file.h"

class WorkArea;

namespace databank_values {

// Whether popup list `list` (1-based) has a row whose code is `code` (as stored, trimmed).
bool popupKnows(int list, const std::string& code);
// The description of `code` (as stored) in popup list `list`, in ANSI; the code itself when the list lacks it.
std::string popupDescription(int list, const std::string& code);
// Runs `visit` on each species record of relevé `releveNr` in the species
// table `abu`, in the order of its relevé tag (species, then layer).
void speciesRecords(WorkArea& abu, long releveNr, const std::function<void()>& visit);
// Whether the current species list has the number.
bool speciesKnown(int number);
// The name of a species of the current species list (decoded, ANSI, trimmed); empty when the list lacks it.
std::string speciesName(int number);
// A field of the current record as text: numbers with the field's decimals,
// logical values 1 or 0, dates yyyymmdd, texts and memos in ANSI without
// trailing blanks. A blank number or date holds no value: empty.
std::string fieldText(const WorkArea& area, const DbfField& field);
// The field's text as fieldText gives it, or nothing for a blank number or
// date, which a database takes as NULL.
std::optional<std::string> fieldValue(const WorkArea& area, const DbfField& field);
// The text with every run of blanks reduced to one.
std::string reduceBlanks(const std::string& text);
// The cover code of a species record as the relevé's scale shows it: a
// number scale's count, otherwise the code (ANSI, trimmed).
std::string coverText(const TCOVER& cover, const std::string& stored);
// A value of a cover-scale row as text: a text in ANSI, trimmed; a number
// as its shortest text with at most `decimals` decimals.
std::string scaleText(const CoverScaleValue& value, int decimals);
// The codes of a cover-scale row with their percentages, in row order (the
// pair or the four-field layout as the row has it), blank codes included.
std::vector<std::pair<std::string, double>> scaleCodes(const CoverScaleRow& row);

// The relevé date "yyyymmdd" of the header field DATE as {year, month, day}
// texts: a year shorter than four characters "1901", an empty month or day
// "01", others with a leading zero to two digits.
struct DateParts
{
  std::string year, month, day;
};
DateParts dateParts(const std::string& date);

// The sub-folder `name` of the installation, with a trailing "/": beside
// the program's ini file when it is there, else in the base folder (the
// program folder cut before its last "bin").
std::string installationFolder(const std::string& name);

} // namespace databank_values
