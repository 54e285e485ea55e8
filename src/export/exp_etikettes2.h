#pragma once
// EXP_ETIKETTES2 and CHECKSPECIES: herbarium labels from a spreadsheet template for the query species found in the selected relevés, and the label's degree text.

#include <string>
#include <vector>

#include "export/therbariumetiquettes.h"

class TCOVER;

// The label names of a relevé (its number as 6-character text): per species
// row in the species table's order, the full name of the first label species
// with that number whose layer (0 = any) and cover bounds match the row.
std::vector<std::string> CHECKSPECIES(const std::string& releveKey, TCOVER& scale,
                                      const std::vector<LabelSpecies>& species);

namespace herbarium {
// A coordinate as the labels show it: with the degrees-minutes-seconds
// format of the program and a "Formatstring long/lat" in the ini file, the
// text's figures under D, M and S become degrees, minutes and seconds
// (05°25'30''); otherwise the text as it is.
std::string LONGLATCONVERSION(const std::string& value);
} // namespace herbarium

// The export's command: asks the template, fills it under a wait message and
// says where the labels are.
void EXP_ETIKETTES2();
