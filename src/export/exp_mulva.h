#pragma once
// EXP_MULVA: the species-by-relevé matrix file of the MULVA program, one-character cells in a Fortran-formatted layout (stored bytes, CR LF).

#include <string>
#include <vector>

#include "platform/xbase/xb_value.h"

class Meter;

struct MulvaOptions
{
  std::string folder;            // slot 1
  std::string file = "origda";   // slot 2
  std::string title;             // slot 3
  int numbering = 1;             // slot 4: 1 by relevé number, 2 sequential

  static MulvaOptions fromInfo(const std::vector<XbValue>& info);
};

// Writes the file. Covers go out as the scale's one-character codes, or as
// ordinal classes when the relevés do not share one scale of at most nine
// one-character codes (the user is told and may edit the classes). A
// cancel while collecting writes the relevés collected so far; a cancel
// during the cover check writes nothing. Returns the path written.
std::string EXP_MULVA(Meter& progress, const MulvaOptions& options);
