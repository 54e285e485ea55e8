/*
 * Fills the lookup tables of the export database: literature, abundance scales with their codes, a
 * table per popup list, and the species list. COPYLOOKUPTABLES leaves the accepted references in
 * m_references and the code numbers in m_abundanceIds. The relevé export consults both, so it has
 * to run after this step. COPYSPECLIST depends on the export in turn: it writes the species
 * gathered in m_speciesUsed, so it comes last. The popup files are opened under one shared alias,
 * which closeLookup gives back.
 */
#include "databank/access_export.h"

#include <variant>

#include "databank/databank_values.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

// The popup files that become tables start at this row of the list of popup files.
constexpr int kFirstPopupTable = 7;
// The reference list is named by its title.
const char* const kReferenceTitles[] = {"REFERENCES", "REFERENTIES"};
// The codes of the percentage scale: .1 to .9, then 1 to 99 and 9X (100).
const char* const kPercentageScale = "00";
const char* const kFullCover = "9X";
constexpr int kFullPercentage = 100;

const char* const kLookupAlias = "acc_lookup";

// The table of a row of the list of popup files: its path as loaded, without extension.
std::string fileOf(const PopupRow& row)
{
  // The extension goes because openLookup appends ".dbf" itself and copyPopupList names the
  // database table after the bare file name.
  return paths::replaceExtension(paths::fromDos(xbase_text::trim(dict::at(row, 2).asText())), "");
}

bool isReferenceList(const PopupRow& row)
{
  // The titles are compared in upper case and without outer blanks, so "References " matches too.
  const std::string title = codepage::upper(xbase_text::trim(dict::at(row, dict::kFileTitle).asText()));
  for (const char* t : kReferenceTitles)
    if (title == t)
      return true;
  return false;
}

// Opens a popup table read-only; nullptr when it does not open.
WorkArea* openLookup(const std::string& file)
{
  // copyLiterature passes an empty name when no row has a reference title; without this test the
  // name would become ".dbf".
  if (file.empty())
    return nullptr;
  TableStatus status;
  return Workspace::instance().open(file + ".dbf", kLookupAlias, {true, true}, status);
}

// The check for use lets callers close on any exit path, also when the table did not open.
void closeLookup()
{
  if (Workspace::instance().used(kLookupAlias))
    Workspace::instance().close(kLookupAlias);
}

} // namespace

// Works in two passes: the first opens the tables to add up their records for the progress bar,
// the second copies them. The scales and their codes are written between the literature and the
// popup lists.
void AccessExport::COPYLOOKUPTABLES()
{
  m_progress.setText("Copying popup lists...");
  const GLOBAL* g = OGLOBAL();
  if (!g)
    return;
  std::vector<std::string> tables;
  long total = 0;
  // The row constant counts from 1 and the vector from 0, so the loop starts at index 6.
  for (size_t i = kFirstPopupTable - 1; i < g->aFiles.size(); ++i)
    tables.push_back(fileOf(g->aFiles[i]));
  // A reference list that also stands among the popup tables is listed twice on purpose of the
  // count: it is copied to literature and again to a table of its own.
  for (const PopupRow& row : g->aFiles)
    if (isReferenceList(row))
      tables.push_back(fileOf(row));
  for (const std::string& file : tables)
    if (WorkArea* area = openLookup(file))
      total += area->recCount();
  closeLookup();
  m_progress.setTotal(total);
  m_progress.set(0);
  copyLiterature();
  // Seeding the set with both number scales makes copyCoverScales pass over rows with these codes.
  m_scales = {"98", "99"};
  SQLEXECUTE(insertStatement("abundancescales", {"ID", "DESCRIPTION"}), {"98", "Numbers < 65025"});
  SQLEXECUTE(insertStatement("abundancescales", {"ID", "DESCRIPTION"}), {"99", "Numbers < 24000"});
  // Gives the codes ".1" to ".9" with the percentages 0.1 to 0.9. With 1 to 99 and 9X the scale
  // gets 109 codes.
  for (int tenth = 1; tenth <= 9; ++tenth)
    addAbundanceCode(kPercentageScale, "." + std::to_string(tenth), tenth / 10.0);
  for (int percentage = 1; percentage < kFullPercentage; ++percentage)
    addAbundanceCode(kPercentageScale, std::to_string(percentage), percentage);
  addAbundanceCode(kPercentageScale, kFullCover, kFullPercentage);
  copyCoverScales();
  for (size_t i = kFirstPopupTable - 1; i < g->aFiles.size() && !m_progress.cancelled(); ++i)
    copyPopupList(fileOf(g->aFiles[i]));
}

// Copies the first five fields of the reference list by position, whatever their names. When
// several rows carry a reference title, the last one is used.
void AccessExport::copyLiterature()
{
  const GLOBAL* g = OGLOBAL();
  std::string file;
  for (const PopupRow& row : g->aFiles)
    if (isReferenceList(row))
      file = fileOf(row);
  WorkArea* ref = openLookup(file);
  // The loop below reads fields 0 to 4, so a table with fewer fields is left out altogether.
  if (!ref || ref->fields().size() < 5)
    return closeLookup();
  const std::string statement = insertStatement("literature", {"REFERENCE", "AUTHOR", "YEAR", "TITLE", "PUBLISHED"});
  for (ref->goTop(); !ref->eof() && !m_progress.cancelled(); ref->skip()) {
    // m_lookupRows is not reset between tables; copyPopupList counts on from here, so the bar runs
    // on to the common total.
    m_progress.set(++m_lookupRows);
    std::vector<OdbcValue> values;
    for (size_t i = 0; i < 5; ++i)
      values.push_back(xbase_text::trim(databank_values::fieldText(*ref, ref->fields()[i])));
    // A reference is remembered only once its row is accepted, so headerValue does not let through
    // a reference that the literature table lacks. It is kept in ANSI, the form headerValue
    // compares.
    if (SQLEXECUTE(statement, values))
      m_references.push_back(*values.front());
  }
  closeLookup();
}

void AccessExport::addAbundanceCode(const std::string& scale, const std::string& code, double percentage)
{
  // The number is used up even when the insert is refused, so the IDs may have gaps but are not
  // given out twice.
  const long id = ++m_lastCode;
  const std::vector<OdbcValue> values = {std::to_string(id), scale, code, xbase_text::numberText(percentage, 8)};
  // The key joins scale and code, for example "00|5" for code 5 of the percentage scale;
  // copySpecies builds the same key. If a key comes twice, emplace keeps the first number.
  if (SQLEXECUTE(insertStatement("abundancecodes", {"ID", "ID_ABUNDANCESCALE", "CODE", "PERCENTAGE"}), values))
    m_abundanceIds.emplace(scale + "|" + code, id);
}

void AccessExport::copyCoverScales()
{
  const GLOBAL* g = OGLOBAL();
  for (const CoverScaleRow& row : g->aCoverScales) {
    // A row needs at least its code and its name to give a scale.
    if (row.size() < 2)
      continue;
    const std::string scale = databank_values::scaleText(row[0], 8);
    // The number scales are written above; a second row of their code would be refused.
    if (!m_scales.insert(scale).second)
      continue;
    SQLEXECUTE(insertStatement("abundancescales", {"ID", "DESCRIPTION"}),
               {scale, databank_values::scaleText(row[1], 8)});
    for (const auto& [code, percentage] : databank_values::scaleCodes(row)) {
      // An empty code or a code "00" ends the scale's list, so elements after it are not read.
      if (code.empty() || code == kPercentageScale)
        break;
      addAbundanceCode(scale, code, percentage);
    }
  }
}

// Creates a table shaped like the popup file and copies its records. The table is named after the
// file in lower case; if the file does not open, the name cannot be quoted or a statement fails,
// the list is left out and the others still follow.
void AccessExport::copyPopupList(const std::string& file)
{
  WorkArea* list = openLookup(file);
  const std::string table = codepage::lower(paths::fileName(file));
  if (!list || quoted(table).empty())
    return closeLookup();
  // fields and columns are filled together and leave out the same fields, so the values read later
  // match the created columns in number and order.
  std::vector<DbfField> fields;
  std::vector<std::pair<std::string, std::string>> columns;
  for (const DbfField& f : list->fields())
    if (!EXTENDSQL(f).empty() && !quoted(f.name).empty()) {
      fields.push_back(f);
      columns.push_back({f.name, EXTENDSQL(f)});
    }
  std::string definition;
  for (const auto& [name, type] : columns)
    definition += (definition.empty() ? "" : ", ") + quoted(name) + " " + type;
  // Index names are the database's, not the table's: each list's index is named after it.
  if (fields.empty() || !SQLEXECUTE("CREATE TABLE " + quoted(table) + " (" + definition + ")") ||
      !SQLEXECUTE("CREATE UNIQUE INDEX " + quoted("tempindex_" + table) + " ON " + quoted(table) + " (" +
                  quoted(fields.front().name) + ")"))
    return closeLookup();
  std::vector<std::string> names;
  for (const DbfField& f : fields)
    names.push_back(f.name);
  const std::string statement = insertStatement(table, names);
  for (list->goTop(); !list->eof() && !m_progress.cancelled(); list->skip()) {
    m_progress.set(++m_lookupRows);
    std::vector<OdbcValue> values;
    // Character fields are trimmed on both sides and go in as text, if need be empty; other types
    // may go in as NULL through fieldValue.
    for (const DbfField& f : fields)
      values.push_back(f.type == 'C' ? xbase_text::trim(databank_values::fieldText(*list, f))
                                     : databank_values::fieldValue(*list, f));
    // The result is not tested: a refused row, such as a second one with the same first field
    // under the unique index, is passed over and the copy goes on.
    SQLEXECUTE(statement, values);
  }
  closeLookup();
}

// Writes one row for each used species that the open species list still finds. The columns depend
// on the list's flags, and the values below must be added in the same order.
void AccessExport::COPYSPECLIST()
{
  m_progress.setText("Copying species list...");
  FLORA* flora = OFLORA();
  WorkArea* list = flora ? Workspace::instance().area(flora->cAlias) : nullptr;
  if (!list)
    return;
  const ListFlags& flags = flora->flags();
  std::vector<std::pair<std::string, std::string>> columns = {{"SPECIES_NR", "INTEGER"}};
  if (flags.lRespectSynonyms)
    columns.push_back({"VALID_NR", "INTEGER"});
  columns.insert(columns.end(), {{"SPECIESNAME", "TEXT(56)"}, {"FULLNAME", "LONGTEXT"}, {"SYNONYM", "BIT"}});
  std::string definition;
  std::vector<std::string> names;
  for (const auto& [name, type] : columns) {
    definition += (definition.empty() ? "" : ", ") + quoted(name) + " " + type;
    names.push_back(name);
  }
  if (!SQLEXECUTE("CREATE TABLE " + quoted("specieslist") + " (" + definition + ")") ||
      !SQLEXECUTE("CREATE UNIQUE INDEX " + quoted("speciesid") + " ON " + quoted("specieslist") + " (" +
                  quoted("SPECIES_NR") + ")"))
    return;
  const std::string statement = insertStatement("specieslist", names);
  // The species list is an area the program already has open, so its order is noted here and put
  // back at the end.
  const std::string order = list->order();
  list->setOrder("speciesnr");
  for (const int number : m_speciesUsed) {
    list->seek(numberKey(number));
    if (!list->found())
      continue;
    std::vector<OdbcValue> values = {std::to_string(number)};
    // This test must stay the same as the one that added the VALID_NR column, or the values would
    // shift against the columns.
    if (flags.lRespectSynonyms)
      values.push_back(std::to_string(static_cast<long>(list->getDouble("VALID_NR"))));
    // speciesName seeks the same number in this same area and puts the order back, so the fields
    // read after it still belong to this species.
    values.push_back(databank_values::speciesName(number));
    std::string author;
    // Without the author flag the text stays empty, but it is still added because FULLNAME is
    // always a column.
    if (flags.lAuthor)
      list->getMemo("AUTHOR", author);
    values.push_back(codepage::oemToAnsi(xbase_text::trim(author)));
    // A list without a SYNONYM field gives "0" for its species.
    values.push_back(list->fieldIndex("SYNONYM") >= 0 && list->getBool("SYNONYM") ? "1" : "0");
    SQLEXECUTE(statement, values);
  }
  list->setOrder(order);
}
