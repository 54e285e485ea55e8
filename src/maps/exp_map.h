#pragma once
// EXP_MAP: the positions of the selected relevés for distribution-mapping programs, in one of five formats.

#include <optional>
#include <string>
#include <vector>

#include "platform/xbase/xb_value.h"

class Meter;
class WorkArea;

enum class MapFileFormat
{
  GinMap = 1,     // "Great Britain (GINMAP-format)"
  SouthAfrica,    // tab-separated decimal degrees, southern latitudes
  Greece,         // the same, northern latitudes
  Dmap,           // "DMAP-format"
  QuickMap,       // "QuickMap data file (Spain only)": a dBASE table
};

struct MapFileOptions
{
  std::string folder;                 // slot 1
  std::string file = "qdexport.map";  // slot 2
  MapFileFormat format = MapFileFormat::GinMap;  // slot 3

  static MapFileOptions fromInfo(const std::vector<XbValue>& info);
};

// Writes the file (format 5: the table, named after the file without its
// extension); a cancelled run, or one that found nothing, leaves no file.
// Returns the path written, empty otherwise.
std::string EXP_MAP(Meter& progress, const MapFileOptions& options);

// Fills MN_LETDES, MN_ZONE, MN_EAST and MN_NORTH of the current record of a
// QuickMap table from a UTM code of 9 characters (zone, band, the square's
// column and row letters, two easting and two northing digits in km).
void TRANSFORMUTM(WorkArea& table, const std::string& code);

namespace map_file {
// The QuickMap table written for the file name of the options: its name
// without folder, with ".dbf" for its extension.
std::string quickMapFile(const std::string& file);
// Whether the table at `path` has the fields of a QuickMap table.
bool isQuickMapTable(const std::string& path);
// Why the QuickMap table of `file` may not be written in `folder`: it would
// replace a table of the relevé database there. Empty when it may.
std::string quickMapRefusal(const std::string& folder, const std::string& file);
// The header fields a format reads, in the order they are checked.
const std::vector<std::string>& neededFields(MapFileFormat format);
// The line of one relevé (formats 1 to 4), without its line end; nothing
// when its longitude or latitude is no position.
std::optional<std::string> line(MapFileFormat format, const WorkArea& hab, long releveNr);
} // namespace map_file
