/*
 * Fills a species by relevé matrix with cover percentages and turns its cells into the numbers a
 * caller asks for. collect walks the selection, gives each relevé it finds the next column and
 * stores the percentages as text; value reads that text back and applies the chosen form.
 * Collecting appends to the members without clearing them, so one object serves one run.
 */
#include "export/cover_matrix.h"

#include <algorithm>
#include <cstdlib>

#include "export/text_export.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/table/work_area.h"
#include "releves/layer_combination.h"
#include "releves/selection_walker.h"

namespace {
constexpr double kMaxCell = 99;
}

bool CoverMatrix::collect(Meter& progress)
{
  using namespace text_export;
  progress.setText("Collecting data...");
  TCOVER scale(coverScales());
  SpeciesLookup lookup;
  const bool layers = lookup.hasLayers();
  SelectionWalker walker(&progress);
  // The return for a relevé that is not found skips only that row, which then takes no column.
  return walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) {
    if (!seekReleve(row.releveNr))
      return;
    m_releves.push_back(row.releveNr);
    // Taken after the push, so columns count from 1: the first relevé found gets column 1.
    const long column = columns();
    // The scale can differ per relevé, so it is set before any cover code of this relevé is
    // converted.
    scale.Set(scaleCode(*Workspace::instance().area("hab")));
    forEachSpeciesRow(row.releveNr, [&](WorkArea& abu) {
      const int species = static_cast<int>(abu.getDouble("SPECIES_NR"));
      const int layer = layers ? static_cast<int>(abu.getDouble("LAYER")) : 0;
      // Without layers the key is cut to its first 5 characters and the layer is 0.
      const std::string key = layers ? workSpeciesKey(species, layer) : workSpeciesKey(species, 0).substr(0, 5);
      SpeciesMatrix::Row& cells = m_matrix.row(key, species, layer);
      // The percentage is kept whole: a cover below half a percent stays present.
      const double percentage = std::min(kMaxCell, scale.Code2Num(abu.getString("COVER_CODE")));
      SpeciesMatrix::set(cells, column, xbase_text::numberText(percentage, 4));
    });
  });
}

long CoverMatrix::value(const SpeciesMatrix::Row& row, long column, CoverValues values)
{
  const std::string* cell = SpeciesMatrix::cell(row, column);
  const double percentage = cell ? std::atof(cell->c_str()) : 0;
  switch (values) {
  case CoverValues::Ordinal:
    return text_export::ordinalClass(percentage);
  case CoverValues::Presence:
    return percentage > 0 ? 1 : 0;
  case CoverValues::Percentages:
    break;
  }
  // A present species is never written absent: a trace below half a percent
  // ("r", "+") counts as 1.
  const long whole = static_cast<long>(xbase_text::round(percentage, 0));
  return whole == 0 && percentage > 0 ? 1 : whole;
}
