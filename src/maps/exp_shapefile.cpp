/*
 * Exports the selected relevés as points with an attribute table, either one point per relevé or
 * one per selected species found in it. The constructor fixes the table layout, the coordinate
 * fields and the species filter; run then walks the selection, and addReleve and appendRecord add
 * table rows and points in pairs. Only after the walk are the points written as shapes, in the
 * order of the rows, since that order is the sole link between the two. Whether the chosen fields
 * hold degrees decides how coordinates are read and whether a projection file is made. One edition
 * setting sends the whole export to the grid-cell variant instead.
 */
#include "maps/exp_shapefile.h"

#include <cmath>
#include <optional>
#include <set>

#include "foundation/settings/global.h"
#include "foundation/files/option_slots.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/log/errors.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "maps/degree_texts.h"
#include "maps/map_output.h"
#include "maps/shapefile_output.h"
#include "maps/tshapefile.h"
#include "releves/query_run.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/releve_species.h"
#include "releves/selection_walker.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

using map_output::fieldText;

// Widths of the fields the export adds.
const DbfField kReleveNrField = {"RELEVE_NR", 'N', 6, 0};
// A width of 10 with 3 decimals leaves six characters before the point, a minus sign included.
const DbfField kXField = {"X_COORD", 'N', 10, 3};
const DbfField kYField = {"Y_COORD", 'N', 10, 3};
const DbfField kSpeciesFields[] = {{"SCI_NAME", 'C', 56, 0}, {"NAT_NAME", 'C', 56, 0}, {"PERC_COVER", 'N', 6, 2}};
// The widest character field of a plain dBASE III table.
constexpr int kMaxFieldLength = 255;
// A memo picked as an attribute becomes a character field of this width.
constexpr int kMemoAsText = 254;

// One row of the species filter.
struct FilterRow
{
  int number = 0;
  // Zero accepts every layer; any other value must equal the layer of the record.
  int layer = 0;
  // Both bounds are inclusive.
  double lowest = 0;
  double highest = 0;
  std::string name;        // with its layer suffix, in code page 850
  std::string nativeName;  // with " " and the suffix
};

// A selected species found in a relevé within its cover range.
struct SpeciesHit
{
  std::string name;
  std::string nativeName;
  double cover = 0;
};

// A value that is not text reads as empty, so callers need no type check of their own.
std::string entryText(const DictEntry& entry, int position)
{
  const XbValue& v = dict::at(entry, position);
  return v.isText() ? xbase_text::trim(v.asText()) : std::string();
}

// Decimals are cut off, and a value that is not a number reads as 0.
int entryNumber(const DictEntry& entry, int position)
{
  const XbValue& v = dict::at(entry, position);
  return v.isNumber() ? static_cast<int>(v.asNumber()) : 0;
}

// The native name of a species in the current list as stored, trimmed; empty when it is not there.
std::string nativeNameOf(int number)
{
  const FLORA* flora = OFLORA();
  WorkArea* list = flora ? Workspace::instance().area(flora->cAlias) : nullptr;
  if (!list || list->fieldIndex("NATIVENAME") < 0)
    return {};
  // The list is a work area shared with other code, so the order found here is put back at the
  // end, whether or not the number order could be set or the species was found.
  const std::string order = list->order();
  std::string name;
  if (list->setOrder(kNumberOrder).isOk()) {
    list->seek(numberKey(number));
    if (list->found())
      name = xbase_text::trim(list->getString("NATIVENAME"));
  }
  list->setOrder(order);
  return name;
}

// Turns the rows selected in the current flora into filter rows, one for one. Without a flora the
// filter is empty and hitsOf finds nothing.
std::vector<FilterRow> speciesFilter()
{
  std::vector<FilterRow> rows;
  const FLORA* flora = OFLORA();
  if (!flora)
    return rows;
  // The attribute table declares code page 850, as the relevé tables do: names go in as stored there.
  for (const SelectRow& s : flora->aSelectedRows) {
    const std::string name = codepage::ansiToOem(s.name);
    const int number = static_cast<int>(s.number);
    std::string native = nativeNameOf(number);
    if (native.empty())
      native = name;
    // Cover bounds as the query reads them: an empty one is no bound.
    const std::string lo = xbase_text::trim(s.minCover), hi = xbase_text::trim(s.maxCover);
    // A minimum of "5" with an empty maximum gives the range from 5 up to kHighestCover.
    rows.push_back({number, s.layer, lo.empty() ? query_run::kLowestCover : xbase_text::val(lo),
                    hi.empty() ? query_run::kHighestCover : xbase_text::val(hi), name,
                    native + " " + codepage::ansiToOem(s.suffix)});
  }
  return rows;
}

} // namespace

namespace shapefile_export {

// The first entry that matches wins. An entry with a caption is found by that caption only, not by
// its field name; the name counts only where the caption is empty. The result is in upper case,
// ready for comparison with fixed field names.
std::string fieldOfLabel(const DictGroup& fields, const std::string& label)
{
  const std::string wanted = xbase_text::trim(label);
  for (const DictEntry& e : fields) {
    const std::string caption = entryText(e, dict::kCaption);
    if ((caption.empty() ? entryText(e, dict::kFieldName) : caption) == wanted)
      return codepage::upper(entryText(e, dict::kFieldName));
  }
  return {};
}

// Case does not matter and the spellings may be mixed, such as Lon with LATITUDE. Both names must
// qualify: LONG with Y_COORD is read as plain numbers.
bool degreeFields(const std::string& xField, const std::string& yField)
{
  const std::string x = codepage::upper(xField), y = codepage::upper(yField);
  return (x == "LONGITUDE" || x == "LONG" || x == "LON") && (y == "LATITUDE" || y == "LAT");
}

} // namespace shapefile_export

namespace {

// The attribute fields: the picked entries (KM_HOK_X and KM_HOK_Y as the
// coordinates, no leading "_"), RELEVE_NR when none is picked, and the
// species fields.
std::vector<DbfField> attributeFields(const DictGroup& entries, const std::vector<int>& picked, bool species)
{
  std::vector<DbfField> fields;
  for (const int position : picked) {
    // Positions count from 1, so entry 1 is at index 0; a position outside the list is skipped.
    if (position < 1 || position > static_cast<int>(entries.size()))
      continue;
    const DictEntry& e = entries[static_cast<size_t>(position - 1)];
    DbfField f{codepage::upper(entryText(e, dict::kFieldName)), 'C', entryNumber(e, dict::kFieldLen),
               entryNumber(e, dict::kFieldDec)};
    const std::string type = entryText(e, dict::kFieldType);
    // An entry without a type becomes a character field.
    f.type = type.empty() ? 'C' : static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
    // The whole descriptor is replaced, so the width and decimals of the dictionary entry are
    // dropped. appendRecord fills these fields from the point itself and not from KM_HOK_X or
    // KM_HOK_Y.
    if (f.name == "KM_HOK_X")
      f = kXField;
    else if (f.name == "KM_HOK_Y")
      f = kYField;
    // Stripping comes before the lookup by name in appendRecord, so an entry _NR_OF_SPEC would
    // become NR_OF_SPEC and be computed there.
    while (f.name.starts_with("_"))
      f.name.erase(0, 1);
    if (f.type == 'M')
      f = {f.name, 'C', kMemoAsText, 0};
    f.length = std::min(f.length, kMaxFieldLength);
    fields.push_back(f);
  }
  // This test comes before the species fields are added, so an export by species with nothing
  // picked still has RELEVE_NR to tell the relevés apart.
  if (fields.empty())
    fields.push_back(kReleveNrField);
  if (species)
    fields.insert(fields.end(), std::begin(kSpeciesFields), std::end(kSpeciesFields));
  return fields;
}

// Holds the state of one export. The points and flags gather during the walk and are not reset, so
// an object serves a single run. The options are kept by reference and must outlive it. Members
// are initialised in the order of their declaration: m_degrees is computed from m_xField and
// m_yField and must stay below them.
class ShapefileExport
{
public:
  ShapefileExport(Meter& progress, const ShapefileOptions& options, const DictGroup& entries,
                  const std::vector<int>& picked)
      : m_progress(progress), m_options(options), m_output(options.folder, options.file),
        m_fields(attributeFields(entries, picked, options.speciesNames)),
        m_xField(shapefile_export::fieldOfLabel(entries, options.xLabel)),
        m_yField(shapefile_export::fieldOfLabel(entries, options.yLabel)),
        m_degrees(shapefile_export::degreeFields(m_xField, m_yField)), m_scale(coverScales())
  {
    if (options.speciesNames)
      m_filter = speciesFilter();
  }

  std::string run();

private:
  // The static empty list gives the returned reference something lasting to point at when there
  // are no global settings.
  static const CoverScaleList& coverScales()
  {
    static const CoverScaleList none;
    return OGLOBAL() ? OGLOBAL()->aCoverScales : none;
  }
  void addReleve(const WorkArea& hab, long releveNr);
  std::optional<ShapePoint> position(const WorkArea& hab) const;
  std::vector<SpeciesHit> hitsOf(const std::vector<SpeciesRecord>& records) const;
  void appendRecord(const WorkArea& hab, const std::vector<SpeciesRecord>& records, const ShapePoint& xy,
                    const SpeciesHit* hit);
  bool writeShapes();
  // What the user is told when no relevé gave a point.
  std::string nothingFound() const;

  Meter& m_progress;
  const ShapefileOptions& m_options;
  ShapefileOutput m_output;
  std::vector<DbfField> m_fields;
  std::string m_xField;
  std::string m_yField;
  // Set once from the field names; it governs the reading of coordinates, the projection file, the
  // commit and the closing log line.
  bool m_degrees;
  std::vector<FilterRow> m_filter;
  TCOVER m_scale;
  // Point i belongs to record i of the attribute table; appendRecord is where both grow.
  std::vector<ShapePoint> m_points;
  // Whether the attribute table wants the species records of each relevé.
  bool m_needsSpecies = false;
  // Whether any relevé had coordinates.
  bool m_positioned = false;
};

// Degree texts go through a conversion that can fail, which gives no position. Other coordinates
// are read as plain numbers, where a text without a number counts as 0; addReleve drops such a
// point.
std::optional<ShapePoint> ShapefileExport::position(const WorkArea& hab) const
{
  const std::string x = fieldText(hab, m_xField), y = fieldText(hab, m_yField);
  if (m_degrees) {
    const std::optional<LongLat> p = LONGLATCONVERSION(x, y);
    if (!p)
      return std::nullopt;
    return ShapePoint{p->first, p->second};
  }
  return ShapePoint{xbase_text::val(x), xbase_text::val(y)};
}

// Each record that passes gives its own hit, so a species recorded in two layers gives two hits
// under a row for all layers. With a range of 5 to 25 a cover of 25 is kept and 26 is not.
std::vector<SpeciesHit> ShapefileExport::hitsOf(const std::vector<SpeciesRecord>& records) const
{
  std::vector<SpeciesHit> hits;
  for (const SpeciesRecord& r : records) {
    const auto row = std::find_if(m_filter.begin(), m_filter.end(),
                                  [&r](const FilterRow& f) { return f.number == r.species; });
    if (row == m_filter.end() || (row->layer != 0 && row->layer != r.layer))
      continue;
    if (r.cover >= row->lowest && r.cover <= row->highest)
      hits.push_back({row->name, row->nativeName, r.cover});
  }
  return hits;
}

void ShapefileExport::addReleve(const WorkArea& hab, long releveNr)
{
  std::vector<SpeciesRecord> records;
  std::vector<SpeciesHit> hits;
  WorkArea* abu = Workspace::instance().area("abu");
  // The species records are read only if a field or the filter needs them, which spares a lookup
  // per relevé in a plain export.
  if (abu && (m_needsSpecies || m_options.speciesNames)) {
    // The scale of this relevé must be set before the read, which is handed m_scale. With an
    // unknown scale no species is matched against the cover ranges, but the records still serve
    // for NR_OF_SPEC.
    const bool scaleKnown = m_scale.Set(ReleveSpecies::coverScaleOf(hab));
    records = ReleveSpecies::read(*abu, releveNr, m_scale);
    if (m_options.speciesNames && scaleKnown)
      hits = hitsOf(records);
  }
  const std::optional<ShapePoint> xy = position(hab);
  // A coordinate of exactly 0 counts as missing, as do infinite values and NaN. Such a relevé gets
  // neither a row nor a point.
  if (!xy || !std::isfinite(xy->first) || !std::isfinite(xy->second) || xy->first == 0 || xy->second == 0)
    return;
  // Set before the hits are looked at, so that nothingFound can tell missing coordinates from
  // missing species.
  m_positioned = true;
  if (!m_options.speciesNames) {
    appendRecord(hab, records, *xy, nullptr);
    return;
  }
  // Several hits give several points on the same spot, one row each; a relevé without hits adds
  // nothing.
  for (const SpeciesHit& hit : hits)
    appendRecord(hab, records, *xy, &hit);
}

// Writes one row and its point. The hit is null in an export by relevé; species and cover fields
// then stay blank.
void ShapefileExport::appendRecord(const WorkArea& hab, const std::vector<SpeciesRecord>& records,
                                   const ShapePoint& xy, const SpeciesHit* hit)
{
  WorkArea& table = m_output.table();
  if (!table.appendBlank().isOk())
    return;
  // The point is added only once the row exists. Adding it before the check above would shift all
  // later points against their rows.
  m_points.push_back(xy);
  const std::string date = fieldText(hab, "DATE");
  // DATE is cut by position as YYYYMMDD: four characters for the year, then two for the month and
  // two for the day. A text of only four characters gives an empty month and day instead of an
  // exception from substr.
  const auto part = [&date](size_t from, size_t count) { return from < date.size() ? date.substr(from, count) : ""; };
  for (const DbfField& f : table.fields()) {
    const std::string& name = f.name;
    // The computed names are tested before the header is consulted, so they win over a header
    // field of the same name. A field that matches neither stays blank.
    if (name == "YEAR_" || name == "MONTH_" || name == "DAY_") {
      table.putString(name, name == "YEAR_" ? part(0, 4) : name == "MONTH_" ? part(4, 2) : part(6, 2));
    } else if (name == "NR_OF_SPEC") {
      // A species counts once however many layers it occurs in: records of species 12, 12 and 40
      // give 2.
      std::set<int> distinct;
      for (const SpeciesRecord& r : records)
        distinct.insert(r.species);
      table.putDouble(name, static_cast<double>(distinct.size()));
    } else if (name == "X_COORD" || name == "Y_COORD") {
      table.putDouble(name, name == "X_COORD" ? xy.first : xy.second);
    } else if (name == "WET_NAAM" || name == "SCI_NAME" || name == "NED_NAAM" || name == "NAT_NAME") {
      if (hit)
        table.putString(name, name == "WET_NAAM" || name == "SCI_NAME" ? hit->name : hit->nativeName);
    } else if (name == "BEDEKKING" || name == "PERC_COVER") {
      if (hit)
        table.putDouble(name, hit->cover);
    } else if (map_output::hasField(hab, name)) {
      const int at = hab.fieldIndex(name);
      const char type = hab.fields()[static_cast<size_t>(at)].type;
      // Numbers are moved as numbers, so that they are laid out by the width and decimals of the
      // export field; other types go over as text.
      if (type == 'N' || type == 'F')
        table.putDouble(name, hab.getDouble(at));
      else
        table.putString(name, hab.getString(at));
    }
  }
  table.commit();
}

// Runs after the walk because Create is given the number of points. A cancel between two points
// returns false, and run then skips the commit.
bool ShapefileExport::writeShapes()
{
  m_progress.setText("Writing data to Shapefile...");
  m_progress.setTotal(static_cast<long>(m_points.size()));
  TSHAPEFILE shapes;
  if (!shapes.Create(m_output.asidePath(), static_cast<long>(m_points.size()))) {
    ui().stop("Unable to create Shapefile!");
    return false;
  }
  long done = 0;
  for (const ShapePoint& p : m_points) {
    if (m_progress.cancelled())
      return false;
    shapes.AppendPoint(p);
    m_progress.set(++done);
  }
  const bool closed = shapes.Close();
  if (!closed)
    ui().stop("Unable to create Shapefile!");
  // The projection states WGS 84 degrees, so it is written only for longitude and latitude, and
  // only after the shapes have closed well.
  if (closed && m_degrees && !shapes.WriteWGS84Projection())
    return false;
  return closed;
}

std::string ShapefileExport::nothingFound() const
{
  if (m_options.speciesNames && m_positioned)
    return "None of the selected species was found in the selected releves: no Shapefile written";
  // The field names are mentioned only if both labels led to a field.
  const std::string fields = m_xField.empty() || m_yField.empty() ? "" : " in " + m_xField + " and " + m_yField;
  return "The selected releves have no coordinates" + fields + ": no Shapefile written";
}

std::string ShapefileExport::run()
{
  m_progress.setText("Collecting data...");
  if (!m_output.checkTarget() || !m_output.createTable(m_fields))
    return {};
  // Must be settled before the walk, since addReleve relies on it to decide whether to read the
  // species records.
  for (const DbfField& f : m_fields)
    m_needsSpecies = m_needsSpecies || f.name == "NR_OF_SPEC";
  SelectionWalker walker(&m_progress);
  const bool completed = walker.walk([this](const SelectedReleve& row, const DbEntry&, bool) {
    // A selected relevé whose header cannot be found is passed over.
    if (map_output::seekHeader(row.releveNr))
      addReleve(*map_output::header(), row.releveNr);
  });
  // Only a completed walk gets this message; a cancelled one ends silently below.
  if (completed && m_points.empty()) {
    // An empty shapefile would pass for the export of relevés without coordinates.
    ui().alert(nothingFound());
    return {};
  }
  if (!completed || !writeShapes() || !m_output.commit(m_degrees))
    return {};
  // Logged after the commit, so the line appears only for a shapefile that was really written.
  if (!m_degrees) {
    ErrorBatch log;
    log.write("", "No projection file written for " + m_output.name() + ": the coordinates (" + m_xField + ", " +
                      m_yField + ") are not longitude and latitude");
  }
  return m_output.target() + ".shp";
}

} // namespace

// Slots that are absent from this list of reads have no effect on the export. The file name keeps
// its default as the fallback for slot 2.
ShapefileOptions ShapefileOptions::fromInfo(const std::vector<XbValue>& info)
{
  ShapefileOptions o;
  o.folder = option_slots::text(info, 1);
  o.file = xbase_text::trim(option_slots::text(info, 2, o.file));
  o.speciesNames = option_slots::flag(info, 6);
  o.xLabel = xbase_text::trim(option_slots::text(info, 8));
  o.yLabel = xbase_text::trim(option_slots::text(info, 9));
  return o;
}

std::string EXP_SHAPEFILE(Meter& progress, const ShapefileOptions& options, const DictGroup& aComHabFlds,
                          const std::vector<int>& picked)
{
  // The grid-cell variant uses only the folder and file of the options; the picked fields, labels
  // and species choice play no part in it.
  if (const GLOBAL* global = OGLOBAL(); global && global->lRubusVersion)
    return EXP_RIDOZIZEZ(progress, options);
  ShapefileExport exporter(progress, options, aComHabFlds, picked);
  return exporter.run();
}
