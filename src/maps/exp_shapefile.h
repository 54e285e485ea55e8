#pragma once
// EXP_SHAPEFILE: the selected relevés as a point shapefile, one point per relevé or per selected species found in it.

#include <string>
#include <vector>

#include "foundation/dictionary/dictionary_types.h"
#include "platform/xbase/xb_value.h"

class Meter;

struct ShapefileOptions
{
  std::string folder;                 // slot 1
  std::string file = "qdexport.shp";  // slot 2; its extension is ignored
  bool speciesNames = false;          // slot 6: a point per selected species present
  std::string xLabel;                 // slot 8: the label of the X field in aComHabFlds
  std::string yLabel;                 // slot 9

  static ShapefileOptions fromInfo(const std::vector<XbValue>& info);
};

// Writes the .shp, .shx and .dbf of the selected relevés, and the WGS 84
// .prj when the coordinates are longitude and latitude (else a log line
// says why there is none). The attribute table holds the picked fields of
// aComHabFlds (positions 1-based), RELEVE_NR when none is picked. A
// cancelled or failed export leaves none of the files. Returns the path of
// the .shp written, empty otherwise. In the grid-cell edition it writes the
// cells of EXP_RIDOZIZEZ instead.
std::string EXP_SHAPEFILE(Meter& progress, const ShapefileOptions& options, const DictGroup& aComHabFlds,
                          const std::vector<int>& picked);

// The grid-cell edition's export: one rectangle per relevé with a grid cell
// (LONGITUDE, LATITUDE, COUNTRY, GRIDCODE, UURHOK) and its species count.
std::string EXP_RIDOZIZEZ(Meter& progress, const ShapefileOptions& options);

namespace shapefile_export {
// The field of aComHabFlds with this label (its caption, else its name); empty when none.
std::string fieldOfLabel(const DictGroup& fields, const std::string& label);
// Whether X and Y are read as longitude and latitude texts.
bool degreeFields(const std::string& xField, const std::string& yField);
} // namespace shapefile_export
