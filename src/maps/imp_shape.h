#pragma once
// IMP_SHAPE: the X and Y coordinates of a point shapefile written into two header fields of the open database, matched by a link field.

#include <functional>
#include <string>
#include <vector>

// What the dialog "Import_Shape" offers and the user chose; positions are
// 1-based into the two name lists, 0 for no field chosen.
struct ImportShapeChoice
{
  std::vector<std::string> headerFields;     // the header table's fields
  std::vector<std::string> attributeFields;  // the attribute table's fields
  int xField = 0;         // combo box 4: preset only to a field named for the coordinate
  int yField = 0;         // combo box 5
  int headerLink = 1;     // combo box 101, preset to the first (the relevé number)
  int attributeLink = 1;  // combo box 102
};

namespace import_shape {
// Whether a header field identifies the relevé (RELEVE_NR, GUID): no
// coordinate is ever written into it.
bool isKeyField(const std::string& name);
// Why the coordinate fields of `choice` cannot be imported: one is not
// chosen, both are the same field, or one is a key field. Empty when they can.
std::string refusal(const ImportShapeChoice& choice);
} // namespace import_shape

// The dialog, installed by the GUI (scripted in tests): false on Cancel.
// Without one installed nothing is imported.
std::function<bool(ImportShapeChoice&)>& importShapeDialog();

// The import command: asks for the file and imports it.
void IMP_SHAPE();
// The import of `path` (a .shp, its .dbf beside it) into the open database:
// checks both files, asks the dialog (X and Y preset to the first pair of
// numeric fields X and Y, X_COORD and Y_COORD, LONGITUDE and LATITUDE, LONG
// or LON and LAT) and writes the coordinates. False when it stopped before
// writing.
bool importShape(const std::string& path);
