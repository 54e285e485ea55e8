#pragma once
// EXP_SDF: the selected relevés as fixed-width header, species and remarks files with an information file describing their columns (stored bytes, CR LF).

#include <string>
#include <vector>

#include "platform/table/dbf_file.h"
#include "platform/xbase/xb_value.h"

class Meter;

struct SdfOptions
{
  std::string folder;                   // slot 1
  std::string headerFile = "qdexport.hab";   // slot 2
  std::string speciesFile = "qdexport.abu";  // slot 3
  std::string remarksFile = "qdexport.rem";  // slot 4
  std::string infoFile = "qdexport.str";     // slot 5

  static SdfOptions fromInfo(const std::vector<XbValue>& info);
};

// Writes the three data files and the information file. Columns follow the
// cumulative structures: a field is found by name in each database, blanks
// where a database lacks it. The cover-code column is 5 wide when a relevé
// of a number scale was written (its whole count), else 2. A cancelled run
// leaves none of the files. False when cancelled or not written.
bool EXP_SDF(Meter& progress, const SdfOptions& options, const std::vector<DbfField>& aCumHabFlds,
             const std::vector<DbfField>& aCumAbuFlds);
