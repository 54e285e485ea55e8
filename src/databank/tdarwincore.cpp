/*
 * Writes species observations as tab-separated text, one line per observation under a line of term
 * names. The constructor picks the folder, opens the data file and writes the heading.
 * Observation() then takes the current record of the "hab" area; when its relevé number changes,
 * releveCells() checks the relevé and fills m_cells, the cells that its observations share. Each
 * call adds the species cells to a copy and passes it to writeLine(). The date range, extent and
 * country are gathered along the way.
 */
#include "databank/tdarwincore.h"

#include <algorithm>

#include "databank/databank_values.h"
#include "databases/tadmin.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/log/errors.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/text_encoding.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "platform/table/xdate.h"
#include "platform/xbase/xb_number_format.h"
#include "releves/releve_key.h"
#include "releves/remarks.h"
#include "releves/selection.h"
#include "species/flora.h"

namespace {

constexpr int kAuthorList = 3;
constexpr int kSyntaxonList = 5;
// Scale "04" records presence only: its covers are no measurement.
const char* const kPresenceScale = "04";

// Numbers of the archive carry eight decimals.
std::string eightDecimals(double value)
{
  std::string text;
  xbnum::appendFixed(text, value, 40, 8);
  return xbase_text::trim(text);
}

// A field the table lacks gives an empty text, so optional fields need no check by the caller.
std::string fieldText(const WorkArea& area, const char* name)
{
  const int at = area.fieldIndex(name);
  return at < 0 ? std::string() : databank_values::fieldText(area, area.fields()[static_cast<size_t>(at)]);
}

std::string isoDate(const XDate& date)
{
  // "20240131" becomes "2024-01-31". Header() replaces an empty date by today before calling this.
  const std::string d = date.dtos();
  return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
}

} // namespace

const std::vector<std::string>& TDarwinCore::terms()
{
  // The order is that of the columns: m_cells in releveCells() and the cell indexes in
  // Observation() count along it from 0. A term added or moved here must be added or moved there
  // too.
  static const std::vector<std::string> kTerms = {
      "modified",        "recordedBy",        "samplingProtocol", "occurrenceID",
      "catalogNumber",   "eventDate",         "nameAccordingTo",  "scientificName",
      "countryCode",     "locality",          "decimalLatitude",  "decimalLongitude",
      "coordinateUncertaintyInMeters", "measurementType", "measurementUnit", "measurementValue",
      "verbatimElevation", "habitat",         "occurrenceRemarks"};
  return kTerms;
}

TDarwinCore::TDarwinCore(const DarwinCoreOptions& options, const DictGroup& comHabFlds, LongLatReader geometry,
                         ErrorBatch& log)
    : aInfo(options.cleaned()), aComHabFlds(comHabFlds), m_geometry(std::move(geometry)), m_log(log)
{
  const GLOBAL* g = OGLOBAL();
  // The folder of the options comes first, then the temporary folder of the settings, then the
  // private one.
  m_folder = paths::withSlash(paths::fromDos(aInfo.folder));
  if (m_folder.empty())
    m_folder = g && !g->cTempDir.empty() ? paths::withSlash(g->cTempDir) : paths::privateTempDir();
  aOutputFiles = {fileIn("qdexport.txt"), fileIn("meta.xml"), fileIn("qdexport.eml")};
  if (const SELECTION* selection = OSELECT())
    m_selectionName = xbase_text::trim(selection->cSelection);
  m_encoder = std::make_unique<codepage::TextEncoder>(aInfo.encodingName(), codepage::Missing::Substitute);
  // Leaving here or below keeps the data file closed, and Observation() then writes nothing.
  if (!m_encoder->known()) {
    ui().alert("Unknown character set " + aInfo.encodingName());
    return;
  }
  m_out.open(paths::toDisk(aOutputFiles[0]), std::ios::binary | std::ios::trunc);
  if (!m_out.is_open()) {
    ui().alert("Unable to create file " + paths::asOnDisk(aOutputFiles[0]));
    return;
  }
  writeLine(terms(), 0);
}

TDarwinCore::~TDarwinCore() = default;

// A tab is added only once the line holds text, so the first cell must not be empty or the columns
// would shift. The heading starts with a term and data rows with the date of Header().
void TDarwinCore::writeLine(const std::vector<std::string>& cells, long releveNr)
{
  std::string line;
  for (const std::string& cell : cells)
    line += (line.empty() ? "" : "\t") + cell;
  size_t substituted = 0;
  m_out << m_encoder->encode(line, &substituted) << "\r\n";
  // One line per relevé is enough to find what to look at.
  if (substituted > 0 && releveNr != m_substitutedReleve) {
    m_substitutedReleve = releveNr;
    m_log.write(releveNrKey(releveNr), "Characters that " + aInfo.encodingName() + " lacks written as '?'");
  }
}

std::string TDarwinCore::GetFieldValue(const WorkArea& hab, int position) const
{
  // Positions count from 1 as in the options; 0 or one past the list gives an empty text, as does
  // a field that the table lacks.
  if (position < 1 || position > static_cast<int>(aComHabFlds.size()))
    return {};
  const XbValue& name = dict::at(aComHabFlds[static_cast<size_t>(position - 1)], dict::kFieldName);
  const int at = name.isText() ? hab.fieldIndex(xbase_text::trim(name.asText())) : -1;
  if (at < 0)
    return {};
  // Only trailing blanks go; Geometry() trims both ends itself.
  return xbase_text::trimRight(databank_values::fieldText(hab, hab.fields()[static_cast<size_t>(at)]));
}

std::string TDarwinCore::Header(const WorkArea&) const
{
  TADMIN* admin = OADMIN();
  const XDate modified = admin && admin->lOpen ? XDate::fromText(admin->cModify_date()) : XDate();
  // Without an open administration, or with an empty date in it, today's date is used, so the
  // first column is always filled.
  return isoDate(modified.isEmpty() ? XDate::today() : modified);
}

std::string TDarwinCore::Day(const WorkArea& hab) const
{
  const databank_values::DateParts d = databank_values::dateParts(hab.getString("DATE"));
  return d.year + "-" + d.month + "-" + d.day;
}

std::optional<std::pair<double, double>> TDarwinCore::Geometry(const WorkArea& hab) const
{
  const std::string longitude = GetFieldValue(hab, aInfo.longitudeField);
  const std::string latitude = GetFieldValue(hab, aInfo.latitudeField);
  // Both coordinates are needed, as is a reader to convert them; otherwise the relevé has no
  // position and releveCells() refuses it.
  if (!m_geometry || xbase_text::trim(longitude).empty() || xbase_text::trim(latitude).empty())
    return std::nullopt;
  return m_geometry(xbase_text::trim(longitude), xbase_text::trim(latitude));
}

std::string TDarwinCore::PlantCommunity(const WorkArea& hab) const
{
  return databank_values::popupDescription(kSyntaxonList, hab.getString("SYNTAXON"));
}

std::string TDarwinCore::Remarks(long releveNr) const
{
  return SAVESTRING("Plot no: " + std::to_string(releveNr) + "; " + codepage::oemToAnsi(GETREMARKS()));
}

std::string TDarwinCore::Species(int species) const
{
  FLORA* flora = OFLORA();
  if (!flora)
    return std::to_string(species);
  // A number that the list refers to a valid one is replaced by it; without such a reference the
  // number itself is looked up.
  const int valid = flora->ValidNr(species) > 0 ? flora->ValidNr(species) : species;
  const std::string full = codepage::oemToAnsi(xbase_text::trim(flora->GetFullSpeciesNameNoLayer(valid)));
  // A list with an empty full name (its author memo) still names the species.
  return full.empty() ? databank_values::speciesName(valid) : full;
}

bool TDarwinCore::releveCells(const WorkArea& hab, long releveNr)
{
  // Set before the checks, so a refused relevé is not checked and logged again for each of its
  // species. m_releveWrites turns true only at the end, after all checks have passed.
  m_releveNr = releveNr;
  m_releveWrites = false;
  if (xbase_text::trim(hab.getString("DATE")).empty())
    return false;
  TADMIN* admin = OADMIN();
  m_guid = admin && admin->lOpen ? xbase_text::trim(admin->cGuid()) : std::string();
  // "{AB-12}" becomes "AB-12", the form used in the occurrence identifiers.
  std::erase_if(m_guid, [](char c) { return c == '{' || c == '}'; });
  if (m_guid.empty()) {
    m_log.write(releveNrKey(releveNr), "Missing Guid");
    return false;
  }
  const std::optional<std::pair<double, double>> point = Geometry(hab);
  if (!point)
    return false;
  const auto [longitude, latitude] = *point;
  // The order is lowest longitude, highest longitude, highest latitude, lowest latitude. The
  // extent 5, 6, 52, 51 with a point at longitude 7, latitude 50 becomes 5, 7, 52, 50. Refused
  // relevés have returned above and do not widen it.
  aGeoExtent = {std::min(aGeoExtent[0], longitude), std::max(aGeoExtent[1], longitude),
                std::max(aGeoExtent[2], latitude), std::min(aGeoExtent[3], latitude)};
  std::string precision = GetFieldValue(hab, aInfo.precisionField);
  // A negative precision is written as an empty cell.
  if (xbase_text::val(precision) < 0)
    precision.clear();
  const std::string countryCode = codepage::oemToAnsi(xbase_text::trim(hab.getString("COUNTRY")));
  // "?" asks for the country of the data: the first relevé that passes the checks replaces it, and
  // later ones leave it alone.
  if (aInfo.country == "?") {
    aInfo.country = countryCode;
    cCountry = databank_values::popupDescription(2, hab.getString("COUNTRY"));
  }
  const std::string day = Day(hab);
  // Compared as text, which follows the calendar because the year comes first and the day last.
  if (cDateMin.empty() || day < cDateMin)
    cDateMin = day;
  if (cDateMax.empty() || day > cDateMax)
    cDateMax = day;
  const FLORA* flora = OFLORA();
  // The columns of the table; those of the species (3, 4, 7, 13 to 15) are filled per row.
  m_cells = {Header(hab),
             databank_values::popupDescription(kAuthorList, hab.getString("AUTHOR")),
             {},
             {},
             {},
             day,
             "Quadrell:" + (flora ? flora->cAlias : std::string()),
             {},
             countryCode,
             GetFieldValue(hab, aInfo.localityField),
             eightDecimals(latitude),
             eightDecimals(longitude),
             precision,
             {},
             {},
             {},
             xbase_text::trim(fieldText(hab, "ALTITUDE")),
             PlantCommunity(hab),
             Remarks(releveNr)};
  m_releveWrites = true;
  return true;
}

void TDarwinCore::Observation(int species, double percentage, const std::string& scaleName, const TCOVER& cover,
                              const std::string&)
{
  WorkArea* hab = Workspace::instance().area("hab");
  if (!hab || !isOpen())
    return;
  const long releveNr = static_cast<long>(hab->getDouble("RELEVE_NR"));
  // Called once for a run of observations of one relevé; the rest reuse m_cells.
  if (releveNr != m_releveNr)
    releveCells(*hab, releveNr);
  if (!m_releveWrites)
    return;
  // For relevé AB-12 and species 345 this is "AB-12/345". It holds the number as passed in, not
  // the valid number that Species() may look up for the name.
  const std::string id = m_guid + "/" + std::to_string(species);
  const bool presence = cover.cScale() == kPresenceScale;
  // A copy, so that nothing of this species stays behind in the shared cells.
  std::vector<std::string> cells = m_cells;
  // The scale name is also filled per row, as it comes with the observation and not from the
  // relevé.
  cells[2] = scaleName;
  cells[3] = id;
  cells[4] = id;
  cells[7] = Species(species);
  cells[13] = presence ? "" : "Cover abundance";
  cells[14] = presence ? "" : "Percentages";
  cells[15] = eightDecimals(percentage);
  // No cell may break the columns or lines of the file.
  for (std::string& cell : cells)
    cell = SAVESTRING(cell);
  writeLine(cells, releveNr);
  // Counts the observation rows; the heading is not included.
  ++nCount;
}
