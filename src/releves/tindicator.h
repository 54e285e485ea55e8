#pragma once
// TINDICATOR: mean, standard deviation and median of the ecological indicator values of one relevé's species.

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/dictionary/tcover.h"

class FLORA;

// Weighting of the species: presence, ordinal (square root of the cover) or cover percentage.
enum IndicatorMethod { kPresence = 1, kOrdinal = 2, kPercentages = 3 };

// The statistics of one ecological column.
struct IndicatorStats
{
  double mean = 0;
  double deviation = 0;
  std::optional<double> median;  // none without values
  long observations = 0;
};

class TINDICATOR
{
public:
  using ValuePair = std::pair<double, double>;  // {value, weight}
  using SpeciesCover = std::pair<int, std::string>;  // {species number, cover code}

  // New: reads the columns of the connected side table (FLORA::EcoConnect,
  // which the caller does before and undoes after). `scales` is the loaded
  // cover-scale list and must outlive the object.
  TINDICATOR(FLORA& flora, const CoverScaleList& scales);

  // Taxon groups 1 to 6 whose species count (all by default).
  const std::array<bool, 6>& Groups() const { return aGroups; }
  const std::array<bool, 6>& Groups(const std::array<bool, 6>& groups);
  bool IsSelectedGroup(int species);
  void Reset();
  // Computes everything for the relevé current in `hab` (its records in
  // `abu`), or for `species` when given (no group or layer filter); the cover
  // scale is `scale`, else the relevé's COVERSCALE.
  void Collect(const std::optional<std::vector<SpeciesCover>>& species = std::nullopt,
               const std::optional<std::string>& scale = std::nullopt);
  void Add(int species, double weight);
  void MeanInd();

  // The weight of a cover under a method: 1, the larger of 1 and the rounded
  // square root, or the cover itself.
  static double weightOf(int method, double cover);
  // A value read as a number: texts are trimmed and read from the left while
  // digits or points ("7a" is 7, "-2" and "" are none).
  static bool IsNumber(std::string_view text, double& number);
  // The statistics of one column's pairs; the pairs are sorted by value and
  // become deviations from the mean.
  static IndicatorStats statistics(std::vector<ValuePair>& pairs);

  std::string cAlias;
  int nMethod = kPresence;
  std::vector<std::vector<std::string>> aInd;
  std::vector<std::string> aDescriptions;
  std::vector<std::vector<ValuePair>> aVal;
  // Per ecological column: 1 mean, 2 standard deviation, 3 median, 4 observations.
  std::array<std::vector<std::optional<double>>, 4> aResult;
  std::vector<int> aExclLayers;
  bool lCombine = false;

private:
  struct Weighted
  {
    int species;
    double cover;
  };
  // Per ecological column the side-table text of a species and its number, if any.
  using SideValues = std::vector<std::pair<std::string, std::optional<double>>>;
  // The side values of a species, read once per object (none when the list
  // lacks the species): the side table does not change during a run.
  const std::optional<SideValues>& sideValues(int species);
  std::vector<Weighted> speciesOfReleve();
  std::vector<Weighted> speciesOfList(const std::vector<SpeciesCover>& species);
  void addWeighted(std::vector<Weighted>& list, int species, double cover);

  FLORA& m_flora;
  TCOVER oCover;
  std::array<bool, 6> aGroups{true, true, true, true, true, true};
  bool lAllGroups = true;
  std::unordered_map<int, std::optional<SideValues>> m_sideValues;
};
