/*
 * Stores the programs' results in a table beside the database and, when asked, in numbered columns
 * of the header table "hab", and turns them back into text for display. An import reads the output
 * file, widens the header, opens and locks both tables, replaces the rows relevé by relevé, then
 * unlocks and closes so that deleted rows can be packed away. Display needs Open first; Refresh,
 * Evaluate and SyntaxonName then look up the relevé on which "hab" stands. nProg chooses file name
 * and layout, and both layouts use the same alias, so only one result table is open at a time.
 */
#include "identification/identify.h"

#include <algorithm>
#include <cstdio>

#include "databases/maintenance.h"
#include "databases/opendatabase.h"
#include "databases/tadmin.h"
#include "releves/browse.h"
#include "foundation/settings/access.h"
#include "foundation/files/file_functions.h"
#include "foundation/files/run_log.h"
#include "foundation/settings/global.h"
#include "foundation/tables/index_def.h"
#include "foundation/tables/opendbase.h"
#include "foundation/dictionary/popup_functions.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/extenddbase.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/releve_species.h"

namespace {

constexpr const char* kAlias = "associa";
// Upper bound of the loops that empty old header columns, whatever number of columns the present
// run fills.
constexpr int kMostColumns = 20;
constexpr int kSyntaxonList = 5;
// The largest number that fits the four-digit INDEX fields of the SynDiaT layout.
constexpr double kMostSyndiatValue = 9999;

WorkArea* area(const char* alias) { return Workspace::instance().area(alias); }

std::string two(int n)
{
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// A text that is already too wide is returned whole: the column shifts, but no digits are lost.
std::string padLeft(const std::string& text, size_t width)
{
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// A value with a fixed number of decimals, as the stored field shows it ("12.0").
std::string number(double value, int decimals)
{
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Writes the provenance update of the current header row.
void noteChange()
{
  if (TADMIN* admin = OADMIN(); admin && admin->lOpen && admin->lRelation)
    admin->Update();
}

// Marks the relevé's rows as deleted and counts them; the space is only freed when Close packs.
// The index keeps the rows of one relevé together, so the loop can stop at the first other number.
void deleteRows(WorkArea& results, long releveNr, long& deleted)
{
  const std::string key = ReleveSpecies::key(releveNr);
  for (results.seek(key); results.found() && !results.eof() &&
                          static_cast<long>(results.getDouble("RELEVE_NR")) == releveNr;
       results.skip()) {
    // A row deleted earlier is passed over, so the count grows only by rows marked here.
    if (results.deleted())
      continue;
    results.deleteRecord();
    results.commit();
    ++deleted;
  }
}

} // namespace

std::string IDENTIFY::resultTable() const { return paths::replaceExtension(cAssFile, ".dbf"); }

// The ASSOCIA layout spreads one syntaxon over four rows, told apart by INDEX 1 to 4, with one
// VALUE each. The other layout keeps three values and the name in a single row. Open tells the two
// apart by the fields INDEX and SYNTAXNAME, so these names must stay distinct.
bool IDENTIFY::CreateAssDbf()
{
  std::vector<DbfField> fields = {{"RELEVE_NR", 'N', 6, 0}, {"SYNTAXON", 'C', 7, 0}};
  if (nProg == 1) {
    fields.push_back({"INDEX", 'N', 1, 0});
    fields.push_back({"VALUE", 'N', 5, 1});
  } else {
    fields.push_back({"INDEX_1", 'N', 4, 0});
    fields.push_back({"INDEX_2", 'N', 4, 0});
    fields.push_back({"INDEX_3", 'N', 4, 0});
    fields.push_back({"SYNTAXNAME", 'C', 48, 0});
  }
  return WorkArea::create(resultTable(), fields).isOk();
}

bool IDENTIFY::BOpen(bool lKeepEmpty)
{
  const GLOBAL* g = OGLOBAL();
  const ACCESS* access = OACCESS();
  const bool one = g && g->aDbfSels.size() == 1;
  // Edit rights are looked up only when exactly one database is selected; otherwise the table is
  // opened for writing.
  m_readOnly = one && access && !access->AllowEdit(g->aDbfSels.front().name, g->aDbfSels.front().area);
  const std::string base = paths::replaceExtension(cAssFile, "");
  // The index key is the number right-aligned in 6 characters, so 42 is four blanks and "42" and
  // text order equals number order. ReleveSpecies::key must build the same form, or the seeks find
  // nothing.
  lIsOpen = paths::isFile(resultTable()) &&
            OPENDBASE(base, kAlias, true, true, false, m_readOnly,
                      {{"releve_nr", "Str(releve_nr, 6, 0)", base, ""}});
  // For display an empty table counts as no results and is closed again; the imports pass
  // lKeepEmpty because they are about to fill it.
  if (lIsOpen && !lKeepEmpty && area(kAlias)->recCount() == 0) {
    Workspace::instance().close(kAlias);
    lIsOpen = false;
  }
  m_oldRows = lIsOpen ? static_cast<long>(area(kAlias)->recCount()) : 0;
  return lIsOpen;
}

bool IDENTIFY::Open(bool lKeepEmpty, const std::string& cFolder)
{
  // The alias may still belong to another database or to the other program's table, so it is
  // released before the new file is opened.
  Workspace::instance().close(kAlias);
  lIsOpen = false;
  if (!cFolder.empty())
    cAssFile = paths::join(paths::fromDos(cFolder), nProg == 1 ? "associa" : "syndiat");
  if (cAssFile.empty())
    return false;
  const std::string cdx = paths::replaceExtension(cAssFile, ".cdx");
  // A table file of zero bytes lacks even a header and cannot be opened. Removing it with its
  // index lets CreateAssDbf make a new one below.
  if (paths::isFile(resultTable()) && FILESIZE(resultTable()) == 0) {
    std::remove(paths::toDisk(paths::resolve(resultTable())).c_str());
    std::remove(paths::toDisk(paths::resolve(cdx)).c_str());
  }
  if (!paths::isFile(resultTable()) && lKeepEmpty && !CreateAssDbf())
    return false;
  if (BOpen(lKeepEmpty) && area(kAlias)->fieldIndex(nProg == 1 ? "INDEX" : "SYNTAXNAME") < 0) {
    // A table of the other program, or of an older layout: made anew.
    Workspace::instance().close(kAlias);
    std::remove(paths::toDisk(paths::resolve(resultTable())).c_str());
    std::remove(paths::toDisk(paths::resolve(cdx)).c_str());
    // When lKeepEmpty is false, the new table has no rows, so BOpen closes it again and Open
    // returns false.
    if (CreateAssDbf())
      BOpen(lKeepEmpty);
  }
  return lIsOpen;
}

void IDENTIFY::Close()
{
  WorkArea* results = area(kAlias);
  if (!results) {
    lIsOpen = false;
    return;
  }
  // Must be asked before the area is closed, since the pointer is of no use afterwards.
  const bool empty = results->recCount() == 0;
  Workspace::instance().close(kAlias);
  lIsOpen = false;
  const std::string base = paths::replaceExtension(cAssFile, "");
  // nDeleted rises only during an import, so closing a filled table after mere display does not
  // try for exclusive access.
  if (empty || nDeleted > 0) {
    // Packed or erased only by a handle that holds the table alone; while
    // others have it open, the deleted rows stay until a later pack.
    TableStatus status;
    // Our own handle is closed by now; left open, it would itself stand in the way of opening the
    // table alone.
    auto exclusive = WorkArea::open(resultTable(), "associa_pack", {false, false}, status);
    if (!exclusive) {
      runLog(resultTable() + ": not " + (empty ? "erased" : "packed") + ", since others have it open");
    } else if (empty) {
      std::remove(paths::toDisk(paths::resolve(resultTable())).c_str());
      std::remove(paths::toDisk(paths::resolve(base + ".cdx")).c_str());
    } else {
      exclusive->pack();
      // Packed without its index: the index is built again at the next open.
      std::remove(paths::toDisk(paths::resolve(base + ".cdx")).c_str());
    }
  }
  // The count starts afresh even when the pack was put off, so the next attempt comes with a Close
  // that follows new deletions.
  nDeleted = 0;
}

// Returns true at once when no column is missing, so repeated runs do not rebuild the database.
// Otherwise the database is closed and rebuilt, and pointers to "hab" taken before the call must
// be fetched again.
bool IDENTIFY::extendHeader(const std::vector<std::pair<std::string, char>>& prefixes)
{
  WorkArea* hab = area("hab");
  GLOBAL* g = OGLOBAL();
  if (!hab || !g || g->aDbfSels.empty())
    return false;
  std::vector<DbfField> fields = hab->fields();
  const size_t before = fields.size();
  for (int n = 1; n <= nStore; ++n)
    for (const auto& [prefix, type] : prefixes) {
      // Names run from 01 upwards: with nStore 3 the four ASSOCIA prefixes ask for 12 columns, of
      // which just the missing ones are added.
      const std::string name = prefix + two(n);
      if (hab->fieldIndex(name) < 0)
        fields.push_back(type == 'C' ? DbfField{name, 'C', static_cast<uint8_t>(prefix == "Syndiat_" ? 8 : 7), 0}
                                     : DbfField{name, 'N', 5, 1});
    }
  if (fields.size() == before)
    return true;
  // A copy: closing the database for the rebuild empties the list of open databases.
  DbEntry entry = g->aDbfSels.front();
  RESETFORM(entry);
  Workspace::instance().close(kAlias);
  EXTENDDBASE(entry, fields, 1);
  hab = area("hab");
  // Success is judged by the number of fields in the reopened table, since EXTENDDBASE's own
  // outcome is not looked at.
  const bool extended = hab && hab->fields().size() == fields.size();
  if (!extended)
    ui().alert("Unable to extend the database with new columns");
  return extended;
}

// Takes both locks or none: when the header table cannot be locked, the result table is released
// again. Each table is selected first because NETLOCK is given no table and works on the current
// one.
bool IDENTIFY::lockTables()
{
  Workspace& ws = Workspace::instance();
  ws.select(kAlias);
  if (!NETLOCK(2))
    return false;
  ws.select("hab");
  if (!NETLOCK(2)) {
    area(kAlias)->unlock();
    return false;
  }
  return true;
}

// Looks both tables up anew, so it can also be called when one of them is already closed.
void IDENTIFY::unlockTables()
{
  if (WorkArea* hab = area("hab"))
    hab->unlock();
  if (WorkArea* results = area(kAlias))
    results->unlock();
}

// The output is read before any table is touched, so a missing file leaves the database as it was.
// Only that case sets lStop; a failure to open or lock returns false and leaves lStop alone.
bool IDENTIFY::ReadAssResults(Meter& meter, int nMethod, int nAlternatives, bool& lStop)
{
  std::string text;
  const std::string path = m_work + "typall.out";
  if (!identify_files::readFile(path, text)) {
    ui().alert("Unable to open the Associa output file\n(" + path + ")");
    lStop = true;
    return false;
  }
  // This comes before "hab" is fetched, because adding columns closes and reopens that table. When
  // columns is false, the results still go to the result table.
  const bool columns = nStore > 0 && extendHeader(kAssociaColumns);
  WorkArea* hab = area("hab");
  if (!hab || !Open(true) || !lockTables()) {
    ui().alert("Unable to import ASSOCIA results");
    return false;
  }
  WorkArea& results = *area(kAlias);
  meter.setText("Importing ASSOCIA output...");
  const std::vector<identify_files::AssociaReleve> releves = identify_files::readAssociaResults(text, nAlternatives);
  meter.setTotal(static_cast<long>(releves.size()));
  long done = 0;
  for (const identify_files::AssociaReleve& releve : releves) {
    meter.set(++done);
    hab->seek(ReleveSpecies::key(releve.releveNr));
    // Relevés that are not in the header table are passed over. The parser reads the lines of
    // method 3, so with another method nothing is stored or cleared.
    if (!hab->found() || nMethod != 3)
      continue;
    // Empties each numbered column without a gap, not just the first nStore. If an earlier run
    // filled 5 columns and this one fills 3, columns 04 and 05 would otherwise keep old syntaxa.
    for (int n = 1; n <= kMostColumns && hab->fieldIndex("ASSOCIA_" + two(n)) >= 0; ++n) {
      hab->putString("ASSOCIA_" + two(n), "");
      for (const char* prefix : {"INCOMPL_", "WEIRDNE_", "NORM_LH_"})
        if (hab->fieldIndex(prefix + two(n)) >= 0)
          hab->putDouble(prefix + two(n), 0);
    }
    deleteRows(results, releve.releveNr, nDeleted);
    for (size_t k = 0; k < releve.alternatives.size(); ++k) {
      const identify_files::AssociaAlternative& alternative = releve.alternatives[k];
      // Ten alternatives thus become 40 rows. Evaluate relies on the four rows of one alternative
      // being appended one after another.
      for (int index = 1; index <= 4; ++index) {
        results.appendBlank();
        results.putDouble("RELEVE_NR", static_cast<double>(releve.releveNr));
        results.putString("SYNTAXON", alternative.code);
        results.putDouble("INDEX", index);
        results.putDouble("VALUE", alternative.values[index - 1]);
        results.commit();
      }
      const std::string nn = two(static_cast<int>(k) + 1);
      // k counts from 0 and the columns from 01. The table gets all alternatives, the header only
      // the first nStore, and values[0], the method's own value, has no header column.
      if (columns && static_cast<int>(k) < nStore && hab->fieldIndex("ASSOCIA_" + nn) >= 0) {
        hab->putString("ASSOCIA_" + nn, alternative.code);
        hab->putDouble("NORM_LH_" + nn, alternative.values[1]);
        hab->putDouble("INCOMPL_" + nn, alternative.values[2]);
        hab->putDouble("WEIRDNE_" + nn, alternative.values[3]);
      }
    }
    hab->commit();
    // Works on the current header row, so it has to come before the next relevé is sought.
    noteChange();
  }
  unlockTables();
  meter.setText("Wait...");
  // Closing is what packs away the rows deleted above. The table is left closed after this import.
  ui().waitMessage("Cleaning up Associa.dbf...", "Wait", [this](WaitMessage&) { Close(); });
  return true;
}

bool IDENTIFY::ReadSynResults(Meter& meter, bool& lStop)
{
  std::string text;
  if (!identify_files::readFile(m_work + "qdexport.sdr", text)) {
    lStop = true;
    return false;
  }
  // Kept in a member because Write2Syndiat, called for each relevé, needs to know whether the
  // columns may be filled.
  m_syndiatColumns = nStore > 0 && extendHeader(kSyndiatColumns);
  if (!area("hab") || !Open(true) || !lockTables()) {
    ui().alert("Unable to import SynDiaT results");
    return false;
  }
  meter.setText("Importing SynDiaT output...");
  const std::vector<identify_files::SyndiatReleve> releves = identify_files::readSyndiatResults(text, cSystem);
  meter.setTotal(static_cast<long>(releves.size()));
  long done = 0;
  for (const identify_files::SyndiatReleve& releve : releves) {
    meter.set(++done);
    Write2Syndiat(releve);
  }
  unlockTables();
  meter.setText("Wait...");
  ui().waitMessage("Cleaning up Syndiat.dbf...", "Wait", [this](WaitMessage&) { Close(); });
  // Close released the alias, so the table is opened again for display; after an import that left
  // no rows it stays closed.
  Open();
  return true;
}

// Expects both tables open and locked, as ReadSynResults leaves them, and writes nothing for a
// relevé that "hab" does not hold. Old header values and old rows go first, so a second import
// replaces the results instead of doubling them.
void IDENTIFY::Write2Syndiat(const identify_files::SyndiatReleve& releve)
{
  WorkArea* hab = area("hab");
  WorkArea* results = area(kAlias);
  if (!hab || !results)
    return;
  hab->seek(ReleveSpecies::key(releve.releveNr));
  if (!hab->found())
    return;
  for (int n = 1; n <= kMostColumns && hab->fieldIndex("SYNDIAT_" + two(n)) >= 0; ++n)
    hab->putString("SYNDIAT_" + two(n), "");
  // nStore limits only the header columns: with 10 syntaxa and nStore 3, three codes go here and
  // all ten rows go to the table below.
  for (size_t k = 0; m_syndiatColumns && k < releve.rows.size() && static_cast<int>(k) < nStore; ++k)
    if (hab->fieldIndex("SYNDIAT_" + two(static_cast<int>(k) + 1)) >= 0)
      hab->putString("SYNDIAT_" + two(static_cast<int>(k) + 1), releve.rows[k].code);
  hab->commit();
  noteChange();
  deleteRows(*results, releve.releveNr, nDeleted);
  for (const identify_files::SyndiatRow& row : releve.rows) {
    results->appendBlank();
    results->putDouble("RELEVE_NR", static_cast<double>(releve.releveNr));
    results->putString("SYNTAXON", row.code);
    results->putDouble("INDEX_1", std::min(row.diagnostic, kMostSyndiatValue));
    results->putDouble("INDEX_2", std::min(row.saturation, kMostSyndiatValue));
    results->putDouble("INDEX_3", std::min(row.similarity, kMostSyndiatValue));
    results->putString("SYNTAXNAME", row.name);
    results->commit();
  }
}

// Folds the rows of the current relevé back into one entry per syntaxon. A new entry starts when
// the code changes, and INDEX 3 lands in values[2]; an index that is absent leaves its value at 0.
// It moves the result table's position but not that of "hab".
std::vector<IDENTIFY::EvaluateRow> IDENTIFY::Evaluate()
{
  std::vector<EvaluateRow> rows;
  WorkArea* hab = area("hab");
  WorkArea* results = area(kAlias);
  if (!hab || !results || nProg != 1)
    return rows;
  const long releveNr = static_cast<long>(hab->getDouble("RELEVE_NR"));
  for (results->seek(ReleveSpecies::key(releveNr));
       results->found() && !results->eof() && static_cast<long>(results->getDouble("RELEVE_NR")) == releveNr;
       results->skip()) {
    const std::string code = xbase_text::trim(results->getString("SYNTAXON"));
    if (rows.empty() || rows.back().code != code)
      rows.push_back({code, {0, 0, 0, 0}, xbase_text::trim(AGETSTRING(kSyntaxonList, code))});
    const int index = static_cast<int>(results->getDouble("INDEX"));
    if (index >= 1 && index <= 4)
      rows.back().values[index - 1] = results->getDouble("VALUE");
  }
  return rows;
}

std::string IDENTIFY::SyntaxonName(int row, const std::string& code)
{
  WorkArea* hab = area("hab");
  WorkArea* results = area(kAlias);
  if (!hab || !results || nProg != 2 || row < 1 || hab->eof())
    return {};
  const long releveNr = static_cast<long>(hab->getDouble("RELEVE_NR"));
  results->seek(ReleveSpecies::key(releveNr));
  // The steps may run on into the rows of the next relevé when row is too high; the number check
  // that follows turns that into an empty answer.
  for (int k = 1; k < row && results->found() && !results->eof(); ++k)
    results->skip();
  if (!results->found() || results->eof() || static_cast<long>(results->getDouble("RELEVE_NR")) != releveNr)
    return {};
  // The column holds the code followed by a blank: compared without trailing blanks.
  if (xbase_text::trimRight(results->getString("SYNTAXON")) != xbase_text::trimRight(code))
    return {};
  // Names are stored as the program wrote them, in the OEM code page, so they are converted on the
  // way out, here and in Refresh.
  return codepage::oemToAnsi(xbase_text::trim(results->getString("SYNTAXNAME")));
}

std::string IDENTIFY::Refresh(bool lIndent)
{
  WorkArea* hab = area("hab");
  WorkArea* results = area(kAlias);
  if (!hab || !results)
    return {};
  const std::string eol = identify_files::kEol;
  // The researcher's own syntaxon is optional: a header table without this column is treated like
  // an empty value.
  const std::string own = hab->fieldIndex("NEW_SYNTAX") >= 0 ? xbase_text::trim(hab->getString("NEW_SYNTAX")) : "";
  const std::string ownName = own.empty() ? "" : xbase_text::trim(AGETSTRING(kSyntaxonList, own));
  std::string text;
  if (nProg == 1) {
    const std::vector<EvaluateRow> rows = Evaluate();
    const std::string indent = lIndent ? "   " : "";
    // Without rows the heading is left out, so a relevé with neither results nor a researcher's
    // syntaxon gives an empty text.
    if (!rows.empty()) {
      text += indent + "Syntaxon  Index  Norm.Lh. Incompl. Weirdn." + eol;
      text += indent + "------------------------------------------" + eol;
    }
    for (const EvaluateRow& row : rows) {
      // The star marks the syntaxon that agrees with the researcher's choice, and only in the form
      // without indent.
      const std::string mark = !lIndent && !own.empty() && row.code == own ? " * " : "";
      // Each value is right-aligned with one decimal: 12 becomes "12.0" with three blanks before
      // it in the 7 wide column.
      text += indent + mark + row.code + padLeft(number(row.values[0], 1), 7) + " " +
              padLeft(number(row.values[1], 1), 8) + padLeft(number(row.values[2], 1), 8) +
              padLeft(number(row.values[3], 1), 8) + "    " + row.name + eol;
    }
    if (!own.empty())
      text += "Oordeel onderzoeker: " + own + " - " + ownName + eol;
    return text;
  }
  // Unlike the ASSOCIA text, this heading is written even when the relevé has no rows.
  text += "Gemeenschap  Diagn.  Verzadig.  Sim." + eol + std::string(36, '-') + eol;
  const long releveNr = static_cast<long>(hab->getDouble("RELEVE_NR"));
  for (results->seek(ReleveSpecies::key(releveNr));
       results->found() && !results->eof() && static_cast<long>(results->getDouble("RELEVE_NR")) == releveNr;
       results->skip())
    text += xbase_text::padRight(xbase_text::trim(results->getString("SYNTAXON")), 13) +
            xbase_text::padRight(number(results->getDouble("INDEX_1"), 0), 10) +
            xbase_text::padRight(number(results->getDouble("INDEX_2"), 0), 9) +
            xbase_text::padRight(number(results->getDouble("INDEX_3"), 0), 8) +
            codepage::oemToAnsi(xbase_text::trim(results->getString("SYNTAXNAME"))) + eol;
  if (!own.empty())
    text += eol + eol + "Oordeel onderzoeker: " + own + "  " + ownName + eol;
  return text;
}
