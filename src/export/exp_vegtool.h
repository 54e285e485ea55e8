#pragma once
// EXP_VEGTOOL: the binary relevé file of the ecotype program VEGTOOL: 360-byte records of 16-bit little-endian integers and species bytes.

#include <string>
#include <vector>

#include "platform/xbase/xb_value.h"

class Meter;

struct VegtoolOptions
{
  std::string folder;                 // slot 1
  std::string file = "qdexport.opn";  // slot 2

  static VegtoolOptions fromInfo(const std::vector<XbValue>& info);
};

// Writes the file: a header record, 30 variable definitions and one record
// per relevé found. Species beyond 100 in a relevé are cut (and logged); a
// species numbered above 7000 is offered for replacement in the species
// picker. A cover above 100 % or a cancel leaves no file. Returns the path
// written, empty otherwise.
std::string EXP_VEGTOOL(Meter& progress, const VegtoolOptions& options);
