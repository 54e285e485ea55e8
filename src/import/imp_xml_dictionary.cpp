/*
 * Settles which species list and database dictionary an XML import uses, and makes them when they
 * are new. Dialog takes the names from the file and lets the user change or confirm them.
 * checkTemplate must run before useDictionary, because it examines the file's template only while
 * the dictionary folder does not exist yet. useDictionary then creates that folder and fills its
 * tables from the template, and SaveAttributes writes both names into the database's settings and
 * opens it again. The steps share cSpeciesList and cDictionary, where an empty cDictionary stands
 * for the default dictionary in the popup folder.
 */
#include "import/imp_xml.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "databases/exclusive_use.h"
#include "foundation/settings/access.h"
#include "foundation/tables/db_settings.h"
#include "foundation/dictionary/dictionary_types.h"
#include "foundation/dictionary/dictionary_validators.h"
#include "foundation/settings/global.h"
#include "foundation/ui/name_checks.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/import_session.h"
#include "import/extenddbase.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/browse.h"
#include "species/flora.h"

namespace fs = std::filesystem;

namespace {

// The tables of the template, as their elements name them, in filling order.
constexpr const char* kTemplateTables[] = {"files", "dbasedic"};
// The tables a new dictionary folder starts from, copied from the popup folder.
constexpr const char* kDictionaryFiles[] = {"dbasedic.dbf", "files.dbf", "qdscale.dbf"};
// Position of the table name in a files record.
constexpr int kFileName = 2;

std::string lower(const std::string& text) { return codepage::lower(text); }

// Names are compared without regard to case or surrounding blanks, so "Flora " and "FLORA" are one
// list and no second one is made.
bool sameName(const std::string& a, const std::string& b)
{
  return codepage::upper(xbase_text::trim(a)) == codepage::upper(xbase_text::trim(b));
}

bool among(const std::vector<std::string>& names, const std::string& name)
{
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return sameName(n, name); });
}

// Without access settings the path is built from an empty text, so callers get a result in either
// case.
std::string popupFolder()
{
  const ACCESS* access = OACCESS();
  return paths::withSlash(paths::fromDos(access ? access->cPopUpDir : std::string()));
}

// A name that becomes a folder below the popup or species-list folder.
bool validFolderName(const std::string& name)
{
  return VALIDFILENAME(name) && VALIDFOLDERNAME(name);
}

// A table name of a files record: a plain file name that stays inside the dictionary folder.
bool plainTableName(const std::string& name)
{
  // Dots and slashes are not among the accepted characters, so "veg.dbf" or a path is refused, as
  // is a name longer than 32 characters. The cast is needed because isalnum is undefined for
  // negative values, which accented characters can have.
  const std::string trimmed = xbase_text::trim(name);
  return !trimmed.empty() && trimmed.size() <= 32 && std::all_of(trimmed.begin(), trimmed.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
}

// The values of the template's <record lines for `table`, each in file order.
std::vector<std::vector<std::string>> templateRecords(const std::vector<std::string>& lines, const std::string& table)
{
  std::vector<std::vector<std::string>> records;
  const auto start = std::find(lines.begin(), lines.end(), "<Template>");
  bool inside = false;
  for (auto it = start; it != lines.end() && *it != "</Template>"; ++it) {
    const std::string tag = lower(*it);
    if (tag == "<" + table + ">")
      inside = true;
    else if (tag == "</" + table + ">")
      inside = false;
    else if (inside && it->rfind("<record", 0) == 0) {
      std::vector<std::string> values;
      for (const auto& [name, value] : TXmlParser::GetAttrData(*it))
        values.push_back(value);
      records.push_back(std::move(values));
    }
  }
  return records;
}

// Positions count from 1, as the dictionary's field constants do: at(values, 2) is values[1]. A
// position outside the record gives an empty text, so short records need no test by the caller.
std::string at(const std::vector<std::string>& values, int pos)
{
  return pos >= 1 && pos <= static_cast<int>(values.size()) ? values[static_cast<size_t>(pos - 1)] : std::string();
}

// A dictionary row of the file: its field definition and its expression texts.
bool plainEntry(const std::vector<std::string>& values, size_t fieldNr, std::string& refusal)
{
  const std::string type = xbase_text::trim(at(values, dict::kFieldType));
  // The '?' only fills the place of a missing type; the test on the type's size below refuses such
  // a row anyway.
  const DbfField field{codepage::upper(xbase_text::trim(at(values, dict::kFieldName))), type.empty() ? '?' : type[0],
                       static_cast<int>(xbase_text::val(at(values, dict::kFieldLen))),
                       static_cast<int>(xbase_text::val(at(values, dict::kFieldDec)))};
  if (type.size() != 1 || !imp_xml::plainField(field, true)) {
    refusal = "The XML file defines a field that cannot be added: '" + at(values, dict::kFieldName) + "'";
    return false;
  }
  // Each expression is compiled once just to see whether it is usable; the result is not kept. The
  // text is OEM in the file and is converted to ANSI for the compiler and the message.
  for (int pos = dict::kValidator; pos <= dict::kLastExpression; ++pos) {
    const std::string text = xbase_text::trim(at(values, pos));
    if (text.empty())
      continue;
    const XbExpression block = compileDictionaryExpression(codepage::oemToAnsi(text), pos, fieldNr);
    if (!block.isValid()) {
      refusal = "The XML file holds an expression that cannot be used: '" + codepage::oemToAnsi(text) + "'";
      return false;
    }
  }
  return true;
}

// Puts a value of the file into a field by the field's type.
void putValue(WorkArea& table, int field, const std::string& value)
{
  // Text and memo values go in without conversion, unlike in plainEntry, which converts them only
  // for compiling.
  switch (table.fields()[static_cast<size_t>(field)].type) {
  case 'N':
  case 'F':
    // A number its field cannot hold is logged and left empty.
    if (const TableStatus put = table.putDouble(field, xbase_text::val(value)); !put)
      ImportSession::log("", put.message());
    break;
  // Only the exact text "true" stores true.
  case 'L': table.putBool(field, value == "true"); break;
  case 'M': table.putMemo(field, value); break;
  default: table.putString(field, value); break;
  }
}

} // namespace

namespace imp_xml {

// Checks the names and asks for confirmation where something would be created or updated. `choice`
// gets the trimmed names only at the very end, so a refusal leaves it as it was. Every question is
// preset to No.
bool acceptChoice(XmlImportChoice& choice)
{
  const std::string list = xbase_text::trimRight(choice.speciesList);
  const std::string dictionary = xbase_text::trimRight(choice.dictionary);
  // The names from the file are checked along with those chosen, so an unusable name in the file
  // refuses the choice even when the user has picked another.
  for (const std::string& name : {list, dictionary, choice.fileSpeciesList, choice.fileDictionary})
    if (!validFolderName(name))
      return false;
  const bool listKnown = among(choice.speciesLists, list);
  if (!listKnown &&
      !ui().yesNo("Are you sure you want to create a new species list called '" + list + "'?", Preset::No))
    return false;
  if (listKnown && choice.updateSpeciesList &&
      !ui().yesNo("Are you sure you want to update the species list '" + list + "'?", Preset::No))
    return false;
  if (!among(choice.dictionaries, dictionary) &&
      !ui().yesNo("Are you sure you want to create a new database dictionary called '" + dictionary + "'?",
                  Preset::No))
    return false;
  // The update question applies only when the chosen dictionary is the file's own. A different
  // known dictionary is accepted without a question.
  if (sameName(dictionary, choice.fileDictionary) && choice.updatePopupLists &&
      !ui().yesNo("Are you sure you want to update the database dictionary '" + dictionary + "'?", Preset::No))
    return false;
  choice.speciesList = list;
  choice.dictionary = dictionary;
  return true;
}

} // namespace imp_xml

// Offers the file's names as the first choice, together with the lists and dictionaries already
// there. An installed dialog decides alone; without one acceptChoice asks the questions. The
// parser's own names and options change only after acceptance, so a cancel leaves them untouched.
bool TXmlParser::Dialog()
{
  XmlImportChoice choice;
  choice.fileSpeciesList = cSpeciesList;
  choice.fileDictionary = lower(cDictionary) == "default" ? imp_xml::kDefaultDictionary : cDictionary;
  choice.speciesList = choice.fileSpeciesList;
  choice.dictionary = choice.fileDictionary;
  if (const FLORA* flora = OFLORA())
    choice.speciesLists = flora->aFloras;
  choice.dictionaries = {imp_xml::kDefaultDictionary};
  // Empty entries are left out, as the default dictionary is already first in the list under its
  // own name.
  if (const GLOBAL* g = OGLOBAL())
    for (const std::string& name : g->aDictDirs)
      if (!name.empty())
        choice.dictionaries.push_back(name);
  const bool accepted = imp_xml::importDialog() ? imp_xml::importDialog()(choice) : imp_xml::acceptChoice(choice);
  if (!accepted)
    return false;
  cSpeciesList = choice.speciesList;
  // A name beginning with "default" means the default dictionary.
  cDictionary = lower(choice.dictionary).rfind("default", 0) == 0 ? std::string() : choice.dictionary;
  lUpdateSpeciesList = choice.updateSpeciesList;
  lUpdatePopupLists = choice.updatePopupLists;
  lImportReleveData = choice.importReleveData;
  return true;
}

// The default dictionary lives in the popup folder itself, any other in a folder of its name below
// it.
std::string TXmlParser::dictionaryFolder() const
{
  return cDictionary.empty() ? popupFolder() : popupFolder() + paths::withSlash(paths::fromDos(cDictionary));
}

// Tests every table name and dictionary row of the template before anything is created on disk.
// The first problem found is shown to the user and ends the check with false.
bool TXmlParser::checkTemplate() const
{
  // Only a dictionary made from the file takes the template.
  if (cDictionary.empty() || paths::isDir(paths::withoutSlash(dictionaryFolder())))
    return true;
  std::string refusal;
  for (const auto& values : templateRecords(m_lines, "files"))
    if (!plainTableName(at(values, kFileName))) {
      refusal = "The XML file names a table that cannot be used: '" + at(values, kFileName) + "'";
      break;
    }
  size_t fieldNr = 0;
  long group = -1;
  for (const auto& values : templateRecords(m_lines, "dbasedic")) {
    if (!refusal.empty())
      break;
    // Validators are told the field's number within its group.
    const long file = static_cast<long>(xbase_text::val(at(values, dict::kFileNr)));
    // Rows with file numbers 1, 1, 2 get the field numbers 1, 2, 1. Only neighbouring rows form a
    // group, so a file number that returns later starts at 1 again.
    fieldNr = file == group ? fieldNr + 1 : 1;
    group = file;
    // The returned value is not needed: a refused row leaves its reason in `refusal`, which stops
    // the loop at the next row.
    plainEntry(values, fieldNr, refusal);
  }
  if (refusal.empty())
    return true;
  ui().stop(refusal);
  return false;
}

// For a known list the spelling of aFloras replaces the one from the file or dialog. A new list is
// created, then scanned for, then set, and a failure to create or set it gives false.
bool TXmlParser::useSpeciesList()
{
  FLORA* flora = OFLORA();
  if (!flora)
    return false;
  const auto known = std::find_if(flora->aFloras.begin(), flora->aFloras.end(),
                                  [&](const std::string& name) { return sameName(name, cSpeciesList); });
  if (known != flora->aFloras.end()) {
    cSpeciesList = *known;
    return true;
  }
  if (!flora->CreateList(cSpeciesList))
    return false;
  flora->Scan();
  return flora->Set(cSpeciesList, true);
}

void TXmlParser::useDictionary()
{
  GLOBAL* g = OGLOBAL();
  if (cDictionary.empty() || !g)
    return;
  const auto known = std::find_if(g->aDictDirs.begin(), g->aDictDirs.end(),
                                  [&](const std::string& name) { return sameName(name, cDictionary); });
  // An empty entry in aDictDirs does not count as a match, since an empty cDictionary would mean
  // the default dictionary.
  if (known != g->aDictDirs.end() && !known->empty()) {
    cDictionary = *known;
    return;
  }
  const std::string folder = dictionaryFolder();
  const std::string onDisk = paths::toDisk(paths::withoutSlash(folder));
  // A folder that is there but not in aDictDirs is used as it stands. checkTemplate passes over
  // the template in the same case, so the tables must not be filled from it here.
  if (paths::isDir(onDisk))
    return;
  std::error_code error;
  fs::create_directories(onDisk, error);
  if (error || !paths::isDir(onDisk)) {
    ui().stop("Unable to create the directory " + paths::asOnDisk(folder));
    // With the name cleared, the import goes on with the default dictionary.
    cDictionary.clear();
    return;
  }
  // The tables are copied first because FillDictionary needs existing tables, whose structure it
  // keeps. qdscale gets no rows from the template and remains the popup folder's copy.
  for (const char* file : kDictionaryFiles)
    fs::copy_file(paths::resolve(popupFolder() + file), paths::toDisk(folder + file), fs::copy_options::overwrite_existing,
                  error);
  ui().waitMessage("Updating dictionary...", "", [&](WaitMessage&) { FillDictionary(folder); });
  // The directories are read again before SetDict, so the new folder is listed by the time it is
  // selected.
  g->ReadDictDirs();
  g->SetDict(cDictionary);
}

// Replaces the rows of the copied tables with those of the template. Table and template are
// matched by position, so the first value of a record goes into the table's first field.
void TXmlParser::FillDictionary(const std::string& folder)
{
  for (const char* name : kTemplateTables) {
    // A table the file gives no rows for keeps the rows of the copy.
    const std::vector<std::vector<std::string>> records = templateRecords(m_lines, name);
    TableStatus status;
    auto table = records.empty() ? nullptr : WorkArea::open(folder + name + ".dbf", name, {false, false}, status);
    if (!table)
      continue;
    // Comes only after the table is known to be open and to have new rows; earlier, a table
    // without template rows would lose those of the copy.
    table->zap();
    const int fields = static_cast<int>(table->fields().size());
    for (const auto& values : records) {
      table->appendBlank();
      // Values go into the fields by position; values beyond the fields are dropped.
      for (int i = 0; i < fields && i < static_cast<int>(values.size()); ++i)
        putValue(*table, i, values[static_cast<size_t>(i)]);
    }
    table->commit();
    table->close();
  }
}

// Needs an open database and final names, so the species list and dictionary have to be settled
// before. True means that the header table is open again at the end.
bool TXmlParser::SaveAttributes()
{
  GLOBAL* g = OGLOBAL();
  if (!g || g->aDbfSels.empty())
    return false;
  DbEntry entry = g->aDbfSels.front();
  DbSettings settings;
  // When the stored settings cannot be read, they are rebuilt from the database's entry, so its
  // ranges and map are kept when the two names are written.
  if (!readDbSettings(entry.folder, settings))
    settings = {entry.speciesList, entry.rangeMin, entry.rangeMax, entry.firstReleve, entry.lastReleve, entry.map, ""};
  settings.speciesList = cSpeciesList;
  settings.dictionary = cDictionary;
  if (!writeDbSettings(entry.folder, settings)) {
    ui().alert("Unable to write the settings of the database " + codepage::upper(entry.name));
    return false;
  }
  entry.speciesList = cSpeciesList;
  entry.dictionary = cDictionary;
  // The list of known databases holds its own entries, so they are brought up to date along with
  // the copy used for reopening.
  for (DbEntry& known : g->aDbfNames)
    if (known.folder == entry.folder) {
      known.speciesList = cSpeciesList;
      known.dictionary = cDictionary;
    }
  // Opened again, the database takes the list and dictionary it now names.
  const bool hadBrowse = OBROWSE() != nullptr;
  // Whether a browse was open is noted before closing, so that it can be given back with the
  // database.
  closeOpenDatabase(hadBrowse);
  giveBackShared(entry, hadBrowse);
  return Workspace::instance().area("hab") != nullptr;
}
