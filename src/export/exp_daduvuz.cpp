/*
 * Turns the selected relevés into a sheet of text cells, with a row for each species record the
 * flora list knows and for each positive layer cover. EXP_DADUVUZ loads the cover table and the
 * species conversion, walks the selection and lets SheetBuilder append the rows. It then joins
 * them with tabs and CR LF and hands the text to WRITE2EXCEL. SheetBuilder reads the current
 * record of "hab", so seekReleve must come before releve. The header cells are made once per
 * relevé and copied into each of its rows, and species lookups are cached for the whole run.
 */
#include "export/exp_daduvuz.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "export/text_export.h"
#include "foundation/settings/access.h"
#include "foundation/ui/get_file.h"
#include "foundation/dictionary/popup_functions.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/office/write2excel.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/grid_code_link.h"
#include "releves/header_field.h"
#include "releves/remarks.h"
#include "releves/selection_walker.h"
#include "species/daduvuz_conversion.h"
#include "species/flora.h"
#include "species/flora_key_functions.h"
#include "species/species_list_table.h"

namespace {

using text_export::hasField;

// Relevé rows are created at this width and filled by 0-based index, so it must agree with the
// number and order of columnNames(): column 14 of the sheet is cells[13].
constexpr size_t kColumns = 30;
// 0-based columns of the rows' own parts.
constexpr size_t kCode = 24, kName = 25, kNativeName = 26, kCover = 27, kCoverClass = 28;

// Layer rows in their order: the code and the header field of its cover.
const std::pair<const char*, const char*> kLayerRows[] = {
    {"%BEDWVEGT", "COV_TOTAL"},    {"%BEDDRL", "BEDDRL"},       {"%BEDSUBM", "BEDSUBM"},     {"%BEDEMER", "BEDEMER"},
    {"%BEDDRIJV", "BEDDRIJV"},     {"%BEDALGDR", "BEDALGDR"},   {"%BEDALGNDR", "BEDALGNDR"}, {"%BEDALGTOT", "BEDALGTOT"},
    {"%BEDWVALGT", "BEDWVALGT"},   {"%BEDOEV", "BEDOEV"},       {"%BEDMOSLOE", "BEDMOSLOE"}, {"%BEDKROOS", "BEDKROOS"},
    {"%BEDFLAB", "BEDFLAB"},       {"%BEDBOOML", "COV_TREES"},  {"%BEDSTRUIKL", "COV_SHRUBS"}, {"%BEDKRUIDL", "COV_HERBS"},
    {"%BEDMOSL", "COV_MOSSES"},    {"%BEDALGL", "COV_ALGAE"},   {"%BEDSTROOIL", "COV_LITTER"}, {"%BEDLVEGT", "BEDLVEGT"}};

using Row = std::vector<std::string>;

// A cell never splits: tabs and line breaks inside a value become blanks.
std::string cellText(std::string text)
{
  for (char& c : text)
    if (c == '\t' || c == '\r' || c == '\n')
      c = ' ';
  return text;
}

// Converts from the tables' OEM code page to ANSI and trims. A field the table lacks reads as
// empty, just like a blank one.
std::string field(const WorkArea& area, const char* name)
{
  return hasField(area, name) ? xbase_text::trim(codepage::oemToAnsi(area.getString(name))) : std::string();
}

double number(const WorkArea& area, const char* name) { return hasField(area, name) ? area.getDouble(name) : 0; }

// The description of a header field's code in the popup list the dictionary
// gives that field; the code itself when the list lacks it, or nothing with
// `emptyWhenMissing`.
std::string description(const WorkArea& hab, const char* name, bool emptyWhenMissing)
{
  const int at = hab.fieldIndex(name);
  if (at < 0)
    return {};
  // fieldIndex counts from 0 and HeaderField::of from 1, hence the + 1.
  const int list = HeaderField::of(hab, at + 1).list;
  const std::string code = xbase_text::trim(hab.getString(at));
  return emptyWhenMissing ? AGETSTRINGEX(list, code) : AGETSTRING(list, code);
}

// Kilometres of the national grid as metres with three decimals.
std::string metres(double km)
{
  char text[32];
  // 123.4565 km gives "123456.500"; a missing coordinate arrives as 0 and gives "0.000".
  std::snprintf(text, sizeof text, "%.3f", xbase_text::round(km * 1000, 3));
  return text;
}

// The water board's cover codes by scale and code.
class CoverTable
{
public:
  bool load(const std::string& path)
  {
    TableStatus status;
    auto area = WorkArea::open(paths::resolve(path), "daduvuzschalen", {true, true}, status);
    if (!area)
      return false;
    // The "|" keeps the parts of the key apart, so scale 1 with code 11 differs from scale 11 with
    // code 1. emplace keeps the first row when a pair occurs twice.
    for (area->goTop(); !area->eof(); area->skip())
      m_codes.emplace(field(*area, "SCHAALID") + "|" + field(*area, "QD_CODE"),
                      std::make_pair(field(*area, "EB_CODE"), static_cast<int>(number(*area, "EB_NUM"))));
    return true;
  }
  const std::pair<std::string, int>* find(const std::string& scale, const std::string& code) const
  {
    const auto it = m_codes.find(scale + "|" + code);
    // A row with a blank EB_CODE counts as not found, which sends the caller to the relevé's own
    // cover scale. The pointer stays valid as long as this table lives.
    return it == m_codes.end() || it->second.first.empty() ? nullptr : &it->second;
  }

private:
  std::map<std::string, std::pair<std::string, int>> m_codes;
};

// What a species of the list goes out as: the water-board code and names.
struct SpeciesCells
{
  std::string code;
  std::string name;
  std::string nativeName;
};

// Keeps references to the conversion and the cover table, so both must outlive the builder.
class SheetBuilder
{
public:
  SheetBuilder(const DaduvuzConversion& conversion, const CoverTable& covers)
      : m_conversion(conversion), m_covers(covers), m_scale(text_export::coverScales())
  {
  }
  void releve(std::vector<Row>& rows, long releveNr);

private:
  Row releveCells(long releveNr);
  std::optional<SpeciesCells> speciesCells(long number);
  std::optional<SpeciesCells> underSpecies(const std::string& twoWords, const std::string& ownCode);

  const DaduvuzConversion& m_conversion;
  const CoverTable& m_covers;
  TCOVER m_scale;
  // Also holds empty results for numbers that were not found, so those are not sought again
  // either.
  std::map<long, std::optional<SpeciesCells>> m_species;
};

Row SheetBuilder::releveCells(long releveNr)
{
  // "hab" must be open and stand on the relevé; releveNr itself only goes into cells[5]. Cells not
  // set here stay empty unless releve fills them per row.
  const WorkArea& hab = *Workspace::instance().area("hab");
  Row cells(kColumns);
  cells[0] = "//GW_MWA BIO//";
  cells[2] = exp_daduvuz::dateText(field(hab, "DATE"));
  cells[3] = "00:00";
  cells[4] = "1";
  cells[5] = "QD_" + std::to_string(releveNr);
  cells[6] = "Vegetatie";
  if (hasField(hab, "WATERGANG") && hasField(hab, "TRAJECT") && hasField(hab, "ZONE"))
    cells[8] = field(hab, "ZONE");
  cells[9] = "ONB";
  cells[10] = "7";
  cells[12] = description(hab, "AUTHOR", false);
  cells[13] = exp_daduvuz::scaleName(field(hab, "COVERSCALE"));
  double area = number(hab, "SURF_AREA");
  // A recorded area wins over the product of the sides: without one, 2 by 3 gives 6. When the
  // product is 0 too, the cell stays empty.
  if (area == 0)
    area = number(hab, "WIDTH") * number(hab, "LENGTH");
  cells[14] = area > 0 ? xbase_text::numberText(xbase_text::round(area, 0), 0) : "";
  cells[15] = "RUW";
  // Line breaks become "/ " here, before cellText would reduce them to blanks.
  cells[17] = xbase_text::replaceAll(codepage::oemToAnsi(GETREMARKS()), "\r\n", "/ ");
  double x = number(hab, "KM_HOK_X"), y = number(hab, "KM_HOK_Y");
  std::string code = field(hab, "BLOK");
  // Coordinates and grid code complete each other. Two positive coordinates supply an empty code;
  // if either is lacking, a code of six or more characters supplies both from its corner. When
  // that lookup fails, x and y keep their stored values.
  if (x > 0 && y > 0 && code.empty()) {
    code = gridCodeLink().code(x, y);
  } else if (!(x > 0 && y > 0) && code.size() >= 6) {
    if (const auto corner = gridCodeLink().corner(code)) {
      x = corner->first;
      y = corner->second;
    }
  }
  cells[18] = metres(x);
  cells[19] = metres(y);
  // The code goes out in pairs, "123456" as 12, 34 and 56. The size checks keep substr from
  // starting beyond the end of a short code.
  cells[20] = code.substr(0, 2);
  cells[21] = code.size() > 2 ? code.substr(2, 2) : "";
  cells[22] = code.size() > 4 ? code.substr(4, 2) : "";
  cells[23] = description(hab, "PROJECT", true);
  return cells;
}

// A subspecies or variety goes out under its species: the entry named by the
// first two words of its name whose own old code the conversion holds.
std::optional<SpeciesCells> SheetBuilder::underSpecies(const std::string& twoWords, const std::string& ownCode)
{
  FLORA& flora = *OFLORA();
  WorkArea& list = *Workspace::instance().area(flora.cAlias);
  const std::string key = nameKey(twoWords);
  // Leaves the list in name order and on another record; speciesCells puts the order back
  // afterwards.
  list.setOrder(kNameOrder);
  list.seek(codepage::ansiToOem(key));
  // In name order the entries with one key lie together, so the scan ends at the first different
  // key. Within that group the exact name decides, and an entry unknown to the conversion is
  // passed over.
  for (bool found = list.found(); found && !list.eof(); list.skip()) {
    const std::string name = xbase_text::trim(codepage::oemToAnsi(flora.DeCode(list.getString("ABBREVIAT"))));
    if (nameKey(name) != key)
      break;
    const std::string code = field(list, "OLDLETCODE");
    const DaduvuzTaxon* taxon = m_conversion.byQdCode(code);
    if (name == twoWords && code != ownCode && taxon)
      return SpeciesCells{taxon->ebCode, taxon->wetNaam, field(list, "NATIVENAME")};
  }
  return std::nullopt;
}

// Tries three sources in turn: the conversion for the taxon's own code, then its species through
// underSpecies, then the list's own data. "Festuca rubra ssp. commutata", for example, is retried
// as "Festuca rubra". The last resort marks the name with "*" and writes ";" in the code as "$".
// The result is empty only when there is no flora list or the number is not in it.
std::optional<SpeciesCells> SheetBuilder::speciesCells(long number)
{
  if (const auto known = m_species.find(number); known != m_species.end())
    return known->second;
  std::optional<SpeciesCells> cells;
  FLORA* flora = OFLORA();
  WorkArea* list = flora ? Workspace::instance().area(flora->cAlias) : nullptr;
  if (list) {
    const std::string order = list->order();
    list->setOrder(kNumberOrder);
    list->seek(numberKey(static_cast<int>(number)));
    if (list->found()) {
      const bool oldCodes = hasField(*list, "OLDLETCODE");
      const std::string code = field(*list, oldCodes ? "OLDLETCODE" : "LETTERCODE");
      const std::string name = xbase_text::trim(codepage::oemToAnsi(flora->DeCode(list->getString("ABBREVIAT"))));
      // Read before underSpecies moves the list to another record: the native name stays that of
      // the taxon itself in the fallback.
      const std::string shortName = field(*list, "SHORTNAME"), nativeName = field(*list, "NATIVENAME");
      const std::vector<std::string> words = xbase_text::splitWords(name);
      if (const DaduvuzTaxon* taxon = m_conversion.byQdCode(code))
        cells = SpeciesCells{taxon->ebCode, taxon->wetNaam, nativeName};
      else if (oldCodes && words.size() >= 2)
        cells = underSpecies(words[0] + " " + words[1], code);
      if (!cells)
        cells = SpeciesCells{xbase_text::replaceAll(code, ";", "$"), "*" + shortName, nativeName};
    }
    list->setOrder(order);
  }
  m_species.emplace(number, cells);
  return cells;
}

void SheetBuilder::releve(std::vector<Row>& rows, long releveNr)
{
  const WorkArea& hab = *Workspace::instance().area("hab");
  const std::string scale = field(hab, "COVERSCALE");
  // Must precede the species rows, because RestCode and Code2Num interpret a stored code by the
  // scale set here.
  m_scale.Set(scale);
  const Row base = releveCells(releveNr);
  text_export::forEachSpeciesRow(releveNr, [&](WorkArea& abu) {
    const std::optional<SpeciesCells> species = speciesCells(static_cast<long>(abu.getDouble("SPECIES_NR")));
    // A species number missing from the list gives no row.
    if (!species)
      return;
    const std::string stored = abu.getString("COVER_CODE");
    Row row = base;
    row[kCode] = species->code;
    row[kName] = species->name;
    row[kNativeName] = species->nativeName;
    // The water board's own code takes precedence. Of its number only the last digit becomes the
    // class, so 13 is written as "3" and 10 as "0".
    if (const auto* cover = m_covers.find(scale, xbase_text::trim(codepage::oemToAnsi(stored)))) {
      row[kCover] = cover->first;
      row[kCoverClass] = std::to_string(cover->second % 10);
    } else {
      row[kCover] = xbase_text::trim(m_scale.RestCode(stored));
      row[kCoverClass] = exp_daduvuz::classText(m_scale.Code2Num(stored));
    }
    rows.push_back(std::move(row));
  });
  // Layer rows follow the species rows and appear even when a relevé has no species. The value
  // itself goes into the class column, while the name and cover code stay empty. A field that is
  // missing, zero or negative gives no row.
  for (const auto& [code, name] : kLayerRows) {
    const double value = number(hab, name);
    if (value <= 0)
      continue;
    Row row = base;
    row[kCode] = code;
    row[kCoverClass] = xbase_text::numberText(value, 2);
    rows.push_back(std::move(row));
  }
}

} // namespace

namespace exp_daduvuz {

const std::vector<std::string>& columnNames()
{
  static const std::vector<std::string> kNames = {
      "HEADER GW_MWA BIO", "mpnident",      "ewa.mdat",  "ewa.mtijd",    "ewa.fiat",
      "ewa.extmcd1",       "wrs.eco_groep_ident", "wrs.eco_mtype_ident", "trajectcode", "wrs.d_wrs_type",
      "eco_detniv_id",     "eco_monsternemer", "_naam_opnemer", "mbwomsch",     "grootte",
      "d_mbm",             "eco_totbed",    "_mpnomsch", "mrfxcoor",     "mrfycoor",
      "eco_vmh1",          "eco_vmh2",      "eco_vmh3",  "_projectomschrijving", "wns.wnsident",
      "_taxonnaam",        "_taxonnaam_ned", "mwawrdea", "_mwawrdea",    "mwawrden"};
  return kNames;
}

std::string scaleName(const std::string& code)
{
  static const std::map<std::string, std::string> kNames = {
      {"01", "Braun-Blanquet"}, {"02", "Braun-Blanquet"}, {"03", "Londo"}, {"04", "Presentie"},
      {"06", "Barkman Doing en Segal"}, {"07", "Doing"}, {"11", "Tansley"}};
  const auto it = kNames.find(xbase_text::trim(code));
  return it == kNames.end() ? "????" : it->second;
}

// The first missing part decides: "19950700" gives "01/07/1995", but "19950012" gives "01/01/1995"
// because the day is dropped with the month. An empty date gives "01/01/1901". The size checks
// keep substr within a short text.
std::string dateText(const std::string& date)
{
  const std::string year = xbase_text::trim(date.substr(0, 4));
  const std::string month = date.size() > 4 ? xbase_text::trim(date.substr(4, 2)) : "";
  const std::string day = date.size() > 6 ? xbase_text::trim(date.substr(6, 2)) : "";
  if (year.empty() || xbase_text::val(year) == 0)
    return "01/01/1901";
  if (month.empty() || xbase_text::val(month) == 0)
    return "01/01/" + year;
  if (day.empty() || xbase_text::val(day) == 0)
    return "01/" + month + "/" + year;
  return day + "/" + month + "/" + year;
}

std::string classText(double percentage)
{
  // Rounding comes first, so 9.4 gives "9" while 9.5 becomes 10 and gives "*".
  const long rounded = std::lround(percentage);
  return rounded >= 0 && rounded <= 9 ? std::to_string(rounded) : "*";
}

std::string coverTablePath()
{
  const ACCESS* access = OACCESS();
  return paths::withSlash(paths::fromDos(access ? access->cPopUpDir : std::string())) + "daduvuz_bedekkingschalen.dbf";
}

} // namespace exp_daduvuz

bool EXP_DADUVUZ()
{
  const std::string file = GETFILE("Excel file (*.xls)|*.xls|", "Save as...");
  if (file.empty())
    return false;
  // Both tables are loaded before any relevé is read, so a failure ends the export with a message
  // and no workbook.
  CoverTable covers;
  if (!covers.load(exp_daduvuz::coverTablePath())) {
    ui().alert("'" + exp_daduvuz::coverTablePath() + "' kan niet worden geopend.");
    return false;
  }
  DaduvuzConversion conversion;
  if (!conversion.load()) {
    ui().alert("'" + DaduvuzConversion::path() + "' kan niet worden geopend.");
    return false;
  }
  std::string text;
  ui().waitMessage("Exporting to Daduvuz file...", "", [&](WaitMessage&) {
    std::vector<Row> rows{exp_daduvuz::columnNames()};
    SheetBuilder builder(conversion, covers);
    SelectionWalker walker;
    walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) {
      // Puts "hab" on the relevé that releve reads; one that is not found is skipped.
      if (text_export::seekReleve(row.releveNr))
        builder.releve(rows, row.releveNr);
    });
    for (const Row& row : rows) {
      // Empty cells still get their tab, which keeps later values in their columns.
      for (size_t c = 0; c < row.size(); ++c)
        text += (c ? "\t" : "") + cellText(row[c]);
      text += "\r\n";
    }
  });
  return WRITE2EXCEL(file, text, false, true);
}
