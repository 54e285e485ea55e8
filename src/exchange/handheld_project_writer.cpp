/*
 * Appends the XML of a handheld project to a string owned by the caller: the opening elements
 * first, then one releve element per plot. Header fields and species rows are read from the open
 * "hab" and "abu" work areas, and each table value is coded for XML before it reaches line().
 * writeHead has to come first because it opens the elements that enclose the plots.
 * takeHeaderFields stands apart from this output: it only prepares the field list that
 * exportedFields hands out.
 */
#include "exchange/handheld_project_writer.h"

#include <algorithm>
#include <cmath>

#include "exchange/xml_exchange_writer.h"
#include "foundation/settings/global.h"
#include "foundation/text/processstringexport.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "platform/table/xdate.h"
#include "platform/xbase/xb_number_format.h"
#include "releves/remarks.h"
#include "releves/releve_key.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

// The remarks are the 36th header field.
constexpr size_t kRemarksField = 35;
// Fields that stay out of the file: their names are used by no form of the handheld.
const char* const kLeftOut[] = {"utm", "reference", "table_nr", "nr_in_tab"};
// The yes/no fields stored as "J" and "N".
const char* const kYesNoFields[] = {"pq", "moss_ident", "lich_ident"};

struct AddedCoordinate
{
  const char* name;
  int length;
  int decimals;
};
const AddedCoordinate kAddedCoordinates[] = {
    {"latitude", 12, 7}, {"longitude", 12, 7}, {"x_coord", 12, 4}, {"y_coord", 12, 4}};

// The blank comes after the pair, so attributes can be strung together and closed directly with
// "/>". The value is inserted as it stands and must already be coded.
std::string attribute(const std::string& name, const std::string& value) { return name + "=\"" + value + "\" "; }

bool hasField(const std::vector<DbfField>& fields, const std::string& lowerName)
{
  return std::any_of(fields.begin(), fields.end(),
                     [&](const DbfField& f) { return codepage::lower(f.name) == lowerName; });
}

// A negative count of decimals is raised to 0, which coordinateValue relies on when it takes three
// decimals off a field that has fewer.
std::string numberText(double value, int decimals)
{
  std::string text;
  xbnum::appendFixed(text, value, 20, std::max(0, decimals));
  return xbase_text::trim(text);
}

bool isYesNoField(const std::string& name)
{
  return std::any_of(std::begin(kYesNoFields), std::end(kYesNoFields), [&](const char* f) { return name == f; });
}

} // namespace

namespace xml_ce {

std::string coded(std::string_view text, bool oem)
{
  // The shared coding crosses the quote entities for the program's own
  // readers; this file is read by an ordinary XML parser.
  const std::string crossed = PROCESSSTRINGEXPORT(text, oem);
  // Both entities are swapped in a single pass, since two successive replacements would turn the
  // first result back again. A literal "&quot;" in the data arrives as "&amp;quot;" and matches
  // neither test.
  std::string out;
  out.reserve(crossed.size());
  for (size_t i = 0; i < crossed.size();) {
    if (crossed.compare(i, 6, "&apos;") == 0) {
      out += "&quot;";
      i += 6;
    } else if (crossed.compare(i, 6, "&quot;") == 0) {
      out += "&apos;";
      i += 6;
    } else {
      out += crossed[i++];
    }
  }
  return out;
}

bool leftOut(const std::string& lowerName)
{
  return std::any_of(std::begin(kLeftOut), std::end(kLeftOut), [&](const char* f) { return lowerName == f; });
}

std::string dateText(const std::string& stored)
{
  // Padding to eight characters keeps the three substr calls in range for short or empty input.
  // "1987" becomes "1987/01/01", "19870500" becomes "1987/05/01" and an empty text "1901/01/01".
  const std::string padded = xbase_text::padRight(stored, 8);
  std::string year = padded.substr(0, 4);
  std::string month = padded.substr(4, 2);
  std::string day = padded.substr(6, 2);
  if (xbase_text::trim(year).empty())
    year = "1901";
  if (xbase_text::trim(month).empty() || month == "00")
    month = "01";
  if (xbase_text::trim(day).empty() || day == "00")
    day = "01";
  return year + "/" + month + "/" + day;
}

std::string layerDescription(const std::string& label)
{
  std::string text = xbase_text::trimRight(label);
  // The parenthesis is cut before the hyphen is looked for, so "Tree layer - (high)" shrinks to
  // "Tree layer -" and then to "Tree layer". A label that starts with its only "(" ends up empty,
  // hence the test before back().
  const size_t open = text.rfind('(');
  if (open != std::string::npos)
    text = xbase_text::trimRight(text.substr(0, open));
  if (!text.empty() && text.back() == '-')
    text = xbase_text::trimRight(text.substr(0, text.size() - 1));
  return text;
}

std::string shortNumber(double value)
{
  std::string text = numberText(value, 4);
  // Zeros are stripped only behind a decimal point: 12 goes from "12.0000" through "12." to "12".
  // A tiny negative such as -0.00001 is rounded to "-0.0000" and stripped to "-0", which the last
  // line turns into "0".
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0')
      text.pop_back();
    if (text.back() == '.')
      text.pop_back();
  }
  return text == "-0" ? "0" : text;
}

} // namespace xml_ce

HandheldProjectWriter::HandheldProjectWriter(std::string& out, const XmlCeOptions& options)
    : m_out(out), m_options(options)
{
}

void HandheldProjectWriter::line(const std::string& text)
{
  m_out += text;
  m_out += "\r\n";
}

// Leaves "envelop" and "releves" open for the plots that follow. The values here come from the
// program and not from its tables, so they are coded without the code page conversion.
void HandheldProjectWriter::writeHead()
{
  const FLORA* flora = OFLORA();
  line(XMLHEADER("\"" + m_options.encodingName() + "\""));
  line("<envelop>");
  line("<releves " + attribute("username", xml_ce::coded(xml_exchange::packageUser(), false)) +
       attribute("quadrellversion", xml_ce::coded(xml_exchange::versionText(), false)) +
       attribute("dictionary", xml_ce::coded(xml_exchange::dictionaryName(), false)) +
       attribute("specieslist", xml_ce::coded(flora ? codepage::lower(flora->cAlias) : std::string(), false)) +
       attribute("description", "") +
       "creationdate=\"" + xml_ce::coded(XDate::today().text(), false) + "\">");
}

void HandheldProjectWriter::takeHeaderFields(const std::vector<DbfField>& table)
{
  m_table = table;
  m_exported.clear();
  for (const DbfField& field : table) {
    DbfField lowered = field;
    lowered.name = codepage::lower(field.name);
    if (!xml_ce::leftOut(lowered.name))
      m_exported.push_back(lowered);
  }
  // Presence is tested against the full table without regard to case. A table that has X_COORD and
  // Y_COORD therefore gains only latitude and longitude.
  for (const AddedCoordinate& c : kAddedCoordinates)
    if (!hasField(table, c.name))
      m_exported.push_back(DbfField{c.name, 'N', c.length, c.decimals});
}

std::string HandheldProjectWriter::coordinateValue(WorkArea& hab, const char* own, const char* national,
                                                   const char* kilometres) const
{
  // An empty field gives way to the next: relevés older than the first
  // handheld import have X_COORD empty but their grid kilometres filled.
  for (const char* name : {own, national}) {
    const int at = hab.fieldIndex(name);
    if (at >= 0 && hab.getDouble(at) != 0)
      return numberText(hab.getDouble(at), hab.fields()[static_cast<size_t>(at)].decimals);
  }
  const int at = hab.fieldIndex(kilometres);
  const double metres = at >= 0 ? hab.getDouble(at) * 1000 : 0;
  // Multiplying by 1000 moves the decimal point three places, so three decimals fewer are kept:
  // 123.4567 with four decimals becomes "123456.7". If the kilometres are missing or zero too, the
  // result is empty.
  const int decimals = at >= 0 ? hab.fields()[static_cast<size_t>(at)].decimals - 3 : 0;
  return metres == 0 ? std::string() : numberText(metres, decimals);
}

// The order of the tests matters: the remarks are recognised by position alone, then special names
// are handled, and only what remains is formatted by its type. GETREMARKS takes no record, so
// "hab" must already stand on the plot.
std::string HandheldProjectWriter::headerValue(WorkArea& hab, size_t field, const std::string& name) const
{
  const DbfField& def = hab.fields()[field];
  if (field == kRemarksField)
    return xml_exchange::reduceBlanks(xml_ce::coded(GETREMARKS()));
  if (name == "date")
    return xml_ce::coded(xml_ce::dateText(def.type == 'D' ? hab.getDate(field).dtos() : hab.getString(field)));
  if (name == "km_hok_x")
    return coordinateValue(hab, "X_COORD", "R_WERT", "KM_HOK_X");
  if (name == "km_hok_y")
    return coordinateValue(hab, "Y_COORD", "H_WERT", "KM_HOK_Y");
  if (isYesNoField(name) && def.type == 'L')
    return hab.getBool(field) ? "true" : "false";
  // In a text field, "J" and "N" count in either case. Another value is passed on in lower case,
  // and an empty one stays empty instead of becoming "false".
  if (isYesNoField(name)) {
    const std::string value = codepage::lower(xbase_text::trim(hab.getString(field)));
    return value == "n" ? "false" : value == "j" ? "true" : xml_ce::coded(value);
  }
  switch (def.type) {
  case 'C': return xml_ce::coded(xbase_text::trim(hab.getString(field)));
  case 'N':
  // A stored zero goes out as an empty value, not as "0".
  case 'F': return hab.getDouble(field) == 0 ? std::string() : numberText(hab.getDouble(field), def.decimals);
  default: return xml_ce::coded(xml_exchange::valueText(hab, def));
  }
}

void HandheldProjectWriter::writeReleve(const std::string& database, long releveNr)
{
  WorkArea* hab = Workspace::instance().area("hab");
  WorkArea* abu = Workspace::instance().area("abu");
  // The early returns all come before the first line is written, so a plot that is skipped leaves
  // no unfinished element behind.
  if (!hab || !abu)
    return;
  hab->setOrder("releve_nr");
  hab->seek(releveNrKey(releveNr));
  if (!hab->found())
    return;
  // A scope left on the table could hide this plot's rows from the seek. A successful seek also
  // leaves "abu" on the row where writeSpecies starts reading.
  abu->clearScope();
  abu->setOrder("releve_nr");
  abu->seek(releveNrKey(releveNr));
  const bool hasSpecies = abu->found();
  if (m_options.skipWithoutSpecies && !hasSpecies)
    return;
  // The kilometre fields are written under the names x_coord and y_coord. The table's own fields
  // of those names must then be passed over, because XML forbids the same attribute twice in an
  // element; coordinateValue still reads them first.
  const bool hasKilometres = hab->fieldIndex("KM_HOK_X") >= 0;
  std::string record = "<record ";
  for (size_t i = 0; i < hab->fields().size(); ++i) {
    const std::string name = codepage::lower(hab->fields()[i].name);
    if (xml_ce::leftOut(name) || (hasKilometres && (name == "x_coord" || name == "y_coord")))
      continue;
    const std::string shown = name == "km_hok_x" ? "x_coord" : name == "km_hok_y" ? "y_coord" : name;
    record += attribute(shown, headerValue(*hab, i, name));
  }
  line("<releve database=\"" + xml_ce::coded(xbase_text::trimRight(database), false) + "\">");
  line("<header>");
  line(record + "/></header>");
  line("<species>");
  if (hasSpecies && !m_options.headerOnly)
    writeSpecies(releveNr, *hab, *abu);
  line("</species>");
  line("</releve>");
}

bool HandheldProjectWriter::speciesKnown(int number) const
{
  FLORA* flora = OFLORA();
  WorkArea* list = flora ? Workspace::instance().area(flora->cAlias) : nullptr;
  // Any failure counts as unknown: no species list, a number of 0 or below, or a missing index. A
  // successful call changes the order and the current record of the list.
  if (!list || number <= 0 || !list->setOrder("speciesnr").isOk())
    return false;
  list->seek(numberKey(number));
  return list->found();
}

// Expects "abu" on the plot's first row in releve_nr order, where the rows of one plot are
// adjacent, and leaves it on the row after them.
void HandheldProjectWriter::writeSpecies(long releveNr, WorkArea& hab, WorkArea& abu)
{
  const GLOBAL* g = OGLOBAL();
  static const CoverScaleList kNoScales;
  TCOVER cover(g ? g->aCoverScales : kNoScales);
  cover.Set(xbase_text::trim(hab.getString("COVERSCALE")));
  FLORA* flora = OFLORA();
  std::set<std::pair<int, int>> written;
  for (; !abu.eof() && static_cast<long>(abu.getDouble("RELEVE_NR")) == releveNr; abu.skip()) {
    const int number = static_cast<int>(abu.getDouble("SPECIES_NR"));
    const int layer = static_cast<int>(abu.getDouble("LAYER"));
    // The first row of a species and layer wins. Species 120 entered twice in layer 1 gives one
    // record, while layers 1 and 2 give two. The pair holds the number as stored, before ValidNr
    // is applied.
    if (!written.insert({number, layer}).second || !speciesKnown(number))
      continue;
    const int valid = flora ? flora->ValidNr(number) : number;
    const std::string code = xbase_text::trim(cover.Code2Code(abu.getString("COVER_CODE")));
    line("<record " + attribute("species_nr", std::to_string(valid)) + attribute("cover", xml_ce::coded(code)) +
         attribute("layer", std::to_string(layer)) + "/>");
  }
}
