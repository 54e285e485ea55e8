#pragma once
// ADDPLANTENGEOGRAFISCHDISTRICT: the plant-geographic districts of the current relevé's kilometre square.

#include <string>

// Fills PGDISTRICT of the current relevé of "hab" (the caller holds its lock)
// with the district codes of its kilometre square; with `close` it only
// closes the district table. Returns the codes written.
std::string ADDPLANTENGEOGRAFISCHDISTRICT(bool close = false);

// The district codes of the kilometre square of national-grid kilometres x, y
// (or, when both are 0, of the atlas block `block`), in the table's order.
std::string districtCodes(double x, double y, const std::string& block);

// Makes ADDPLANTENGEOGRAFISCHDISTRICT callable from a field's validation text
// in the data dictionary: it fills PGDISTRICT of the relevé being edited.
void registerDistrictValidator();
