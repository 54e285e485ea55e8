#pragma once
// A small species list that maps old species numbers and old letter codes, written into the species-list folder.

#include <string>

// The list's numbers: 1 Calluna vulgaris, 2 Erica tetralix, 3 Quercus robur
// (old number 303 maps it to layer 1), 4 Festuca rubra, 5 Festuca rubra
// subsp. commutata, 6 Molinia caerulea (a synonym row 50006 "Molinia
// litoralis" points to it).
namespace old_code_list {
constexpr const char* kName = "Oldcodes";
constexpr long kCalluna = 1;
constexpr long kErica = 2;
constexpr long kQuercus = 3;
constexpr long kFestuca = 4;
constexpr long kFestucaCommutata = 5;
constexpr long kMolinia = 6;
constexpr long kMoliniaSynonym = 50006;
// Writes the list "Oldcodes" into `floraDir` (trailing separator).
void write(const std::string& floraDir);
} // namespace old_code_list
