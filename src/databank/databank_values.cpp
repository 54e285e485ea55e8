/*
 * Turns values stored in the program's tables into the text that the database exports write, and
 * looks up popup codes and species. Field and scale texts are converted from the OEM to the ANSI
 * character set on the way out. The species functions borrow the species list that is already
 * open: they put its order back but leave its record pointer moved. speciesRecords does the same
 * kind of walk for the species of one relevé and leaves the work on each record to its caller.
 */
#include "databank/databank_values.h"

#include "foundation/dictionary/popup_functions.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "releves/releve_key.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace databank_values {

// Lists are numbered from 1. A number outside the loaded lists makes the code unknown, as does a
// missing GLOBAL.
bool popupKnows(int list, const std::string& code)
{
  const GLOBAL* g = OGLOBAL();
  if (!g || list < 1 || list > static_cast<int>(g->aHelpLst.size()))
    return false;
  const std::string wanted = xbase_text::trim(code);
  // The code is the first element of a row. Outer blanks are ignored but case is not, and rows
  // whose code is not text are passed over.
  for (const PopupRow& row : g->aHelpLst[static_cast<size_t>(list - 1)])
    if (dict::at(row, 1).isText() && xbase_text::trim(dict::at(row, 1).asText()) == wanted)
      return true;
  return false;
}

std::string popupDescription(int list, const std::string& code)
{
  // The loaded lists hold their descriptions in ANSI already.
  return xbase_text::trim(AGETSTRING(list, xbase_text::trim(code)));
}

// Calls visit with abu standing on the record in question. visit must leave the area on that
// record, because skip goes on from wherever it stands.
void speciesRecords(WorkArea& abu, long releveNr, const std::function<void()>& visit)
{
  // A scope left by earlier work could hide records of this relevé from the seek.
  abu.clearScope();
  abu.setOrder("releve_nr");
  for (abu.seek(releveNrKey(releveNr));
       abu.found() && !abu.eof() && static_cast<long>(abu.getDouble("RELEVE_NR")) == releveNr; abu.skip())
    visit();
}

bool speciesKnown(int number)
{
  const FLORA* flora = OFLORA();
  WorkArea* list = flora ? Workspace::instance().area(flora->cAlias) : nullptr;
  if (!list || number <= 0)
    return false;
  const std::string order = list->order();
  if (!list->setOrder("speciesnr").isOk())
    return false;
  list->seek(numberKey(number));
  // The outcome of the seek is read before the order is changed back.
  const bool found = list->found();
  list->setOrder(order);
  return found;
}

std::string speciesName(int number)
{
  const FLORA* flora = OFLORA();
  // speciesKnown also returns false without a flora or an open list, so the pointers used below
  // are valid after this test.
  if (!speciesKnown(number))
    return {};
  WorkArea* area = Workspace::instance().area(flora->cAlias);
  const std::string order = area->order();
  area->setOrder("speciesnr");
  area->seek(numberKey(number));
  // The list holds the name abbreviated; it is written out by DeCode first and converted to ANSI
  // afterwards.
  const std::string name = codepage::oemToAnsi(xbase_text::trim(flora->DeCode(area->getString("ABBREVIAT"))));
  area->setOrder(order);
  return name;
}

// Gives a field as text according to its type. Numbers keep the decimals of the field's
// definition, logical values become "1" or "0", and memo and character texts lose their trailing
// blanks only.
std::string fieldText(const WorkArea& area, const DbfField& field)
{
  switch (field.type) {
  case 'N':
  case 'F': {
    // A blank number gives empty text, so it can be told from a stored 0.
    if (area.isBlank(field.name))
      return {};
    std::string text;
    xbnum::appendFixed(text, area.getDouble(field.name), field.length, field.decimals);
    return xbase_text::trim(text);
  }
  case 'L': return area.getBool(field.name) ? "1" : "0";
  // dtos gives year, month and day as eight digits, the layout dateParts takes apart.
  case 'D': return xbase_text::trim(area.getDate(field.name).dtos());
  case 'M': {
    std::string memo;
    area.getMemo(field.name, memo);
    return codepage::oemToAnsi(xbase_text::trimRight(memo));
  }
  default: return codepage::oemToAnsi(xbase_text::trimRight(area.getString(field.name)));
  }
}

// Separates a field without a value, which gives nullopt and is inserted as NULL, from one whose
// text is merely empty.
std::optional<std::string> fieldValue(const WorkArea& area, const DbfField& field)
{
  if (area.holdsNoValue(field.name))
    return std::nullopt;
  return fieldText(area, field);
}

// Shortens runs of blanks to one, so "a   b" becomes "a b". A leading run also leaves one blank,
// and tabs and line breaks are kept.
std::string reduceBlanks(const std::string& text)
{
  std::string reduced;
  for (const char c : text)
    if (c != ' ' || reduced.empty() || reduced.back() != ' ')
      reduced += c;
  return reduced;
}

// On a number scale the code is converted by the scale; otherwise the stored code itself is the
// text.
std::string coverText(const TCOVER& cover, const std::string& stored)
{
  if (cover.lNumb())
    return xbase_text::trim(cover.Code2Code(stored));
  return xbase_text::trim(codepage::oemToAnsi(stored));
}

std::string scaleText(const CoverScaleValue& value, int decimals)
{
  if (const auto* text = std::get_if<std::string>(&value))
    return codepage::oemToAnsi(xbase_text::trim(*text));
  return xbase_text::numberText(std::get<double>(value), decimals);
}

std::vector<std::pair<std::string, double>> scaleCodes(const CoverScaleRow& row)
{
  // Code, name and identifiers come first; the four-field layout (code,
  // mean, minimum, maximum) shows in a number at element 6.
  constexpr size_t kFirstCode = 3;
  constexpr size_t kLayoutProbe = 5;
  // With two fields per code, element 6 is the second code, held as text; with four it is the
  // first code's minimum, a number.
  const bool fourFields = row.size() > kLayoutProbe && std::holds_alternative<double>(row[kLayoutProbe]);
  std::vector<std::pair<std::string, double>> codes;
  // Codes are read from index 3 in steps of two (3, 5, 7) or four (3, 7, 11). A last code without
  // a percentage after it is left out.
  for (size_t n = kFirstCode; n + 1 < row.size(); n += fourFields ? 4 : 2) {
    const double percentage = std::holds_alternative<double>(row[n + 1])
                                  ? std::get<double>(row[n + 1])
                                  : xbase_text::val(std::get<std::string>(row[n + 1]));
    codes.push_back({scaleText(row[n], 8), percentage});
  }
  return codes;
}

// Splits a date of the form YYYYMMDD and fills what is missing: "199805" gives 1998, 05 and 01,
// and an empty date gives 1901, 01 and 01.
DateParts dateParts(const std::string& date)
{
  // Padding to eight characters keeps the substr calls below within the text when the date is
  // shorter.
  const std::string padded = xbase_text::padRight(date, 8);
  const auto part = [](std::string text) {
    text = xbase_text::trim(text);
    if (text.empty())
      return std::string("01");
    // A single digit gets a leading zero, so " 5" becomes "05".
    return text.size() < 2 ? "0" + text : text;
  };
  DateParts parts;
  parts.year = xbase_text::trim(padded.substr(0, 4));
  // A year of fewer than four characters is replaced as a whole, not completed.
  if (parts.year.size() < 4)
    parts.year = "1901";
  parts.month = part(padded.substr(4, 2));
  parts.day = part(padded.substr(6, 2));
  return parts;
}

// Prefers a folder of this name beside the ini file, if there is one, to the one under the base
// folder. The second is returned without a check that it exists, so callers must allow for a
// missing folder.
std::string installationFolder(const std::string& name)
{
  const ACCESS* access = OACCESS();
  const std::string base = access ? access->BaseDir(access->programDir) : paths::baseDir(paths::exeDir());
  if (access && !access->cIniFile.empty()) {
    const std::string beside = paths::folderOf(access->cIniFile) + name;
    if (paths::isDir(beside))
      return paths::withSlash(paths::resolve(beside));
  }
  return paths::withSlash(paths::resolve(base + name));
}

} // namespace databank_values
