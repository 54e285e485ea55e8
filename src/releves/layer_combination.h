#pragma once
// The species list of one relevé as the matrix exports see it: layer exclusion and combination, transformations of covers, and the species codes of the condensed files.

#include <array>
#include <optional>
#include <string>
#include <vector>

class TCOVER;

// The user's choice of layers: combine all (remaining) layers of a species
// into one, and leave out the layers flagged (layers 1 to 9).
struct LayerCombination
{
  bool combine = false;
  std::array<bool, 9> layers{};

  bool excludes(int layer) const { return layer >= 1 && layer <= 9 && layers[static_cast<size_t>(layer - 1)]; }
  bool operator==(const LayerCombination&) const = default;
};

// Species left out by the value of one ecological field of the species list.
struct SpeciesExclusion
{
  int field = 0;                    // 1-based position among the list's ecological fields
  std::vector<std::string> values;  // trimmed texts; numbers of a numeric field as their text
  bool numeric = false;             // compare as numbers

  bool empty() const { return field <= 0 || values.empty(); }
};

// One species of a relevé's working list.
struct WorkSpecies
{
  int species = 0;
  int layer = 0;
  std::string code;   // the cover code as stored (OEM), for the cover parameter
  double value = 0;   // the percentage of the code, or the value of another species field
  std::string key;    // species number in 5 characters followed by the layer digit
  std::string shown;  // the cover code as shown, when asked to keep it
};
using WorkSpeciesList = std::vector<WorkSpecies>;

// The key of a species and layer: "  123" + "6".
std::string workSpeciesKey(int species, int layer);
WorkSpecies makeWorkSpecies(int species, int layer, std::string code, double value = 0);

// Lookups in the current species list that the condensed files need; the
// program's implementation reads the open list, tests give their own.
class SpeciesCodeSource
{
public:
  virtual ~SpeciesCodeSource() = default;
  // OLDLETCODE of the row for `species` and `layer` of an old-code list.
  virtual std::optional<std::string> oldLetterCode(int species, int layer) = 0;
  // The trimmed value of ecological field `field` (1-based) of the species;
  // nullopt when the list lacks the species or it has no ecological record.
  virtual std::optional<std::string> ecoValue(int species, int field) = 0;
};

// The current species list of the program (OFLORA) as a code source.
SpeciesCodeSource& currentSpeciesCodes();
// Lets tests answer the lookups; nullptr restores the program's source.
void setSpeciesCodeSource(SpeciesCodeSource* source);

// Sorts the list by key, drops excluded layers, turns each cover code into a
// percentage by `scale` and, when asked, merges the layers of each species.
// For any species parameter but 1 the list comes back unchanged. Codes the
// scale lacks are logged under `releveKey`.
WorkSpeciesList COMBINELAYERS(WorkSpeciesList list, TCOVER& scale, const LayerCombination& combine,
                              bool keepCodes = false, int parameter = 1, const std::string& releveKey = {});

// A value transformed: 1 and 5 unchanged, 2 ordinal class by the global
// percentage-to-ordinal table, 3 ln(max(1, v)) + 1, 4 square root, 6 presence.
double TRANSPERC(double value, int transformation);
// Each value as a percentage of the list's total.
WorkSpeciesList STANDARDIZE(WorkSpeciesList list);
// Layers regrouped as the eight-character codes know them (1-3, 4-5, 6, other),
// groups the old-code list lacks for a species becoming 0, merged per key.
WorkSpeciesList LETTERCODE8_(WorkSpeciesList list, SpeciesCodeSource& codes);
// True when the species is left out by the exclusion.
bool EXCLSPECIES(int species, const SpeciesExclusion& exclusion, SpeciesCodeSource& codes);
// The old eight-character code of a key (number + layer digit), the layer-0
// row failing that, else the number centred in 8 characters among "*".
std::string LETTERCODE(const std::string& key, SpeciesCodeSource& codes);

// The number centred in `width` characters filled with "*": "**1234**".
std::string starredNumber(int number, size_t width = 8);
