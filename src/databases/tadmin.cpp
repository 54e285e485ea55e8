/*
 * Keeps a table beside the database's header table, with a row per relevé saying where it came
 * from and who made and changed it. Open finds, creates or converts that table and then relates
 * the header area "hab" to it by relevé number, so moving the header moves this table to the
 * matching row. The row methods work on that current row and treat end of file as "this relevé has
 * no row". Writable access is checked first, and appends and field changes mostly run inside
 * locked. Names are converted to the table's code page on writing.
 */
#include "databases/tadmin.h"

#include <cstdio>
#include <set>

#include "foundation/settings/access.h"
#include "foundation/office/getguid.h"
#include "foundation/tables/opendbase.h"
#include "platform/table/table_swap.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"

namespace {

// Null until setOADMIN is called; nothing here deletes the object.
TADMIN* g_admin = nullptr;

// The table's fields; older forms have NDFF_QUAL as a logical field or not at all.
const std::vector<DbfField> kFields = {
    {"RELEVE_NR", 'N', 6, 0},   {"SOURCE_DB", 'C', 38, 0}, {"GUID", 'C', 38, 0},     {"CREAT_USER", 'C', 25, 0},
    {"CREAT_DATE", 'D', 8, 0},  {"MOD_USER", 'C', 25, 0},  {"MOD_DATE", 'D', 8, 0},  {"NDFF_QUAL", 'N', 1, 0},
};

// Relevés that existed before the table get this creation date.
const XDate kBeforeProvenance = XDate::fromYmd(1900, 1, 1);

// The key must equal what the index expression Str(releve_nr, 6) yields, or seeks and the relation
// find nothing: 42 becomes four spaces and "42".
std::string releveKey(double number)
{
  std::string key;
  xbnum::appendFixed(key, number, 6, 0);
  return key;
}

// The filter keeps deleted rows out of the index, so the relation cannot land on one.
std::vector<IndexDef> tagOf(const std::string& base)
{
  return {{"releve_nr", "Str(field->releve_nr, 6)", base, "! Deleted()"}};
}

// Looked up anew at each call; callers test for null, which means no header table is open.
WorkArea* hab() { return Workspace::instance().area("hab"); }

// The login name in the program's code page (the system gives it in UTF-8).
std::string loginName() { return paths::fromDisk(paths::userName()); }

} // namespace

TADMIN* OADMIN() { return g_admin; }
void setOADMIN(TADMIN* admin) { g_admin = admin; }

// The alias is only chosen here and comes into use when Open opens the table. It stays empty when
// all 99 names are taken.
TADMIN::TADMIN()
{
  // The first alias admin01, admin02, ... not in use.
  for (int n = 1; n < 100; ++n) {
    char alias[16];
    std::snprintf(alias, sizeof(alias), "admin%02d", n);
    if (!Workspace::instance().used(alias)) {
      cAlias = alias;
      break;
    }
  }
}

// Going through lOpen and the alias, rather than a kept pointer, gives null after Close.
// CreateTable has to set lOpen early for this reason.
WorkArea* TADMIN::area() const { return lOpen ? Workspace::instance().area(cAlias) : nullptr; }

bool TADMIN::onRow() const
{
  WorkArea* a = area();
  return a && !a->eof();
}

// The name and folder are stored before anything else, because CreateTable writes cDatabase into
// the rows it fills in. A failure leaves the object closed.
bool TADMIN::Open(const DbEntry& database, bool shared, bool readOnly)
{
  Close();
  cDatabase = database.name;
  lReadOnly = readOnly;
  m_folder = paths::withSlash(database.folder);
  const std::string base = m_folder + cTable;
  // A read-only caller never creates the table; a missing file is then left to OPENDBASE to
  // refuse.
  if (!paths::isFile(base + ".dbf") && !readOnly) {
    bool created = false;
    ui().waitMessage("Creating admin table...", {}, [&](WaitMessage&) { created = CreateTable(m_folder, true); });
    if (!created)
      return false;
  }
  if (!OPENDBASE(base, cAlias, true, shared, false, readOnly, tagOf(base)))
    return false;
  lOpen = true;
  WorkArea* a = area();
  // The type of NDFF_QUAL tells the layouts apart: absent or logical is older, numeric is current.
  const int quality = a->fieldIndex("NDFF_QUAL");
  const bool older = quality < 0 || a->fields()[static_cast<size_t>(quality)].type == 'L';
  // ConvertTable calls Open again after the swap. That second call sees a numeric NDFF_QUAL, so
  // the recursion ends there. A read-only table stays in its older form.
  if (older && !readOnly)
    return ConvertTable(database, shared, readOnly);
  SetRelation();
  return lOpen;
}

void TADMIN::Close()
{
  if (!lOpen)
    return;
  // The relation goes first, while area() still finds the table: ClearRelation needs lOpen to be
  // true.
  ClearRelation();
  if (WorkArea* a = area())
    a->commit();
  Workspace::instance().close(cAlias);
  lOpen = false;
}

// Leaves the table on the new row, which Add, Update and UpdateMany rely on for their further
// fields. MOD_USER and MOD_DATE stay blank, so the row counts as unchanged. The table must be
// open, and the caller sees to the lock.
bool TADMIN::appendRow(long releveNr, const std::string& source, const std::string& guid, const std::string& creator,
                       const XDate& created)
{
  // Names go in as the table holds all its text: in its own code page.
  WorkArea* a = area();
  return a->appendBlank().isOk() && a->putDouble("RELEVE_NR", releveNr).isOk() &&
         a->putString("SOURCE_DB", codepage::ansiToOem(source)).isOk() && a->putString("GUID", guid).isOk() &&
         a->putString("CREAT_USER", codepage::ansiToOem(creator)).isOk() && a->putDate("CREAT_DATE", created).isOk() &&
         a->putDouble("NDFF_QUAL", 0).isOk() && a->commit().isOk();
}

bool TADMIN::CreateTable(const std::string& folder, bool fill)
{
  const std::string base = paths::withSlash(folder) + cTable;
  // An index left from an earlier table would not match the new, empty one.
  std::remove(paths::resolve(base + ".cdx").c_str());
  if (!WorkArea::create(base + ".dbf", kFields).isOk())
    return false;
  if (!fill)
    return true;
  WorkArea* header = hab();
  const bool wasOpen = lOpen;
  bool ok = OPENDBASE_(base + ".dbf", cAlias, true, false, false);
  if (ok) {
    // appendRow reaches the table through area(), which gives null while lOpen is false. The
    // former value is put back below.
    lOpen = true;
    // Without an open header table the new table stays empty, and that still counts as success.
    if (header) {
      for (header->goTop(); ok && !header->eof(); header->skip()) {
        ok = appendRow(static_cast<long>(header->getDouble("RELEVE_NR")), cDatabase, GETGUID(), loginName(),
                       kBeforeProvenance);
        ui().processEvents();
      }
      header->goTop();
    }
    Workspace::instance().close(cAlias);
  }
  lOpen = wasOpen;
  // A half-filled table is removed, because the next Open would take an existing file as complete
  // and not fill it again.
  if (!ok) {
    std::remove(paths::toDisk(base + ".dbf").c_str());
    std::remove(paths::toDisk(base + ".cdx").c_str());
  }
  return ok;
}

// Relies on the older layout having its first seven fields in the order of kFields. With NDFF_QUAL
// at position 7, or absent after seven fields, positions 0 to 6 are copied.
bool TADMIN::convertInto(WorkArea& old, const std::string& built)
{
  if (!WorkArea::create(built, kFields).isOk())
    return false;
  TableStatus status;
  std::unique_ptr<WorkArea> fresh = WorkArea::open(built, "admin_new", {false, false}, status);
  if (!fresh)
    return false;
  const int quality = old.fieldIndex("NDFF_QUAL");
  // Every field but the quality mark is copied by position.
  const int copied = quality < 0 ? static_cast<int>(old.fields().size()) : quality;
  bool ok = true;
  // Deleted rows are read too, so that they keep their place and get their mark again in the new
  // table.
  old.setHideDeleted(false);
  for (old.goTop(); ok && !old.eof(); old.skip()) {
    ok = fresh->appendBlank().isOk();
    for (int f = 0; ok && f < copied && f < 7; ++f)
      ok = fresh->putString(f, old.getString(f)).isOk();
    // A logical true becomes 3 and false becomes 1; 0 is kept for tables that had no such field.
    const int mark = quality < 0 ? 0 : (old.getBool(quality) ? 3 : 1);
    ok = ok && fresh->putDouble("NDFF_QUAL", mark).isOk();
    if (ok && old.deleted())
      ok = fresh->deleteRecord().isOk();
  }
  // close stands before ok in the expression so that it also runs after a failed copy.
  ok = fresh->close().isOk() && ok;
  return ok;
}

// On failure the table is left closed and false returned; on success it is open again in the mode
// asked for.
bool TADMIN::ConvertTable(const DbEntry& database, bool shared, bool readOnly)
{
  Close();
  const std::string base = paths::withSlash(database.folder) + cTable;
  bool ok = false;
  ui().waitMessage("Converting Admin table...", {}, [&](WaitMessage&) {
    TableStatus status;
    std::unique_ptr<WorkArea> old = WorkArea::open(base + ".dbf", "admin_old", {false, false}, status);
    if (!old)
      return;
    const std::string built = beginTableSwap(base + ".dbf");
    ok = !built.empty() && convertInto(*old, built);
    // Both areas are closed before the swap, which puts the built file in the old one's place.
    // convertInto has already closed the new one.
    old->close();
    ok = ok && swapInTable(base + ".dbf");
    if (!ok)
      recoverTableSwap(base + ".dbf");
  });
  if (!ok)
    return false;
  return Open(database, shared, readOnly);
}

// Does nothing when either table is not open, so lRelation also tells Update whether this table
// follows the header.
void TADMIN::SetRelation()
{
  WorkArea* header = hab();
  WorkArea* a = area();
  if (!header || !a)
    return;
  // The function runs on the header's record and gives the key to look up here; a relevé without a
  // row puts this table at end of file.
  header->setRelation(*a, [](WorkArea& parent) { return releveKey(parent.getDouble("RELEVE_NR")); });
  lRelation = true;
}

void TADMIN::ClearRelation()
{
  WorkArea* header = hab();
  WorkArea* a = area();
  if (header && a)
    header->clearRelationsTo(*a);
  lRelation = false;
}

// The table must be open, since area() is used without a test. Callers pass mode 1 to change the
// current row and mode 2 to append or to work through the table. The result is false when the lock
// is refused or `write` fails.
bool TADMIN::locked(int mode, const std::function<bool(WorkArea&)>& write)
{
  Workspace& ws = Workspace::instance();
  WorkArea* previous = ws.current();
  // NETLOCK is given no area, so this table is selected first and the former one afterwards.
  ws.select(cAlias);
  bool ok = false;
  if (NETLOCK(mode)) {
    ok = write(*area());
    area()->unlock();
  }
  if (previous)
    ws.select(previous->alias());
  return ok;
}

bool TADMIN::Append(long releveNr)
{
  return !writable() ||
         locked(2, [&](WorkArea&) { return appendRow(releveNr, cDatabase, GETGUID(), loginName(), XDate::today()); });
}

// Adds a row only for a number the header table does not hold yet; otherwise it returns without
// writing.
void TADMIN::Add(const std::string& sourceDb, const std::string& releveNr, const std::string& guid,
                 const std::string& creator, const std::string& created, const std::string& modifier,
                 const std::string& modified, const std::string& quality)
{
  if (!writable())
    return;
  const long number = static_cast<long>(xbase_text::val(releveNr));
  WorkArea* header = hab();
  if (header) {
    // The search moves the header, and the related table with it, so the record number is kept and
    // restored. The header's current order must be keyed on the relevé number.
    const uint32_t at = header->recno();
    header->seek(releveKey(number));
    const bool present = header->found();
    header->goTo(at);
    if (present)
      return;
  }
  // A blank creation date stays empty instead of becoming today.
  const XDate createdDate = xbase_text::trim(created).empty() ? XDate() : XDate::fromText(created);
  // Every relevé has its identifier: a source without one gets a new one.
  const std::string identifier = xbase_text::trim(guid).empty() ? GETGUID() : guid;
  locked(2, [&](WorkArea& a) {
    if (!appendRow(number, sourceDb, identifier, creator, createdDate))
      return false;
    a.putString("MOD_USER", codepage::ansiToOem(modifier));
    if (!xbase_text::trim(modified).empty())
      a.putDate("MOD_DATE", XDate::fromText(modified));
    a.putDouble("NDFF_QUAL", xbase_text::trim(quality).empty() ? 0 : xbase_text::val(quality));
    return a.commit().isOk();
  });
}

// Uses only the areas it is given, not the state of an object, so the caller opens and locks
// `target`.
bool TADMIN::CarryRow(WorkArea& target, long releveNr, const WorkArea* source, const std::string& sourceDb)
{
  if (!target.appendBlank().isOk() || !target.putDouble("RELEVE_NR", releveNr).isOk())
    return false;
  // Standing on a record is not enough: a row without a positive relevé number counts as no
  // source.
  const bool onSource = source && !source->eof() && source->getDouble("RELEVE_NR") > 0;
  if (!onSource)
    return target.putString("SOURCE_DB", codepage::ansiToOem(sourceDb)).isOk() &&
           target.putString("GUID", GETGUID()).isOk() &&
           target.putString("CREAT_USER", codepage::ansiToOem(loginName())).isOk() &&
           target.putDate("CREAT_DATE", XDate::today()).isOk() && target.putDouble("NDFF_QUAL", 0).isOk() &&
           target.commit().isOk();
  bool ok = true;
  for (const DbfField& f : target.fields()) {
    const int at = source->fieldIndex(f.name);
    // RELEVE_NR already holds the new number and must not be overwritten. A field whose type
    // differs is left blank, such as a logical NDFF_QUAL from an older source.
    if (f.name == "RELEVE_NR" || at < 0 || source->fields()[static_cast<size_t>(at)].type != f.type)
      continue;
    // A failed field makes the result false but does not stop the others from being copied. Text
    // goes over unconverted, as it is already in a table's code page.
    switch (f.type) {
    case 'N':
    case 'F': ok = target.putDouble(f.name, source->getDouble(at)).isOk() && ok; break;
    case 'D': ok = target.putDate(f.name, source->getDate(at)).isOk() && ok; break;
    case 'L': ok = target.putBool(f.name, source->getBool(at)).isOk() && ok; break;
    default: ok = target.putString(f.name, source->getString(at)).isOk() && ok;
    }
  }
  if (xbase_text::trim(target.getString("GUID")).empty())
    ok = target.putString("GUID", GETGUID()).isOk() && ok;
  return target.commit().isOk() && ok;
}

// Stamps the current relevé with this user and today. A missing row is appended first, and onRow
// then holds because the append leaves the table on it. Without a relation or the right to write,
// the alert is shown.
void TADMIN::Update()
{
  WorkArea* header = hab();
  if (lRelation && header && !onRow())
    Append(static_cast<long>(header->getDouble("RELEVE_NR")));
  const bool ok = lRelation && writable() && onRow() && locked(1, [](WorkArea& a) {
    return a.putString("MOD_USER", codepage::ansiToOem(loginName())).isOk() &&
           a.putDate("MOD_DATE", XDate::today()).isOk() &&
           a.commit().isOk();
  });
  if (!ok)
    ui().alert("Unable to update Admin table");
}

void TADMIN::UpdateMany(const std::vector<long>& releves)
{
  if (!writable() || releves.empty())
    return;
  // The set drops duplicates, so a relevé listed twice is not given two rows.
  std::set<long> pending(releves.begin(), releves.end());
  DbEntry database;
  database.name = cDatabase;
  database.folder = m_folder;
  const std::string table = m_folder + cTable + ".dbf";
  Close();
  // The table is tried unshared first and reopened shared if that fails. Each Open also sets the
  // relation again, which the Close above removed.
  const bool alone = !TABLEINUSE(table) && Open(database, false, false);
  if (!alone && !Open(database, true, false)) {
    ui().alert("Unable to update Admin table");
    return;
  }
  const std::string user = codepage::ansiToOem(loginName());
  const XDate today = XDate::today();
  const bool ok = locked(2, [&](WorkArea& a) {
    const std::string order = a.order();
    a.setOrder("");
    bool written = true;
    for (a.goTop(); written && !a.eof() && !pending.empty(); a.skip()) {
      // erase both tests and ticks off the number. With 3 and 7 pending, a row for 5 is passed
      // over, a row for 3 is stamped, and the walk ends once 7 is done too.
      if (pending.erase(static_cast<long>(a.getDouble("RELEVE_NR"))) == 0)
        continue;
      written = a.putString("MOD_USER", user).isOk() && a.putDate("MOD_DATE", today).isOk() && a.commit().isOk();
    }
    // Relevés without a row get one, created and changed now.
    for (long releve : pending)
      written = written && appendRow(releve, cDatabase, GETGUID(), loginName(), today) && a.putString("MOD_USER", user).isOk() &&
                a.putDate("MOD_DATE", today).isOk() && a.commit().isOk();
    a.setOrder(order);
    return written;
  });
  // Shared use is restored so that others can open the table again.
  if (alone) {
    Close();
    Open(database, true, false);
  }
  if (!ok)
    ui().alert("Unable to update Admin table");
}

// Gives the line for the current relevé, with the last edit going before the creation. When the
// row is missing it is appended and the text is empty this time; a later call can show the
// creation.
std::string TADMIN::Status()
{
  WorkArea* a = area();
  if (!a)
    return {};
  if (a->eof()) {
    if (WorkArea* header = hab(); header && !header->eof())
      Append(static_cast<long>(header->getDouble("RELEVE_NR")));
    return {};
  }
  const XDate modified = a->getDate("MOD_DATE");
  if (!modified.isEmpty())
    return "Last edited by " + xbase_text::trim(a->getString("MOD_USER")) + " on " + modified.text();
  const XDate created = a->getDate("CREAT_DATE");
  if (!created.isEmpty())
    return "Created by " + xbase_text::trim(a->getString("CREAT_USER")) + " on " + created.text();
  return {};
}

// Only marks the row; Pack removes marked rows from the file.
void TADMIN::Delete()
{
  if (writable() && onRow())
    area()->deleteRecord();
}

void TADMIN::Pack()
{
  if (writable() && !area()->pack().isOk())
    ui().alert("Unable to pack admin table");
}

// Reading can write: cGuid stores a new identifier when the row has none.
std::vector<std::pair<std::string, std::string>> TADMIN::ShowData()
{
  if (!onRow())
    return {};
  return {{"GUID", cGuid()},
          {"Original database", cSource_Db()},
          {"Data created", cCreate_date()},
          {"Created by", cCreate_user()},
          {"Data last modification", cModify_date()},
          {"Modified by", cModify_user()}};
}

// With a value, stores it and then reads the field back, so the result is what the table holds. If
// the write was not allowed or failed, that is the old text.
std::string TADMIN::textField(const char* field, const std::string* value)
{
  WorkArea* a = area();
  if (!a)
    return {};
  if (value && writable() && onRow())
    locked(1, [&](WorkArea& w) { return w.putString(field, codepage::ansiToOem(*value)).isOk() && w.commit().isOk(); });
  return codepage::oemToAnsi(xbase_text::trim(a->getString(field)));
}

// Works as textField does, with an empty date returned as empty text.
std::string TADMIN::dateField(const char* field, const XDate* value)
{
  WorkArea* a = area();
  if (!a)
    return {};
  if (value && writable() && onRow())
    locked(1, [&](WorkArea& w) { return w.putDate(field, *value).isOk() && w.commit().isOk(); });
  const XDate d = a->getDate(field);
  return d.isEmpty() ? std::string() : d.text();
}

std::string TADMIN::cSource_Db(const std::string* value) { return textField("SOURCE_DB", value); }
std::string TADMIN::cModify_user(const std::string* value) { return textField("MOD_USER", value); }
std::string TADMIN::cCreate_user(const std::string* value) { return textField("CREAT_USER", value); }
std::string TADMIN::cModify_date(const XDate* value) { return dateField("MOD_DATE", value); }
std::string TADMIN::cCreate_date(const XDate* value) { return dateField("CREAT_DATE", value); }

// A row found without an identifier gets one on reading, provided the table is writable; otherwise
// the blank is returned.
std::string TADMIN::cGuid(const std::string* value)
{
  WorkArea* a = area();
  if (!a)
    return {};
  if (!value && onRow() && writable() && xbase_text::trim(a->getString("GUID")).empty()) {
    const std::string fresh = GETGUID();
    return textField("GUID", &fresh);
  }
  return textField("GUID", value);
}

// Gives 0 for a read-only table whatever is stored, and for the older layouts. A value is stored
// only when the access level is 0; other users get the present mark back.
int TADMIN::nNDFFQual(const int* value)
{
  WorkArea* a = area();
  if (!a || lReadOnly || a->fieldIndex("NDFF_QUAL") < 0 || a->fields()[a->fieldIndex("NDFF_QUAL")].type != 'N')
    return 0;
  const ACCESS* access = OACCESS();
  if (value && onRow() && access && access->nLevel == 0)
    locked(1, [&](WorkArea& w) { return w.putDouble("NDFF_QUAL", *value).isOk() && w.commit().isOk(); });
  return static_cast<int>(a->getDouble("NDFF_QUAL"));
}

// Appending leaves MOD_DATE empty, so a new row counts as changed only after a later stamp.
bool TADMIN::lChanged()
{
  WorkArea* a = area();
  return a && onRow() && !a->getDate("MOD_DATE").isEmpty();
}

std::string TADMIN::GetUser()
{
  WorkArea* a = area();
  return a ? xbase_text::trim(a->getString("MOD_USER")) : std::string();
}

// A blank name is ignored, so it cannot wipe the editor already stored.
void TADMIN::SetUser(const std::string& name)
{
  if (writable() && onRow() && !xbase_text::trim(name).empty())
    area()->putString("MOD_USER", codepage::ansiToOem(name));
}
