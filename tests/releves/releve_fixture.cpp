/*
 * Writes a small relevé database with predictable contents, opens it and installs the global
 * objects that point to it. Environment does this in order: settings, dictionary, tables, list
 * entry, selection; its destructor clears the pointers again. The field list is shared by the
 * header table and its dictionary, so the two stay in step. widenTable rebuilds a closed table
 * with one more field.
 */
#include "releve_fixture.h"

#include <cstdio>
#include <filesystem>

#include "foundation/tables/index_def.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"

namespace releve_fixture {

namespace {

// Gives 36 fields: six named ones, fillers X7 to X35, and REMARKS last. Field number n is at index
// n - 1, so REMARKS is written as index 35; adding or moving a field shifts the indexes in
// writeTables and the cases in headerDictionary.
std::vector<DbfField> headerFields()
{
  std::vector<DbfField> f = {{"RELEVE_NR", 'N', 6, 0}, {"AUTHOR", 'C', 20, 0},    {"DATE", 'D', 8, 0},
                             {"ALTITUDE", 'N', 4, 0},  {"SURFACE", 'N', 6, 1},    {"COVERSCALE", 'C', 2, 0}};
  for (int n = 7; n <= 35; ++n)
    f.push_back({"X" + std::to_string(n), 'C', 1, 0});
  f.push_back({"REMARKS", 'C', 56, 0});
  return f;
}

std::unique_ptr<WorkArea> create(const std::string& path, const std::vector<DbfField>& fields)
{
  // An index left by the table this one replaces would not match it.
  std::remove(paths::replaceExtension(path, ".cdx").c_str());
  WorkArea::create(path, fields);
  TableStatus status;
  return WorkArea::open(path, "fixture_fill", {false, false}, status);
}

// Slots not set here keep their default value. Form position 0 also turns on the logical value in
// slot 17, which is how the fields without a place on the form are marked.
DictEntry entry(const DbfField& field, const std::string& caption, int formPosition, bool mandatory = false)
{
  DictEntry e(18);
  e[0] = XbValue::number(2);
  e[1] = XbValue::text(field.name);
  e[2] = XbValue::text(std::string(1, field.type));
  e[3] = XbValue::number(field.length);
  e[4] = XbValue::number(field.decimals);
  e[5] = XbValue::text(field.type == 'N' && field.name == "SURFACE" ? "99999.9" : "");
  e[11] = XbValue::text(caption);
  e[14] = XbValue::number(0);
  e[15] = XbValue::logical(mandatory);
  e[16] = XbValue::number(formPosition);
  e[17] = XbValue::logical(formPosition == 0);
  return e;
}

} // namespace

void writeTables(const std::string& folder, int releves, int species)
{
  std::filesystem::create_directories(folder);
  auto hab = create(folder + "qdhabita.dbf", headerFields());
  for (int n = 1; n <= releves; ++n) {
    hab->appendBlank();
    hab->putDouble(0, n);
    // The remainder makes relevé 1 "Author B" and relevé 5 "Author A", so author order differs
    // from number order.
    hab->putString(1, std::string("Author ") + char('A' + n % 5));
    // The remainder keeps the value within the four digits of ALTITUDE: relevé 28 gives 1036,
    // stored as 36.
    hab->putDouble(3, (n * 37) % 1000);
    hab->putDouble(4, n * 1.5);
    hab->putString(5, "01");
    if (n == 2)
      hab->putString(35, "First part of the remarks, fifty-six characters long..");
  }
  hab->close();
  auto abu = create(folder + "qdabund.dbf", {{"RELEVE_NR", 'N', 6, 0},
                                             {"SPECIES_NR", 'N', 5, 0},
                                             {"COVER_CODE", 'C', 2, 0},
                                             {"LAYER", 'N', 1, 0},
                                             {"_ORIG_NAME", 'C', 30, 0}});
  // Writes releves * species records. Species s = 4 becomes number 104 with cover "4" and layer 1;
  // s = 5 becomes 105 with cover "0" and layer 2.
  for (int n = 1; n <= releves; ++n)
    for (int s = 1; s <= species; ++s) {
      abu->appendBlank();
      abu->putDouble(0, n);
      abu->putDouble(1, 100 + s);
      abu->putString(2, std::to_string(s % 5));
      abu->putDouble(3, s % 3);
      abu->putString(4, "Species " + std::to_string(s));
    }
  abu->close();
  auto rem = create(folder + "remarks.dbf", {{"RELEVE_NR", 'N', 6, 0}, {"REMARKS", 'C', 25, 0}});
  // The continuation belongs to relevé 2, so it is left out when there is no such relevé. The
  // table itself is still made, because openTables needs all three.
  if (releves >= 2) {
    rem->appendBlank();
    rem->putDouble(0, 2);
    rem->putString(1, " and the rest.");
  }
  rem->close();
}

// Stops at the first table that fails; those opened before it stay open until the caller closes
// them.
bool openTables(const std::string& folder)
{
  const struct
  {
    const char* table;
    const char* alias;
  } tables[] = {{"qdhabita", "hab"}, {"qdabund", "abu"}, {"remarks", "rem"}};
  for (const auto& t : tables)
    if (!OPENDBASE(folder + t.table, t.alias, true, true, false, false, releveIndexDefs(t.table, folder + t.table)))
      return false;
  return true;
}

DictGroup headerDictionary()
{
  const auto fields = headerFields();
  DictGroup group;
  for (size_t i = 0; i < fields.size(); ++i) {
    // Counts from 1 to match the field numbers. The form position is separate: Cover scale is
    // field 6 but second on the form, ahead of Author, which is field 2.
    const int n = static_cast<int>(i) + 1;
    const DbfField& f = fields[i];
    switch (n) {
    case 1: group.push_back(entry(f, "Releve number", 1, true)); break;
    case 2: group.push_back(entry(f, "Author", 3)); break;
    case 4: group.push_back(entry(f, "Altitude", 4)); break;
    case 5: group.push_back(entry(f, "Surface", 5)); break;
    case 6: group.push_back(entry(f, "Cover scale", 2, true)); break;
    case 36: group.push_back(entry(f, "Remarks", 6)); break;
    default: group.push_back(entry(f, f.name, 0)); break;
    }
  }
  return group;
}

} // namespace releve_fixture

namespace releve_fixture {

// The tables must exist before they are opened, and the access and global objects are installed
// before the selection is created.
Environment::Environment(const std::string& root, int releves, int species) : access(root)
{
  retryTiming() = {1, 1, 1, 1};
  access.cLocQdDir = root + "DATA/";
  access.cRemQdDir = access.cLocQdDir;
  access.cIniFile = root + "quadrell.ini";
  access.nLevel = 1;
  setOACCESS(&access);
  global.cTempDir = root + "tmp/";
  std::filesystem::create_directories(global.cTempDir);
  // The header dictionary goes at index 1, behind an empty group at index 0.
  global.aDict = {DictGroup(), headerDictionary()};
  setOGLOBAL(&global);
  folder = access.cLocQdDir + "Heide/";
  writeTables(folder, releves, species);
  openTables(folder);
  DbEntry db;
  db.name = "Heide";
  db.folder = folder;
  db.speciesList = "Flora";
  global.aDbfSels = {db};
  selection = std::make_unique<SELECTION>();
  setOSELECT(selection.get());
}

// The body clears the installed pointers first, since the objects they point to are members and
// are destroyed right after it.
Environment::~Environment()
{
  setOSELECT(nullptr);
  Workspace::instance().closeAll();
  setOACCESS(nullptr);
  setOGLOBAL(nullptr);
  retryTiming() = {};
}

// Copies into a second file, "wider.dbf", and swaps it in at the end, so an error returned along
// the way leaves the original table in place.
std::string widenTable(const std::string& folder, const std::string& name, const DbfField& field,
                       const std::function<void(WorkArea& record)>& fill)
{
  const std::string table = folder + name + ".dbf";
  const std::string wider = folder + "wider.dbf";
  {
    TableStatus status;
    auto old = WorkArea::open(table, "old", {false, true}, status);
    if (!old)
      return status.message();
    std::vector<DbfField> fields = old->fields();
    fields.push_back(field);
    if (TableStatus made = WorkArea::create(wider, fields); !made.isOk())
      return made.message();
    auto fresh = WorkArea::open(wider, "wider", {false, false}, status);
    if (!fresh)
      return status.message();
    for (old->goTop(); !old->eof(); old->skip()) {
      if (TableStatus added = fresh->appendBlank(); !added.isOk())
        return added.message();
      // The new field comes last, so old and new indexes agree. Values travel as text whatever
      // their type, and the added field stays blank unless `fill` sets it.
      for (size_t i = 0; i < old->fields().size(); ++i)
        fresh->putString(static_cast<int>(i), old->getString(static_cast<int>(i)));
      if (fill)
        fill(*fresh);
    }
    // Checked before the swap, so a copy that could not be completed does not replace the table.
    if (TableStatus closed = fresh->close(); !closed.isOk())
      return closed.message();
  }
  // Both handles went out of scope with the block above, before the file is replaced. The index
  // described the old file, and removing one that does not exist is no error.
  std::filesystem::rename(wider, table);
  std::filesystem::remove(folder + name + ".cdx");
  return {};
}

} // namespace releve_fixture
