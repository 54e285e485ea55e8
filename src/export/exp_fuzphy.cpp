/*
 * Walks the selection once and writes one comma-separated header line per relevé to one file and
 * its species, eight to a line, to another. The species rows of a relevé are first gathered in a
 * list, then merged by the layer combination, then written as pairs of species token and cover
 * code. The same field list drives the heading and the value lines, which keeps their columns in
 * step. Both files are committed only after a walk that was not cancelled.
 */
#include "export/exp_fuzphy.h"

#include <map>

#include "export/text_export.h"
#include "foundation/files/aside_file.h"
#include "foundation/files/option_slots.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/table/work_area.h"
#include "releves/releve_species.h"
#include "releves/selection_walker.h"

namespace {

using namespace text_export;

constexpr size_t kRemarksPosition = 36;
constexpr size_t kSpeciesPerLine = 8;
constexpr size_t kNameWidth = 8;
const char* const kEol = "\r\n";

std::string headerNames(const std::vector<DbfField>& fields)
{
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) {
    // The field at this 1-based position is left out here and in headerValues; both must skip the
    // same one or the columns no longer match.
    if (i + 1 == kRemarksPosition)
      continue;
    if (!line.empty())
      line += ",";
    line += xbase_text::left(xbase_text::trim(fields[i].name), kNameWidth);
  }
  return line;
}

std::string headerValues(const WorkArea& hab, const std::vector<DbfField>& fields)
{
  std::string line;
  // A flag is needed here, as the first value may be empty: an empty value followed by 12 must
  // give ",12", which a test for an empty line would turn into "12".
  bool first = true;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i + 1 == kRemarksPosition)
      continue;
    if (!first)
      line += ",";
    first = false;
    line += xbase_text::replaceAll(xbase_text::trim(storedField(hab, fields[i].name)), ",", ";");
  }
  return line;
}

class FuzphyWriter
{
public:
  // The layer combination is held by reference, so it must outlive the writer.
  explicit FuzphyWriter(const LayerCombination& combine) : m_combine(combine), m_scale(coverScales()) {}

  void releve(long releveNr, std::ostream& header, std::ostream& species, const std::vector<DbfField>& fields)
  {
    if (!seekReleve(releveNr))
      return;
    const WorkArea& hab = *Workspace::instance().area("hab");
    // The header line is written before the species are read, so a relevé without species still
    // has one.
    header << headerValues(hab, fields) << kEol;
    m_scale.Set(scaleCode(hab));
    const bool layers = m_lookup.hasLayers();
    WorkSpeciesList list;
    forEachSpeciesRow(releveNr, [&](WorkArea& abu) {
      // Without layers in use each species gets layer 0, which the exclusion test below never
      // drops.
      const int layer = layers ? static_cast<int>(abu.getDouble("LAYER")) : 0;
      list.push_back(makeWorkSpecies(m_lookup.validNumber(static_cast<int>(abu.getDouble("SPECIES_NR"))), layer,
                                     abu.getString("COVER_CODE")));
    });
    if (list.empty())
      return;
    // Species whose kept layers are merged into one show the code of their combined cover.
    std::map<int, int> kept;
    // Counted before the merge, because afterwards the separate layers can no longer be seen. A
    // species in layers 4 and 5, neither excluded, counts 2.
    for (const WorkSpecies& e : list)
      if (!(e.layer > 0 && m_combine.excludes(e.layer)))
        ++kept[e.species];
    // The layer combination names codes its scale lacks in the message log.
    for (const WorkSpecies& e : list) {
      // Called for its side effect only: it sets the wrong-code mark tested next. One such code is
      // enough to open the log, so the search stops there.
      m_scale.Code2Num(e.code);
      if (m_scale.lWrongCode()) {
        m_log.open();
        break;
      }
    }
    const std::string key = ReleveSpecies::key(releveNr);
    // The list is handed over and replaced by the merged one; the counts in kept still describe
    // the rows before it.
    list = COMBINELAYERS(std::move(list), m_scale, m_combine, false, 1, key);
    writeSpecies(species, xbase_text::trimLeft(key), list, kept);
  }

private:
  std::string token(const WorkSpecies& e)
  {
    const std::optional<ListTaxon> taxon = m_lookup.find(e.species);
    // The layer is limited to 0 to 9 so that it stays one digit.
    const std::string digit(1, static_cast<char>('0' + std::clamp(e.layer, 0, 9)));
    // A species missing from the list shows its number instead: 123 in layer 4 becomes 123____4.
    // Blanks turn into underscores because a blank separates the tokens on the line.
    const std::string text = taxon ? taxon->letterCode + digit : padRight(number(e.species), 7) + digit;
    return xbase_text::replaceAll(text, " ", "_");
  }

  std::string cover(const WorkSpecies& e, const std::map<int, int>& kept) const
  {
    const auto it = kept.find(e.species);
    // A merged species has no single stored code, so its code is derived from the combined value;
    // the others convert the code they came with.
    const bool merged = m_combine.combine && it != kept.end() && it->second > 1;
    return xbase_text::trim(merged ? m_scale.Num2Code(e.value) : m_scale.Code2Code(e.code));
  }

  void writeSpecies(std::ostream& out, const std::string& key, const WorkSpeciesList& list,
                    const std::map<int, int>& kept)
  {
    for (size_t i = 0; i < list.size(); ++i) {
      // At entries 0, 8, 16 and so on a new line starts, and each line repeats the relevé key.
      if (i % kSpeciesPerLine == 0) {
        if (i > 0)
          out << kEol;
        out << key << " ";
      }
      out << token(list[i]) << " " << cover(list[i], kept) << " ";
    }
    out << kEol;
  }

  const LayerCombination& m_combine;
  TCOVER m_scale;
  SpeciesLookup m_lookup;
  RunLog m_log;
};

} // namespace

FuzphyOptions FuzphyOptions::fromInfo(const std::vector<XbValue>& info, const LayerCombination& combine)
{
  FuzphyOptions o;
  o.folder = option_slots::text(info, 1);
  // The struct's own file name is passed as the fallback for the slot.
  o.headerFile = xbase_text::trim(option_slots::text(info, 2, o.headerFile));
  o.speciesFile = xbase_text::trim(option_slots::text(info, 3, o.speciesFile));
  o.combine = combine;
  return o;
}

bool EXP_FUZPHY(Meter& progress, const FuzphyOptions& options, const std::vector<DbfField>& aCumHabFlds,
                const std::vector<DbfField>&)
{
  const std::string headerPath = outputPath(options.folder, options.headerFile);
  makeFolderOf(headerPath);
  AsideFile header(headerPath);
  AsideFile species(outputPath(options.folder, options.speciesFile));
  // Both files must be open before anything is written, since neither is of use alone.
  if (!header.isOpen() || !species.isOpen())
    return false;
  header.stream() << headerNames(aCumHabFlds) << kEol;
  progress.setText("Writing data...");
  FuzphyWriter writer(options.combine);
  SelectionWalker walker(&progress);
  const bool completed = walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) {
    writer.releve(row.releveNr, header.stream(), species.stream(), aCumHabFlds);
  });
  // A cancelled walk stops the chain at its first term, so neither commit is reached.
  return completed && header.commit() && species.commit();
}
