/*
 * Turns each selected relevé that is found into one line of fixed columns, made from its header
 * record and the count of its species records. EXP_TABELKOP decides which relevés get a line and
 * numbers them, while headerLine builds the text and logs a count or area that does not fit. The
 * file is committed after a completed walk, and the path is returned as the sign of success.
 */
#include "export/exp_tabelkop.h"

#include "export/text_export.h"
#include "foundation/files/aside_file.h"
#include "foundation/files/option_slots.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/table/work_area.h"
#include "releves/releve_species.h"
#include "releves/selection_walker.h"

namespace {

// Header fields 16 to 21 (1-based) go out as three-wide numbers.
constexpr int kFirstCoverField = 16;
constexpr int kLastCoverField = 21;
// Room for 99 species; 100 comes out as asterisks and is logged.
constexpr int kCountWidth = 2;

using namespace text_export;

// The header table must already stand on the relevé's record, which seekReleve sees to in the
// caller.
std::string headerLine(const WorkArea& hab, long written, long species, long releveNr, RunLog& log)
{
  std::string line = str(static_cast<double>(written), 4);
  line += ReleveSpecies::key(releveNr);
  for (const char* name : {"REFERENCE", "TABLE_NR", "NR_IN_TAB"})
    line += storedField(hab, name);
  // Skips the first two characters of the date. The offset is capped at the length because substr
  // throws when it starts past the end.
  line += padRight(storedField(hab, "DATE").substr(std::min<size_t>(2, storedField(hab, "DATE").size())), 2);
  for (const char* name : {"COVERSCALE", "AUTHOR", "SYNTAXON"})
    line += storedField(hab, name);
  // Kept as text because it is written twice, here and at the end of the line. With one decimal in
  // 6 characters, 9999.9 fits and 10000.0 does not.
  const std::string area = str(hab.getDouble("SURF_AREA"), 6, 1);
  line += area;
  line += padRight(storedField(hab, "EXPOSITION"), 3);
  line += storedField(hab, "INCLINATIO") + storedField(hab, "ALTITUDE");
  // These fields are taken by position, not by name. A table with fewer than 21 fields ends the
  // loop early, which shortens the line.
  const auto& fields = hab.fields();
  // An empty field, a stored 0 among them, leaves its three blanks.
  for (int n = kFirstCoverField; n <= kLastCoverField && n <= static_cast<int>(fields.size()); ++n) {
    const double value = hab.getDouble(n - 1);
    line += value == 0 ? std::string(3, ' ') : str(value, 3);
  }
  const std::string count = str(static_cast<double>(species), kCountWidth);
  if (count.find('*') != std::string::npos)
    log.write(releveNr, "Number of species (" + number(species) + ") too wide for its column of " +
                            number(kCountWidth) + " characters");
  if (area.find('*') != std::string::npos)
    log.write(releveNr, "Surface area too wide for its column of 6 characters");
  return line + count + area;
}

} // namespace

TabelkopOptions TabelkopOptions::fromInfo(const std::vector<XbValue>& info)
{
  TabelkopOptions o;
  o.folder = option_slots::text(info, 1);
  o.file = xbase_text::trim(option_slots::text(info, 2, o.file));
  o.skipWithoutSpecies = option_slots::flag(info, 3, o.skipWithoutSpecies);
  return o;
}

std::string EXP_TABELKOP(Meter& progress, const TabelkopOptions& options)
{
  const std::string path = outputPath(options.folder, options.file);
  const std::unique_ptr<AsideFile> out = createOutput(path);
  if (!out)
    return {};
  RunLog log;
  progress.setText("Writing header data...");
  long written = 0;
  SelectionWalker walker(&progress);
  const bool completed = walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) {
    if (!seekReleve(row.releveNr))
      return;
    // Called without a callback, just for the number of species records.
    const long species = forEachSpeciesRow(row.releveNr);
    if (species == 0 && options.skipWithoutSpecies)
      return;
    const WorkArea& hab = *Workspace::instance().area("hab");
    // The number rises only when a line is written, so skipped relevés leave no gap: if the second
    // is skipped, the third gets number 2.
    out->stream() << headerLine(hab, ++written, species, row.releveNr, log) << "\r\n";
  });
  // A cancelled walk never reaches the commit.
  if (!completed || !out->commit())
    return {};
  return path;
}
