/*
 * Writes the selected relevés to a distribution map file, as text lines or as a QuickMap table.
 * MapExport opens its output, walks the selection, checks each database for the fields the format
 * needs and adds one line or record per usable relevé. The output is gathered aside and gets its
 * final name in the last step, once the walk is complete and something was written. The helpers in
 * map_file hold the rules per format, and TRANSFORMUTM turns a square code into the zone and
 * metres of a table record.
 */
#include "maps/exp_map.h"

#include <cmath>
#include <filesystem>
#include <memory>

#include "foundation/files/aside_file.h"
#include "foundation/files/option_slots.h"
#include "foundation/text/degree_values.h"
#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"
#include "maps/map_output.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/dbf_file.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "releves/selection_walker.h"

namespace fs = std::filesystem;

namespace {

using map_output::fieldText;
using map_output::filled;

constexpr const char* kNothingFound = "No distribution data found";
// The first and last line of a DMAP file.
constexpr const char* kDmapMark = "-1";
// The part of a code that TRANSFORMUTM reads: zone in characters 1-2, band in 3, square letters in
// 4-5 and two pairs of digits in 6-7 and 8-9.
constexpr size_t kUtmCodeLength = 9;
// Room for "-180.000000".
constexpr int kWidestDegrees = 11;

// MN_EAST is as wide as MN_NORTH: the eastings of the columns D and E pass a million metres.
const std::vector<DbfField> kQuickMapFields = {
    {"DATA_TYPE", 'C', 1, 0},   {"KEY", 'C', 10, 0},        {"MN_LETDES", 'C', 1, 0},   {"MN_ZONE", 'N', 4, 0},
    {"MN_NORTH", 'N', 10, 2},   {"MN_EAST", 'N', 10, 2},    {"SYM_LN_TYP", 'N', 4, 0},  {"SIZE_THICK", 'N', 9, 0},
    {"SYM_SIZEQV", 'N', 9, 0},  {"DATA_COLOR", 'N', 11, 0}, {"SYM_ANGLE", 'N', 4, 0},   {"HATCH_PATT", 'N', 4, 0},
    {"LBL_TEXT", 'C', 60, 0},   {"LBL_SIZE", 'N', 9, 0},    {"LBL_SIZEQV", 'N', 9, 0},  {"LBL_COLOR", 'N', 11, 0},
    {"LBL_FONT", 'C', 30, 0},   {"LBL_ANGLE", 'N', 4, 1},   {"PLY_AREA", 'N', 13, 3},   {"LN_PLY_LEN", 'N', 12, 3},
    {"HIDN_LEN", 'N', 12, 3},   {"VIS_LEN", 'N', 12, 3},    {"OPERATION", 'C', 3, 0},
};

// The symbol every QuickMap record gets.
constexpr double kSymbolLineType = 13;
constexpr double kSymbolThickness = 10;
constexpr double kSymbolSize = 500;
constexpr double kSymbolColour = 3223016;

// The 100 km numbers of the square letters.
int columnNumber(char letter)
{
  // 0 means the letter has no column here; TRANSFORMUTM then leaves MN_EAST unwritten.
  switch (letter) {
  case 'T': return 2;
  case 'U': return 3;
  case 'V': return 4;
  case 'W': case 'N': return 5;
  case 'X': case 'P': return 6;
  case 'Y': case 'Q': return 7;
  case 'B': return 8;
  case 'C': return 9;
  case 'D': return 10;
  case 'E': return 11;
  default: return 0;
  }
}

// Row letters from 40 on: after column letters Q, P and N they start at A, after the others at F.
int rowNumber(char column, char row)
{
  const std::string letters = column == 'Q' || column == 'P' || column == 'N' ? "ABCDEFGHJ" : "FGHJKLMNP";
  const size_t at = letters.find(row);
  return row != 0 && at != std::string::npos ? 40 + static_cast<int>(at) : 0;
}

std::string part(const std::string& text, size_t from, size_t count)
{
  // Positions count from 1. A start past the end gives an empty text where substr would throw, and
  // a count running past the end is cut.
  return from - 1 < text.size() ? text.substr(from - 1, count) : std::string();
}

std::string zeroPadded(const std::string& text, size_t width)
{
  // "7" with width 3 becomes "007"; a text that is already wide enough is not cut.
  return text.size() >= width ? text : std::string(width - text.size(), '0') + text;
}

// STR(value, 9, 6) without its leading blanks, wider where the value needs
// it (a longitude of three figures, a sign) instead of asterisks.
std::string sixDecimals(double value)
{
  std::string text;
  xbnum::appendFixed(text, value, kWidestDegrees, 6);
  return xbase_text::trim(text);
}

// The decimal degrees of a LONGITUDE or LATITUDE value: as it stands when it
// has a decimal point, else from its degree text (characters 1-2 + 3-4 / 60
// + 5-6 / 3600). Nothing beyond +-limit: that is no position.
std::optional<double> decimalDegreesOf(const std::string& text, double limit)
{
  const std::optional<double> decimal = degree_values::decimalDegrees(text);
  // Without a decimal point "521536" is read as 52 + 15 / 60 + 36 / 3600 = 52.26.
  const double value = decimal ? *decimal : degree_values::fromPairs(text);
  return degree_values::within(value, limit) ? std::optional<double>(value) : std::nullopt;
}

// A DMAP value "dd;mm;ss". Decimal degrees give their degrees, minutes and
// seconds; a degree text gives characters 1-2, 4-5 and 6-7 (a number field
// of whole numbers with two digits of degrees, so that 5 reads 05).
std::optional<std::string> dmapValue(const WorkArea& hab, const std::string& name, double limit)
{
  const std::string text = fieldText(hab, name);
  if (const std::optional<double> decimal = degree_values::decimalDegrees(text)) {
    if (!degree_values::within(*decimal, limit))
      return std::nullopt;
    return degree_values::joined(*decimal, ";");
  }
  // The field index is used unchecked, so the field must exist. During an export databaseUsable
  // has made sure of that before a relevé gets here; another caller of map_file::line has to do
  // the same.
  const DbfField& f = hab.fields()[static_cast<size_t>(hab.fieldIndex(name))];
  const bool number = f.type == 'N' || f.type == 'F';
  const std::string stored = number && text.size() < 2 ? std::string(2 - text.size(), '0') + text : text;
  return part(stored, 1, 2) + ";" + part(stored, 4, 2) + ";" + part(stored, 6, 2);
}

// One export, used for a single run. It keeps references to the caller's meter and options, so
// both must outlive it. After a successful open either m_text or m_table is set, and finish tells
// by m_table which kind of output it has to close.
class MapExport
{
public:
  MapExport(Meter& progress, const MapFileOptions& options) : m_progress(progress), m_options(options) {}
  std::string run();

private:
  bool open();
  bool databaseUsable(const DbEntry& entry) const;
  void addReleve(const WorkArea& hab, long releveNr);
  std::string finish(bool completed);

  Meter& m_progress;
  const MapFileOptions& m_options;
  std::string m_path;
  std::string m_aside;  // the table while it is written
  std::unique_ptr<AsideFile> m_text;
  std::unique_ptr<WorkArea> m_table;
  long m_written = 0;
  // Set at the first relevé of a database and kept for its other rows, so a missing field is
  // reported once and not for each relevé.
  bool m_usable = false;
};

bool MapExport::open()
{
  const std::string folder = map_output::folderOnDisk(m_options.folder);
  std::error_code error;
  // The error is not looked at here: when the folder cannot be made, opening the output in it
  // fails below.
  fs::create_directories(folder, error);
  const std::string file = map_output::fileOnDisk(m_options.file);
  if (m_options.format != MapFileFormat::QuickMap) {
    m_path = folder + file;
    m_text = std::make_unique<AsideFile>(m_path);
    if (!m_text->isOpen())
      return false;
    if (m_options.format == MapFileFormat::Dmap)
      m_text->stream() << kDmapMark << "\r\n";
    return true;
  }
  if (const std::string why = map_file::quickMapRefusal(m_options.folder, m_options.file); !why.empty()) {
    ui().stop(why);
    return false;
  }
  m_path = paths::resolve(folder + map_file::quickMapFile(file));
  // The table is built beside its target, in the same folder, so that finish needs just a rename.
  // For the base name "dune" it is ".dune.part.dbf".
  m_aside = folder + "." + map_output::baseName(file) + ".part.dbf";
  TableStatus status = WorkArea::create(m_aside, kQuickMapFields);
  if (status.isOk())
    m_table = WorkArea::open(m_aside, "quickmap", {false, false}, status);
  // One test covers both failures: m_table stays null when the table could not be created and when
  // it could not be opened.
  if (!m_table)
    ui().alert("Unable to create file " + paths::fromDisk(m_path));
  return m_table != nullptr;
}

bool MapExport::databaseUsable(const DbEntry& entry) const
{
  const WorkArea* hab = map_output::header();
  if (!hab)
    return false;
  // Stops at the first missing field, so one alert appears for the database even when several are
  // missing.
  for (const std::string& field : map_file::neededFields(m_options.format))
    if (!map_output::hasField(*hab, field)) {
      ui().alert("Field '" + codepage::upper(field) + "' not found in database " + codepage::upper(entry.name));
      return false;
    }
  return true;
}

void MapExport::addReleve(const WorkArea& hab, long releveNr)
{
  if (m_options.format == MapFileFormat::QuickMap) {
    const std::string code = codepage::upper(fieldText(hab, "UTM"));
    // A code that is too short is passed over before a record is appended, so no blank record
    // stays behind and m_written does not count it.
    if (code.size() < kUtmCodeLength)
      return;
    m_table->appendBlank();
    m_table->putString("DATA_TYPE", "S");
    m_table->putDouble("SIZE_THICK", kSymbolThickness);
    m_table->putDouble("SYM_SIZEQV", kSymbolSize);
    m_table->putDouble("SYM_LN_TYP", kSymbolLineType);
    m_table->putDouble("DATA_COLOR", kSymbolColour);
    TRANSFORMUTM(*m_table, code.substr(0, kUtmCodeLength));
    m_table->commit();
    ++m_written;
    return;
  }
  // A relevé with one needed field empty is left out without a message. For the South-African and
  // Greek lists that includes SYNTAXON, not just the position.
  for (const std::string& field : map_file::neededFields(m_options.format))
    if (!filled(hab, field))
      return;
  const std::optional<std::string> text = map_file::line(m_options.format, hab, releveNr);
  if (!text)
    return;
  m_text->stream() << *text << "\r\n";
  ++m_written;
}

std::string MapExport::finish(bool completed)
{
  // A walk that was broken off counts as no result, however many records it wrote.
  const bool found = completed && m_written > 0;
  std::error_code error;
  if (m_table) {
    // The table is closed before the rename because Windows does not rename a file that is held
    // open. Afterwards the part file is removed when there is no result or the rename failed.
    m_table->close();
    m_table.reset();
    if (found)
      fs::rename(m_aside, m_path, error);
    if (!found || error)
      fs::remove(m_aside, error);
  } else if (found) {
    // The closing mark is written just before the commit, matching the one open wrote as the first
    // line.
    if (m_options.format == MapFileFormat::Dmap)
      m_text->stream() << kDmapMark << "\r\n";
    return m_text->commit() ? m_path : std::string();
  } else {
    m_text.reset();
  }
  // After a walk that was broken off this is skipped: an earlier file stays where it is and no
  // alert appears.
  if (completed && !found) {
    // An earlier file of the name would pass for this export's result.
    fs::remove(m_path, error);
    ui().alert(kNothingFound);
  }
  return found && paths::isFile(m_path) ? m_path : std::string();
}

std::string MapExport::run()
{
  if (!open())
    return {};
  m_progress.setText("Writing data...");
  SelectionWalker walker(&m_progress);
  const bool completed = walker.walk([this](const SelectedReleve& row, const DbEntry& entry, bool first) {
    if (first)
      m_usable = databaseUsable(entry);
    // addReleve reads the current header row, so the row of this relevé has to be found first. A
    // relevé without a header row is passed over.
    if (m_usable && map_output::seekHeader(row.releveNr))
      addReleve(*map_output::header(), row.releveNr);
  });
  return finish(completed);
}

} // namespace

namespace map_file {

std::string quickMapFile(const std::string& file)
{
  return map_output::baseName(map_output::fileOnDisk(file)) + ".dbf";
}

bool isQuickMapTable(const std::string& path)
{
  TableStatus status;
  const std::unique_ptr<DbfFile> table = DbfFile::open(path, true, false, status);
  if (!table || table->fields().size() != kQuickMapFields.size())
    return false;
  // Names must agree in number and order; types and widths are not compared. A table that cannot
  // be opened counts as no QuickMap table.
  for (size_t i = 0; i < kQuickMapFields.size(); ++i)
    if (codepage::upper(table->fields()[i].name) != kQuickMapFields[i].name)
      return false;
  return true;
}

std::string quickMapRefusal(const std::string& folder, const std::string& file)
{
  // An earlier QuickMap table of the name may be replaced, any other table of a relevé database not.
  if (map_output::replacesReleveTable(folder, file, isQuickMapTable))
    return map_output::releveTableRefusal("QuickMap file", file);
  return {};
}

// One list serves two checks: databaseUsable asks whether the fields exist and addReleve whether
// they are filled. The lists are static, so the returned reference stays valid.
const std::vector<std::string>& neededFields(MapFileFormat format)
{
  static const std::vector<std::string> kGinMap = {"GRIDREF_SQ", "GRID_EAST", "GRID_NORTH"};
  static const std::vector<std::string> kDegrees = {"LATITUDE", "LONGITUDE"};
  static const std::vector<std::string> kWithSyntaxon = {"LATITUDE", "LONGITUDE", "SYNTAXON"};
  static const std::vector<std::string> kUtm = {"UTM"};
  switch (format) {
  case MapFileFormat::GinMap: return kGinMap;
  case MapFileFormat::SouthAfrica:
  case MapFileFormat::Greece: return kWithSyntaxon;
  case MapFileFormat::Dmap: return kDegrees;
  case MapFileFormat::QuickMap: break;
  }
  return kUtm;
}

std::optional<std::string> line(MapFileFormat format, const WorkArea& hab, long releveNr)
{
  using degree_values::kLatitudeLimit;
  using degree_values::kLongitudeLimit;
  switch (format) {
  case MapFileFormat::GinMap:
    // Square 7, east 45 and north 123 give "07 045123 0".
    return zeroPadded(fieldText(hab, "GRIDREF_SQ"), 2) + " " + zeroPadded(fieldText(hab, "GRID_EAST"), 3) +
           zeroPadded(fieldText(hab, "GRID_NORTH"), 3) + " 0";
  case MapFileFormat::SouthAfrica:
  case MapFileFormat::Greece: {
    const std::optional<double> longitude = decimalDegreesOf(fieldText(hab, "LONGITUDE"), kLongitudeLimit);
    const std::optional<double> latitude = decimalDegreesOf(fieldText(hab, "LATITUDE"), kLatitudeLimit);
    if (!longitude || !latitude)
      return std::nullopt;
    // The South-African list writes every latitude as southern, its sign in
    // front; the Greek one writes them as they are.
    const std::string lat = format == MapFileFormat::SouthAfrica ? "-" + sixDecimals(std::fabs(*latitude))
                                                                 : sixDecimals(*latitude);
    // Relevé 12 at longitude 18.5 and latitude 33.25 gives 12, 18.500000 and, in the South-African
    // list, -33.250000, separated by tabs and followed by the syntaxon in quotes. Taking the
    // magnitude first keeps a latitude stored as -33.25 from getting two signs.
    return std::to_string(releveNr) + "\t" + sixDecimals(*longitude) + "\t" + lat + "\t\"" +
           fieldText(hab, "SYNTAXON") + "\"";
  }
  case MapFileFormat::Dmap: {
    const std::optional<std::string> latitude = dmapValue(hab, "LATITUDE", kLatitudeLimit);
    const std::optional<std::string> longitude = dmapValue(hab, "LONGITUDE", kLongitudeLimit);
    if (!latitude || !longitude)
      return std::nullopt;
    // Latitude comes first here, unlike the tabbed lists, where longitude does.
    return *latitude + "+" + *longitude;
  }
  // QuickMap has no text line; addReleve writes its record before it would call this function.
  case MapFileFormat::QuickMap: break;
  }
  return std::nullopt;
}

} // namespace map_file

MapFileOptions MapFileOptions::fromInfo(const std::vector<XbValue>& info)
{
  MapFileOptions o;
  o.folder = option_slots::text(info, 1);
  o.file = xbase_text::trim(option_slots::text(info, 2, o.file));
  const int format = option_slots::number(info, 3, 1);
  // A number outside 1 to 5 falls back to GinMap, so the cast is made for numbers in that range
  // alone.
  o.format = format >= 1 && format <= 5 ? static_cast<MapFileFormat>(format) : MapFileFormat::GinMap;
  return o;
}

// Fills the current record and does not commit it: the caller appends the record first and commits
// afterwards. For "33SWG4512" the zone is 33 and the band S; column W is 5, so the easting is
// 500000 + 45 * 1000 = 545000.
void TRANSFORMUTM(WorkArea& table, const std::string& code)
{
  table.putString("MN_LETDES", part(code, 3, 1));
  table.putDouble("MN_ZONE", xbase_text::val(part(code, 1, 2)));
  const char column = code.size() >= 4 ? code[3] : 0;
  const char row = code.size() >= 5 ? code[4] : 0;
  // 100 km numbers of two digits (D, E) shift by the same 100 km as those of one.
  if (const int east = columnNumber(column); east > 0)
    table.putDouble("MN_EAST", 100000.0 * east + 1000 * xbase_text::val(part(code, 6, 2)));
  // Row G after column W is 41, so "33SWG4512" gives 4100000 + 12 * 1000 = 4112000. The column
  // letter is needed here as well, because it decides where the row letters start.
  if (const int north = rowNumber(column, row); north > 0)
    table.putDouble("MN_NORTH", 100000.0 * north + 1000 * xbase_text::val(part(code, 8, 2)));
}

std::string EXP_MAP(Meter& progress, const MapFileOptions& options)
{
  MapExport exporter(progress, options);
  return exporter.run();
}
