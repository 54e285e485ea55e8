/*
 * Reads the species records of a relevé through the releve_nr tag and merges the covers of a
 * species over its layers. Most lookups seek the six-character key and walk on while RELEVE_NR
 * still matches; readNext does without the seek and relies on being asked for rising numbers. The
 * single lookups put the area's place back, whereas counting and the running walk leave it moved.
 * Merging needs no table, only records already read and decoded.
 */
#include "releves/releve_species.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <unordered_map>

#include "foundation/tables/area_place.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/text/xbase_text.h"
#include "platform/table/work_area.h"

namespace {

const char* const kReleveOrder = "releve_nr";
// The species number's width in the keys of the species table's releve_nr tag.
constexpr size_t kSpeciesKeyWidth = 5;

long releveOf(const WorkArea& abu) { return static_cast<long>(abu.getDouble("RELEVE_NR")); }

// The record `abu` stands on.
SpeciesRecord recordOf(const WorkArea& abu, int codeField, int layerField, TCOVER& scale)
{
  SpeciesRecord r;
  r.species = static_cast<int>(abu.getDouble("SPECIES_NR"));
  // A negative index means that the table lacks the field: the layer is then 0 and the code empty.
  r.layer = layerField < 0 ? 0 : static_cast<int>(abu.getDouble(layerField));
  r.code = codeField < 0 ? std::string() : abu.getString(codeField);
  // Counts of the number scales are packed bytes, a blank among them.
  r.cover = scale.Code2Num(scale.lNumb() ? r.code : xbase_text::trim(r.code));
  return r;
}

} // namespace

// Number 123 becomes "   123"; a number of more than six digits gives a longer key.
std::string ReleveSpecies::key(long releveNr)
{
  char text[32];
  std::snprintf(text, sizeof text, "%6ld", releveNr);
  return text;
}

bool ReleveSpecies::has(WorkArea& abu, long releveNr)
{
  AreaPlace keep(abu);
  if (!abu.setOrder(kReleveOrder).isOk())
    return false;
  abu.seek(key(releveNr));
  return abu.found();
}

int ReleveSpecies::distinctCount(WorkArea& abu, long releveNr)
{
  if (!abu.setOrder(kReleveOrder).isOk())
    return 0;
  std::set<int> species;
  const std::string prefix = key(releveNr);
  // A usable key has at least 6 + 5 characters. In "   123   451" the relevé is 123 and the
  // species 45; the final layer digit is ignored, so layers of a species fall together in the set.
  bool keysHoldSpecies = true;
  const TableStatus scanned = abu.scanKeys(prefix, [&](std::string_view k) {
    if (k.size() < prefix.size() + kSpeciesKeyWidth)
      keysHoldSpecies = false;
    else
      species.insert(std::atoi(std::string(k.substr(prefix.size(), kSpeciesKeyWidth)).c_str()));
  });
  if (scanned && keysHoldSpecies)
    return static_cast<int>(species.size());
  // What the keys gave may be incomplete, so it is dropped and the records themselves are read.
  species.clear();
  for (abu.seek(prefix); abu.found() && !abu.eof() && releveOf(abu) == releveNr; abu.skip())
    species.insert(static_cast<int>(abu.getDouble("SPECIES_NR")));
  return static_cast<int>(species.size());
}

std::vector<SpeciesRecord> ReleveSpecies::read(WorkArea& abu, long releveNr, TCOVER& scale)
{
  std::vector<SpeciesRecord> records;
  AreaPlace keep(abu);
  if (!abu.setOrder(kReleveOrder).isOk())
    return records;
  const int codeField = abu.fieldIndex("COVER_CODE");
  const int layerField = abu.fieldIndex("LAYER");
  for (abu.seek(key(releveNr)); abu.found() && !abu.eof() && releveOf(abu) == releveNr; abu.skip())
    records.push_back(recordOf(abu, codeField, layerField, scale));
  return records;
}

std::vector<SpeciesRecord> ReleveSpecies::readNext(WorkArea& abu, long releveNr, TCOVER& scale)
{
  std::vector<SpeciesRecord> records;
  const int codeField = abu.fieldIndex("COVER_CODE");
  const int layerField = abu.fieldIndex("LAYER");
  // The walk goes forward only, so a lower number than in the call before finds nothing. A relevé
  // without records gives an empty list and leaves `abu` on the next relevé's first record.
  while (!abu.eof() && releveOf(abu) < releveNr)
    abu.skip();
  for (; !abu.eof() && releveOf(abu) == releveNr; abu.skip())
    records.push_back(recordOf(abu, codeField, layerField, scale));
  return records;
}

std::vector<SpeciesRecord> ReleveSpecies::combineLayers(const std::vector<SpeciesRecord>& records, double floor)
{
  std::vector<SpeciesRecord> merged;
  std::unordered_map<int, size_t> at;
  for (const SpeciesRecord& r : records) {
    const double cover = std::max(floor, r.cover);
    // The index offered is the place a new entry would take; for a species already seen, the
    // earlier index stays and `fresh` is false.
    const auto [it, fresh] = at.emplace(r.species, merged.size());
    if (fresh) {
      merged.push_back(r);
      merged.back().cover = cover;
    } else {
      SpeciesRecord& m = merged[it->second];
      // Layers of 50 and 20 give 50 + 50 x 20 / 100 = 60, and a third of 10 gives 64. Layer and
      // code stay those of the first record.
      m.cover = TCOVER::SumCovers(m.cover, cover);
    }
  }
  return merged;
}

std::string ReleveSpecies::coverScaleOf(const WorkArea& hab)
{
  const int field = hab.fieldIndex("COVERSCALE");
  return field < 0 ? std::string() : xbase_text::trim(hab.getString(field));
}
