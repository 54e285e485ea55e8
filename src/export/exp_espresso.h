#pragma once
// EXP_ESPRESSO: the table file of the ESPRESSO, TAB and TABWIN programs: a species-by-relevé matrix of cover codes under a numbered head (stored bytes, CR LF).

#include <string>
#include <vector>

#include "platform/table/dbf_file.h"
#include "platform/xbase/xb_value.h"

class Meter;

struct EspressoOptions
{
  std::string folder;                 // slot 1
  std::string file = "qdexport.tab";  // slot 2
  // Slot 3: a species-table field written after each cover, and its width; empty without one.
  std::string parameterField;
  int parameterWidth = 0;

  // Slot 3 holds {position in `aCumAbuFlds`, length} or nothing.
  static EspressoOptions fromInfo(const std::vector<XbValue>& info, const std::vector<DbfField>& aCumAbuFlds);
};

// Writes the file. A species count of 100 or more does not fit the two head
// rows: it is written as Str writes it and named in the message log. A
// cancel while collecting writes the relevés collected so far; the whole
// file is written from them. Returns the path written.
std::string EXP_ESPRESSO(Meter& progress, const EspressoOptions& options);
