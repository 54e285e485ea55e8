/*
 * Gives each relevé of the open header table the mean and sample deviation of the distances
 * between its species' node codes. MEANPHYLOGENETICDISTANCE drives the run: it adds missing result
 * fields, opens the phylogeny, locks the header table and hands its rows one by one to
 * distanceOfRow. That step collects species numbers from the "abu" area, turns them into node
 * codes with GETDATA and compares the codes pairwise. The node look-ups share the area opened
 * under the alias "phylo", so OPENPHYLOGENDB has to succeed before they find anything.
 */
#include "export/phylogen.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "databases/database_extension.h"
#include "databases/tadmin.h"
#include "export/text_export.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/browse.h"
#include "releves/releve_species.h"
#include "species/species_list_table.h"

namespace {

constexpr const char* kAlias = "phylo";
constexpr const char* kTable = "phylogen";
constexpr const char* kSpeciesTag = "species_nr";
constexpr const char* kNodeTag = "phylogen";
// Upper bounds of the cover classes 1 to 8; class 9 takes the rest.
constexpr double kClassBounds[] = {1, 2, 3, 4, 8, 18, 38, 68};

WorkArea* phylo() { return Workspace::instance().area(kAlias); }

const std::vector<DbfField> kDistanceFields = {{"PHYLO_DIST", 'N', 6, 2}, {"PHYLO_STDV", 'N', 6, 2}};

bool hasDistanceFields(const WorkArea& hab)
{
  return std::all_of(kDistanceFields.begin(), kDistanceFields.end(),
                     [&](const DbfField& f) { return hab.fieldIndex(f.name) >= 0; });
}

// Adds the two fields to the open database's header table; the database is
// reopened by the extension, so the entry is a copy.
void addDistanceFields()
{
  WorkArea* hab = Workspace::instance().area("hab");
  GLOBAL* g = OGLOBAL();
  // Returning without a message is enough, because the caller tests for the fields again and gives
  // up when they are still missing.
  if (!hab || hasDistanceFields(*hab) || !g || g->aDbfSels.empty() || !databaseExtender())
    return;
  std::vector<DbfField> fields = hab->fields();
  for (const DbfField& f : kDistanceFields)
    if (hab->fieldIndex(f.name) < 0)
      fields.push_back(f);
  DbEntry entry = g->aDbfSels.front();
  databaseExtender()(entry, fields, 1);
}

// The distinct stored species numbers of a relevé, in the order of the species table's relevé tag.
std::vector<int> speciesOf(WorkArea& abu, long releveNr)
{
  std::vector<int> numbers;
  std::set<int> seen;
  const std::string key = ReleveSpecies::key(releveNr);
  // Needs the relevé order set by the caller: the rows of one relevé then stand together and the
  // first different key ends the loop. A species recorded in two layers has two rows here but
  // enters the list once.
  for (abu.seek(key); !abu.eof() && abu.getString("RELEVE_NR") == key; abu.skip()) {
    const int number = static_cast<int>(abu.getDouble("SPECIES_NR"));
    if (seen.insert(number).second)
      numbers.push_back(number);
  }
  return numbers;
}

// The mean and deviation of the pairwise distances of one header row; false when it keeps its values.
bool distanceOfRow(WorkArea& hab, WorkArea& abu, text_export::RunLog& log)
{
  const long releveNr = static_cast<long>(hab.getDouble("RELEVE_NR"));
  const std::vector<int> numbers = speciesOf(abu, releveNr);
  if (numbers.size() < 2)
    return false;
  const std::vector<std::string> codes = GETDATA(numbers);
  // GETDATA drops species without a node, so the count is tested again; two codes are needed for
  // one distance.
  if (codes.size() < 2)
    return false;
  // Each unordered pair is taken once: 4 codes give 6 distances.
  std::vector<double> distances;
  for (size_t i = 0; i < codes.size(); ++i)
    for (size_t j = i + 1; j < codes.size(); ++j)
      distances.push_back(DISTANCE(codes[i], codes[j]));
  double sum = 0;
  for (double d : distances)
    sum += d;
  // The mean has to be stored first, since the next call reads it back from the field and
  // overwrites the distances with their deviations.
  text_export::putFitting(hab, "PHYLO_DIST", sum / static_cast<double>(distances.size()), releveNr, log);
  // The deviation is taken around the mean as the field holds it.
  text_export::putFitting(hab, "PHYLO_STDV", STDEV(distances, hab.getDouble("PHYLO_DIST")), releveNr, log);
  return true;
}

} // namespace

bool OPENPHYLOGENDB()
{
  if (phylo())
    return true;
  const ACCESS* access = OACCESS();
  if (!access || access->cPopUpDir.empty())
    return false;
  const std::string base = paths::join(paths::fromDos(access->cPopUpDir), kTable);
  if (!paths::isFile(base + ".dbf"))
    return false;
  Workspace& ws = Workspace::instance();
  WorkArea* previous = ws.current();
  const std::vector<IndexDef> tags = {{kSpeciesTag, "str(species_nr, 5)", base},
                                      {kNodeTag, "phylogen", base, "", true}};
  const bool opened = OPENDBASE(base, kAlias, true, true, false, true, tags);
  // Opening must not change the caller's current area, so the former one is selected again.
  if (previous && previous->alias() != kAlias)
    ws.select(previous->alias());
  return opened && phylo();
}

void CLOSEPHYLOGENDB() { Workspace::instance().close(kAlias); }

namespace phylogen {

std::vector<std::string> nodesOf(int species)
{
  std::vector<std::string> nodes;
  WorkArea* area = phylo();
  if (!area || species <= 0 || !area->setOrder(kSpeciesTag).isOk())
    return nodes;
  const std::string key = numberKey(species);
  // The tag is sorted by species number, so the rows of a species are adjacent and the loop stops
  // at the first other number.
  for (area->seek(key); !area->eof() && area->getString("SPECIES_NR").substr(0, 5) == key; area->skip())
    nodes.push_back(xbase_text::trimRight(area->getString("PHYLOGEN")));
  return nodes;
}

long poolSize()
{
  WorkArea* area = phylo();
  if (!area || !area->setOrder(kNodeTag).isOk())
    return 0;
  // The node tag is unique, so its key count is the number of different codes, not of rows. The
  // species tag is made current afterwards.
  const long count = static_cast<long>(area->keyCount());
  area->setOrder(kSpeciesTag);
  return count;
}

} // namespace phylogen

// Species without rows are skipped, so the result can be shorter than `numbers` and positions do
// not correspond. Rows "A", "AB" and "ABC" give "ABC"; among equally long codes the first in index
// order wins.
std::vector<std::string> GETDATA(const std::vector<int>& numbers)
{
  std::vector<std::string> codes;
  for (int number : numbers) {
    const std::vector<std::string> nodes = phylogen::nodesOf(number);
    if (nodes.empty())
      continue;
    codes.push_back(*std::max_element(nodes.begin(), nodes.end(),
                                      [](const std::string& a, const std::string& b) { return a.size() < b.size(); }));
  }
  return codes;
}

// "ABCD" and "ABE" share two characters, which gives 2 + 1 + 1 = 4. Equal codes give 1, never 0.
int DISTANCE(const std::string& code1, const std::string& code2)
{
  size_t common = 0;
  while (common < code1.size() && common < code2.size() && code1[common] == code2[common])
    ++common;
  return static_cast<int>(code1.size() - common + code2.size() - common) + 1;
}

double STDEV(std::vector<double>& values, double mean)
{
  double sum = 0, squares = 0;
  for (double& v : values) {
    v -= mean;
    sum += v;
    squares += v * v;
  }
  const double n = static_cast<double>(values.size());
  if (values.size() < 2)
    return 0;
  // Subtracting sum * sum / n cancels the error of a rounded mean. Distances 2, 3, 3 with the
  // stored mean 2.67 leave a sum of -0.01 and still give 0.577, as the exact mean would. The lower
  // limit 0 keeps a tiny negative rounding result out of the square root.
  return std::sqrt(std::max(0.0, (squares - sum * sum / n) / (n - 1)));
}

// Bounds belong to the lower class: 4 gives class 4, 4.5 gives 5, 68 gives 8 and 68.1 gives 9.
// Zero and negative values fall into class 1.
int TRANSCOVER(double percentage)
{
  int cls = 1;
  for (double bound : kClassBounds) {
    if (percentage <= bound)
      return cls;
    ++cls;
  }
  return cls;
}

bool MEANPHYLOGENETICDISTANCE()
{
  // Runs before the areas are fetched, because adding fields reopens the database and earlier
  // pointers would no longer hold.
  addDistanceFields();
  Workspace& ws = Workspace::instance();
  WorkArea* hab = ws.area("hab");
  WorkArea* abu = ws.area("abu");
  // The phylogeny is opened last, so a failure of the earlier tests leaves nothing to close.
  if (!hab || !abu || !hasDistanceFields(*hab) || !OPENPHYLOGENDB())
    return false;
  if (!netlockArea("hab", 2)) {
    CLOSEPHYLOGENDB();
    return false;
  }
  // A scope left on the species table could hide rows from the seek in speciesOf, which also
  // relies on this order.
  abu->clearScope();
  abu->setOrder("releve_nr");
  phylo()->setOrder(kSpeciesTag);
  text_export::RunLog log;
  std::vector<long> changed;
  for (hab->goTop(); !hab->eof(); hab->skip()) {
    if (!distanceOfRow(*hab, *abu, log))
      continue;
    hab->commit();
    changed.push_back(static_cast<long>(hab->getDouble("RELEVE_NR")));
  }
  hab->commit();
  hab->unlock();
  CLOSEPHYLOGENDB();
  if (TADMIN* admin = OADMIN(); admin && admin->lOpen)
    admin->UpdateMany(changed);
  hab->goTop();
  if (BROWSE* browse = OBROWSE())
    browse->Reset();
  return true;
}
