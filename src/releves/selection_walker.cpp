#include "releves/selection_walker.h"

#include <optional>

#include "databases/opendatabase.h"
#include "databases/tadmin.h"
#include "foundation/settings/global.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "releves/releve_species.h"
#include "platform/table/work_area.h"

namespace {

// The selection table's alias and its two tags: one key per row, one per database.
const char* const kSelectionAlias = "sel";
const char* const kRowTag = "all_fields";
const char* const kDatabaseTag = "databases";

SelectedReleve rowOf(const WorkArea& sel)
{
  SelectedReleve row;
  row.releveNr = static_cast<long>(sel.getDouble("RELEVE_NR"));
  row.database = xbase_text::trim(sel.getString("DATABASE"));
  row.folder = xbase_text::trim(sel.getString("FOLDER"));
  if (sel.fieldIndex("AREA") >= 0)
    row.area = xbase_text::trim(sel.getString("AREA"));
  return row;
}

// Puts the selection table back in its order and on its record when the walk ends.
class KeepSelection
{
public:
  explicit KeepSelection(WorkArea& sel) : m_sel(sel), m_order(sel.order()), m_recno(sel.recno()) {}
  ~KeepSelection()
  {
    m_sel.setOrder(m_order);
    if (m_recno > 0 && m_recno <= m_sel.recCount())
      m_sel.goTo(m_recno);
  }
  KeepSelection(const KeepSelection&) = delete;
  KeepSelection& operator=(const KeepSelection&) = delete;

private:
  WorkArea& m_sel;
  std::string m_order;
  uint32_t m_recno;
};

void readInRun(const char* alias, std::optional<WorkArea::ReadRun>& run)
{
  if (WorkArea* area = Workspace::instance().area(alias))
    run.emplace(*area);
}

} // namespace

bool SelectedReleve::sameDatabase(const SelectedReleve& other) const
{
  return database == other.database && folder == other.folder && area == other.area;
}

SelectionWalker::SelectionWalker(Meter* progress) : m_progress(progress) {}

bool SelectionWalker::openReadOnly(const SelectedReleve& row, DbEntry& entry) { return openKnown(row, entry, true); }

bool SelectionWalker::openWritable(const SelectedReleve& row, DbEntry& entry)
{
  // A database that cannot be written is still read.
  return openKnown(row, entry, false) || openKnown(row, entry, true);
}

bool SelectionWalker::openKnown(const SelectedReleve& row, DbEntry& entry, bool readOnly)
{
  GLOBAL* g = OGLOBAL();
  const DbEntry* known = g ? g->DbfInfo(row.database, row.folder, row.area) : nullptr;
  if (!known)
    return false;
  entry = *known;
  // Without a forced read-only open the user's edit right decides.
  if (!OPENDATABASE_(entry, false, readOnly ? std::optional<bool>(true) : std::nullopt))
    return false;
  if (TADMIN* admin = OADMIN())
    admin->SetRelation();
  return true;
}

bool SelectionWalker::walk(const Visit& visit) { return run(kRowTag, false, visit); }

bool SelectionWalker::walkFound(const FoundVisit& visit)
{
  // `first` goes with the first relevé found after a database opened.
  bool firstOfDatabase = false;
  return walk([&](const SelectedReleve& row, const DbEntry&, bool first) {
    firstOfDatabase = firstOfDatabase || first;
    Workspace& ws = Workspace::instance();
    WorkArea* hab = ws.area("hab");
    WorkArea* abu = ws.area("abu");
    if (!hab || !abu)
      return;
    hab->setOrder("releve_nr");
    hab->seek(ReleveSpecies::key(row.releveNr));
    if (!hab->found())
      return;
    visit(row, *hab, *abu, firstOfDatabase);
    firstOfDatabase = false;
  });
}

bool SelectionWalker::walkDatabases(const Visit& visit) { return run(kDatabaseTag, true, visit); }

bool SelectionWalker::run(const std::string& tag, bool perDatabase, const Visit& visit)
{
  WorkArea* sel = Workspace::instance().area(kSelectionAlias);
  if (!sel)
    return true;
  KeepSelection keep(*sel);
  sel->setOrder(tag);
  if (m_progress)
    m_progress->setTotal(static_cast<long>(sel->keyCount()));
  long position = 0, rowNumber = 0;
  bool haveCurrent = false, isOpen = false, cancelled = false;
  SelectedReleve current;
  DbEntry entry;
  // The selection and each open database's header and species tables are
  // read in runs, which take their index locks once every few milliseconds.
  const WorkArea::ReadRun selRun(*sel);
  std::optional<WorkArea::ReadRun> habRun, abuRun;
  for (sel->goTop(); !sel->eof(); sel->skip()) {
    if (m_progress) {
      m_progress->set(++position);
      if (m_progress->cancelled()) {
        cancelled = true;
        break;
      }
    }
    SelectedReleve row = rowOf(*sel);
    row.position = ++rowNumber;
    const bool changed = !haveCurrent || !row.sameDatabase(current);
    if (changed) {
      // The walker may open other tables; the selection keeps its row through the record number.
      const uint32_t at = sel->recno();
      habRun.reset();
      abuRun.reset();
      isOpen = m_writable ? openWritable(row, entry) : openReadOnly(row, entry);
      sel->goTo(at);
      readInRun("hab", habRun);
      readInRun("abu", abuRun);
      current = row;
      haveCurrent = true;
    } else if (perDatabase) {
      continue;
    }
    if (isOpen)
      visit(row, entry, changed);
  }
  habRun.reset();
  abuRun.reset();
  if (haveCurrent)
    CLOSEDATABASE(true);
  return !cancelled;
}
