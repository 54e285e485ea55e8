#pragma once
// ADDPLANTENGEOGRAFISCHDISTRICT: the plant-geographic districts of the current relevé's kilometre square.

#include <string>

// Fills PGDISTRICT of the current relevé of "hab" (the caller holds its lock)
// with the district codes of its kilometre square; with `close` it only
// closes the district table. Returns the codes written.
std::string ADDPLANTENGEOGRAFISCHDISTRICT(bool close = false);
