#include "releves/selection.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "foundation/settings/access.h"
#include "foundation/files/fcopy.h"
#include "foundation/ui/get_file.h"
#include "foundation/settings/global.h"
#include "foundation/ui/name_checks.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/state_changes.h"
#include "foundation/ui/terminate.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"

namespace {

SELECTION* g_selection = nullptr;
const char* const kAlias = "sel";
const int kNameWidth = 100;

std::string releveKey(long number)
{
  std::string key;
  xbnum::appendFixed(key, static_cast<double>(number), 6, 0);
  return key;
}

bool networked() { return OACCESS() && OACCESS()->lIsNetwork; }

std::vector<IndexDef> selectionTags(const std::string& bag)
{
  const std::string area = networked() ? "+area" : "";
  IndexDef byKey{"all_fields", "Str(releve_nr, 6, 0)+folder+database" + area, bag, "! Deleted()"};
  IndexDef byDatabase{"databases", "folder+database" + area, bag, "! Deleted()", true};
  return {byKey, byDatabase};
}

WorkArea* header() { return Workspace::instance().area("hab"); }

} // namespace

std::function<bool(const std::string&, const std::string&, const std::string&)> SELECTION::openDatabaseOf;

SELECTION* OSELECT() { return g_selection; }
void setOSELECT(SELECTION* selection) { g_selection = selection; }

SELECTION::SELECTION()
{
  OpenDbf();
  // An index whose database tag lost its keys is rebuilt.
  if (WorkArea* s = sel()) {
    const uint32_t first = s->keyCount();
    s->setOrder("databases");
    const uint32_t second = s->keyCount();
    s->setOrder("all_fields");
    if (first > 0 && second == 0)
      OpenDbf(true);
  }
}

std::string SELECTION::tablePath() const
{
  return OACCESS() ? paths::withSlash(OACCESS()->cLocQdDir) + "selected.dbf" : std::string("selected.dbf");
}

WorkArea* SELECTION::sel() const { return Workspace::instance().area(kAlias); }
bool SELECTION::isOpen() const { return sel() != nullptr; }
bool SELECTION::hasArea() const { return sel() && sel()->fieldIndex("AREA") >= 0; }

long SELECTION::count() const
{
  WorkArea* s = sel();
  return s ? static_cast<long>(s->keyCount()) : 0;
}

std::string SELECTION::keyOf(long releveNr, const std::string& folder, const std::string& database,
                             const std::string& area) const
{
  // The table holds the names in its own code page, as it holds all text.
  std::string key = releveKey(releveNr) + xbase_text::padRight(codepage::ansiToOem(folder), kNameWidth) +
                    xbase_text::padRight(codepage::ansiToOem(database), kNameWidth);
  if (hasArea())
    key += area.empty() ? " " : area.substr(0, 1);
  return key;
}

bool SELECTION::createTable()
{
  std::vector<DbfField> fields = {
      {"RELEVE_NR", 'N', 6, 0}, {"DATABASE", 'C', kNameWidth, 0}, {"FOLDER", 'C', kNameWidth, 0}};
  if (networked())
    fields.push_back({"AREA", 'C', 1, 0});
  return WorkArea::create(tablePath(), fields).isOk();
}

// Erases a table of a foreign layout, or of the other installation kind.
bool SELECTION::checkStructure()
{
  const std::string path = tablePath();
  const std::string cdx = paths::replaceExtension(path, ".cdx");
  if (!paths::isFile(path))
    return true;
  {
    // A table whose header is damaged is told and made anew; one held by
    // another program is left for the open to report.
    TableStatus status;
    auto probe = WorkArea::open(path, "sel_probe", {true, true}, status);
    if (!probe && status.code() == TableStatus::Corrupt) {
      ui().alert("The selection table " + path + " is damaged: it is made anew, empty.");
      std::remove(path.c_str());
      std::remove(cdx.c_str());
      return true;
    }
  }
  if (!OPENDBASE_(path, kAlias, true, true, true))
    return false;
  const auto& f = sel()->fields();
  bool erase = f.size() < 3 || f[0].name != "RELEVE_NR" || f[1].name != "DATABASE" || f[2].name != "FOLDER";
  const bool area = sel()->fieldIndex("AREA") >= 0;
  if (!erase && networked() && !area) {
    ui().alert("You probably have installed the wrong Quadrell version\r\nMulti-user instead of Single-user version");
    erase = true;
  } else if (!erase && !networked() && area) {
    ui().alert("You probably have installed the wrong Quadrell version\r\nSingle-user instead of Multi-user version");
    erase = true;
  }
  const bool foreign = f.size() < 3 || f[0].name != "RELEVE_NR" || f[1].name != "DATABASE" || f[2].name != "FOLDER";
  const bool clearRecent = !foreign && (erase || f[1].length != kNameWidth);
  Workspace::instance().close(kAlias);
  if (foreign || clearRecent) {
    std::remove(paths::toDisk(path).c_str());
    std::remove(paths::toDisk(cdx).c_str());
  }
  // The recently used databases belong to the other installation kind.
  if (clearRecent && OACCESS())
    IniFile(OACCESS()->cIniFile).removeSection("Mru databases");
  return true;
}

bool SELECTION::openWithIndex()
{
  const std::string path = tablePath();
  const std::string bag = paths::replaceExtension(path, "");
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!paths::isFile(path) && !createTable())
      return false;
    if (!OPENDBASE(path, kAlias, true, true, false, false, selectionTags(bag)))
      return false;
    // An index of an older layout has another key: it is built anew.
    if (codepage::lower(sel()->order()) == "all_fields") {
      sel()->setOrder("all_fields");
      return true;
    }
    Workspace::instance().close(kAlias);
    std::remove(paths::toDisk(bag + ".cdx").c_str());
  }
  return false;
}

bool SELECTION::OpenDbf(bool rebuild)
{
  Workspace::instance().close(kAlias);
  const std::string path = tablePath();
  if (rebuild || (OACCESS() && OACCESS()->lRebuild))
    std::remove(paths::toDisk(paths::replaceExtension(path, ".cdx")).c_str());
  checkStructure();
  if (!openWithIndex()) {
    ui().stop("Unable to open " + path + "\r\n" +
              "Make sure that you are NOT logged in on more than one computer \r\n" +
              "or having tried to open second copy of Quadrell");
    TERMINATE();
    return false;
  }
  RefreshDbf();
  return true;
}

void SELECTION::CloseDbf() { Workspace::instance().close(kAlias); }

void SELECTION::RefreshDbf(bool reset)
{
  if (refreshWindow)
    refreshWindow(reset);
  announceStateChange(StateChange::Selection);
}

void SELECTION::Clear()
{
  WorkArea* s = sel();
  if (!s)
    return;
  // Emptying needs the table to itself, like pack.
  CloseDbf();
  if (OPENDBASE_(tablePath(), kAlias, true, false, false))
    sel()->zap();
  // Emptied without its index open: the index is built anew.
  Workspace::instance().close(kAlias);
  std::remove(paths::toDisk(paths::replaceExtension(tablePath(), ".cdx")).c_str());
  OpenDbf();
  if (refreshHeaderGrid && OGLOBAL() && OGLOBAL()->aDbfSels.size() == 1)
    refreshHeaderGrid();
}

bool SELECTION::pack()
{
  CloseDbf();
  bool ok = OPENDBASE_(tablePath(), kAlias, true, false, false) && sel()->pack().isOk();
  // Packed without its index open: the index no longer matches the records.
  Workspace::instance().close(kAlias);
  std::remove(paths::toDisk(paths::replaceExtension(tablePath(), ".cdx")).c_str());
  ok = openWithIndex() && ok;
  return ok;
}

bool SELECTION::openDatabase(std::string& name, std::string& folder, std::string& area) const
{
  GLOBAL* g = OGLOBAL();
  if (!g || g->aDbfSels.size() != 1)
    return false;
  const DbEntry& db = g->aDbfSels.front();
  name = db.name;
  folder = g->SetFolder(db);
  folder = folder.empty() ? folder : codepage::upper(folder.substr(0, 1)) + folder.substr(1);
  area = db.area;
  return true;
}

void SELECTION::appendRow(long releveNr)
{
  std::string name, folder, area;
  if (sel() && openDatabase(name, folder, area))
    AddRow(releveNr, name, folder, area);
}

void SELECTION::AddRow(long releveNr, const std::string& name, const std::string& folder, const std::string& area)
{
  WorkArea* s = sel();
  if (!s)
    return;
  s->appendBlank();
  s->putDouble("RELEVE_NR", releveNr);
  s->putString("DATABASE", codepage::ansiToOem(name));
  s->putString("FOLDER", codepage::ansiToOem(folder));
  if (hasArea())
    s->putString("AREA", area);
  s->commit();
  s->unlock();
}


void SELECTION::MarkReleve(long releveNr)
{
  std::string name, folder, area;
  WorkArea* s = sel();
  if (!s || !openDatabase(name, folder, area))
    return;
  auto removeFound = [&] {
    if (s->lockRecord().isOk()) {
      s->deleteRecord();
      s->commit();
      s->unlock();
    }
  };
  s->seek(keyOf(releveNr, folder, name, area));
  if (s->found()) {
    removeFound();
    pack();
  } else {
    // The mark takes the place of a row of the same number from another database.
    s->seek(releveKey(releveNr));
    if (s->found())
      removeFound();
    appendRow(releveNr);
  }
  if (sel())
    sel()->goTop();
  RefreshDbf();
}

void SELECTION::SELECT_(int mode, Meter* meter)
{
  WorkArea* hab = header();
  std::string name, folder, area;
  if (!hab || !sel() || !openDatabase(name, folder, area))
    return;
  if (mode == 1)
    Clear();
  WorkArea* s = sel();
  const uint32_t at = hab->recno();
  if (meter)
    meter->setTotal(static_cast<long>(hab->keyCount()));
  for (hab->goTop(); !hab->eof(); hab->skip()) {
    if (meter) {
      meter->set(static_cast<long>(hab->keyPosition()));
      if (meter->cancelled())
        break;
    }
    const long number = static_cast<long>(hab->getDouble("RELEVE_NR"));
    s->seek(keyOf(number, folder, name, area));
    if (mode == 1) {
      if (!s->found())
        appendRow(number);
      continue;
    }
    if (s->found()) {
      if (s->lockRecord().isOk()) {
        s->deleteRecord();
        s->commit();
        s->unlock();
      }
    } else if (mode == 3) {
      appendRow(number);
    }
  }
  if (mode != 1)
    pack();
  hab->goTo(at);
  if (refreshHeaderGrid)
    refreshHeaderGrid();
  if (sel())
    sel()->goTop();
  RefreshDbf();
}

void SELECTION::RANDOM_(long count, Meter* meter)
{
  WorkArea* hab = header();
  std::string name, folder, area;
  if (count <= 0 || !hab || !openDatabase(name, folder, area))
    return;
  Clear();
  const uint32_t at = hab->recno();
  const std::string order = hab->order();
  // Every relevé of the header table is a candidate; each draw takes one of
  // those left, so every relevé is equally likely and the run always ends.
  std::vector<long> candidates;
  hab->setOrder("releve_nr");
  for (hab->goTop(); !hab->eof(); hab->skip())
    candidates.push_back(static_cast<long>(hab->getDouble("RELEVE_NR")));
  const long n = std::min(count, static_cast<long>(candidates.size()));
  std::mt19937 random(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  if (meter)
    meter->setTotal(n);
  for (long i = 0; i < n; ++i) {
    if (meter) {
      meter->set(i + 1);
      if (meter->cancelled())
        break;
    }
    std::uniform_int_distribution<size_t> draw(static_cast<size_t>(i), candidates.size() - 1);
    std::swap(candidates[static_cast<size_t>(i)], candidates[draw(random)]);
    appendRow(candidates[static_cast<size_t>(i)]);
  }
  hab->setOrder(order);
  hab->goTo(at);
  RefreshDbf();
  if (refreshHeaderGrid)
    refreshHeaderGrid();
}

bool SELECTION::Save(const std::string& name)
{
  const std::string oldSels = OACCESS() ? OACCESS()->cOldSelDir : std::string();
  // A name from a caller stays a plain file name inside the old-selections folder.
  const std::string plain = paths::fileName(paths::fromDos(name));
  if (!name.empty() && (plain.empty() || plain == "." || plain == ".."))
    return false;
  std::string target = name.empty() ? GETFILE("Dbase files (*.dbf) |*.dbf|", "Save selection as...", oldSels)
                                    : paths::withSlash(oldSels) + plain + ".dbf";
  if (target.empty() || !STORABLENAME(paths::fileName(target), "file"))
    return false;
  CloseDbf();
  const bool ok = FCOPY(tablePath(), paths::fromDos(target));
  OpenDbf();
  return ok;
}

bool SELECTION::Restore()
{
  if (OGLOBAL() && !OGLOBAL()->Closed())
    return false;
  const std::string oldSels = OACCESS() ? OACCESS()->cOldSelDir : std::string();
  const std::string file = paths::fromDos(GETFILE("Dbase files (*.dbf) |*.dbf|", "Select a file", oldSels));
  if (file.empty())
    return false;
  if (!OPENDBASE_(file, "sel_restore", true, true, true)) {
    ui().alert("Unable to open " + file);
    return false;
  }
  const auto& f = Workspace::instance().area("sel_restore")->fields();
  const bool proper = f.size() >= 3 && f[0].name == "RELEVE_NR" && f[1].name == "DATABASE" && f[2].name == "FOLDER";
  Workspace::instance().close("sel_restore");
  if (!proper) {
    ui().alert("This is not a correct file");
    return false;
  }
  CloseDbf();
  const bool ok = FCOPY(file, tablePath());
  std::remove(paths::toDisk(paths::replaceExtension(tablePath(), ".cdx")).c_str());
  OpenDbf();
  if (ok)
    cSelection = paths::replaceExtension(paths::fileName(file), "");
  return ok;
}

void SELECTION::DelRecord()
{
  WorkArea* s = sel();
  if (!s || count() == 0 || s->eof())
    return;
  const uint32_t position = s->keyPosition();
  if (s->lockRecord().isOk()) {
    s->deleteRecord();
    s->commit();
    s->unlock();
  }
  pack();
  if (sel())
    sel()->goToKeyPosition(position > 1 ? position - 1 : 1);
  RefreshDbf();
  if (refreshHeaderGrid && OGLOBAL() && OGLOBAL()->aDbfSels.size() == 1)
    refreshHeaderGrid();
}

void SELECTION::RestoreFilter()
{
  if (WorkArea* s = sel()) {
    s->setFilter({});
    s->setHideDeleted(true);
    s->goTop();
  }
}

bool SELECTION::SeekSel() const
{
  const WorkArea* hab = header();
  return hab && Selects(static_cast<long>(hab->getDouble("RELEVE_NR")));
}

bool SELECTION::Selects(long releveNr) const
{
  WorkArea* s = sel();
  std::string name, folder, area;
  if (!s || !openDatabase(name, folder, area))
    return false;
  const uint32_t at = s->recno();
  s->seek(keyOf(releveNr, folder, name, area));
  const bool found = s->found();
  s->goTo(at);
  return found;
}

void SELECTION::AddRows(const std::vector<long>& numbers, const std::string& name, const std::string& folder,
                        const std::string& area)
{
  if (numbers.empty() || !sel())
    return;
  const bool withArea = hasArea();
  CloseDbf();
  if (!OPENDBASE_(tablePath(), kAlias, true, false, false)) {
    // Held elsewhere: row by row through the shared table.
    openWithIndex();
    for (long number : numbers)
      AddRow(number, name, folder, area);
    return;
  }
  WorkArea* s = sel();
  for (long number : numbers) {
    s->appendBlank();
    s->putDouble("RELEVE_NR", number);
    s->putString("DATABASE", codepage::ansiToOem(name));
    s->putString("FOLDER", codepage::ansiToOem(folder));
    if (withArea)
      s->putString("AREA", area);
  }
  // Written without its index open: the index is built anew from the table.
  Workspace::instance().close(kAlias);
  std::remove(paths::replaceExtension(tablePath(), ".cdx").c_str());
  openWithIndex();
}

bool SELECTION::HasRow(const std::string& key) const
{
  WorkArea* s = sel();
  if (!s)
    return false;
  s->seek(key);
  return s->found();
}

std::vector<long> SELECTION::ReleveNumbers() const
{
  std::vector<long> numbers;
  WorkArea* s = sel();
  if (!s)
    return numbers;
  const uint32_t at = s->recno();
  for (s->goTop(); !s->eof(); s->skip())
    numbers.push_back(static_cast<long>(s->getDouble("RELEVE_NR")));
  s->goTo(at);
  return numbers;
}

std::vector<std::string> SELECTION::RowKeys() const
{
  std::vector<std::string> keys;
  WorkArea* s = sel();
  if (!s)
    return keys;
  const bool area = hasArea();
  const uint32_t at = s->recno();
  for (s->goTop(); !s->eof(); s->skip()) {
    // The stored names are already in the table's code page.
    std::string key = releveKey(static_cast<long>(s->getDouble("RELEVE_NR"))) +
                      xbase_text::padRight(s->getString("FOLDER"), kNameWidth) +
                      xbase_text::padRight(s->getString("DATABASE"), kNameWidth);
    if (area)
      key += xbase_text::padRight(s->getString("AREA"), 1).substr(0, 1);
    keys.push_back(std::move(key));
  }
  s->goTo(at);
  return keys;
}

AreaCondition SELECTION::openDatabaseRows() const
{
  std::string name, folder, area;
  if (!openDatabase(name, folder, area))
    return {};
  const std::string wantedName = codepage::upper(xbase_text::trim(codepage::ansiToOem(name)));
  const std::string wantedFolder = codepage::upper(xbase_text::trim(codepage::ansiToOem(folder)));
  const std::string wantedArea = xbase_text::trim(area.substr(0, 1));
  const bool withArea = hasArea();
  return [=](WorkArea& s) {
    return !s.deleted() && codepage::upper(xbase_text::trim(s.getString("DATABASE"))) == wantedName &&
           codepage::upper(xbase_text::trim(s.getString("FOLDER"))) == wantedFolder &&
           (!withArea || xbase_text::trim(s.getString("AREA")) == wantedArea);
  };
}

std::vector<long> SELECTION::RelevesOfOpen() const
{
  std::vector<long> numbers;
  WorkArea* s = sel();
  const AreaCondition ofOpen = openDatabaseRows();
  if (!s || !ofOpen)
    return numbers;
  const uint32_t at = s->recno();
  for (s->goTop(); !s->eof(); s->skip())
    if (ofOpen(*s))
      numbers.push_back(static_cast<long>(s->getDouble("RELEVE_NR")));
  s->goTo(at);
  return numbers;
}

bool SELECTION::FilterOpen()
{
  WorkArea* s = sel();
  AreaCondition ofOpen = openDatabaseRows();
  if (!s || !ofOpen)
    return false;
  s->setFilter(std::move(ofOpen));
  s->goTop();
  return !s->eof();
}

void SELECTION::RemoveRows(const std::vector<std::string>& keys)
{
  WorkArea* s = sel();
  if (!s || keys.empty())
    return;
  for (const std::string& key : keys)
    for (s->seek(key); s->found(); s->seek(key)) {
      if (!s->lockRecord().isOk())
        break;
      s->deleteRecord();
      s->commit();
      s->unlock();
    }
  pack();
  if (sel())
    sel()->goTop();
}

void SELECTION::View()
{
  WorkArea* s = sel();
  GLOBAL* g = OGLOBAL();
  if (!s || !g || count() == 0 || s->eof())
    return;
  const long number = static_cast<long>(s->getDouble("RELEVE_NR"));
  const std::string name = codepage::oemToAnsi(xbase_text::trim(s->getString("DATABASE")));
  const std::string folder = codepage::oemToAnsi(xbase_text::trim(s->getString("FOLDER")));
  const std::string area = hasArea() ? s->getString("AREA").substr(0, 1) : std::string();
  const bool same = g->aDbfSels.size() == 1 && codepage::upper(g->aDbfSels.front().name) == codepage::upper(name) &&
                    (!networked() || g->aDbfSels.front().area == area);
  if (!same && (!openDatabaseOf || !openDatabaseOf(name, folder, area)))
    return;
  WorkArea* hab = header();
  if (!hab)
    return;
  // The relevé is found through its number tag; the browse keeps its own order.
  const std::string order = hab->order();
  hab->setOrder("releve_nr");
  hab->seek(releveKey(number));
  const bool found = hab->found();
  const uint32_t recno = hab->recno();
  hab->setOrder(order);
  if (!found) {
    ui().alert("Releve " + std::to_string(number) + " not found");
    return;
  }
  hab->goTo(recno);
  if (refreshHeaderGrid)
    refreshHeaderGrid();
}
