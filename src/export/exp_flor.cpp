/*
 * Builds a dBase table with one record per species row of the selected relevés, repeating the
 * relevé's header values in each record. The table is created and filled under a building name,
 * closed, and only then renamed to its target, so an unfinished table never carries the target
 * name. A failure while adding records is remembered and makes the whole export fail.
 */
#include "export/exp_flor.h"

#include <cstdio>
#include <filesystem>

#include "export/text_export.h"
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

constexpr const char* kAlias = "flor";
// Kilometre coordinates are written in metres.
constexpr double kMetresPerKilometre = 1000;

const std::vector<DbfField>& florFields()
{
  static const std::vector<DbfField> fields = {
      {"RELEVE_NR", 'N', 6, 0}, {"KM_HOK_X", 'N', 6, 0},   {"KM_HOK_Y", 'N', 6, 0},  {"AUTHOR", 'C', 4, 0},
      {"YEAR", 'C', 4, 0},      {"MONTH", 'C', 2, 0},      {"DAY", 'C', 2, 0},       {"IPI", 'C', 3, 0},
      {"SPECIES_NR", 'N', 5, 0}, {"COVER_CODE", 'C', 2, 0}, {"COVER_DEC", 'N', 6, 2}, {"COVER_INT", 'N', 3, 0}};
  return fields;
}

// The header values every species row of a relevé repeats.
void fillHeader(WorkArea& flor, const WorkArea& hab, long releveNr, RunLog& log)
{
  flor.putDouble("RELEVE_NR", static_cast<double>(releveNr));
  // A coordinate of 123.456 becomes 123456, which fills the 6 digits of the field; a database
  // without the field leaves it blank.
  for (const char* field : {"KM_HOK_X", "KM_HOK_Y"})
    if (hasField(hab, field))
      putFitting(flor, field, hab.getDouble(field) * kMetresPerKilometre, releveNr, log);
  flor.putString("AUTHOR", storedField(hab, "AUTHOR"));
  // Padded to 8 so that the cuts into year, month and day stay in range for a short or blank date.
  const std::string date = padRight(storedField(hab, "DATE"), 8);
  flor.putString("YEAR", date.substr(0, 4));
  flor.putString("MONTH", date.substr(4, 2));
  flor.putString("DAY", date.substr(6, 2));
  flor.putString("IPI", storedField(hab, "IPI"));
}

bool writeRows(WorkArea& flor)
{
  TCOVER scale(coverScales());
  RunLog log;
  bool written = true;
  SelectionWalker walker;
  walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) {
    // The walk itself is not stopped by a failure; this test makes the remaining relevés pass
    // without work.
    if (!written || !seekReleve(row.releveNr))
      return;
    const WorkArea& hab = *Workspace::instance().area("hab");
    scale.Set(scaleCode(hab));
    forEachSpeciesRow(row.releveNr, [&](WorkArea& abu) {
      // The new record must exist first, because fillHeader and the puts below write into the
      // current record. A relevé without species rows therefore leaves no trace in the table.
      if (!flor.appendBlank().isOk()) {
        written = false;
        return;
      }
      fillHeader(flor, hab, row.releveNr, log);
      flor.putDouble("SPECIES_NR", abu.getDouble("SPECIES_NR"));
      const std::string code = abu.getString("COVER_CODE");
      flor.putString("COVER_CODE", code);
      // Both cover fields come from this one number: 12.5 is stored as 12.50 in COVER_DEC and
      // rounded to a whole number in COVER_INT.
      const double cover = scale.Code2Num(code);
      putFitting(flor, "COVER_DEC", cover, row.releveNr, log);
      putFitting(flor, "COVER_INT", xbase_text::round(cover, 0), row.releveNr, log);
      written = written && flor.commit().isOk();
    });
  });
  return written;
}

} // namespace

bool EXP_FLOR(const std::string& file)
{
  // The extension is removed here, so plots.txt leads to plots.dbf, built as plots.part.dbf.
  const std::string name = paths::replaceExtension(paths::fromDos(xbase_text::trim(file)), "");
  const std::string target = name + ".dbf";
  const std::string building = name + ".part.dbf";
  makeFolderOf(target);
  TableStatus status = WorkArea::create(building, florFields());
  WorkArea* flor = status.isOk() ? Workspace::instance().open(building, kAlias, {false, false}, status) : nullptr;
  if (!flor) {
    std::remove(building.c_str());
    ui().stop("Unable to open file '" + name + ".dbf'!");
    return false;
  }
  const bool written = writeRows(*flor);
  // Closed before the rename, and the result is kept because a failed close also counts as a
  // failed export.
  const bool closed = flor->close().isOk();
  Workspace::instance().close(kAlias);
  std::error_code error;
  // The rename stands last in the condition, so it runs only after a complete write and a good
  // close; the comma then hands its error code to the test.
  if (!written || !closed || (std::filesystem::rename(building, target, error), error)) {
    std::remove(building.c_str());
    ui().stop("Unable to write file '" + name + ".dbf'!");
    return false;
  }
  return true;
}

void runFlorExport()
{
  const GLOBAL* g = OGLOBAL();
  int chosen = 0;
  const std::string file = ui().chooseFile("dBase III+ file (*.dbf)|*.dbf|", "Save as FLOR input file",
                                           g ? g->cExportDir : std::string(), true, chosen);
  if (file.empty())
    return;
  // The result can be ignored here because EXP_FLOR shows its own stop box.
  ui().waitMessage("Export to FLOR input file...", "", [&](WaitMessage&) { EXP_FLOR(file); });
}
