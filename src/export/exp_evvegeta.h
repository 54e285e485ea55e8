#pragma once
// EXP_EVVEGETA: the project file of the EVVEGETA program: numbered header slots and species lines grouped by layer, relevé by relevé (stored bytes, CR LF).

#include <string>
#include <vector>

#include "platform/xbase/xb_value.h"

class Meter;

struct EvvegetaOptions
{
  std::string folder;                 // slot 1
  std::string file = "qdexport.prj";  // slot 2

  static EvvegetaOptions fromInfo(const std::vector<XbValue>& info);
};

// Writes the file. The fifth head line is the smaller of 0 and the lowest
// plot number found, right-aligned in 3. A cancelled run leaves no file.
// Returns the path written, empty otherwise.
std::string EXP_EVVEGETA(Meter& progress, const EvvegetaOptions& options);
