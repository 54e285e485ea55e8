#pragma once
// EXP_ETIKETTES and ETIKETTE: herbarium labels of the selected relevés as a text file, five labels a page (ANSI text, CR LF).

#include <string>
#include <vector>

#include "platform/xbase/xb_value.h"

class Meter;

struct LabelOptions
{
  std::string folder;                  // slot 1
  std::string file = "etikette.txt";   // slot 2
  int latitude = 2;                    // slot 3: 1 North, 2 South
  int longitude = 1;                   // slot 4: 1 East, 2 West
  int copies = 1;                      // slot 5: labels per relevé
  std::string title = "Flora of South Africa";  // slot 6

  static LabelOptions fromInfo(const std::vector<XbValue>& info);
};

// The text of one label for the current relevé of "hab": fourteen lines
// ending with CR LF. The remarks give the locality before their first ";"
// and the habitat after it.
std::string ETIKETTE(const std::string& title, const std::string& latitudeLetter, const std::string& longitudeLetter);

// Writes the labels, a form feed after every fifth. A cancel keeps the
// labels written so far. Returns the path written, empty when the file could
// not be made.
std::string EXP_ETIKETTES(Meter& progress, const LabelOptions& options);
