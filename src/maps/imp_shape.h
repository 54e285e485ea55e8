#pragma once
// IMP_SHAPE: the X and Y coordinates of a point shapefile written into two header fields of the open database, matched by a link field.

#include <functional>
#include <string>
#include <vector>

// What the dialog "Import_Shape" offers and the user chose; positions are
// 1-based into the two name lists.
struct ImportShapeChoice
{
  std::vector<std::string> headerFields;     // the header table's fields
  std::vector<std::string> attributeFields;  // the attribute table's fields
  int xField = 1;         // combo box 4
  int yField = 1;         // combo box 5
  int headerLink = 1;     // combo box 101, preset to the first (the relevé number)
  int attributeLink = 1;  // combo box 102
};

// The dialog, installed by the GUI (scripted in tests): false on Cancel.
// Without one installed nothing is imported.
std::function<bool(ImportShapeChoice&)>& importShapeDialog();

// The import command: asks for the file and imports it.
void IMP_SHAPE();
// The import of `path` (a .shp, its .dbf beside it) into the open database:
// checks both files, asks the dialog and writes the coordinates. False when
// it stopped before writing.
bool importShape(const std::string& path);
