#pragma once
// DIVERSITY: species richness, Shannon index, evenness and Simpson's index of the current relevé.

#include <array>
#include <vector>

#include "foundation/dictionary/tcover.h"
#include "releves/releve_species.h"

// {richness, Shannon, evenness, Simpson}.
using DiversityIndices = std::array<double, 4>;

class DIVERSITY
{
public:
  // `scales` is the loaded cover-scale list; it must outlive the object.
  explicit DIVERSITY(const CoverScaleList& scales);

  // The indices of the relevé current in `hab`, from its records in `abu`
  // (the open database's areas); zeros when either is missing.
  DiversityIndices Calculate();
  // The indices of a relevé's species records (covers decoded): layers of a
  // species combined, covers below 1 % counted as 1 %.
  DiversityIndices Calculate(const std::vector<SpeciesRecord>& records);
  // The indices of a relevé whose distinct species have these covers (any
  // positive numbers; each becomes its share of their sum).
  static DiversityIndices indices(const std::vector<double>& covers);

  DiversityIndices aIndices{};

private:
  TCOVER m_cover;
};
