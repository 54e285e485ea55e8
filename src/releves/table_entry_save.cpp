#include "releves/table_entry.h"

#include <cstdio>

#include "databases/newdatabase.h"
#include "databases/tadmin.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/db_entry.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/both_locked.h"
#include "releves/browse.h"
#include "releves/releve_editor.h"

std::function<bool(TableEntry&, TableSetup&)> TableEntryDialogs::setup;
std::function<void(TableEntry&)> TableEntryDialogs::entry;

namespace {

// The highest relevé number there is.
constexpr long kHighestReleve = 999999;

WorkArea* area(const char* alias) { return Workspace::instance().area(alias); }

// The code of the first cover scale, preset in the set-up dialog.
std::string firstScale()
{
  const GLOBAL* g = OGLOBAL();
  if (!g || g->aCoverScales.empty() || g->aCoverScales.front().empty())
    return {};
  const CoverScaleValue& code = g->aCoverScales.front().front();
  return std::holds_alternative<std::string>(code) ? xbase_text::trim(std::get<std::string>(code)) : std::string();
}

} // namespace

bool OUTOFRANGE(int releves)
{
  if (releves <= 0) {
    ui().info("Number of releves must be > than 0");
    return true;
  }
  const std::optional<DbEntry> db = editedDatabase();
  WorkArea* h = area("hab");
  if (!db || !h)
    return true;
  const long last = nextReleveNumber(*h, db) + releves - 1;
  if (last <= db->rangeMax && last <= kHighestReleve)
    return false;
  const ACCESS* access = OACCESS();
  if ((access && access->nLevel == 0) || db->area == "P") {
    ui().alert("The releves will be out of range. Redefine minimum and maximum releve number");
    MODIATTR();
  } else {
    const char* const contact = "Please contact the manager to redefine minimum and maximum releve number";
    ui().stop(std::string("The releves will be out of range\r\n") + contact);
  }
  return true;
}

bool TableEntry::SAVETABLE()
{
  WorkArea* h = area("hab");
  WorkArea* a = area("abu");
  const std::optional<DbEntry> db = editedDatabase();
  if (!h || !a || !tab() || !db)
    return false;
  // The range may have changed since the table was set up.
  if (OUTOFRANGE(static_cast<int>(m_releves)))
    return false;
  const long first = nextReleveNumber(*h, db);
  SaveStop stop;
  {
    const BothLocked locks;
    if (!locks.locked())
      return false;
    writeReleves(first, stop);
  }
  h->goTop();
  if (stop.column == 0)
    keepAsPrevious();
  if (BROWSE* browse = OBROWSE())
    browse->Reset();
  if (stop.column == 0)
    return true;
  ui().alert(stopReport(first, stop));
  return false;
}

// Header rows for the relevé columns in column order, with the species of
// each, up to the first column whose writing fails.
void TableEntry::writeReleves(long first, SaveStop& stop)
{
  for (long k = 1; k <= m_releves; ++k) {
    bool started = false;
    const std::string error = writeReleve(static_cast<int>(k), first + k - 1, started);
    if (!error.empty()) {
      stop = {static_cast<int>(k), started, error};
      return;
    }
  }
}

// One relevé column: its header row, provenance row and species records,
// every write checked, and then both tables flushed, so that a column that
// comes back without an error is in the files. The error's text otherwise;
// `started` tells whether its header row was added.
std::string TableEntry::writeReleve(int column, long number, bool& started)
{
  WorkArea* h = area("hab");
  WorkArea* a = area("abu");
  WorkArea* t = tab();
  TableStatus st = h->appendBlank();
  started = st.isOk();
  if (st)
    st = h->putDouble("RELEVE_NR", static_cast<double>(number));
  if (st)
    st = h->putString("COVERSCALE", m_scaleCode);
  if (st)
    st = h->commit();
  if (!st)
    return st.message();
  if (TADMIN* admin = OADMIN(); admin && !admin->Append(number))
    return "its provenance row could not be written";
  for (uint32_t r = 1; r <= t->recCount(); ++r) {
    if (TableStatus read = t->goTo(r); !read)
      return read.message();
    const std::string cell =
        xbase_text::replaceAll(xbase_text::trim(codepage::oemToAnsi(t->getString(cellField(column)))), "=", "+");
    if (t->deleted() || cell.empty())
      continue;
    st = a->appendBlank();
    if (st)
      st = a->putDouble("RELEVE_NR", static_cast<double>(number));
    if (st)
      st = a->putDouble("SPECIES_NR", t->getDouble("SPECIES_NR"));
    if (st)
      st = a->putString("COVER_CODE", m_cover.SaveCode(cell));
    if (st && m_layers && a->fieldIndex("LAYER") >= 0)
      st = a->putDouble("LAYER", LAYER(static_cast<int>(t->getDouble("LAYER"))));
    if (st)
      st = a->commit();
    if (!st)
      return st.message();
  }
  if (st = h->flush(); st)
    st = a->flush();
  return st ? std::string() : st.message();
}

// What a stopped save wrote and did not: the columns before the one that
// failed are in the files, that one may be in part once its header row was
// added, and those after it were not written at all.
std::string TableEntry::stopReport(long first, const SaveStop& stop) const
{
  const auto columns = [first](long from, long to) {
    const std::string c = std::to_string(from), n = std::to_string(first + from - 1);
    if (from == to)
      return "column " + c + " (releve " + n + ")";
    return "columns " + c + " to " + std::to_string(to) + " (releves " + n + " to " + std::to_string(first + to - 1) + ")";
  };
  const long k = stop.column;
  std::string report = "Unable to write releve " + std::to_string(first + k - 1) + " (column " + std::to_string(k) +
                       ") into the database: " + stop.error;
  if (k > 1)
    report += "\r\nSaved: " + columns(1, k - 1);
  if (stop.started)
    report += "\r\nColumn " + std::to_string(k) + " (releve " + std::to_string(first + k - 1) +
              ") may be in the database in part";
  const long unsaved = stop.started ? k + 1 : k;
  if (unsaved <= m_releves)
    report += "\r\nNot saved: " + columns(unsaved, m_releves);
  return report + "\r\nThe table is kept.";
}

// The written table becomes the previous table, replacing an older one.
void TableEntry::keepAsPrevious()
{
  Workspace::instance().close("tab");
  const std::string previous = previousPath();
  if (paths::isFile(previous) && std::remove(previous.c_str()) != 0)
    return;
  std::remove(paths::replaceExtension(m_path, ".cdx").c_str());
  std::rename(m_path.c_str(), previous.c_str());
}

void ADDTABLE()
{
  const std::optional<DbEntry> open = editedDatabase();
  if (!open)
    return;
  const DbEntry db = *open;
  if (!editAllowed()) {
    ui().stop("You have NO permission to add releves to the database " + codepage::upper(db.name));
    return;
  }
  if (BROWSE* browse = OBROWSE())
    browse->SetDefOrdFilt();
  TableEntry entry(db);
  if (entry.exists()) {
    if (!entry.Reopen())
      return;
  } else {
    TableSetup setup;
    setup.scaleCode = firstScale();
    if (!TableEntryDialogs::setup || !TableEntryDialogs::setup(entry, setup) || !entry.Create(setup))
      return;
  }
  if (TableEntryDialogs::entry)
    TableEntryDialogs::entry(entry);
}
