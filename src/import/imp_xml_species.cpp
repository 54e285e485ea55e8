#include "import/imp_xml.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/import_session.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "species/flora.h"
#include "species/flora_key_functions.h"
#include "species/flora_shorten.h"
#include "species/species_list_table.h"

namespace {

// Positions of a species_record's values, after the empty slot in front.
constexpr size_t kNr = 1;
constexpr size_t kCode = 2;
constexpr size_t kName = 3;
constexpr size_t kAuthor = 4;
constexpr size_t kValidName = 6;
constexpr size_t kValidAuthor = 7;
constexpr size_t kSynonym = 8;
// Letter codes made unique take their seventh character from "A" (65) up to "{" (123).
constexpr size_t kUniqueCharAt = 6;
constexpr int kFirstUniqueChar = 65;
constexpr int kLastUniqueChar = 123;

std::string upper(const std::string& text) { return codepage::upper(text); }

std::string valueAt(const std::vector<std::string>& values, size_t pos)
{
  return pos < values.size() ? values[pos] : std::string();
}

// An author the file gives: "?" stands for a list without authors.
bool filledIn(const std::string& author) { return !author.empty() && author != "?"; }

std::string authorOf(const WorkArea& list)
{
  std::string memo;
  if (list.fieldIndex("AUTHOR") >= 0)
    list.getMemo("AUTHOR", memo);
  return xbase_text::trim(memo);
}

int fieldLength(const WorkArea& list, const char* field, int fallback)
{
  const int index = list.fieldIndex(field);
  return index < 0 ? fallback : list.fields()[static_cast<size_t>(index)].length;
}

// The species list of the run and its table; both null when none is open.
WorkArea* currentList(FLORA*& flora)
{
  flora = OFLORA();
  return flora ? Workspace::instance().area(flora->cAlias) : nullptr;
}

// Walks the rows under the name key of `name` (OEM) in the list's name-key
// order until `accept`, called on each row with its decoded name, takes one;
// true when it did. The list's order is kept.
template <typename Accept>
bool walkNameKey(WorkArea& list, const FLORA& flora, const std::string& name, Accept accept)
{
  const std::string order = list.order();
  const std::string key = nameKey(codepage::oemToAnsi(name));
  bool taken = false;
  if (list.setOrder(kNameOrder).isOk()) {
    list.seek(codepage::ansiToOem(key));
    for (bool found = list.found(); found && !list.eof() && !taken;) {
      const std::string here = xbase_text::trimRight(flora.DeCode(list.getString("ABBREVIAT")));
      if (nameKey(codepage::oemToAnsi(here)) != key)
        break;
      taken = accept(here);
      if (!taken)
        list.skip();
    }
  }
  list.setOrder(order);
  return taken;
}

// A row that NewSpeciesNr appends to the list (names in OEM).
struct NewSpeciesRow
{
  long nr = 0;
  std::string code;  // already unique
  std::string name;
  std::string shortName;
  std::string author;
  bool synonym = false;
  long validNr = 0;
};

void appendSpecies(WorkArea& list, const FLORA& flora, const NewSpeciesRow& row)
{
  list.appendBlank();
  list.putDouble("SPECIES_NR", static_cast<double>(row.nr));
  list.putString("LETTERCODE", row.code);
  list.putString("SHORTNAME", row.shortName);
  list.putString("ABBREVIAT", flora.EnCode(SHORTEN(row.name, fieldLength(list, "ABBREVIAT", kAbbreviatWidth))));
  list.putBool("SYNONYM", row.synonym);
  if (list.fieldIndex("VALID_NR") >= 0)
    list.putDouble("VALID_NR", static_cast<double>(row.validNr));
  if (list.fieldIndex("AUTHOR") >= 0 && filledIn(row.author))
    list.putMemo("AUTHOR", row.author);
  list.commit();
  ImportSession::log("", std::string(row.synonym ? "New synonym added (" : "New species added (") +
                             codepage::oemToAnsi(xbase_text::trim(row.name)) + ")");
}

} // namespace

size_t TXmlParser::ReadSpecList(size_t from)
{
  FLORA* flora = nullptr;
  currentList(flora);
  const std::string alias = flora ? flora->cAlias : std::string();
  // The list is reopened writable only when species may be added to it.
  const bool writable = flora && !alias.empty() && lUpdateSpeciesList && lImportReleveData && flora->Open(alias, false, true, false);
  size_t i = from;
  for (; i < m_lines.size() && m_lines[i] != "</Species_list>"; ++i) {
    if (m_lines[i].rfind("<species_record ", 0) != 0)
      continue;
    XmlSpeciesRecord record;
    record.values = {std::string()};
    for (const auto& [name, value] : GetAttrData(m_lines[i]))
      record.values.push_back(value);
    record.fileNr = std::strtol(valueAt(record.values, kNr).c_str(), nullptr, 10);
    record.name = valueAt(record.values, kName);
    XmlSpeciesEntry entry;
    entry.here = CheckSpecies(record.values, record.listName, entry.nameNotFound);
    aSpeciesList[record.fileNr] = entry;
    aSpeciesNotFound.push_back(std::move(record));
  }
  if (lImportReleveData)
    ReplaceSpecies();
  if (writable)
    flora->Open(alias, true, true, true);
  return i;
}

std::optional<long> TXmlParser::CheckSpecies(const std::vector<std::string>& values, std::string& listName,
                                             std::string& nameNotFound, bool logMissing) const
{
  FLORA* flora = nullptr;
  WorkArea* list = currentList(flora);
  const std::string fileName = valueAt(values, kName);
  const std::string author = valueAt(values, kAuthor);
  const long fileNr = std::strtol(valueAt(values, kNr).c_str(), nullptr, 10);
  std::string name = fileName.substr(0, static_cast<size_t>(list ? fieldLength(*list, "ABBREVIAT", kAbbreviatWidth) : kAbbreviatWidth));
  name = xbase_text::trimRight(name);
  name = xbase_text::replaceAll(name, " ssp. ", " s. ");
  name = xbase_text::replaceAll(name, " var. ", " v. ");
  name = xbase_text::replaceAll(name, " sp.", " species");
  const bool authors = flora && flora->flags().lAuthor;
  // The same species: the same name, or where the list records authors, the same author.
  const auto same = [&](const std::string& here) {
    return upper(here) == upper(name) || (authors && filledIn(author) && upper(authorOf(*list)) == upper(author) &&
                                          !authorOf(*list).empty());
  };
  if (list && fileNr > 0 && list->setOrder(kNumberOrder).isOk()) {
    list->seek(numberKey(static_cast<int>(fileNr)));
    const std::string here = list->found() ? xbase_text::trimRight(flora->DeCode(list->getString("ABBREVIAT"))) : "";
    if (list->found() && same(here)) {
      listName = here;
      return fileNr;
    }
  }
  long matched = 0;
  if (list && walkNameKey(*list, *flora, name, [&](const std::string& here) {
        if (!same(here))
          return false;
        listName = here;
        matched = intField(*list, "SPECIES_NR");
        return true;
      }))
    return matched;
  if (logMissing)
    ImportSession::log("", "Species name '" + codepage::oemToAnsi(name) + "' not found");
  // The file's own name is kept for the relevés (a name-only species keeps its brackets).
  nameNotFound = fileName;
  return std::nullopt;
}

void TXmlParser::ReplaceSpecies()
{
  std::vector<SpeciesMappingRow> rows;
  std::map<long, size_t> recordOf;
  for (size_t k = 0; k < aSpeciesNotFound.size(); ++k) {
    const XmlSpeciesRecord& record = aSpeciesNotFound[k];
    const std::optional<long> here = aSpeciesList[record.fileNr].here;
    rows.push_back({record.fileNr, codepage::OemText::stored(record.name), codepage::OemText::stored(record.listName),
                    here.value_or(0), here ? "replace" : "ignore"});
    recordOf[record.fileNr] = k;
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const SpeciesMappingRow& a, const SpeciesMappingRow& b) { return a.fileName.bytes() < b.fileName.bytes(); });
  const FLORA* flora = OFLORA();
  if (imp_xml::mappingDialog() &&
      !imp_xml::mappingDialog()(rows, flora ? flora->cAlias : std::string(), lUpdateSpeciesList)) {
    lCancel = true;
    return;
  }
  for (const SpeciesMappingRow& row : rows) {
    XmlSpeciesEntry& entry = aSpeciesList[row.fileNr];
    if (row.action == "replace" && row.listNr > 0) {
      entry.here = row.listNr;
    } else if (row.action == "new" && lUpdateSpeciesList) {
      // A species that an earlier row added (the valid species of a synonym) is not added twice.
      const std::vector<std::string>& values = aSpeciesNotFound[recordOf[row.fileNr]].values;
      std::string listName, notFound;
      const std::optional<long> added = CheckSpecies(values, listName, notFound, false);
      const long number = added ? *added : NewSpeciesNr(values);
      if (number > 0)
        entry.here = number;
    } else if (row.action == "ignore") {
      // An ignored species is left out, also when the search had found it.
      entry.here = std::nullopt;
    }
  }
}

std::string TXmlParser::uniqueLetterCode(std::string code)
{
  FLORA* flora = nullptr;
  WorkArea* list = currentList(flora);
  const size_t width = static_cast<size_t>(list ? fieldLength(*list, "LETTERCODE", 7) : 7);
  if (list && !m_letterCodesRead) {
    const std::string order = list->order();
    list->setOrder("");
    for (list->goTop(); !list->eof(); list->skip())
      m_letterCodes.insert(xbase_text::padRight(list->getString("LETTERCODE"), static_cast<int>(width)));
    list->setOrder(order);
    m_letterCodesRead = true;
  }
  code = xbase_text::padRight(code.substr(0, width), static_cast<int>(width));
  for (int c = kFirstUniqueChar; m_letterCodes.count(code) && c <= kLastUniqueChar && width > kUniqueCharAt; ++c)
    code[kUniqueCharAt] = static_cast<char>(c);
  m_letterCodes.insert(code);
  return code;
}

long TXmlParser::NewSpeciesNr(const std::vector<std::string>& values)
{
  FLORA* flora = nullptr;
  WorkArea* list = currentList(flora);
  if (!list)
    return 0;
  const std::string order = list->order();
  list->setOrder(kNumberOrder);
  list->goBottom();
  const long number = list->eof() ? 1 : intField(*list, "SPECIES_NR") + 1;
  const std::string name = valueAt(values, kName);
  const std::string validName = valueAt(values, kValidName);
  const std::string author = valueAt(values, kAuthor);
  const std::string validAuthor = valueAt(values, kValidAuthor);
  // A synonym whose valid name the file does not give is added as a species of its own.
  const bool synonym = valueAt(values, kSynonym) == "yes" && !xbase_text::trim(validName).empty();
  // A number the list cannot hold, or a list that cannot be locked, gives no
  // species: the relevés never name a number the list lacks.
  list->setOrder(order);
  if (number + (synonym ? 1 : 0) > kMaxSpeciesNr) {
    ImportSession::log("", "No species number left for (" + codepage::oemToAnsi(xbase_text::trim(name)) + ")");
    return 0;
  }
  if (!list->lockFile().isOk()) {
    ImportSession::log("", "Unable to lock the species list for updating");
    return 0;
  }
  const int shortWidth = fieldLength(*list, "SHORTNAME", kShortNameWidth);
  // The valid species of a synonym: the same name or, when given, the same author under its name key.
  NewSpeciesRow row{number, uniqueLetterCode(valueAt(values, kCode)), name, SHORTEN(name, shortWidth), author, synonym, number};
  bool validFound = false;
  if (synonym)
    validFound = walkNameKey(*list, *flora, validName, [&](const std::string& here) {
      if (here != xbase_text::trimRight(validName) && !(filledIn(validAuthor) && authorOf(*list) == validAuthor))
        return false;
      row.validNr = intField(*list, "SPECIES_NR");
      row.shortName = list->getString("SHORTNAME");
      return true;
    });
  if (synonym && !validFound) {
    row.validNr = number + 1;
    row.shortName = SHORTEN(validName, shortWidth);
  }
  appendSpecies(*list, *flora, row);
  if (synonym && !validFound)
    appendSpecies(*list, *flora, {row.validNr, uniqueLetterCode(row.code), validName, SHORTEN(validName, shortWidth),
                                  validAuthor, false, row.validNr});
  list->commit();
  list->unlock();
  return synonym && !validFound ? row.validNr : number;
}

namespace imp_xml {

std::string mappingSheet(const std::vector<SpeciesMappingRow>& rows)
{
  std::string text = "Nr in XML file\tSpecies name in XML file\tQuadrell species name\tQuadrell species nr\tAction\r\n";
  for (const SpeciesMappingRow& row : rows)
    text += std::to_string(row.fileNr) + "\t" + row.fileName.ansi() + "\t" + row.listName.ansi() + "\t" + std::to_string(row.listNr) + "\t" + row.action + "\r\n";
  return text;
}

} // namespace imp_xml
