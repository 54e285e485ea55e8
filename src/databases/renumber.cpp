#include "databases/maintenance.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "databases/database_windows.h"
#include "databases/opendatabase.h"
#include "databases/table_rebuild.h"
#include "databases/tadmin.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/open_mark.h"
#include "platform/table/work_area.h"

namespace {

// The highest relevé number the tables hold (six digits).
constexpr long kHighestReleve = 999999;
// The journal of a renumbering: written once every table is built aside,
// removed when every table has been put in place.
const char* const kJournal = "renumber.set";
const char* const kBuilt = "_renum";
const char* const kOld = "_renold";
// Dictionary position of the remarks field.
constexpr int kRemarksPosition = 36;

// The tables whose RELEVE_NR follows the header's, by file name and the alias they are open under.
struct Table
{
  const char* file;
  const char* alias;
  const char* shown;  // the name in the meter's text
};
const Table kTables[] = {{"qdhabita", "hab", "Qdhabita.dbf"},   {"qdabund", "abu", "Qdabund.dbf"},
                         {"remarks", "rem", "Remarks.dbf"},     {"qdadmin", nullptr, "QdAdmin.dbf"},
                         {"associa", nullptr, "Associa.dbf"},   {"syndiat", nullptr, "Syndiat.dbf"}};

void eraseTable(const std::string& base)
{
  for (const char* ext : {".dbf", ".fpt"})
    std::remove(paths::resolve(base + ext).c_str());
}

bool renameTable(const std::string& from, const std::string& to)
{
  bool ok = std::rename(paths::resolve(from + ".dbf").c_str(), (to + ".dbf").c_str()) == 0;
  if (paths::isFile(from + ".fpt"))
    ok = std::rename(paths::resolve(from + ".fpt").c_str(), (to + ".fpt").c_str()) == 0 && ok;
  return ok;
}

// Puts the built table of `base` in place of the old one.
void putInPlace(const std::string& base)
{
  if (!paths::isFile(base + kBuilt + ".dbf"))
    return;
  if (paths::isFile(base + ".dbf"))
    renameTable(base, base + kOld);
  renameTable(base + kBuilt, base);
  std::remove(paths::resolve(base + ".cdx").c_str());
}

// Builds `base` + "_renum" with `fields` and fills it; nothing is left when it fails.
bool buildAside(const std::string& base, const std::vector<DbfField>& fields,
                const std::function<bool(WorkArea& fresh)>& fill)
{
  const std::string built = base + kBuilt + ".dbf";
  if (!WorkArea::create(built, fields).isOk())
    return false;
  TableStatus status;
  std::unique_ptr<WorkArea> fresh = WorkArea::open(built, "_renum_built", {false, false}, status);
  bool ok = fresh && fill(*fresh);
  if (fresh)
    ok = fresh->close().isOk() && ok;
  if (!ok)
    eraseTable(base + kBuilt);
  return ok;
}

// The remarks of every relevé as they are stored: the header field, then the remarks rows in order.
std::map<long, std::string> remarksPieces(WorkArea& rem)
{
  std::map<long, std::string> pieces;
  rem.setOrder("");
  for (rem.goTop(); !rem.eof(); rem.skip())
    pieces[static_cast<long>(rem.getDouble("RELEVE_NR"))] += rem.getString("REMARKS");
  return pieces;
}

struct Renumbering
{
  std::map<long, long> numbers;  // old -> new
  std::map<long, std::string> remarks;  // new number -> text beyond the header field, when the remarks grew
  int keepIn = 0;
};

std::string fieldName(int position)
{
  const GLOBAL* g = OGLOBAL();
  if (!g || position < 1 || position > static_cast<int>(g->aDictHab.size()))
    return {};
  return codepage::upper(xbase_text::trim(dict::at(g->aDictHab[static_cast<size_t>(position - 1)], dict::kFieldName).asText()));
}

// Builds the header table aside with the new numbers (and the old ones kept where asked).
bool buildHeader(WorkArea& hab, const std::string& base, long start, Renumbering& r, Meter* meter)
{
  std::map<long, std::string> pieces;
  if (r.keepIn == kRemarksPosition)
    if (WorkArea* rem = Workspace::instance().area("rem"))
      pieces = remarksPieces(*rem);
  const std::string keepField = fieldName(r.keepIn);
  hab.setOrder("");
  const int remarksField = hab.fieldIndex("REMARKS");
  const int keep = keepField.empty() ? -1 : hab.fieldIndex(keepField);
  return buildAside(base, hab.fields(), [&](WorkArea& fresh) {
    const int width = remarksField >= 0 ? hab.fields()[static_cast<size_t>(remarksField)].length : 0;
    return table_rebuild::copyRecords(hab, fresh, table_rebuild::fieldMap(hab, fresh, false), meter,
                                      [&](int from, int to) {
      const long old = static_cast<long>(hab.getDouble("RELEVE_NR"));
      const long now = start + static_cast<long>(hab.recno()) - 1;
      if (hab.fields()[static_cast<size_t>(from)].name == "RELEVE_NR") {
        r.numbers[old] = now;
        fresh.putDouble(to, now);
        return true;
      }
      if (from == keep && r.keepIn == kRemarksPosition && from == remarksField) {
        const std::string text =
            xbase_text::trim(hab.getString(from) + pieces[old]) + " /Orig. number=" + std::to_string(old);
        fresh.putString(to, text.substr(0, static_cast<size_t>(width)));
        r.remarks[now] = text.size() > static_cast<size_t>(width) ? text.substr(static_cast<size_t>(width)) : "";
        return true;
      }
      if (from == keep) {
        const char type = fresh.fields()[static_cast<size_t>(to)].type;
        if (type == 'C')
          fresh.putString(to, std::to_string(old));
        else
          fresh.putDouble(to, static_cast<double>(old));
        return true;
      }
      return false;
    });
  });
}

// Builds a dependent table aside with its relevé numbers replaced; rows whose
// number the header does not know keep it.
bool buildDependent(WorkArea& table, const std::string& base, const Renumbering& r, Meter* meter, bool remarks)
{
  table.setOrder("");
  table.setHideDeleted(false);
  return buildAside(base, table.fields(), [&](WorkArea& fresh) {
    const std::vector<int> map = table_rebuild::fieldMap(table, fresh, false);
    if (meter)
      meter->setTotal(table.recCount());
    for (table.goTop(); !table.eof(); table.skip()) {
      if (meter)
        meter->set(table.recno());
      const long old = static_cast<long>(table.getDouble("RELEVE_NR"));
      const auto found = r.numbers.find(old);
      const long now = found == r.numbers.end() ? old : found->second;
      // Remarks that grew are written below, whole.
      if (remarks && r.remarks.count(now))
        continue;
      if (!fresh.appendBlank().isOk())
        return false;
      for (size_t i = 0; i < map.size(); ++i)
        if (map[i] >= 0)
          table_rebuild::copyValue(table, static_cast<int>(i), fresh, map[i]);
      fresh.putDouble("RELEVE_NR", static_cast<double>(now));
      if (table.deleted())
        fresh.deleteRecord();
    }
    if (remarks) {
      const int width = fresh.fieldIndex("REMARKS") >= 0 ? fresh.fields()[static_cast<size_t>(fresh.fieldIndex("REMARKS"))].length : 25;
      for (const auto& [number, rest] : r.remarks)
        for (size_t at = 0; at < rest.size(); at += static_cast<size_t>(width)) {
          fresh.appendBlank();
          fresh.putDouble("RELEVE_NR", static_cast<double>(number));
          fresh.putString("REMARKS", rest.substr(at, static_cast<size_t>(width)));
        }
    }
    return fresh.commit().isOk();
  });
}

// The selection rows of the database follow their relevés.
void renumberSelection(const Renumbering& r, const std::string& name, const std::string& folder)
{
  WorkArea* sel = Workspace::instance().area("sel");
  if (!sel || !sel->lockFile().isOk())
    return;
  sel->setHideDeleted(true);
  const std::string order = sel->order();
  sel->setOrder("");
  for (sel->goTop(); !sel->eof(); sel->skip()) {
    // The selection table holds the names in its own code page.
    if (codepage::upper(codepage::oemToAnsi(xbase_text::trim(sel->getString("DATABASE")))) != codepage::upper(name) ||
        codepage::upper(codepage::oemToAnsi(xbase_text::trim(sel->getString("FOLDER")))) != codepage::upper(folder))
      continue;
    const auto found = r.numbers.find(static_cast<long>(sel->getDouble("RELEVE_NR")));
    if (found != r.numbers.end())
      sel->putDouble("RELEVE_NR", static_cast<double>(found->second));
  }
  sel->commit();
  sel->unlock();
  sel->setOrder(order);
}

// The database being renumbered, for its selection rows.
const DbEntry* g_renumbering = nullptr;

} // namespace

bool recoverRenumbering(const std::string& folder)
{
  const std::string dir = paths::withSlash(folder);
  const bool journal = paths::isFile(dir + kJournal);
  for (const Table& t : kTables) {
    const std::string base = dir + t.file;
    // With the journal every table was built: each is put in place. Without
    // it the building never ended: what was built goes.
    if (journal)
      putInPlace(base);
    eraseTable(base + kBuilt);
    eraseTable(base + kOld);
  }
  if (journal)
    std::remove(paths::resolve(dir + kJournal).c_str());
  return journal;
}

bool RENUM__(Meter* meter, long start, int keepIn)
{
  Workspace& ws = Workspace::instance();
  WorkArea* hab = ws.area("hab");
  if (!hab || start <= 0)
    return false;
  if (start + static_cast<long>(hab->recCount()) - 1 > kHighestReleve) {
    ui().alert("Releve numbers above " + std::to_string(kHighestReleve) + " are not possible");
    return false;
  }
  const std::string dir = paths::withSlash(paths::folderOf(hab->path()));
  Renumbering r;
  r.keepIn = keepIn;
  hab->setHideDeleted(false);
  if (meter)
    meter->setText("Renumbering Qdhabita.dbf...");
  bool ok = buildHeader(*hab, dir + "qdhabita", start, r, meter);
  std::vector<std::unique_ptr<WorkArea>> extra;
  for (const Table& t : kTables) {
    if (!ok || std::string(t.file) == "qdhabita")
      continue;
    WorkArea* table = t.alias ? ws.area(t.alias) : nullptr;
    // The provenance table is open under its object's alias.
    if (std::string(t.file) == "qdadmin" && OADMIN() && OADMIN()->lOpen)
      table = ws.area(OADMIN()->cAlias);
    if (!table && paths::isFile(dir + t.file + ".dbf")) {
      TableStatus status;
      extra.push_back(WorkArea::open(dir + t.file + ".dbf", std::string("_renum_") + t.file, {false, false}, status));
      table = extra.back().get();
      if (!table) {
        ok = false;
        break;
      }
    }
    if (!table)
      continue;
    if (meter)
      meter->setText(std::string("Renumbering ") + t.shown + "...");
    ok = buildDependent(*table, dir + t.file, r, meter, std::string(t.file) == "remarks");
  }
  extra.clear();
  if (!ok) {
    recoverRenumbering(dir);
    ui().alert("Renumbering failed: the database is as it was");
    return false;
  }
  // Every table is built: from the journal on, the renumbering is finished
  // at the next open whatever happens now.
  std::ofstream(dir + kJournal) << "renumber\n";
  CLOSEDATABASE(true);
  recoverRenumbering(dir);
  if (g_renumbering)
    renumberSelection(r, g_renumbering->name, OGLOBAL() ? OGLOBAL()->SetFolder(*g_renumbering) : std::string());
  return true;
}

namespace {

// Closes the open databases' windows for a command that needs their tables,
// and opens the one open database again afterwards.
class ClosedForWork
{
public:
  ClosedForWork()
  {
    const GLOBAL* g = OGLOBAL();
    if (g && g->aDbfSels.size() == 1)
      m_reopen = g->aDbfSels.front();
    m_wasOpen = g && !g->aDbfSels.empty();
    if (m_wasOpen && databaseWindows().endBrowse)
      databaseWindows().endBrowse();
    CLOSEDATABASE(true);
  }
  ~ClosedForWork()
  {
    if (m_reopen.name.empty())
      return;
    DbEntry entry = m_reopen;
    if (OPENDATABASE_(entry)) {
      if (GLOBAL* g = OGLOBAL())
        g->aDbfSels = {entry};
      if (databaseWindows().showBrowse)
        databaseWindows().showBrowse();
    }
  }

private:
  DbEntry m_reopen;
  bool m_wasOpen = false;
};

bool eraseIndex(const std::string& path)
{
  return !paths::exists(path) || std::remove(paths::resolve(path).c_str()) == 0;
}

// Erases the index files of the header, species and remarks tables (and
// tries the provenance table's) while it holds those tables exclusively:
// nobody else, ours or another engine's, has them or their indexes open
// meanwhile. False, with every index as it was, when another handle has
// one of them open or an index cannot be erased.
bool eraseIndexesAlone(const std::string& dir)
{
  Workspace& ws = Workspace::instance();
  const char* const tables[] = {"qdhabita", "qdabund", "remarks"};
  std::vector<std::string> held;
  bool alone = true;
  for (const char* table : tables) {
    const std::string alias = std::string("_reindex_") + table;
    alone = alone && OPENDBASE_(dir + table + ".dbf", alias, true, false, false);
    if (alone)
      held.push_back(alias);
    alone = alone && !OpenMark::heldElsewhere(paths::resolve(dir + table + ".cdx"));
  }
  bool ok = alone;
  for (const char* table : tables)
    ok = ok && eraseIndex(dir + table + ".cdx");
  const std::string admin = dir + "qdadmin";
  if (ok && !TABLEINUSE(admin + ".dbf") && !OpenMark::heldElsewhere(paths::resolve(admin + ".cdx")))
    eraseIndex(admin + ".cdx");
  for (const std::string& alias : held)
    ws.close(alias);
  return ok;
}

} // namespace

bool REINDEX_(const DbEntry& entry)
{
  const ACCESS* access = OACCESS();
  if (access && !access->AllowEdit(entry.name, entry.area)) {
    ui().alert("You have NO permission to re-index the database " + codepage::upper(entry.name));
    CLOSEDATABASE(true);
    return false;
  }
  ClosedForWork closed;
  const std::string dir = paths::withSlash(entry.folder);
  DbEntry e = entry;
  bool ok = eraseIndexesAlone(dir);
  ok = ok && OPENDATABASE_(e, true, false);
  if (!ok) {
    CLOSEDATABASE(true);
    ui().alert("Unable to re-index database; maybe it is currently in use by someone else");
    return false;
  }
  long releves = 0;
  ui().waitMessage("Packing database...", "", [&](WaitMessage&) {
    for (const char* alias : {"hab", "abu", "rem"})
      if (WorkArea* a = Workspace::instance().area(alias))
        a->pack();
    if (TADMIN* admin = OADMIN())
      admin->Pack();
    if (const WorkArea* hab = Workspace::instance().area("hab"))
      releves = static_cast<long>(hab->recCount());
  });
  CLOSEDATABASE(true);
  ui().statusText("Database " + codepage::upper(entry.name) + " re-indexed and packed: " + std::to_string(releves) +
                  (releves == 1 ? " releve" : " releves"));
  return false;
}

bool RENUM_(const DbEntry& entry)
{
  const ACCESS* access = OACCESS();
  if (access && access->nLevel != 0 && entry.area == "C") {
    ui().alert("You have NO permission to renumber the database " + codepage::upper(entry.name));
    return false;
  }
  ClosedForWork closed;
  DbEntry e = entry;
  if (!OPENDATABASE_(e, true, false)) {
    ui().alert("Database also in use by someone else");
    return false;
  }
  std::vector<std::pair<std::string, int>> fields;
  if (const GLOBAL* g = OGLOBAL())
    for (size_t i = kRemarksPosition - 1; i < g->aDictHab.size(); ++i)
      if (dict::at(g->aDictHab[i], dict::kFieldLen).asNumber() >= 6)
        fields.emplace_back(xbase_text::trim(dict::at(g->aDictHab[i], dict::kCaption).asText()), static_cast<int>(i) + 1);
  RenumberChoice choice;
  if (maintenanceDialogs().renumber &&
      !maintenanceDialogs().renumber("Renumber " + codepage::upper(entry.name), fields, choice)) {
    CLOSEDATABASE(true);
    return false;
  }
  g_renumbering = &e;
  bool ok = false;
  ui().meter("Renumbering Qdhabita.dbf...", "", [&](Meter& meter) { ok = RENUM__(&meter, choice.start, choice.keepIn); });
  g_renumbering = nullptr;
  CLOSEDATABASE(true);
  return ok;
}
