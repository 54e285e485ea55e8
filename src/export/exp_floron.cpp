/*
 * Walks the selection once and fills two text files side by side: one header line per relevé in
 * kop.txt and one line per species row in srt.txt. The relevé key that starts each line links the
 * two. Both files are opened before the walk and committed after it, so a file that cannot be
 * opened ends the export before any relevé is read.
 */
#include "export/exp_floron.h"

#include "export/text_export.h"
#include "foundation/files/aside_file.h"
#include "foundation/settings/global.h"
#include "foundation/text/text_functions.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/releve_species.h"
#include "releves/remarks.h"
#include "releves/selection_walker.h"

namespace {

using namespace text_export;

// A field that only some databases have, as stored, or blanks of its width.
std::string optionalField(const WorkArea& hab, const char* name, size_t width)
{
  // The width counts only for the blanks; a field that exists goes out with its stored width.
  return hasField(hab, name) ? hab.getString(name) : std::string(width, ' ');
}

std::string kopLine(const WorkArea& hab, const std::string& key)
{
  // Padding to 8 keeps the cuts below in range and gives a blank date its full 8 characters.
  const std::string date = padRight(storedField(hab, "DATE"), 8);
  std::string line = key + xbase_text::trim(storedField(hab, "AUTHOR"));
  line += optionalField(hab, "AUTHOR2", 4) + optionalField(hab, "AUTHOR3", 4);
  line += date.substr(0, 4) + date.substr(4, 2) + date.substr(6, 2);
  if (hasField(hab, "DATUM2")) {
    const std::string second = padRight(hab.getString("DATUM2"), 8);
    line += second.substr(0, 4) + second.substr(4, 2) + second.substr(6, 2);
  } else {
    // Holds the place of the second date, so the columns after it do not shift.
    line += std::string(8, ' ');
  }
  line += optionalField(hab, "IVONHOK", 6);
  return line + TRANSFORMREMARKS(GETREMARKS());
}

} // namespace

bool EXP_FLORON(const std::string& folder)
{
  const std::string dir = paths::withSlash(paths::fromDos(xbase_text::trim(folder)));
  makeFolderOf(dir + "kop.txt");
  AsideFile kop(dir + "kop.txt");
  if (!kop.isOpen())
    return false;
  AsideFile srt(dir + "srt.txt");
  if (!srt.isOpen())
    return false;
  SelectionWalker walker;
  walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) {
    if (!seekReleve(row.releveNr))
      return;
    const std::string key = ReleveSpecies::key(row.releveNr);
    forEachSpeciesRow(row.releveNr, [&](WorkArea& abu) {
      // The number is right-aligned in 5, so species 123 follows the key as two blanks and 123.
      srt.stream() << key << str(abu.getDouble("SPECIES_NR"), 5) << "\r\n";
    });
    kop.stream() << kopLine(*Workspace::instance().area("hab"), key) << "\r\n";
  });
  // The species file is committed only if the header file was.
  return kop.commit() && srt.commit();
}

void runFloronExport()
{
  GLOBAL* g = OGLOBAL();
  const std::string start = g ? g->cExportDir : std::string();
  const std::string folder = ui().chooseFolder("Export to FLORON files", start);
  // An empty name means no folder was chosen, and nothing is written.
  if (folder.empty())
    return;
  bool written = false;
  ui().waitMessage("Export to FLORON files...", "", [&](WaitMessage&) { written = EXP_FLORON(folder); });
  if (written)
    ui().info("Klaar!\r\nDe bestanden KOP.TXT en SRT.TXT zijn te vinden in " + codepage::upper(folder));
}
