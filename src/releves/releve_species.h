#pragma once
// The species records of one relevé read from a species table, covers decoded by the relevé's cover scale.

#include <string>
#include <vector>

class TCOVER;
class WorkArea;

// One species record. Species numbers stay as recorded: a synonym and its
// valid taxon are two species here; readers that want valid taxa resolve them.
struct SpeciesRecord
{
  int species = 0;
  int layer = 0;
  std::string code;    // COVER_CODE as stored
  double cover = 0;    // percentage of the code in the relevé's scale
};

class ReleveSpecies
{
public:
  // The six-character key of a relevé number, as the releve_nr tags hold it.
  static std::string key(long releveNr);
  // True when `abu` holds a species record of the relevé.
  static bool has(WorkArea& abu, long releveNr);
  // The number of distinct species numbers among the relevé's records (layers
  // not counted apart), read from the keys of the releve_nr tag where they
  // hold the species. Leaves `abu` in that order.
  static int distinctCount(WorkArea& abu, long releveNr);
  // The relevé's species records in the order of the tag releve_nr (species
  // number, then layer). The area's order and record are kept; its scope is
  // the caller's business. `scale` is set to the relevé's scale by the caller.
  static std::vector<SpeciesRecord> read(WorkArea& abu, long releveNr, TCOVER& scale);
  // The same for a walk over relevés in increasing number: `abu` stands in
  // the tag releve_nr at or before the relevé's records, and is left on the
  // first record after them. One pass over the table serves every relevé.
  static std::vector<SpeciesRecord> readNext(WorkArea& abu, long releveNr, TCOVER& scale);
  // One entry per species in the order of first appearance, the covers of
  // its layers merged: c + (100 - c) x c2 / 100 (SumCovers). Each record's
  // cover is first raised to `floor` (0: as it is).
  static std::vector<SpeciesRecord> combineLayers(const std::vector<SpeciesRecord>& records, double floor = 0);
  // The header field COVERSCALE of the current row of `hab`, trimmed.
  static std::string coverScaleOf(const WorkArea& hab);
};
