#pragma once
// EXP_TABELKOP: one fixed-width line of header data per selected relevé, the input of a table program (stored bytes, CR LF).

#include <string>
#include <vector>

#include "platform/xbase/xb_value.h"

class Meter;

struct TabelkopOptions
{
  std::string folder;                  // slot 1
  std::string file = "qdhabitx.xas";   // slot 2
  bool skipWithoutSpecies = true;      // slot 3

  static TabelkopOptions fromInfo(const std::vector<XbValue>& info);
};

// Writes the header line of every selected relevé. A count or area wider
// than its column is written as Str writes it and named in the message log.
// A cancelled run leaves no file. Returns the path written, empty otherwise.
std::string EXP_TABELKOP(Meter& progress, const TabelkopOptions& options);
