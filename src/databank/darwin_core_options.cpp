/*
 * Carries the Darwin Core options between the dialog's option array and a struct, and prepares
 * their texts for output. Three tables pair slot numbers with members, and fromInfo, toInfo and
 * cleaned loop over them, so a slot is changed in one place. LOADLANGUAGES builds the language
 * entries that languageCode later splits again. REQUEREDFIELDSFILLEDIN works on the raw array and
 * not on the struct.
 */
#include "databank/darwin_core_options.h"

#include "foundation/files/option_slots.h"
#include "foundation/settings/access.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "foundation/text/xml_text.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"

namespace {

// Text slots with their members; the positions are the option array's.
struct TextSlot
{
  size_t slot;
  std::string DarwinCoreOptions::*member;
};
// Together with the number, flag and dummy slots below, this table covers slots 1 to 28, each
// once.
const TextSlot kTexts[] = {
    {1, &DarwinCoreOptions::folder},          {3, &DarwinCoreOptions::givenName},
    {4, &DarwinCoreOptions::surname},         {5, &DarwinCoreOptions::email},
    {6, &DarwinCoreOptions::institutionName}, {7, &DarwinCoreOptions::institutionCode},
    {8, &DarwinCoreOptions::description},     {15, &DarwinCoreOptions::country},
    {16, &DarwinCoreOptions::language},       {17, &DarwinCoreOptions::characterSet},
    {20, &DarwinCoreOptions::position},       {22, &DarwinCoreOptions::datasetName},
    {23, &DarwinCoreOptions::keywords},       {24, &DarwinCoreOptions::additionalInformation},
    {25, &DarwinCoreOptions::taxonomicCoverage}, {26, &DarwinCoreOptions::purpose},
    {27, &DarwinCoreOptions::rights},         {28, &DarwinCoreOptions::datasetId}};

// The number slots hold field positions, where 0 means no field was chosen.
struct NumberSlot
{
  size_t slot;
  int DarwinCoreOptions::*member;
};
const NumberSlot kFields[] = {{9, &DarwinCoreOptions::longitudeField},
                              {10, &DarwinCoreOptions::latitudeField},
                              {11, &DarwinCoreOptions::precisionField},
                              {12, &DarwinCoreOptions::localityField}};

struct FlagSlot
{
  size_t slot;
  bool DarwinCoreOptions::*member;
};
const FlagSlot kFlags[] = {{13, &DarwinCoreOptions::sendMail},
                           {14, &DarwinCoreOptions::submit},
                           {21, &DarwinCoreOptions::lessAccuracy}};

// Slot 2 names no file (the writer names its own); 18 and 19 hold "?".
constexpr size_t kDummySlot = 2;
const size_t kUnusedSlots[] = {18, 19};

const char* const kLanguageAlias = "lang";

} // namespace

// Starts from the struct's defaults and hands the current text of each member along with its slot;
// numbers and flags are read from the slot alone.
DarwinCoreOptions DarwinCoreOptions::fromInfo(const std::vector<XbValue>& info)
{
  DarwinCoreOptions o;
  for (const TextSlot& t : kTexts)
    o.*t.member = option_slots::text(info, t.slot, o.*t.member);
  for (const NumberSlot& n : kFields)
    o.*n.member = option_slots::number(info, n.slot);
  for (const FlagSlot& f : kFlags)
    o.*f.member = option_slots::flag(info, f.slot);
  return o;
}

void DarwinCoreOptions::toInfo(std::vector<XbValue>& info) const
{
  // The dummy slots get text that is not blank, because the completeness check rejects nil and
  // blank slots.
  option_slots::put(info, kDummySlot, XbValue::text("Dummy"));
  for (const size_t slot : kUnusedSlots)
    option_slots::put(info, slot, XbValue::text("?"));
  for (const TextSlot& t : kTexts)
    option_slots::put(info, t.slot, XbValue::text(this->*t.member));
  for (const NumberSlot& n : kFields)
    option_slots::put(info, n.slot, XbValue::number(this->*n.member));
  for (const FlagSlot& f : kFlags)
    option_slots::put(info, f.slot, XbValue::logical(this->*f.member));
}

// Works on a copy, so the options themselves keep their line breaks; numbers and flags are copied
// unchanged.
DarwinCoreOptions DarwinCoreOptions::cleaned() const
{
  DarwinCoreOptions o = *this;
  for (const TextSlot& t : kTexts)
    o.*t.member = SAVESTRING(o.*t.member);
  return o;
}

std::string DarwinCoreOptions::encodingName() const
{
  // "Windows-1252 (Latin 1)" gives "Windows-1252". Without a bracket, find returns npos and the
  // whole text is kept.
  return xbase_text::trim(characterSet.substr(0, characterSet.find(" (")));
}

std::string DarwinCoreOptions::languageCode() const
{
  // Cuts at the first " - ", so a description may contain further dashes; a text without one is
  // returned whole.
  return xbase_text::trim(language.substr(0, language.find(" - ")));
}

std::string SAVESTRING(const std::string& text)
{
  // A line break of the program's texts is one pair.
  std::string s = xbase_text::replaceAll(xbase_text::trimRight(text), "\r\n", ", ");
  // Has to come after the pair: done first, it would turn one CR LF into ", , ".
  for (const char* separator : {"\t", "\r", "\n"})
    s = xbase_text::replaceAll(s, separator, ", ");
  // A tab followed by a blank has become a comma with two blanks by now; this brings it back to
  // one.
  s = xbase_text::replaceAll(s, "  ", " ");
  // Takes away the blank in front of an inserted comma: "a", blank, tab, "b" has become "a , b"
  // and ends as "a, b".
  return xbase_text::replaceAll(s, " , ", ", ");
}

std::string KEYWORDS(const std::string& text)
{
  std::string elements;
  size_t start = 0;
  // The last keyword has no separator after it, so its end is the text's size and start then
  // passes the size, which ends the loop. "oak; ;birch" gives two elements, as the blank piece is
  // dropped.
  while (start <= text.size()) {
    const size_t end = std::min(text.find(';', start), text.size());
    const std::string keyword = xbase_text::trim(text.substr(start, end - start));
    if (!keyword.empty())
      elements += "<keyword>" + xml_text::escape(keyword) + "</keyword>";
    start = end + 1;
  }
  return elements;
}

// Returns the entries in the table's own order. A missing popup folder, a missing file and a
// failed open all give an empty list.
std::vector<std::string> LOADLANGUAGES()
{
  std::vector<std::string> languages;
  const ACCESS* access = OACCESS();
  if (!access || access->cPopUpDir.empty())
    return languages;
  const std::string table = paths::withSlash(paths::fromDos(access->cPopUpDir)) + "Languages";
  if (!paths::isFile(table + ".dbf") || !OPENDBASE(table, kLanguageAlias, true, true, false, true))
    return languages;
  WorkArea* lang = Workspace::instance().area(kLanguageAlias);
  // The " - " put between code and description is the separator languageCode looks for, so the two
  // must change together.
  for (lang->goTop(); !lang->eof(); lang->skip())
    languages.push_back(codepage::oemToAnsi(xbase_text::trim(lang->getString("CODE")) + " - " +
                                            xbase_text::trimRight(lang->getString("DESCRIPTIO"))));
  Workspace::instance().close(kLanguageAlias);
  return languages;
}

bool REQUEREDFIELDSFILLEDIN(const std::vector<XbValue>& info)
{
  for (const XbValue& value : info) {
    // Nil, blank text and the number 0 count as empty, so a field position left at 0 also makes
    // the form incomplete.
    const bool empty = value.isNil() || (value.isText() && xbase_text::trim(value.asText()).empty()) ||
                       (value.isNumber() && value.asNumber() == 0);
    // Logical slots are exempt because false is a proper answer. The first empty slot ends the
    // check, so the user sees one alert.
    if (!value.isLogical() && empty) {
      ui().alert("Sorry, the form is not completed");
      return false;
    }
  }
  return true;
}
