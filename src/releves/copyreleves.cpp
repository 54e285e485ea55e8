/*
 * Renders the relevé at the current row of hab as plain text with fixed-width columns. OneRel
 * starts with a title line and appends the header, remarks, identification and species blocks to
 * one string, the first three according to switches. The species block is made in two steps: lines
 * are first built in table order, joined with their indicator cells, and only then sorted and laid
 * out. Building them moves the cursors of abu and the species list, while the header values depend
 * on hab staying on its row.
 */
#include "releves/copyreleves.h"

#include <algorithm>
#include <memory>

#include "foundation/settings/global.h"
#include "foundation/dictionary/popup_functions.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/text/text_functions.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "platform/xbase/xb_transform.h"
#include "releves/browse.h"
#include "releves/header_field.h"
#include "releves/releve_species.h"
#include "releves/remarks.h"
#include "releves/tindicator.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

constexpr const char* kEol = "\r\n";
constexpr int kLabelWidth = 30;
constexpr int kColumnWidth = 6;   // one ecological column
constexpr int kNameWidth = 45;    // the species part before the extra species fields
constexpr int kFirstExtraSpeciesEntry = 5;

// A negative count gives an empty string; converted to size_t unguarded, it would become a huge
// length.
std::string blanks(int n) { return std::string(static_cast<size_t>(std::max(n, 0)), ' '); }

// PADC: centred in `width`, the odd blank on the right.
std::string centred(const std::string& text, int width)
{
  // Text that is too long is cut to the width, so a column never shifts those after it. Three
  // letters in a width of 6 get one blank before and two after.
  if (static_cast<int>(text.size()) >= width)
    return text.substr(0, static_cast<size_t>(width));
  const int left = (width - static_cast<int>(text.size())) / 2;
  return blanks(left) + text + blanks(width - left - static_cast<int>(text.size()));
}

// Groups count from 1. A missing dictionary or group yields a shared empty group, so callers can
// loop over the result without a check and the reference stays valid.
const DictGroup& dictionaryGroup(int group)
{
  static const DictGroup kNone;
  const GLOBAL* g = OGLOBAL();
  return g && g->aDict.size() >= static_cast<size_t>(group) ? g->aDict[static_cast<size_t>(group - 1)] : kNone;
}

std::string entryText(const DictEntry& entry, int position)
{
  const XbValue& v = dict::at(entry, position);
  return v.isText() ? v.asText() : std::string();
}

// An entry that is not a number reads as 0, which callers take as no code list or no width.
int entryNumber(const DictEntry& entry, int position)
{
  const XbValue& v = dict::at(entry, position);
  return v.isNumber() ? static_cast<int>(v.asNumber()) : 0;
}

// The entry's label; a dictionary without labels names the field.
std::string labelOf(const DictEntry& entry)
{
  const std::string label = xbase_text::trim(entryText(entry, dict::kCaption));
  return label.empty() ? xbase_text::trim(entryText(entry, dict::kFieldName)) : label;
}

// Zero and false count as empty, so a measured 0 is left out of the sheet too unless empty fields
// are included.
bool emptyField(const WorkArea& area, const DbfField& field)
{
  switch (field.type) {
  case 'N':
  case 'F': return area.getDouble(field.name) == 0;
  case 'D': return area.getDate(field.name).isEmpty();
  case 'L': return !area.getBool(field.name);
  default: return xbase_text::trim(area.getString(field.name)).empty();
  }
}

std::string number(double value, int width, int decimals)
{
  std::string text;
  xbnum::appendFixed(text, value, width, decimals);
  return text;
}

} // namespace

COPYRELEVES::COPYRELEVES()
{
  const FLORA* flora = OFLORA();
  // Indicator values start switched on only when the species list has ecological columns.
  lIndicVal = flora && !flora->aEcoSub.empty();
}

std::string COPYRELEVES::OneRel(bool recordedNames)
{
  WorkArea* hab = Workspace::instance().area("hab");
  // Without a current header row the result is an empty string, not a sheet with a bare title.
  if (!hab || hab->eof())
    return {};
  const DictGroup& header = dictionaryGroup(dict::kHeaderGroup);
  const std::string label = header.empty() ? "RELEVE_NR" : labelOf(header[0]);
  std::string text = "=> " + label + ": " + std::to_string(static_cast<long>(hab->getDouble("RELEVE_NR"))) + kEol + kEol;
  if (lHeader)
    headerBlock(*hab, text);
  if (lRemarks)
    remarksBlock(text);
  // Results set on this object take precedence over those of the grid.
  if (lInclAsso)
    identificationBlock(oAssocia ? oAssocia : browseIdentification(), text);
  FLORA* flora = OFLORA();
  std::unique_ptr<TINDICATOR> indicator;
  const GLOBAL* g = OGLOBAL();
  static const CoverScaleList kNoScales;
  // The species list is checked again here, since the switch and the list may have changed after
  // construction.
  if (lIndicVal && flora && !flora->aEcoSub.empty()) {
    indicator = std::make_unique<TINDICATOR>(*flora, g ? g->aCoverScales : kNoScales);
    // Has to run before the species lines are built, because these read the collected columns.
    indicator->Collect();
  }
  speciesBlock(speciesLines(*hab, recordedNames, indicator.get()), indicator.get(), text);
  return text;
}

// The field index counts from 0. A code list takes precedence over the picture, which is applied
// to text fields only.
std::string COPYRELEVES::sheetValue(WorkArea& hab, int field, int list, const std::string& picture)
{
  const DbfField& def = hab.fields()[static_cast<size_t>(field)];
  if (list > 0) {
    // An empty code has no description: the look-up would match the list's first row.
    const std::string code = xbase_text::trimRight(hab.getString(def.name));
    return xbase_text::trim(code).empty() ? std::string() : AGETSTRING(list, code);
  }
  // The picture is applied to the stored OEM text, and the result is converted to ANSI afterwards.
  if (def.type == 'C')
    return xbase_text::trimRight(codepage::oemToAnsi(xbpicture::transform(XbValue::text(hab.getString(def.name)), picture)));
  // A number or date that holds no value is an empty cell.
  const XbValue value = HeaderField::of(hab, field + 1).value(hab);
  return value.isNil() ? std::string() : xbpicture::valueText(value);
}

void COPYRELEVES::headerBlock(WorkArea& hab, std::string& text) const
{
  const DictGroup& header = dictionaryGroup(dict::kHeaderGroup);
  // Starts at the second entry, as the first one already forms the title line. The remarks are
  // skipped because they have a block of their own.
  for (size_t position = 2; position <= header.size(); ++position) {
    if (position == dict::kRemarksField)
      continue;
    const DictEntry& entry = header[position - 1];
    // The dictionary may describe fields this table lacks; they are passed over.
    const int field = hab.fieldIndex(xbase_text::trim(entryText(entry, dict::kFieldName)));
    if (field < 0)
      continue;
    if (!lInclEmpty && emptyField(hab, hab.fields()[static_cast<size_t>(field)]))
      continue;
    text += xbase_text::padRight(labelOf(entry), kLabelWidth) + ": " +
            sheetValue(hab, field, entryNumber(entry, dict::kFieldList), entryText(entry, dict::kDisplayPicture)) + kEol;
  }
  text += kEol;
}

void COPYRELEVES::remarksBlock(std::string& text) const
{
  std::string remarks;
  // Runs of blanks shrink to one: a word, three blanks and a word come out with a single blank
  // between them. A leading run also keeps one blank.
  for (const char c : GETREMARKS())
    if (c != ' ' || remarks.empty() || remarks.back() != ' ')
      remarks += c;
  text += codepage::oemToAnsi(remarks) + kEol + kEol;
}

// The grid keeps ownership of the results; the pointer is for use within the call. With no or
// several databases open there are none to show.
IdentificationResults* COPYRELEVES::browseIdentification()
{
  const GLOBAL* g = OGLOBAL();
  BROWSE* browse = OBROWSE();
  if (!g || g->aDbfSels.size() != 1 || !browse)
    return nullptr;
  return browse->oAssocia.get();
}

void COPYRELEVES::identificationBlock(IdentificationResults* results, std::string& text)
{
  if (!results || !results->resultsOpen())
    return;
  text += std::string(results->program() == 1 ? "Associa" : "Syndiat") + " analysis" + kEol;
  text += results->releveText() + kEol;
}

// Walks the relevé's records in abu and looks up each species in the list. A species the list does
// not know gets no line.
COPYRELEVES::SpeciesLines COPYRELEVES::speciesLines(WorkArea& hab, bool recordedNames, const TINDICATOR* indicator) const
{
  SpeciesLines result;
  WorkArea* abu = Workspace::instance().area("abu");
  FLORA* flora = OFLORA();
  WorkArea* list = flora ? Workspace::instance().area(flora->cAlias) : nullptr;
  if (!abu || !list)
    return result;
  const DictGroup& species = dictionaryGroup(dict::kSpeciesGroup);
  // Each extra field takes its length plus a separating blank: lengths 5 and 3 give 6 + 4 = 10.
  for (size_t position = kFirstExtraSpeciesEntry; position <= species.size(); ++position)
    result.extraWidth += 1 + entryNumber(species[position - 1], dict::kFieldLen);
  const GLOBAL* g = OGLOBAL();
  static const CoverScaleList kNoScales;
  TCOVER cover(g ? g->aCoverScales : kNoScales);
  cover.Set(ReleveSpecies::coverScaleOf(hab));
  const long releveNr = static_cast<long>(hab.getDouble("RELEVE_NR"));
  // The order of the species list is saved here and put back after the loop, as other code shares
  // this work area; the order of abu is not restored.
  const std::string listOrder = list->order();
  list->setOrder(kNumberOrder);
  abu->setOrder("releve_nr");
  abu->seek(ReleveSpecies::key(releveNr));
  for (; abu->found() && !abu->eof() && static_cast<long>(abu->getDouble("RELEVE_NR")) == releveNr; abu->skip()) {
    // The name functions take no argument and work from the list's current record, so the seek has
    // to come first.
    list->seek(numberKey(static_cast<int>(abu->getDouble("SPECIES_NR"))));
    if (!list->found())
      continue;
    // The number of lines kept so far is the row in the indicator columns. A species skipped above
    // uses up no row, so the collected columns must follow the same records in the same order.
    const size_t counted = result.lines.size();
    std::string line = (recordedNames ? flora->Abbreviat() : flora->ValidName()) + " " + cover.RestCode(abu->getString("COVER_CODE"));
    for (size_t position = kFirstExtraSpeciesEntry; position <= species.size(); ++position) {
      const DictEntry& entry = species[position - 1];
      const std::string name = xbase_text::trim(entryText(entry, dict::kFieldName));
      const int field = abu->fieldIndex(name);
      // An entry without a type is treated as text. A field missing from abu adds just the
      // separating blank.
      const char type = entryText(entry, dict::kFieldType).empty() ? 'C' : entryText(entry, dict::kFieldType)[0];
      std::string value;
      if (field >= 0)
        value = type == 'N' || type == 'F'
                    ? number(abu->getDouble(name), entryNumber(entry, dict::kFieldLen), entryNumber(entry, dict::kFieldDec))
                    : abu->getString(name);
      line += " " + value;
    }
    if (indicator) {
      line += blanks(kColumnWidth);
      // A column with fewer rows gives a blank cell, which keeps the following columns in place.
      for (const auto& column : indicator->aInd)
        line += xbase_text::padRight(counted < column.size() ? column[counted] : std::string(), kColumnWidth);
    }
    result.lines.push_back(line);
  }
  list->setOrder(listOrder);
  return result;
}

void COPYRELEVES::speciesBlock(const SpeciesLines& species, const TINDICATOR* indicator, std::string& text) const
{
  if (species.lines.empty()) {
    text += std::string("No species found") + kEol;
    return;
  }
  SpeciesLines sorted = species;
  // Sorting is possible only now: each line already carries its indicator cells, so they move
  // along with the name.
  std::sort(sorted.lines.begin(), sorted.lines.end());
  if (indicator) {
    indicatorBlock(sorted, *indicator, text);
  } else if (sorted.extraWidth > 0) {
    for (const std::string& line : sorted.lines)
      text += line + kEol;
  } else {
    if (sorted.lines.size() % 2 == 1)
      sorted.lines.emplace_back();
    const size_t half = sorted.lines.size() / 2;
    for (size_t i = 0; i < half; ++i)
      text += sorted.lines[i] + "   " + sorted.lines[half + i] + kEol;
  }
}

void COPYRELEVES::indicatorBlock(const SpeciesLines& species, const TINDICATOR& indicator, std::string& text)
{
  const FLORA* flora = OFLORA();
  const int columns = static_cast<int>(indicator.aInd.size());
  // With 10 characters of extra fields the width is 55, and three indicator columns make the upper
  // rule 55 + 18 = 73 characters long. The lower rule spans the indicator columns alone.
  const int width = kNameWidth + species.extraWidth;
  std::string names = blanks(width + 2);
  for (int k = 0; k < columns; ++k)
    names += centred(flora && k < static_cast<int>(flora->aEcoSub.size())
                         ? xbase_text::trim(flora->aEcoSub[static_cast<size_t>(k)].shortAlias) : std::string(),
                     kColumnWidth);
  text += names + kEol;
  text += std::string(static_cast<size_t>(width + kColumnWidth * columns), '-') + kEol;
  for (const std::string& line : species.lines)
    text += line + kEol;
  text += blanks(width) + std::string(static_cast<size_t>(kColumnWidth * columns), '-') + kEol;
  static const char* const kLabels[] = {"Mean indicator value", "Standard deviation", "Median value",
                                        "# of observation (n)"};
  // The labels must stay in the order of aResult, as the same index selects both.
  for (size_t s = 0; s < 4; ++s) {
    std::string line = xbase_text::padRight(kLabels[s], width);
    for (int k = 0; k < columns; ++k) {
      const auto& results = indicator.aResult[s];
      const size_t at = static_cast<size_t>(k);
      // A result that is absent leaves six blanks, so the values of later columns stay under their
      // headings.
      line += at < results.size() && results[at] ? number(*results[at], kColumnWidth, 1) : blanks(kColumnWidth);
    }
    text += line + kEol;
  }
}
