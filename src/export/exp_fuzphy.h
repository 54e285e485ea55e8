#pragma once
// EXP_FUZPHY: the comma-separated header file and the species file of the FUZphy program (stored bytes, CR LF).

#include <string>
#include <vector>

#include "platform/table/dbf_file.h"
#include "platform/xbase/xb_value.h"
#include "releves/layer_combination.h"

class Meter;

struct FuzphyOptions
{
  std::string folder;                        // slot 1
  std::string headerFile = "qdexport.hab";   // slot 2
  std::string speciesFile = "qdexport.spe";  // slot 3
  LayerCombination combine;                  // slot 4 (the export's aCombine)

  static FuzphyOptions fromInfo(const std::vector<XbValue>& info, const LayerCombination& combine);
};

// Writes both files. Header values are trimmed and a comma inside one is
// written as ";", so columns keep their places. Species lines carry eight
// species each. A cancelled run leaves neither file. False when cancelled or not written.
bool EXP_FUZPHY(Meter& progress, const FuzphyOptions& options, const std::vector<DbfField>& aCumHabFlds,
                const std::vector<DbfField>& aCumAbuFlds);
