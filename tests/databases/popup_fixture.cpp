/*
 * Builds a temporary popup folder of DBF tables for each test and fills the global object to match
 * it. Both constructors write their tables to disk and close them again, so that the editors open
 * the files themselves. The shared state is env.global: aFiles and aDict are kept in step by table
 * number, table n standing at index n - 1, while reloadPopups raises a counter that tests can
 * read. The dictionary fixture goes further and loads aDict from its own files through that
 * callback. Both destructors close the work areas before the folder object goes.
 */
#include "popup_fixture.h"

#include <filesystem>
#include <tuple>

#include "databases/popup_editor.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/ui.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_value.h"

namespace fs = std::filesystem;

namespace {

// The first five fields follow definition positions 1 to 5, because writeDictionary fills them by
// position. The last three, from FIELD_SHRT on, are not in the shorter table that makeDictionary
// creates.
const std::vector<DbfField> kDictionaryFields = {
    {"FILE_NR", 'N', 2, 0},    {"FIELD_NAME", 'C', 10, 0}, {"FIELD_TYPE", 'C', 1, 0},  {"FIELD_LEN", 'N', 3, 0},
    {"FIELD_DEC", 'N', 2, 0},  {"FIELD_PICT", 'C', 20, 0}, {"FIELD_DPIC", 'C', 20, 0}, {"FIELD_VALI", 'C', 80, 0},
    {"FIELD_WHEN", 'C', 60, 0}, {"FIELD_DEF", 'C', 60, 0},  {"FIELD_CALC", 'C', 60, 0}, {"FIELD_DESC", 'C', 40, 0},
    {"FIELD_MENU", 'C', 14, 0}, {"FIELD_SHRT", 'C', 10, 0}, {"FIELD_LIST", 'N', 2, 0},  {"FIELD_OBLI", 'L', 1, 0}};

// A definition with its edit picture (6), check (8) and caption (12).
DictEntry definition(int table, const std::string& name, char type, int length, int decimals,
                     const std::string& caption, const std::string& check = {})
{
  DictEntry e = makeDef(table, name, type, length, decimals);
  // The positions above count from 1, so caption 12 is element 11 and needs a size of 12 before it
  // can be assigned.
  e.resize(12);
  e[5] = XbValue::text("");
  if (!check.empty())
    e[7] = XbValue::text(check);
  e[11] = XbValue::text(caption);
  return e;
}

} // namespace

PopupEditing::PopupEditing() : env(dir.path(), testDictionary())
{
  retryTiming() = {1, 1, 1, 1};
  popup = env.access.cPopUpDir;
  // Rows 1 to 4 of the popup files describe the relevé tables.
  for (int i = 1; i <= 4; ++i) {
    // A row is appended, so its index follows from the order of the calls: table 1 lands at index
    // 0.
    env.global.aFiles.push_back(fileRow(i, popup + "table" + std::to_string(i), "Table", false));
    // The first pass brings aDict to a single group; each later pass adds an empty one, so tables
    // 2 to 4 have no definitions here.
    env.global.aDict.resize(static_cast<size_t>(i));
  }
  // The add calls must run in ascending table number without gaps: table 5 becomes the fifth row
  // of aFiles, and a lower number afterwards would cut groups off aDict.
  add({5, "qdrefenc", "References", false, {{"REFERENCE", 'C', 6, 0}, {"AUTHOR", 'C', 20, 0}},
       {{"R1", "Jansen"}, {"R2", "Bakker"}, {"R3", "Visser"}}});
  // Each row holds up to two codes of four columns each. Scale 01 has r (mean 0.1, range 0 to 1)
  // and + (mean 0.5, range 1 to 2); scale 02 leaves its second set blank.
  add({6, "qdscale", "Cover scales", true,
       {{"SCALE", 'C', 2, 0}, {"NAME", 'C', 20, 0}, {"IDENTITY", 'C', 5, 0}, {"SCH1", 'C', 2, 0},
        {"MEAN1", 'N', 4, 1}, {"MIN1", 'N', 3, 0}, {"MAX1", 'N', 3, 0}, {"SCH2", 'C', 2, 0},
        {"MEAN2", 'N', 4, 1}, {"MIN2", 'N', 3, 0}, {"MAX2", 'N', 3, 0}},
       {{"01", "Two codes", "", "r", "0.1", "0", "1", "+", "0.5", "1", "2"},
        {"02", "One code", "", "1", "2.5", "0", "5", "", "", "", ""}}});
  add({7, "wncodes", "Observers", true, {{"CODE", 'C', 3, 0}, {"NAME", 'C', 30, 0}, {"ACTIVE", 'L', 1, 0}},
       {{"001", "Jansen, P.", "T"}, {"002", "Bakker, A.", "F"}, {"003", "Visser, K.", "T"}}});
  // Index 6 is table 7 and exists only after the add above has resized aDict. ACTIVE gets no
  // definition.
  env.global.aDict[6] = {definition(7, "CODE", 'C', 3, 0, "Observer code", "CHECK_CODE()"),
                         definition(7, "NAME", 'C', 30, 0, "Observer")};
  // This callback only counts; aDict and aFiles stay as the constructor filled them.
  env.global.reloadPopups = [this] { ++reloads; };
  makeDictionary();
}

PopupEditing::~PopupEditing()
{
  // The dialog hooks live outside the fixture, so a lambda left by one test would otherwise still
  // be there in the next, pointing at dead objects.
  popupEditorDialog() = {};
  // The body runs before the members are destroyed, so the tables are closed while the folder
  // object still exists.
  Workspace::instance().closeAll();
}

PopupRow PopupEditing::fileRow(int nr, const std::string& path, const std::string& title, bool loaded)
{
  return {XbValue::number(nr), XbValue::text(path), XbValue::text(title), XbValue::number(1),
          XbValue::logical(true), XbValue::number(loaded ? 1 : 0), XbValue::logical(true)};
}

void PopupEditing::add(const ListTable& t)
{
  const std::string base = popup + t.file;
  auto area = createAndOpen(base + ".dbf", t.fields);
  for (const auto& row : t.rows) {
    // Each row is appended blank and then filled from the left; a row shorter than the field list
    // leaves the remaining fields blank.
    area->appendBlank();
    for (size_t i = 0; i < row.size(); ++i)
      area->putString(static_cast<int>(i), row[i]);
  }
  area->close();
  env.global.aFiles.push_back(fileRow(t.tableNr, base, t.title, t.loaded));
  // Gives the new table an empty definition group at index tableNr - 1.
  env.global.aDict.resize(static_cast<size_t>(t.tableNr));
}

// dbasedic with two header definitions and one of another table.
void PopupEditing::makeDictionary()
{
  std::vector<DbfField> fields = {{"FILE_NR", 'N', 2, 0},  {"FIELD_NAME", 'C', 10, 0}, {"FIELD_TYPE", 'C', 1, 0},
                                  {"FIELD_LEN", 'N', 3, 0}, {"FIELD_DEC", 'N', 2, 0},  {"FIELD_PICT", 'C', 20, 0},
                                  {"FIELD_DPIC", 'C', 20, 0}, {"FIELD_VALI", 'C', 80, 0}, {"FIELD_WHEN", 'C', 60, 0},
                                  {"FIELD_DEF", 'C', 60, 0},  {"FIELD_CALC", 'C', 60, 0}, {"FIELD_DESC", 'C', 40, 0},
                                  {"FIELD_MENU", 'C', 14, 0}};
  // Removing a file that does not exist is no error here, so this works with or without an earlier
  // dbasedic.
  fs::remove(popup + "dbasedic.dbf");
  auto dic = createAndOpen(popup + "dbasedic.dbf", fields);
  for (const auto& [nr, name, desc, menu] :
       {std::tuple<int, const char*, const char*, const char*>{1, "RELEVE_NR", "Releve number", "Rel.nr"},
        {2, "ALTITUDE", "Altitude (m)", "Alt."},
        {2, "SOIL", "Soil type", "Soil"}}) {
    // Only the number, name and two captions are written; type, length and the other fields stay
    // blank.
    dic->appendBlank();
    dic->putDouble("FILE_NR", nr);
    dic->putString("FIELD_NAME", name);
    dic->putString("FIELD_DESC", desc);
    dic->putString("FIELD_MENU", menu);
  }
  dic->close();
}

std::vector<std::string> PopupEditing::column(const std::string& file, int field)
{
  std::vector<std::string> values;
  TableStatus status;
  auto area = WorkArea::open(popup + file + ".dbf", "look", {true, true}, status);
  // Character fields are padded with blanks to their width: "R1" in a field of 6 is stored with
  // four blanks behind it, which trimRight takes off.
  for (area->goTop(); !area->eof(); area->skip())
    values.push_back(xbase_text::trimRight(area->getString(field)));
  return values;
}

DictionaryEditing::DictionaryEditing() : env(dir.path(), testDictionary(1))
{
  retryTiming() = {1, 1, 1, 1};
  popup = env.access.cPopUpDir;
  writeDictionary(kDictionaryFields);
  auto files = createAndOpen(popup + "files.dbf", {{"TABLE_NR", 'N', 2, 0}, {"FILE_NAME", 'C', 8, 0},
                                                   {"FILE_TITLE", 'C', 30, 0}, {"FILE_ORDER", 'N', 1, 0},
                                                   {"FILE_MRU", 'L', 1, 0}, {"ARRAY_POS", 'N', 2, 0},
                                                   {"FILE_LOCAL", 'L', 1, 0}});
  for (const char* name : {"qdadmin", "qdhabita", "qdabund", "remarks"}) {
    files->appendBlank();
    // The record number serves as table number, so the order of the names above decides it:
    // qdadmin is 1, remarks is 4.
    files->putDouble("TABLE_NR", files->recno());
    files->putString("FILE_NAME", name);
  }
  files->close();
  env.global.reloadPopups = [this] {
    ++reloads;
    SilentMeter meter;
    env.global.ReadDictionary(meter);
  };
  // The first load goes through the same callback the editors use; the counter is then set back so
  // that tests see only their own reloads.
  env.global.reloadPopups();
  reloads = 0;
}

DictionaryEditing::~DictionaryEditing() { Workspace::instance().closeAll(); }

void DictionaryEditing::writeDictionary(const std::vector<DbfField>& fields, const std::string& shortColumn)
{
  // Open tables would still refer to the files removed below, so every work area is closed,
  // including any the calling test had open.
  Workspace::instance().closeAll();
  fs::remove(popup + "dbasedic.dbf");
  fs::remove(popup + "dbasedic.cdx");
  const DbDictionary d = testDictionary(1);
  auto dic = createAndOpen(popup + "dbasedic.dbf", fields);
  // GUID is written ahead of the groups of testDictionary, as the one definition of table 1.
  const DictGroup provenance = {makeDef(1, "GUID", 'C', 38)};
  for (const DictGroup* group : {&provenance, &d.header, &d.species, &d.remarks}) {
    for (const DictEntry& def : *group) {
      dic->appendBlank();
      // Definition positions count from 1 and table fields from 0: the name at position 2 goes to
      // field 1. Any field list passed in must therefore start with the same five fields.
      for (int pos = 1; pos <= 5; ++pos) {
        const XbValue& v = dict::at(def, pos);
        dic->putString(pos - 1, v.isText() ? v.asText() : std::to_string(static_cast<int>(v.asNumber())));
      }
      dic->putString("FIELD_DESC", "Caption " + dict::at(def, 2).asText());
      if (!shortColumn.empty())
        dic->putString(shortColumn, "S " + dict::at(def, 2).asText());
    }
  }
  dic->close();
}

const DictEntry* DictionaryEditing::header(const std::string& name) const
{
  // The pointer leads into aDict itself, so it must not be kept across a reload.
  for (const DictEntry& def : env.global.aDict[dict::kHeaderGroup - 1])
    if (xbase_text::trim(dict::at(def, dict::kFieldName).asText()) == name)
      return &def;
  return nullptr;
}

DictionaryItem DictionaryEditing::item(const std::string& name, const std::string& type, int length, int decimals)
{
  DictionaryItem i;
  // CLEAR comes first because it resets the entry; the four values set afterwards remain.
  CLEAR(i);
  i.name = name;
  i.type = type;
  i.length = length;
  i.decimals = decimals;
  return i;
}
