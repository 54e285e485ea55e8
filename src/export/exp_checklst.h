#pragma once
// EXP_CHECKLST: the species checklist of the selected relevés, one line per taxon (ANSI text, CR LF).

#include <string>
#include <vector>

#include "platform/xbase/xb_value.h"

class Meter;

struct ChecklistOptions
{
  enum Order { ByName = 1, ByNumber = 2, ByFamily = 3 };
  enum Format { TabDelimited = 1, FixedLength = 2 };
  std::string folder;                 // slot 1
  std::string file = "checklst.txt";  // slot 2
  int order = ByName;                 // slot 3
  int format = TabDelimited;          // slot 4
  bool releveNumbers = false;         // slot 5: the relevé numbers of every taxon

  static ChecklistOptions fromInfo(const std::vector<XbValue>& info);
};

// Writes the checklist. A taxon met under several numbers of one relevé (a
// synonym and its valid name, or several layers) counts once. A cancelled
// run leaves no file. Returns the path written, empty otherwise.
std::string EXP_CHECKLST(Meter& progress, const ChecklistOptions& options);
