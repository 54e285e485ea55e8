#pragma once
// EXP_TAXAL: the species-by-relevé file of the TAXAL program, comma-separated with labelled rows (stored bytes, CR LF).

#include <string>
#include <vector>

#include "export/cover_matrix.h"
#include "platform/xbase/xb_value.h"

class Meter;

struct TaxalOptions
{
  std::string folder;                            // slot 1
  std::string file = "qdexport.tax";             // slot 2
  CoverValues values = CoverValues::Percentages; // slot 3
  bool fullNames = false;                        // slot 4: 1 species codes, 2 full names
  std::string title;                             // slot 5

  static TaxalOptions fromInfo(const std::vector<XbValue>& info);
};

// Writes the file; a species missing from the list is labelled "*" + its
// number + "*". Only relevés found are columns. A cancelled run leaves no
// file. Returns the path written, empty otherwise.
std::string EXP_TAXAL(Meter& progress, const TaxalOptions& options);
