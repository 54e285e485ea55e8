/*
 * Builds the whole table in memory and writes it in one go, as a spreadsheet or as delimited text.
 * EXP_TABLE checks the size limit, sets the layout and walks the relevés. For each one
 * TableCollector reads the species records and puts cells and header values into a shared
 * TableSheet, where the relevé's position in the walk is its column. The sheet is then turned into
 * text, which writeOutput passes on in the chosen format. Cell text made from stored values is
 * converted from OEM to ANSI on its way into the sheet.
 */
#include "export/exp_table.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "export/export_rows.h"
#include "export/table_sheet.h"
#include "export/table_species.h"
#include "foundation/files/aside_file.h"
#include "foundation/log/errors.h"
#include "foundation/files/file_functions.h"
#include "foundation/settings/global.h"
#include "foundation/files/option_slots.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/office/write2excel.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/releve_species.h"
#include "releves/selection.h"
#include "releves/selection_walker.h"

namespace {

// Option slots (1-based) of the table export.
constexpr size_t kFolderSlot = 1;
constexpr size_t kFileSlot = 2;
constexpr size_t kOrientationSlot = 4;
constexpr size_t kSpeciesDataSlot = 5;
constexpr size_t kCoverFieldSlot = 11;
constexpr size_t kRecordedNamesSlot = 13;
constexpr size_t kFormatSlot = 14;
constexpr size_t kSociabilitySlot = 15;
// Species-table fields chosen in the combo boxes are counted from position 4 on.
constexpr int kSpeciesFieldOffset = 3;
constexpr int kPercentDecimals = 2;

// One species record of a relevé as the table collects it.
struct TableEntry
{
  // Negative for a record whose name was not matched; see read.
  int species = 0;
  // Stays 0 when layers are not recorded, so a species then has one row.
  int layer = 0;
  std::string cover;  // the code as shown, or the chosen field's value (OEM)
  std::string sociability;
};

std::string percentText(double value)
{
  return xbase_text::trim(export_rows::fixed(value, 12, kPercentDecimals));
}

// The name of the species-table field a combo-box choice stands for; empty for choice 1.
std::string speciesFieldName(const TableExportOptions& o, int choice)
{
  // Choice 2 gives index 4, the fifth field. A choice past the end of the list yields an empty
  // name, the same as choice 1.
  const size_t at = static_cast<size_t>(choice + kSpeciesFieldOffset - 1);
  return choice > 1 && at < o.cumAbuFlds.size() ? o.cumAbuFlds[at].name : std::string();
}

// Fills the sheet one relevé at a time. Options, header columns and sheet are held by reference
// and must outlive the collector.
class TableCollector
{
public:
  TableCollector(const TableExportOptions& options, const std::vector<HeaderColumn>& header, TableSheet& sheet,
                 bool layers)
      : m_o(options), m_header(header), m_sheet(sheet), m_layers(layers),
        m_coverName(speciesFieldName(options, options.coverField)),
        m_sociabilityName(speciesFieldName(options, options.sociabilityField))
  {
  }

  // Both work areas are dereferenced without a test, so neither may be null.
  void releve(const SelectedReleve& row, WorkArea* hab, WorkArea* abu, bool first, long selected)
  {
    // The remarks are prepared once, on the first relevé, before header asks for one.
    if (first && wantsRemarks())
      m_remarks.prepare(selected);
    const GLOBAL* g = OGLOBAL();
    // Stands in when there is no GLOBAL object, so the scale can still be constructed.
    static const CoverScaleList kNoScales;
    TCOVER scale(g ? g->aCoverScales : kNoScales);
    scale.Set(ReleveSpecies::coverScaleOf(*hab));
    const std::vector<TableEntry> entries = read(*abu, row.releveNr);
    // Choice 1 goes through the layer rules and the cover scale. Another field is shown as stored,
    // since its values need not be cover codes; layers are not combined and the species data
    // option has no effect.
    if (m_o.coverField == 1)
      coverCells(entries, scale, row);
    else
      for (const TableEntry& e : entries)
        m_sheet.setCell(m_sheet.rowFor(e.species, e.layer), static_cast<size_t>(row.position),
                        codepage::oemToAnsi(xbase_text::trim(e.cover)) + sociability(e.sociability));
    if (!m_header.empty())
      header(*hab, row, export_rows::speciesCount(*abu, row.releveNr));
  }

private:
  std::vector<TableEntry> read(WorkArea& abu, long releveNr)
  {
    std::vector<TableEntry> entries;
    // Without this order the records of a relevé cannot be sought. The list is then empty, and the
    // relevé keeps its column without species cells.
    if (!abu.setOrder("releve_nr").isOk())
      return entries;
    // Field positions are looked up once, ahead of the loop; a negative one marks a missing field.
    const int original = abu.fieldIndex("_ORIG_NAME");
    const int cover = m_coverName.empty() ? abu.fieldIndex("COVER_CODE") : abu.fieldIndex(m_coverName);
    const int sociability = m_sociabilityName.empty() ? -1 : abu.fieldIndex(m_sociabilityName);
    for (abu.seek(ReleveSpecies::key(releveNr)); abu.found() && !abu.eof(); abu.skip()) {
      // Records of one relevé are adjacent in this order, so the first other number ends the loop.
      if (static_cast<long>(abu.getDouble("RELEVE_NR")) != releveNr)
        break;
      TableEntry e;
      e.species = static_cast<int>(abu.getDouble("SPECIES_NR"));
      e.layer = m_layers ? static_cast<int>(abu.getDouble("LAYER")) : 0;
      // A record with species -1 and a recorded name takes the negated number that the sheet gives
      // to that name: 3 becomes -3. This happens before the entry is stored, because rowFor later
      // uses the number to find the row.
      if (e.species == -1 && original >= 0)
        e.species = -m_sheet.unmatched(xbase_text::trim(abu.getString(original)));
      e.cover = cover >= 0 ? abu.getString(cover) : std::string();
      e.sociability = sociability >= 0 ? xbase_text::trim(abu.getString(sociability)) : std::string();
      entries.push_back(std::move(e));
    }
    return entries;
  }

  std::string sociability(const std::string& value) const
  {
    // With sociability 2 a cover of 3 reads "3.2". Empty and "0" add nothing; read has already
    // trimmed the value, so a padded 0 is caught too.
    return value.empty() || value == "0" ? std::string() : "." + codepage::oemToAnsi(value);
  }

  // Covers of the cover code: layers left out or combined, then the code, percentage or ordinal.
  void coverCells(const std::vector<TableEntry>& entries, TCOVER& scale, const SelectedReleve& row)
  {
    WorkSpeciesList list;
    std::map<std::string, std::string> sociabilities;
    for (const TableEntry& e : entries) {
      list.push_back(makeWorkSpecies(e.species, e.layer, e.cover));
      // When two records share a key, try_emplace keeps the sociability of the first.
      sociabilities.try_emplace(list.back().key, e.sociability);
    }
    const bool merged = m_o.combine.combine;
    // Called even when nothing is to be combined, because it also leaves out layers.
    list = COMBINELAYERS(std::move(list), scale, m_o.combine, true, 1, std::to_string(row.releveNr));
    for (const WorkSpecies& w : list) {
      std::string cell;
      switch (m_o.speciesData) {
      case TableExportOptions::Percentages: cell = percentText(w.value); break;
      case TableExportOptions::Ordinals: cell = std::to_string(exp_table::ordinal(w.value, m_o.perc2Ord)); break;
      // A combined cover comes from several records, so its code is worked out from the value;
      // otherwise the record's own code is shown.
      default: cell = codepage::oemToAnsi(merged ? scale.Num2Code(w.value) : w.shown); break;
      }
      // A combined row can stand for several records, each with its own sociability, so none is
      // added.
      if (!merged)
        cell += sociability(sociabilities[w.key]);
      m_sheet.setCell(m_sheet.rowFor(w.species, w.layer), static_cast<size_t>(row.position), cell);
    }
  }

  void header(const WorkArea& hab, const SelectedReleve& row, int count)
  {
    std::vector<std::string> values;
    std::string remarks;
    for (const HeaderColumn& c : m_header) {
      // Outside the vertical layout the remarks travel apart from the other values. The empty
      // value put in their place keeps the list in step with m_header.
      if (c.kind == HeaderColumn::Kind::Remarks && m_o.orientation != 1 && hab.fieldIndex(c.name) >= 0) {
        remarks = export_rows::collapseBlanks(m_remarks.of(hab));
        values.emplace_back();
        continue;
      }
      values.push_back(export_rows::headerValue(c, hab, count));
    }
    m_sheet.setHeader(static_cast<size_t>(row.position), std::move(values), std::move(remarks));
  }

  // Tests the same orientation as header does. The two must stay alike, or remarks would be read
  // without having been prepared.
  bool wantsRemarks() const
  {
    return m_o.orientation != 1 && std::any_of(m_header.begin(), m_header.end(), [](const HeaderColumn& c) {
             return c.kind == HeaderColumn::Kind::Remarks;
           });
  }

  const TableExportOptions& m_o;
  const std::vector<HeaderColumn>& m_header;
  ReleveRemarks m_remarks;
  TableSheet& m_sheet;
  bool m_layers;
  // Empty for choice 1, which makes read fall back on COVER_CODE.
  std::string m_coverName;
  std::string m_sociabilityName;
};

// The limits are inclusive: 2040 relevés pass for a spreadsheet, 2041 are refused.
bool withinLimits(const TableExportOptions& o, long selected)
{
  if (o.format == TableExportOptions::Spreadsheet && selected > exp_table::kSpreadsheetLimit) {
    ui().stop("For export to a MS Excel file the number of releves may not exceed " +
              std::to_string(exp_table::kSpreadsheetLimit));
    return false;
  }
  if (o.format != TableExportOptions::Spreadsheet && selected > exp_table::kTextLimit) {
    // The figure is typed into the message, so a change to kTextLimit must be repeated here.
    ui().stop("Sorry, the maximum number of releves to be exported is 2000");
    return false;
  }
  return true;
}

bool writeOutput(const TableExportOptions& o, const std::string& path, const std::string& text, Meter& progress)
{
  if (o.format == TableExportOptions::Spreadsheet) {
    progress.setText("Writing data to Excel sheet...");
    if (WRITE2EXCEL(path, text, false, o.speciesData == TableExportOptions::OriginalCodes))
      return true;
    ui().stop("Unable to create Excel file");
    return false;
  }
  AsideFile out(path);
  // A failed open and a failed commit both fall through to the same message below.
  if (out.isOpen()) {
    out.stream() << text;
    if (out.commit())
      return true;
  }
  ui().stop("Unable to create output file");
  return false;
}

} // namespace

TableExportOptions TableExportOptions::fromInfo(const std::vector<XbValue>& info)
{
  using namespace option_slots;
  TableExportOptions o;
  o.folder = xbase_text::trim(text(info, kFolderSlot));
  o.file = xbase_text::trim(text(info, kFileSlot, o.file));
  o.orientation = number(info, kOrientationSlot, o.orientation);
  o.speciesData = number(info, kSpeciesDataSlot, o.speciesData);
  o.coverField = number(info, kCoverFieldSlot, o.coverField);
  o.recordedNames = flag(info, kRecordedNamesSlot, o.recordedNames);
  o.format = number(info, kFormatSlot, o.format);
  o.sociabilityField = number(info, kSociabilitySlot, o.sociabilityField);
  // The class bounds come from the global settings, not from the array. Without a GLOBAL object
  // they stay empty, and ordinal then returns 0.
  if (const GLOBAL* g = OGLOBAL())
    o.perc2Ord = g->aPerc2Ord;
  return o;
}

// Writes the same slots that fromInfo reads; a slot added to one belongs in the other as well.
void TableExportOptions::toInfo(std::vector<XbValue>& info) const
{
  using option_slots::put;
  put(info, kFolderSlot, XbValue::text(folder));
  put(info, kFileSlot, XbValue::text(file));
  put(info, kOrientationSlot, XbValue::number(orientation));
  put(info, kSpeciesDataSlot, XbValue::number(speciesData));
  put(info, kCoverFieldSlot, XbValue::number(coverField));
  put(info, kRecordedNamesSlot, XbValue::logical(recordedNames));
  put(info, kFormatSlot, XbValue::number(format));
  put(info, kSociabilitySlot, XbValue::number(sociabilityField));
}

std::string TableExportOptions::delimiter() const
{
  switch (format) {
  case Semicolon: return ";";
  case Comma: return ",";
  default: return "\t";
  }
}

namespace exp_table {

// Bounds must ascend, since the first match wins. With bounds 0, 5, 25 and 100, a percentage of 5
// gives 1, 5.1 gives 2, and 150 lies above the last bound and gives 3.
int ordinal(double percentage, const std::vector<double>& bounds)
{
  if (bounds.empty())
    return 0;
  for (size_t i = 0; i < bounds.size(); ++i)
    if (bounds[i] >= percentage)
      return static_cast<int>(i);
  return static_cast<int>(bounds.size()) - 1;
}

} // namespace exp_table

bool EXP_TABLE(Meter& progress, const TableExportOptions& options, const DictGroup& fields,
               const std::vector<int>& pickedHeader, const std::vector<int>& pickedEco, bool syntaxon)
{
  const SELECTION* selection = OSELECT();
  // Having no selection counts as zero relevés, which passes the limit check.
  const long selected = selection ? selection->count() : 0;
  if (!withinLimits(options, selected))
    return false;
  TableSpeciesSource& species = currentTableSpecies();
  TableLayout layout;
  layout.delimiter = options.delimiter();
  layout.vertical = options.orientation == 1;
  // Only a table of original codes asks for points in empty cells.
  layout.emptyAsPoint = options.speciesData == TableExportOptions::OriginalCodes;
  layout.recordedNames = options.recordedNames;
  layout.syntaxon = syntaxon;
  // In this mode the header list stays empty, which also makes the collector skip header values.
  if (!syntaxon) {
    layout.header = export_rows::pickedColumns(fields, pickedHeader);
    layout.eco = pickedEco;
  }
  // A negative count would turn into a huge column number in the cast, hence the floor of 0.
  TableSheet sheet(static_cast<size_t>(std::max<long>(0, selected)));
  ERRORS* log = OERRORS();
  if (log)
    log->Open();
  progress.setText("Collecting data...");
  // The collector refers to layout.header, so the columns must be settled before this point.
  TableCollector collector(options, layout.header, sheet, species.recordsLayers());
  SelectionWalker walker(&progress);
  bool done = walker.walkFound([&](const SelectedReleve& row, WorkArea& hab, WorkArea& abu, bool first) {
    // Columns count from 1 to the size of the sheet; a relevé with a position outside that range
    // is passed over.
    if (row.position >= 1 && static_cast<size_t>(row.position) <= sheet.columns())
      collector.releve(row, &hab, &abu, first, selected);
  });
  std::string text;
  if (done) {
    progress.setText(options.format == TableExportOptions::Spreadsheet ? "Writing data to memory..."
                                                                       : "Writing data to file...");
    text = sheet.text(layout, species, progress);
    // The user can also cancel while the text is being built, so this is tested again before
    // writing.
    done = !progress.cancelled();
  }
  const std::string folder = PROPERDIR(options.folder);
  std::error_code error;
  // The error_code form does not throw on a file system error. The result is not examined here; a
  // folder that is still missing shows up when the output is written.
  std::filesystem::create_directories(folder, error);
  if (done)
    done = writeOutput(options, folder + xbase_text::trim(options.file), text, progress);
  // Reached after success, cancel and write failure alike, so the log is closed once it has been
  // opened. The early return for the size limit comes before Open.
  if (log)
    log->Close();
  return done;
}
