/*
 * Reads a fixed-column text file line by line into number fields of relevés already in the open
 * database; it adds no relevés. One table, kResults, holds both the definition of each field and
 * its columns, so the extension of the header table, the reading and resultFields stay in step.
 * importFile adds the missing fields first, then locks, writes and unlocks, passes the written
 * relevé numbers to TADMIN in one call and puts order and record back.
 */
#include "import/imp_vegtool.h"

#include <algorithm>

#include "databases/tadmin.h"
#include "foundation/log/errors.h"
#include "foundation/ui/get_file.h"
#include "foundation/settings/global.h"
#include "foundation/tables/number_fit.h"
#include "foundation/tables/opendbase.h"
#include "foundation/text/text_files.h"
#include "foundation/ui/ui.h"
#include "foundation/settings/vegtool_settings.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/extenddbase.h"
#include "platform/table/work_area.h"
#include "releves/browse.h"
#include "releves/releve_species.h"

namespace {

// A result field and its place in a result line (1-based start, width).
struct ResultField
{
  DbfField field;
  size_t start, width;
};

// ZOEV stands in columns 12 to 14. A column can be wider than its field: NTOT has five columns but
// holds three digits, so 1234 can be read and yet not fit.
const ResultField kResults[] = {
    {{"ZOEV", 'N', 3, 1}, 12, 3},  {{"ZNOEV", 'N', 3, 1}, 16, 3}, {{"NTOT", 'N', 3, 0}, 21, 5},
    {{"NTYP", 'N', 3, 0}, 26, 5},  {{"NFAC", 'N', 3, 0}, 32, 5},  {{"NNOEV", 'N', 3, 0}, 38, 5},
    {{"NONB", 'N', 3, 0}, 44, 5},  {{"NPOEV", 'N', 5, 1}, 50, 5}, {{"BTOT", 'N', 5, 1}, 56, 5},
    {{"BTYP", 'N', 5, 1}, 62, 5},  {{"BFAC", 'N', 5, 1}, 68, 5},  {{"BNOEV", 'N', 5, 1}, 74, 5},
    {{"BONB", 'N', 5, 1}, 80, 5},  {{"BPOEV", 'N', 5, 1}, 86, 5},
};
constexpr size_t kNumberWidth = 6;

std::string columns(const std::string& line, size_t start, size_t width)
{
  // substr throws when it starts past the end, hence the test. A line cut off within a column
  // gives what is there: 22 characters give two for start 21.
  return start - 1 < line.size() ? line.substr(start - 1, width) : std::string();
}

bool addResultFields()
{
  WorkArea* hab = Workspace::instance().area("hab");
  GLOBAL* g = OGLOBAL();
  if (!hab || !g || g->aDbfSels.empty())
    return false;
  // The list begins with the present fields, so new ones come after them; if none is missing the
  // table is left alone.
  std::vector<DbfField> fields = hab->fields();
  const size_t before = fields.size();
  for (const ResultField& r : kResults)
    if (hab->fieldIndex(r.field.name) < 0)
      fields.push_back(r.field);
  if (fields.size() == before)
    return true;
  // A copy: the extension reopens the database, which empties the list it came from.
  DbEntry entry = g->aDbfSels.front();
  return EXTENDDBASE(entry, fields, 1);
}

// Writes one result line into its relevé; the relevé number when one was written.
long readLine(WorkArea& hab, const std::string& line, ERRORS& log)
{
  const long releveNr = static_cast<long>(xbase_text::val(columns(line, 1, kNumberWidth)));
  const std::string key = ReleveSpecies::key(releveNr);
  hab.seek(key);
  if (!hab.found()) {
    log.Write(key, "Releve not found in database");
    return 0;
  }
  for (const ResultField& r : kResults) {
    if (hab.fieldIndex(r.field.name) < 0)
      continue;
    // A blank column is no value: the field is left blank, never 0.
    const std::string text = xbase_text::trim(columns(line, r.start, r.width));
    if (text.empty()) {
      hab.putBlank(r.field.name);
      continue;
    }
    const std::string tooWide = putFittingNumber(hab, r.field.name, xbase_text::val(text));
    if (!tooWide.empty())
      log.Write(key, tooWide);
  }
  if (!hab.commit().isOk()) {
    // The record was not written: none of its fields holds the line's value.
    for (const ResultField& r : kResults)
      if (hab.fieldIndex(r.field.name) >= 0)
        log.Write(key, "Error writing data in field " + std::string(r.field.name));
    // With 0 the relevé stays out of the numbers that importFile passes on.
    return 0;
  }
  return releveNr;
}

} // namespace

namespace imp_vegtool {

std::vector<DbfField> resultFields()
{
  std::vector<DbfField> fields;
  for (const ResultField& r : kResults)
    fields.push_back(r.field);
  return fields;
}

bool importFile(const std::string& file)
{
  if (!addResultFields())
    return false;
  Workspace& ws = Workspace::instance();
  // Looked up only now, since adding the fields reopens the database and an earlier pointer might
  // no longer be valid.
  WorkArea* hab = ws.area("hab");
  if (!hab)
    return false;
  const uint32_t before = hab->recno();
  const std::string order = hab->order();
  std::vector<long> written;
  if (!netlockArea("hab", 2)) {
    ui().stop("Unable to lock the database; the data cannot be written to the database");
  } else {
    WaitCursor wait;
    ERRORS* log = OERRORS();
    // Only a log opened here is closed here; one that was already open stays open.
    const bool opened = log && !log->lOpen;
    if (opened)
      log->Open();
    const int handle = FOPEN_(file);
    // readLine seeks by relevé number, so this order must be set before the first line is handled.
    hab->setOrder("releve_nr");
    // A file that cannot be opened skips the loop, which leaves written empty and makes the result
    // false.
    while (handle >= 0 && !FEOF(handle))
      if (const long releveNr = log ? readLine(*hab, FREADLINE(handle), *log) : 0)
        written.push_back(releveNr);
    if (handle >= 0)
      FCLOSE_(handle);
    hab->unlock();
    if (opened)
      log->Close();
  }
  if (TADMIN* admin = OADMIN(); admin && admin->lOpen)
    admin->UpdateMany(written);
  hab->setOrder(order);
  hab->goTo(before);
  if (BROWSE* browse = OBROWSE())
    browse->Reset();
  return !written.empty();
}

} // namespace imp_vegtool

void IMP_VEGTOOL()
{
  const std::string file =
      GETFILE("Vegtool output (*.tbv) |*.tbv|", "Select file to import", vegtool_settings::subfolder("uitvoer"));
  if (!file.empty())
    imp_vegtool::importFile(file);
}
