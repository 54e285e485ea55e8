#include "maps/exp_map.h"

#include <filesystem>
#include <memory>

#include "foundation/files/aside_file.h"
#include "foundation/files/option_slots.h"
#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"
#include "maps/map_output.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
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
constexpr size_t kUtmCodeLength = 9;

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
  return from - 1 < text.size() ? text.substr(from - 1, count) : std::string();
}

std::string zeroPadded(const std::string& text, size_t width)
{
  return text.size() >= width ? text : std::string(width - text.size(), '0') + text;
}

// STR(value, 9, 6) without its leading blanks.
std::string sixDecimals(double value)
{
  std::string text;
  xbnum::appendFixed(text, value, 9, 6);
  return xbase_text::trim(text);
}

// Degrees from the text of a field: characters 1-2 + 3-4 / 60 + 5-6 / 3600.
double degreesOf(const std::string& text)
{
  return xbase_text::val(part(text, 1, 2)) + xbase_text::val(part(text, 3, 2)) / 60 +
         xbase_text::val(part(text, 5, 2)) / 3600;
}

// A DMAP value: a text as stored; a number with all its decimals and two
// digits of degrees, so that 5.3 reads 05.3000 in a field of four decimals.
std::string dmapText(const WorkArea& hab, const std::string& name)
{
  const int at = hab.fieldIndex(name);
  const DbfField& f = hab.fields()[static_cast<size_t>(at)];
  if (f.type != 'N' && f.type != 'F')
    return fieldText(hab, name);
  const std::string text = fieldText(hab, name);
  const size_t point = text.find('.');
  const size_t whole = point == std::string::npos ? text.size() : point;
  return whole < 2 && !text.starts_with("-") ? std::string(2 - whole, '0') + text : text;
}

std::string dmapParts(const std::string& text)
{
  return part(text, 1, 2) + ";" + part(text, 4, 2) + ";" + part(text, 6, 2);
}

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
  bool m_usable = false;
};

bool MapExport::open()
{
  const std::string folder = map_output::folderOnDisk(m_options.folder);
  std::error_code error;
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
  m_path = folder + map_output::baseName(file) + ".dbf";
  m_aside = folder + "." + map_output::baseName(file) + ".part.dbf";
  TableStatus status = WorkArea::create(m_aside, kQuickMapFields);
  if (status.isOk())
    m_table = WorkArea::open(m_aside, "quickmap", {false, false}, status);
  if (!m_table)
    ui().alert("Unable to create file " + paths::fromDisk(m_path));
  return m_table != nullptr;
}

bool MapExport::databaseUsable(const DbEntry& entry) const
{
  const WorkArea* hab = map_output::header();
  if (!hab)
    return false;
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
  for (const std::string& field : map_file::neededFields(m_options.format))
    if (!filled(hab, field))
      return;
  m_text->stream() << map_file::line(m_options.format, hab, releveNr) << "\r\n";
  ++m_written;
}

std::string MapExport::finish(bool completed)
{
  const bool found = completed && m_written > 0;
  std::error_code error;
  if (m_table) {
    m_table->close();
    m_table.reset();
    if (found)
      fs::rename(m_aside, m_path, error);
    if (!found || error)
      fs::remove(m_aside, error);
  } else if (found) {
    if (m_options.format == MapFileFormat::Dmap)
      m_text->stream() << kDmapMark << "\r\n";
    return m_text->commit() ? m_path : std::string();
  } else {
    m_text.reset();
  }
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
    if (m_usable && map_output::seekHeader(row.releveNr))
      addReleve(*map_output::header(), row.releveNr);
  });
  return finish(completed);
}

} // namespace

namespace map_file {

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

std::string line(MapFileFormat format, const WorkArea& hab, long releveNr)
{
  switch (format) {
  case MapFileFormat::GinMap:
    return zeroPadded(fieldText(hab, "GRIDREF_SQ"), 2) + " " + zeroPadded(fieldText(hab, "GRID_EAST"), 3) +
           zeroPadded(fieldText(hab, "GRID_NORTH"), 3) + " 0";
  case MapFileFormat::SouthAfrica:
  case MapFileFormat::Greece:
    // Southern latitudes carry their sign; the Greek ones are northern.
    return std::to_string(releveNr) + "\t" + sixDecimals(degreesOf(fieldText(hab, "LONGITUDE"))) + "\t" +
           (format == MapFileFormat::SouthAfrica ? "-" : "") + sixDecimals(degreesOf(fieldText(hab, "LATITUDE"))) +
           "\t\"" + fieldText(hab, "SYNTAXON") + "\"";
  case MapFileFormat::Dmap:
    return dmapParts(dmapText(hab, "LATITUDE")) + "+" + dmapParts(dmapText(hab, "LONGITUDE"));
  case MapFileFormat::QuickMap: break;
  }
  return {};
}

} // namespace map_file

MapFileOptions MapFileOptions::fromInfo(const std::vector<XbValue>& info)
{
  MapFileOptions o;
  o.folder = option_slots::text(info, 1);
  o.file = xbase_text::trim(option_slots::text(info, 2, o.file));
  const int format = option_slots::number(info, 3, 1);
  o.format = format >= 1 && format <= 5 ? static_cast<MapFileFormat>(format) : MapFileFormat::GinMap;
  return o;
}

void TRANSFORMUTM(WorkArea& table, const std::string& code)
{
  table.putString("MN_LETDES", part(code, 3, 1));
  table.putDouble("MN_ZONE", xbase_text::val(part(code, 1, 2)));
  const char column = code.size() >= 4 ? code[3] : 0;
  const char row = code.size() >= 5 ? code[4] : 0;
  // 100 km numbers of two digits (D, E) shift by the same 100 km as those of one.
  if (const int east = columnNumber(column); east > 0)
    table.putDouble("MN_EAST", 100000.0 * east + 1000 * xbase_text::val(part(code, 6, 2)));
  if (const int north = rowNumber(column, row); north > 0)
    table.putDouble("MN_NORTH", 100000.0 * north + 1000 * xbase_text::val(part(code, 8, 2)));
}

std::string EXP_MAP(Meter& progress, const MapFileOptions& options)
{
  MapExport exporter(progress, options);
  return exporter.run();
}
