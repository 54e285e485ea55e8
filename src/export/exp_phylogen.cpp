/*
 * Writes two delimited files with a line per relevé: how its taxa spread over the nodes of a
 * phylogeny, and how many taxa fall in each of nine cover classes. EXP_PHYLOGEN walks the
 * selection while the phylogeny is open and hands each relevé with species rows to PhylogenWriter.
 * There taxaOf merges the rows into taxa, the node path of each taxon is counted into one list,
 * the nodes shared by the placed taxa are reduced to one, and writeLine derives the statistics
 * from the counts.
 */
#include "export/exp_phylogen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

#include "export/phylogen.h"
#include "export/text_export.h"
#include "foundation/files/aside_file.h"
#include "foundation/ui/get_file.h"
#include "foundation/settings/global.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/selection_walker.h"

namespace {

using namespace text_export;

// clang-format off
const char* const kHead = "releve_nr;tot_species_rel;tot_species_phyl;tot_nodes_releve;tot_nodes_pool;average;average_pool;stddev;stddev_pool;#_one";
// clang-format on
constexpr size_t kClasses = 9;

struct Taxon
{
  int number;
  double cover;
};

// A number with `decimals` decimals and no leading blanks.
std::string fixed(double value, int decimals) { return xbase_text::trim(str(value, 30, decimals)); }

// Zero instead of a division by zero, for relevés without placed taxa and for an empty pool.
double quotient(double a, double b) { return b == 0 ? 0 : a / b; }

// The sample deviation of the node counts over `n` nodes (those absent counting 0).
double deviation(double sum, double squares, double n)
{
  // Counts 3 and 1 have sum 4 and squares 10: over n = 2 this gives 1.414, over a pool of 5 it
  // gives 1.304. The max keeps a rounding error from putting a negative number under the root.
  return n <= 1 ? 0 : std::sqrt(std::max(0.0, (squares - sum * sum / n) / (n - 1)));
}

// The relevé's taxa in the order of first occurrence, layers and synonyms merged.
std::vector<Taxon> taxaOf(long releveNr, TCOVER& scale, SpeciesLookup& lookup)
{
  std::vector<Taxon> taxa;
  forEachSpeciesRow(releveNr, [&](WorkArea& abu) {
    const int number = lookup.validNumber(static_cast<int>(abu.getDouble("SPECIES_NR")));
    const double cover = scale.Code2Num(abu.getString("COVER_CODE"));
    const auto it = std::find_if(taxa.begin(), taxa.end(), [&](const Taxon& t) { return t.number == number; });
    // Covers are merged as if they overlap at random: 50 and 20 give 50 + 50 * 20 / 100 = 60, so
    // percentages up to 100 do not add up beyond 100.
    if (it == taxa.end())
      taxa.push_back({number, cover});
    else
      it->cover += (100 - it->cover) * cover / 100;
  });
  return taxa;
}

class PhylogenWriter
{
public:
  PhylogenWriter(std::ostream& phylogen, std::ostream& cover, long pool)
      : m_phylogen(phylogen), m_cover(cover), m_pool(pool), m_scale(coverScales())
  {
  }

  // The caller must have put hab on this relevé with seekReleve, as the cover scale is read from
  // there.
  void releve(long releveNr)
  {
    m_scale.Set(scaleCode(*Workspace::instance().area("hab")));
    const std::vector<Taxon> taxa = taxaOf(releveNr, m_scale, m_lookup);
    std::array<long, kClasses> classes{};
    std::vector<std::pair<std::string, long>> nodes;
    long placed = 0;
    for (const Taxon& taxon : taxa) {
      ++classes[static_cast<size_t>(TRANSCOVER(taxon.cover) - 1)];
      const std::vector<std::string> path = phylogen::nodesOf(taxon.number);
      // A taxon outside the phylogeny counts in the cover classes and the species total, but not
      // in placed.
      if (path.empty())
        continue;
      ++placed;
      for (const std::string& node : path) {
        const auto it = std::find_if(nodes.begin(), nodes.end(), [&](const auto& n) { return n.first == node; });
        if (it == nodes.end())
          nodes.emplace_back(node, 1);
        else
          ++it->second;
      }
    }
    keepDeepestCommonNode(nodes, placed);
    writeLine(releveNr, static_cast<long>(taxa.size()), placed, nodes);
    m_cover << releveNr << ';';
    for (long count : classes)
      m_cover << count << ';';
    m_cover << "\r\n";
  }

private:
  // The nodes every placed taxon shares leave the list; the deepest of them comes back at its end.
  static void keepDeepestCommonNode(std::vector<std::pair<std::string, long>>& nodes, long placed)
  {
    // With 3 taxa placed and the counts A 3, AB 3, ABC 2, ABD 1, the list becomes ABC 2, ABD 1, AB
    // 3. The longest name is taken as the deepest, and the first one stays on equal length. With
    // one taxon placed, a single node is left.
    std::vector<std::pair<std::string, long>> kept;
    std::optional<std::pair<std::string, long>> deepest;
    for (const auto& node : nodes) {
      if (node.second != placed)
        kept.push_back(node);
      else if (!deepest || node.first.size() > deepest->first.size())
        deepest = node;
    }
    if (deepest)
      kept.push_back(*deepest);
    nodes = std::move(kept);
  }

  void writeLine(long releveNr, long taxa, long placed, const std::vector<std::pair<std::string, long>>& nodes)
  {
    // Counts 2, 1 and 3 in a pool of 12 give averages 2.00 and 0.50, both deviations 1.000 and one
    // node with count 1; the line then ends in 2;3; so its length varies.
    double sum = 0, squares = 0;
    long ones = 0;
    for (const auto& node : nodes) {
      sum += static_cast<double>(node.second);
      squares += static_cast<double>(node.second) * static_cast<double>(node.second);
      ones += node.second == 1;
    }
    const double n = static_cast<double>(nodes.size()), pool = static_cast<double>(m_pool);
    m_phylogen << releveNr << ';' << taxa << ';' << placed << ';' << nodes.size() << ';' << m_pool << ';'
               << fixed(quotient(sum, n), 2) << ';' << fixed(quotient(sum, pool), 2) << ';'
               << fixed(deviation(sum, squares, n), 3) << ';' << fixed(deviation(sum, squares, pool), 3) << ';'
               << ones << ';';
    for (const auto& node : nodes)
      if (node.second > 1)
        m_phylogen << node.second << ';';
    m_phylogen << "\r\n";
  }

  std::ostream& m_phylogen;
  std::ostream& m_cover;
  long m_pool;
  TCOVER m_scale;
  SpeciesLookup m_lookup;
};

} // namespace

bool EXP_PHYLOGEN(const std::string& folder)
{
  if (!OPENPHYLOGENDB())
    return false;
  const long pool = phylogen::poolSize();
  const std::string dir = paths::withSlash(paths::fromDos(xbase_text::trim(folder)));
  makeFolderOf(dir + "phylogen.csv");
  bool written = false;
  {
    AsideFile phylogen(dir + "phylogen.csv");
    AsideFile cover(dir + "cover.csv");
    if (phylogen.isOpen() && cover.isOpen()) {
      phylogen.stream() << kHead << "\r\n";
      PhylogenWriter writer(phylogen.stream(), cover.stream(), pool);
      SelectionWalker walker;
      walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) {
        if (seekReleve(row.releveNr) && forEachSpeciesRow(row.releveNr) > 0)
          writer.releve(row.releveNr);
      });
      // cover.csv is committed only after phylogen.csv has been.
      written = phylogen.commit() && cover.commit();
    }
  }
  CLOSEPHYLOGENDB();
  return written;
}

void runPhylogenExport()
{
  const GLOBAL* g = OGLOBAL();
  const std::string folder = GETDIR("Select a directory", g ? g->cExportDir : std::string());
  if (folder.empty())
    return;
  ui().waitMessage("Export to spreadsheet files...", "", [&](WaitMessage&) { EXP_PHYLOGEN(folder); });
}
