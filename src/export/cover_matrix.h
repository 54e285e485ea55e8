#pragma once
// CoverMatrix: the percentages of the selected relevés collected species by relevé, as the SYNTAX and TAXAL files take them.

#include <string>
#include <vector>

#include "export/species_matrix.h"

class Meter;

// How the collected percentages are written.
enum class CoverValues
{
  Percentages = 1,
  Ordinal = 2,
  Presence = 3,
};

class CoverMatrix
{
public:
  // Walks the selection: every relevé found is a column, every species (by
  // its stored number and, with layers, its layer) a row holding the
  // smaller of 99 and its percentage. False when cancelled.
  bool collect(Meter& progress);

  // The value of a row in column n (1-based) as its cover values ask: the
  // percentage rounded (at least 1 when above 0), its ordinal class, or 1
  // for a value above 0.
  static long value(const SpeciesMatrix::Row& row, long column, CoverValues values);

  const SpeciesMatrix& matrix() const { return m_matrix; }
  // The numbers of the relevés counted, in column order.
  const std::vector<long>& releves() const { return m_releves; }
  long columns() const { return static_cast<long>(m_releves.size()); }

private:
  SpeciesMatrix m_matrix;
  std::vector<long> m_releves;
};
