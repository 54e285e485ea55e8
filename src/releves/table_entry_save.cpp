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
  {
    const BothLocked locks;
    if (!locks.locked())
      return false;
    writeReleves(nextReleveNumber(*h, db));
    h->commit();
    a->commit();
  }
  h->goTop();
  keepAsPrevious();
  if (BROWSE* browse = OBROWSE())
    browse->Reset();
  return true;
}

// Header rows for the relevé columns in column order, with the species of each.
void TableEntry::writeReleves(long first)
{
  WorkArea* h = area("hab");
  WorkArea* a = area("abu");
  WorkArea* t = tab();
  for (long k = 1; k <= m_releves; ++k) {
    const long number = first + k - 1;
    h->appendBlank();
    h->putDouble("RELEVE_NR", static_cast<double>(number));
    h->putString("COVERSCALE", m_scaleCode);
    h->commit();
    if (TADMIN* admin = OADMIN())
      admin->Append(number);
    for (uint32_t r = 1; r <= t->recCount(); ++r) {
      t->goTo(r);
      const std::string cell =
          xbase_text::replaceAll(xbase_text::trim(codepage::oemToAnsi(t->getString(cellField(static_cast<int>(k))))), "=", "+");
      if (t->deleted() || cell.empty())
        continue;
      a->appendBlank();
      a->putDouble("RELEVE_NR", static_cast<double>(number));
      a->putDouble("SPECIES_NR", t->getDouble("SPECIES_NR"));
      a->putString("COVER_CODE", m_cover.SaveCode(cell));
      if (m_layers && a->fieldIndex("LAYER") >= 0)
        a->putDouble("LAYER", LAYER(static_cast<int>(t->getDouble("LAYER"))));
      a->commit();
    }
  }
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
