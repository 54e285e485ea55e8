#pragma once
// EXP_SYNTAX: the matrix, species, relevé and information files of SYNTAX 5, or the three files of SYN-TAX 2000 (stored bytes, CR LF).

#include <string>
#include <vector>

#include "export/cover_matrix.h"
#include "platform/xbase/xb_value.h"

class Meter;

struct SyntaxOptions
{
  std::string folder;                       // slot 1
  std::string matrixFile = "matrix.syn";    // slots 2 to 5
  std::string speciesFile = "species.syn";
  std::string releveFile = "releves.syn";
  std::string infoFile = "info.syn";
  CoverValues values = CoverValues::Percentages;  // slot 6
  int format = 1;                                 // slot 7: 1 SYNTAX 5, 2 SYN-TAX 2000

  static SyntaxOptions fromInfo(const std::vector<XbValue>& info);
};

// Writes the files. Only relevés found are columns, so the matrix, the
// counts and the relevé file agree. A cancelled run leaves no file. False
// when cancelled, refused or not written.
bool EXP_SYNTAX(Meter& progress, const SyntaxOptions& options);
