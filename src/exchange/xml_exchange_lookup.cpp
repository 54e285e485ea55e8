/*
 * Writes the closing part of the plot package: the lookup tables, then a dump of two dictionary
 * tables as a template. The lookup tables are limited to what the plots used, taken from the
 * collections that the plot-writing methods fill, so writeTail may run only after the last plot.
 * Cover scales, references and popup lists are found by their collected codes, species by their
 * numbers. Names without a species number get negative numbers that must agree with those already
 * written in the plots.
 */
#include "exchange/xml_exchange_writer.h"

#include <algorithm>
#include <sstream>

#include "foundation/settings/global.h"
#include "foundation/dictionary/popup_functions.h"
#include "foundation/text/processstringexport.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

// This popup list gets no element here, and collect() does not gather values for it either.
constexpr int kSkippedList = 6;
// A cover-scale row: code, name, one further element, then the codes; the
// four-field layout (code, mean, minimum, maximum) shows in a number at element 6.
constexpr size_t kFirstCode = 3;
constexpr size_t kLayoutProbe = 5;
// The scale with this code is completed with percentages that occur in the plots but not in its
// own row.
const char* const kPercentageScale = "00";

// The blank stands in front, so a pair can follow an element name directly. The value must already
// be coded for XML.
std::string attribute(const std::string& name, const std::string& value) { return " " + name + "=\"" + value + "\""; }

std::string scaleText(const CoverScaleValue& value)
{
  if (const auto* text = std::get_if<std::string>(&value))
    return *text;
  std::string number;
  xbnum::appendFixed(number, std::get<double>(value), 20, 2);
  std::string trimmed = xbase_text::trim(number);
  // Percentages are written as their shortest decimal text.
  if (trimmed.find('.') != std::string::npos) {
    // The test for a point protects whole numbers: "100.00" loses its decimals and then the point,
    // but the zeros of 100 stay. 2.5 comes out of "2.50" as "2.5".
    while (trimmed.back() == '0')
      trimmed.pop_back();
    if (trimmed.back() == '.')
      trimmed.pop_back();
  }
  return trimmed;
}

std::string capitalFirst(const std::string& lowerName)
{
  // Only the first character changes, so a field "habitat" gives the list element "Habitat_list",
  // while its records keep the lower-case "habitat_record".
  std::string name = lowerName;
  if (!name.empty())
    name[0] = codepage::upper(name.substr(0, 1))[0];
  return name;
}

// The lines of one template table: `<record .../>` per row, between its element's lines.
void templateTable(std::ostream& out, const std::string& element, const std::string& path)
{
  out << TABS(2) << "<" << element << ">\r\n";
  Workspace& ws = Workspace::instance();
  TableStatus status;
  WorkArea* tmp = ws.open(path, "tmp", {true, true}, status);
  // If the table cannot be opened, its element is still written, with no records in it.
  if (tmp) {
    for (tmp->goTop(); !tmp->eof(); tmp->skip()) {
      std::string record = "<record ";
      bool first = true;
      for (const DbfField& field : tmp->fields()) {
        std::string value;
        // valueText would give ".T." or ".F." for a logical field, so these are turned into "true"
        // and "false" here. Only character and memo fields can hold free text and need the XML
        // coding.
        if (field.type == 'L')
          value = tmp->getBool(field.name) ? "true" : "false";
        else if (field.type == 'C' || field.type == 'M')
          value = xbase_text::trim(PROCESSSTRINGEXPORT(xml_exchange::valueText(*tmp, field)));
        else
          value = xml_exchange::valueText(*tmp, field);
        record += (first ? "" : " ") + codepage::lower(field.name) + "=\"" + value + "\"";
        first = false;
      }
      out << TABS(3) << record << "/>\r\n";
    }
    ws.close("tmp");
  }
  out << TABS(2) << "</" << element << ">\r\n";
}

} // namespace

// A negative depth counts as 0, since a cast to size_t would otherwise ask for an enormous string.
std::string TABS(int n) { return std::string(static_cast<size_t>(std::max(n, 0)), '\t'); }

std::string TEMPLATE()
{
  const GLOBAL* g = OGLOBAL();
  // File names are joined on without a separator, so DictFolder() has to end in one. Without
  // global settings the names are relative to the current folder.
  const std::string folder = g ? g->DictFolder() : std::string();
  std::ostringstream out;
  templateTable(out, "Files", folder + "files.dbf");
  templateTable(out, "Dbasedic", folder + "dbasedic.dbf");
  return out.str();
}

// Closes "Plots" and "Plot_package", both opened by writeHead, so it must be the last call and be
// made once.
void XmlExchangeWriter::writeTail()
{
  line(1, "</Plots>");
  line(1, "<Lookup_tables>");
  writeCoverScales();
  writeReferences();
  writePopupLists();
  writeSpeciesList();
  line(1, "</Lookup_tables>");
  line(1, "<Template>");
  m_out << TEMPLATE();
  line(1, "</Template>");
  line(0, "</Plot_package>");
}

void XmlExchangeWriter::writeCoverScales()
{
  line(2, "<Coverscale_list>");
  const GLOBAL* g = OGLOBAL();
  // Popup list 1 holds the cover scale codes met in the plot headers, and only scales named there
  // are written.
  const std::vector<std::string>& used = m_usedPopups[0];
  for (const CoverScaleRow& scale : g ? g->aCoverScales : CoverScaleList{}) {
    if (scale.size() < kFirstCode)
      continue;
    const std::string code = xbase_text::trim(scaleText(scale[0]));
    if (std::find(used.begin(), used.end(), code) == used.end())
      continue;
    line(3, "<coverscale_record>");
    line(4, "<code>" + code + "</code>");
    line(4, "<description>" + PROCESSSTRINGEXPORT(xbase_text::trim(scaleText(scale[1]))) + "</description>");
    // In the four-field layout element 6 is the minimum, a number, so codes stand at indexes 3, 7,
    // 11. In the two-field layout it is the second code, a text, and codes stand at 3, 5, 7. A row
    // too short to have that element holds at most one code, so the step makes no difference.
    const size_t step = scale.size() > kLayoutProbe && std::holds_alternative<double>(scale[kLayoutProbe]) ? 4 : 2;
    // A fresh copy for each scale, as entries are struck off below while the collected list must
    // stay whole.
    std::vector<std::string> percentages = m_usedPercentages;
    for (size_t i = kFirstCode; i + 1 < scale.size(); i += step) {
      const std::string value = xbase_text::trim(codepage::oemToAnsi(scaleText(scale[i])));
      if (value.empty())
        continue;
      if (code == kPercentageScale)
        std::erase(percentages, value);
      line(4, "<data_record" + attribute("code", value) + attribute("percentage", scaleText(scale[i + 1])) + "/>");
    }
    // What is left was used in a plot but is not in the scale's row. If 5 and 37 were used and the
    // row lists only 5, a record with code 37 and percentage 37 is added.
    if (code == kPercentageScale)
      for (const std::string& p : percentages)
        line(4, "<data_record" + attribute("code", p) + attribute("percentage", p) + "/>");
    line(3, "</coverscale_record>");
  }
  line(2, "</Coverscale_list>");
}

void XmlExchangeWriter::writeReferences()
{
  if (m_usedReferences.empty())
    return;
  const GLOBAL* g = OGLOBAL();
  std::string base;
  // The list of popup files holds each table's path as the dictionary's
  // loading made it, the dictionary folder already in front.
  for (const PopupRow& file : g ? g->aFiles : std::vector<PopupRow>{})
    if (codepage::upper(xbase_text::trim(dict::at(file, dict::kFileTitle).asText())) == "REFERENCES")
      base = paths::replaceExtension(paths::fromDos(xbase_text::trim(dict::at(file, 2).asText())), "");
  // The table is optional: if it is not found or does not open, each reference is still written,
  // with its code and four empty attributes.
  WorkArea* ref = !base.empty() && openPopupTable(base, "ref") ? Workspace::instance().area("ref") : nullptr;
  // The seek below needs an active index, and the table's first tag is taken for it.
  if (ref && !ref->tagNames().empty())
    ref->setOrder(ref->tagNames().front());
  line(2, "<Reference_list>");
  for (const std::string& code : m_usedReferences) {
    const std::string trimmed = xbase_text::trimRight(code);
    bool found = false;
    if (ref) {
      ref->seek(codepage::ansiToOem(trimmed));
      // The first five fields are read by position, whatever their names, so a table with fewer
      // counts as not found.
      found = ref->found() && ref->fields().size() >= 5;
    }
    const char* names[] = {"code", "author", "year", "title", "published"};
    std::string record = "<reference_record";
    for (size_t i = 0; i < 5; ++i) {
      std::string value = i == 0 ? trimmed : std::string();
      if (found)
        value = PROCESSSTRINGEXPORT(xbase_text::trimRight(xml_exchange::valueText(*ref, ref->fields()[i])));
      record += attribute(names[i], value);
    }
    line(3, record + "/>");
  }
  line(2, "</Reference_list>");
  if (ref)
    Workspace::instance().close("ref");
}

void XmlExchangeWriter::writePopupLists()
{
  // List numbers start at 1 and the vector at 0. List 1 holds the cover scales, which
  // writeCoverScales has already written.
  for (int list = 2; list <= static_cast<int>(m_usedPopups.size()); ++list) {
    const std::vector<std::string>& used = m_usedPopups[static_cast<size_t>(list - 1)];
    if (list == kSkippedList || used.empty())
      continue;
    std::string field;
    // The element is named after the first header field in the dictionary that refers to this
    // list. If there is none, the list has no name and is left out.
    for (const DictEntry& d : m_dictHab)
      if (static_cast<int>(dict::at(d, dict::kFieldList).asNumber()) == list) {
        field = codepage::lower(xbase_text::trim(dict::at(d, dict::kFieldName).asText()));
        break;
      }
    if (field.empty())
      continue;
    line(2, "<" + capitalFirst(field) + "_list>");
    for (const std::string& value : used) {
      const std::string code = xbase_text::trimRight(value);
      std::string description = xbase_text::trimRight(AGETSTRING(list, code));
      // A description that only repeats the code carries no information and is written empty. It
      // is compared in the ANSI code page, and for the same reason exported below without a
      // further conversion.
      if (description == codepage::oemToAnsi(code))
        description.clear();
      line(3, "<" + field + "_record" + attribute("code", PROCESSSTRINGEXPORT(code)) +
                  attribute("description", PROCESSSTRINGEXPORT(description, false)) + "/>");
    }
    line(2, "</" + capitalFirst(field) + "_list>");
  }
}

void XmlExchangeWriter::writeSpeciesList()
{
  line(2, "<Species_list>");
  FLORA* flora = OFLORA();
  // The set is copied because the valid species of each synonym are added while m_usedSpecies is
  // being walked. IsSynonym puts the valid number into its argument: if 120 is a synonym of 85,
  // both get a record, and 85 only one even if it was used itself.
  std::set<int> numbers = m_usedSpecies;
  if (flora)
    for (const int n : m_usedSpecies) {
      int valid = n;
      if (flora->IsSynonym(valid) && valid > 0)
        numbers.insert(valid);
    }
  for (const int n : numbers)
    writeSpeciesRecordOf(n);
  // The k-th name gets number -k, the same number writeSpeciesRecord gave it in the plots. The
  // order of m_nameOnly must therefore not change between the two.
  for (size_t k = 1; k <= m_nameOnly.size(); ++k) {
    const std::string name = "[" + PROCESSSTRINGEXPORT(m_nameOnly[k - 1]) + "]";
    const std::string nr = std::to_string(-static_cast<long>(k));
    line(3, "<species_record" + attribute("nr", nr) + attribute("code", "") + attribute("name", name) +
                attribute("author", "") + attribute("valid_nr", nr) + attribute("valid_name", name) +
                attribute("valid_author", "") + attribute("synonym", "no") + attribute("nativename", "") + "/>");
  }
  line(2, "</Species_list>");
}

void XmlExchangeWriter::writeSpeciesRecordOf(int number)
{
  FLORA* flora = OFLORA();
  WorkArea* list = flora ? Workspace::instance().area(flora->cAlias) : nullptr;
  const std::string nr = std::to_string(number);
  // These values stand when the number is not in the species list, so a used species always gets a
  // record, with question marks for what is unknown.
  std::string code = "?", name = "?", author = "?", validNr, validName, validAuthor, synonym = "no", native = "?";
  const auto seek = [&](int n) {
    if (!list || n <= 0 || !list->setOrder("speciesnr").isOk())
      return false;
    list->seek(numberKey(n));
    return list->found();
  };
  const auto nameAt = [&] { return xbase_text::trimRight(codepage::oemToAnsi(flora->DeCode(list->getString("ABBREVIAT")))); };
  const auto authorAt = [&] {
    std::string memo;
    if (list->fieldIndex("AUTHOR") >= 0)
      list->getMemo("AUTHOR", memo);
    return PROCESSSTRINGEXPORT(xbase_text::trimRight(memo));
  };
  if (seek(number)) {
    const ListFlags& flags = flora->flags();
    code = PROCESSSTRINGEXPORT(xbase_text::trim(list->getString("LETTERCODE")));
    name = PROCESSSTRINGEXPORT(nameAt(), false);
    author = flags.lAuthor ? authorAt() : "?";
    native = flags.lNative ? PROCESSSTRINGEXPORT(xbase_text::trimRight(list->getString("NATIVENAME"))) : "";
    // The species' own texts must all be read before this point, because seek(valid) moves the
    // list to another record, from which nameAt and authorAt then read.
    int valid = number;
    if (flora->IsSynonym(valid)) {
      synonym = "yes";
      validNr = std::to_string(valid);
      if (seek(valid)) {
        validName = PROCESSSTRINGEXPORT(nameAt(), false);
        validAuthor = flags.lAuthor ? authorAt() : "";
      }
    }
  }
  line(3, "<species_record" + attribute("nr", nr) + attribute("code", code) + attribute("name", name) +
              attribute("author", author) + attribute("valid_nr", validNr) + attribute("valid_name", validName) +
              attribute("valid_author", validAuthor) + attribute("synonym", synonym) +
              attribute("nativename", native) + "/>");
}
