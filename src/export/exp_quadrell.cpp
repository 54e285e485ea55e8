/*
 * Copies the selected relevés with their species, remarks and provenance rows into another
 * database folder, which is created, emptied or added to. EXP_QUADRELL adjusts the table layouts
 * for layout 2 and runs QuadrellCopy, which checks the target, creates the tables needed, opens
 * them under aliases with a leading underscore, copies relevé by relevé and updates the target's
 * settings. Source and target areas are reached through the shared Workspace, and the copying
 * steps rely on the current record of hab. Duplicate relevés and fields that cannot be stored go
 * to the error log, and the run goes on.
 */
#include "export/exp_quadrell.h"

#include <cstdio>
#include <filesystem>

#include "databases/tadmin.h"
#include "foundation/tables/db_settings.h"
#include "foundation/log/errors.h"
#include "foundation/files/file_functions.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "releves/releve_species.h"
#include "releves/selection_walker.h"
#include "species/flora.h"

namespace {

constexpr size_t kExpoField = 14;        // 1-based header field the older layout stores times ten
constexpr int kExpoWidth = 4;
constexpr double kMaxCoverPercentage = 99;  // COVER_PERC holds two digits
// Put in m_dictionary when the sources disagree on their dictionary; updateSettings then leaves
// the target's dictionary as it was.
constexpr const char* kDictionaryConflict = "$$$$$$$$";

const char* const kTables[] = {"qdhabita", "qdabund", "remarks"};

bool exists(const std::string& folder, const std::string& file)
{
  std::error_code error;
  return std::filesystem::exists(paths::toDisk(paths::resolve(folder + file)), error);
}

void removeFile(const std::string& folder, const std::string& file)
{
  std::remove(paths::toDisk(paths::resolve(folder + file)).c_str());
}

// A number that does not fit comes out as asterisks; EXPO and copyRecord look for them to refuse
// it.
std::string numberText(double value, int width, int decimals)
{
  std::string text;
  xbnum::appendFixed(text, value, width, decimals);
  return text;
}

bool numeric(char type) { return type == 'N' || type == 'F'; }

// The older layout: its own species table, a narrower field 14, and always
// an empty target. The layer field stays even for a list without layers:
// the species table's index tags are keyed on it, and the table would not open without.
void applyOlderLayout(QuadrellCopyOptions& options)
{
  options.emptyTarget = true;
  // A copy, because options.species is still searched for its LAYER field below and is replaced
  // after that.
  std::vector<DbfField> species(options.species.begin(), options.species.begin() + std::min<size_t>(3, options.species.size()));
  species.push_back({"COVER_PERC", 'N', 2, 0});
  for (const DbfField& f : options.species)
    if (codepage::upper(f.name) == "LAYER")
      species.push_back(f);
  options.species = species;
  if (options.header.size() >= kExpoField)
    options.header[kExpoField - 1].length = kExpoWidth;
}

// The state of one run.
class QuadrellCopy
{
public:
  QuadrellCopy(Meter& progress, const QuadrellCopyOptions& options, std::string folder)
      : m_progress(progress), m_options(options), m_folder(std::move(folder))
  {
  }
  bool run();

private:
  bool checkTarget();
  bool createTables();
  bool openTarget();
  void copyReleve(const SelectedReleve& row, const DbEntry& entry, bool first);
  void copyHeader(WorkArea& hab, WorkArea& target, const std::string& key, const std::string& source);
  void copyRecords(WorkArea& from, WorkArea& to, long releveNr, const std::string& key, TCOVER* cover);
  void copyRecord(const WorkArea& from, WorkArea& to, const std::string& key, size_t expoField);
  void copyProvenance(long releveNr, const std::string& database);
  void updateSettings();
  void closeTarget();

  Meter& m_progress;
  const QuadrellCopyOptions& m_options;
  std::string m_folder;
  std::string m_dictionary;
  // Set before the first copy, while the record count is still untouched: the target held no
  // relevés and its header layout has other than 36 fields. In that case the dictionary of the
  // sources is recorded in the target's settings.
  bool m_newExtended = false;
  bool m_dictionaryNoted = false;
};

bool QuadrellCopy::checkTarget()
{
  const FLORA* flora = OFLORA();
  const std::string sourceList = flora ? flora->cAlias : std::string();
  if (!exists(m_folder, "qdhabita.dbf"))
    return true;
  // A target another user or window works in is neither emptied nor written.
  for (const char* table : kTables)
    if (TABLEINUSE(m_folder + table + ".dbf")) {
      ui().info("Cannot open target database");
      return false;
    }
  // When the target is to be emptied, the user's consent decides and the flora lists are not
  // compared: updateSettings connects the target to the source's list afterwards.
  if (m_options.emptyTarget) {
    long count = 0;
    TableStatus status;
    if (auto hab = WorkArea::open(m_folder + "qdhabita.dbf", "__count", {true, true}, status))
      count = static_cast<long>(hab->recCount());
    return ui().yesNo("Empty target database " + codepage::upper(m_options.name) + "?\nIt holds " +
                      std::to_string(count) + " releves, which will be erased.",
                      Preset::No);
  }
  DbSettings settings;
  if (readDbSettings(m_folder, settings)) {
    // Adding needs the same flora list on both sides, as species numbers are copied unchanged;
    // upper and lower case do not matter.
    if (codepage::upper(xbase_text::trim(settings.speciesList)) != codepage::upper(sourceList)) {
      ui().alert("The target database is connected to flora list '" + settings.speciesList + "'\n" +
                 "where as the source is connected to '" + sourceList + "'");
      return false;
    }
    m_dictionary = settings.dictionary;
  }
  return true;
}

bool QuadrellCopy::createTables()
{
  const bool empty = m_options.emptyTarget;
  if (empty)
    for (const char* file : {"associa.dbf", "associa.cdx", "syndiat.dbf", "syndiat.cdx"})
      removeFile(m_folder, file);
  const GLOBAL* g = OGLOBAL();
  TADMIN* admin = OADMIN();
  bool ok = true;
  // A table is created when emptying or when it is missing; existing tables that are added to stay
  // as they are. The index file goes too, since its keys would point to records of the former
  // table.
  if (ok && (empty || !exists(m_folder, "qdhabita.dbf"))) {
    ok = WorkArea::create(m_folder + "qdhabita.dbf", m_options.header).isOk();
    removeFile(m_folder, "qdhabita.cdx");
  }
  if (ok && (empty || !exists(m_folder, "qdabund.dbf"))) {
    ok = WorkArea::create(m_folder + "qdabund.dbf", m_options.species).isOk();
    removeFile(m_folder, "qdabund.cdx");
  }
  if (ok && (empty || !exists(m_folder, "remarks.dbf"))) {
    std::vector<DbfField> remarks = {{"RELEVE_NR", 'N', 6, 0}, {"REMARKS", 'C', 25, 0}};
    // The remarks table takes its fields from the dictionary's remarks group; without that group,
    // the two fields above are used.
    if (g && g->aDict.size() >= static_cast<size_t>(dict::kRemarksGroup) && !g->aDict[dict::kRemarksGroup - 1].empty()) {
      remarks.clear();
      for (const DictEntry& e : g->aDict[dict::kRemarksGroup - 1])
        remarks.push_back({xbase_text::trim(dict::at(e, dict::kFieldName).asText()), dict::at(e, dict::kFieldType).asText()[0],
                           static_cast<int>(dict::at(e, dict::kFieldLen).asNumber()),
                           static_cast<int>(dict::at(e, dict::kFieldDec).asNumber())});
    }
    ok = WorkArea::create(m_folder + "remarks.dbf", remarks).isOk();
    removeFile(m_folder, "remarks.cdx");
  }
  if (ok && admin && (empty || !exists(m_folder, admin->cTable + ".dbf")))
    ok = admin->CreateTable(m_folder, false);
  if (!ok)
    ui().alert("Unable to create database " + codepage::upper(m_options.name));
  return ok;
}

bool QuadrellCopy::openTarget()
{
  const TADMIN* admin = OADMIN();
  std::string message;
  // Exclusive for the run: nobody else writes the target meanwhile.
  if (!OPENSECOND(m_folder, false, false, message, admin ? admin->cTable : "QdAdmin",
                  admin ? admin->cAlias : "admin01")) {
    closeTarget();
    ui().info("Cannot open target database");
    return false;
  }
  return true;
}

void QuadrellCopy::closeTarget()
{
  const TADMIN* admin = OADMIN();
  Workspace& ws = Workspace::instance();
  // An area that did not open gives null here, which lets openTarget call this after a partial
  // failure.
  for (const std::string& alias : {std::string("_hab"), std::string("_abu"), std::string("_rem"),
                                  "_" + (admin ? admin->cAlias : std::string("admin01"))}) {
    if (WorkArea* area = ws.area(alias)) {
      area->commit();
      area->flush();
    }
    ws.close(alias);
  }
}

bool QuadrellCopy::run()
{
  // The order matters: nothing is erased before the user has agreed, and the tables must exist
  // before they are opened.
  if (!checkTarget() || !createTables() || !openTarget())
    return false;
  WorkArea* target = Workspace::instance().area("_hab");
  m_newExtended = m_options.header.size() != 36 && target->recCount() == 0;
  ERRORS* log = OERRORS();
  if (log)
    log->Open();
  m_progress.setText("Writing data...");
  SelectionWalker walker(&m_progress);
  walker.walk([this](const SelectedReleve& row, const DbEntry& entry, bool first) {
    ui().processEvents();
    copyReleve(row, entry, first);
  });
  // Reads the first and last relevé number from _hab, so it has to come before closeTarget.
  updateSettings();
  if (log)
    log->Close();
  closeTarget();
  return true;
}

void QuadrellCopy::copyReleve(const SelectedReleve& row, const DbEntry& entry, bool first)
{
  // Dictionaries are compared before the relevé is looked up, so a relevé that is skipped still
  // counts. Empty names are passed over until one is noted: '', 'ext', 'EXT' keep 'ext', but a
  // following '' or 'other' sets the conflict mark, which then stays.
  if (first && m_newExtended) {
    if (!m_dictionaryNoted) {
      if (!entry.dictionary.empty()) {
        m_dictionary = entry.dictionary;
        m_dictionaryNoted = true;
      }
    } else if (codepage::upper(entry.dictionary) != codepage::upper(m_dictionary)) {
      m_dictionary = kDictionaryConflict;
    }
  }
  Workspace& ws = Workspace::instance();
  WorkArea* hab = ws.area("hab");
  WorkArea* target = ws.area("_hab");
  if (!hab || !target)
    return;
  const std::string key = ReleveSpecies::key(row.releveNr);
  hab->setOrder("releve_nr");
  hab->seek(key);
  if (!hab->found())
    return;
  target->setOrder("releve_nr");
  target->seek(key);
  // A number already in the target keeps its record. This also holds for two source databases with
  // the same relevé number: the first one copied stays, the later one is logged.
  if (target->found()) {
    if (ERRORS* log = OERRORS())
      log->Write(key, "Releve already in target database");
    return;
  }
  copyHeader(*hab, *target, key, row.database);
  const GLOBAL* g = OGLOBAL();
  static const CoverScaleList kNoScales;
  TCOVER cover(g ? g->aCoverScales : kNoScales);
  // The scale comes from the header record just found; layout 2 needs it to turn cover codes into
  // COVER_PERC.
  cover.Set(ReleveSpecies::coverScaleOf(*hab));
  if (WorkArea* abu = ws.area("abu"); abu && ws.area("_abu"))
    copyRecords(*abu, *ws.area("_abu"), row.releveNr, key, m_options.layout == 2 ? &cover : nullptr);
  if (WorkArea* rem = ws.area("rem"); rem && ws.area("_rem"))
    copyRecords(*rem, *ws.area("_rem"), row.releveNr, key, nullptr);
  copyProvenance(row.releveNr, xbase_text::trim(row.database));
}

void QuadrellCopy::copyHeader(WorkArea& hab, WorkArea& target, const std::string& key, const std::string& source)
{
  target.appendBlank();
  // Filled before copyRecord, so a text field SOURCEDB in the source header replaces the database
  // name.
  if (target.fieldIndex("SOURCEDB") >= 0)
    target.putString("SOURCEDB", source);
  copyRecord(hab, target, key, m_options.layout == 2 ? kExpoField : 0);
  target.commit();
}

void QuadrellCopy::copyRecords(WorkArea& from, WorkArea& to, long releveNr, const std::string& key, TCOVER* cover)
{
  from.setOrder("releve_nr");
  from.seek(key);
  // Rows of one relevé lie together in this order, so the loop ends at the first other number.
  for (; from.found() && !from.eof() && static_cast<long>(from.getDouble("RELEVE_NR")) == releveNr; from.skip()) {
    to.appendBlank();
    copyRecord(from, to, key, 0);
    if (cover && to.fieldIndex("COVER_PERC") >= 0) {
      const double percentage = cover->Code2Num(xbase_text::trim(from.getString("COVER_CODE")));
      // A cover of 100 is stored as 99, because 100 does not fit in two digits. This comes after
      // copyRecord and so replaces a value copied from a source COVER_PERC.
      to.putDouble("COVER_PERC", std::min(percentage, kMaxCoverPercentage));
    }
    to.commit();
  }
}

void QuadrellCopy::copyRecord(const WorkArea& from, WorkArea& to, const std::string& key, size_t expoField)
{
  const auto& fields = from.fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    const DbfField& source = fields[i];
    // Fields are matched by name, so the two tables may differ in order and layout; a source field
    // that the target lacks is left out.
    const int at = to.fieldIndex(source.name);
    if (at < 0)
      continue;
    const DbfField& target = to.fields()[static_cast<size_t>(at)];
    // A blank number or date, or a blank text bound for a number, holds no
    // value: the new record keeps the field blank.
    const bool blankSource =
        (numeric(source.type) || source.type == 'D' || (source.type == 'C' && numeric(target.type))) &&
        from.isBlank(source.name);
    // The times-ten field goes on even when blank, as EXPO turns it into an empty value itself.
    if (blankSource && i + 1 != expoField)
      continue;
    bool ok = true;
    if (source.type == 'M' && target.type == 'M') {
      std::string memo;
      from.getMemo(source.name, memo);
      ok = to.putMemo(at, memo).isOk();
    } else if (i + 1 == expoField) {
      std::string value;
      // A zero in a numeric source is passed as empty text, so a text target stays blank where it
      // would otherwise show 0.
      ok = EXPO(xbase_text::trim(numeric(source.type) && from.getDouble(source.name) == 0 ? std::string()
                                                                                       : from.getString(source.name)),
                value);
      if (ok && numeric(target.type))
        ok = numberText(xbase_text::val(value), target.length, target.decimals).find('*') == std::string::npos &&
             to.putDouble(at, xbase_text::val(value)).isOk();
      else if (ok)
        ok = to.putString(at, value).isOk();
    } else if (numeric(source.type) && target.type == 'C') {
      // Printed with the source's own width and decimals, then trimmed: 3.5 from a field of 6 with
      // 2 decimals becomes 3.50.
      ok = to.putString(at, xbase_text::trim(numberText(from.getDouble(source.name), source.length, source.decimals))).isOk();
    } else if (numeric(target.type)) {
      const double value = numeric(source.type) ? from.getDouble(source.name) : xbase_text::val(xbase_text::trim(from.getString(source.name)));
      // A number too wide for the field is refused, not stored as asterisks.
      ok = numberText(value, target.length, target.decimals).find('*') == std::string::npos && to.putDouble(at, value).isOk();
    } else {
      ok = to.putString(at, from.getString(source.name)).isOk();
    }
    if (!ok)
      if (ERRORS* log = OERRORS())
        log->Write(key, "Error writing variable " + source.name);
  }
}

// The source's provenance row follows its header record through the
// relation; a source relevé without one gets a row of its own in the target.
void QuadrellCopy::copyProvenance(long releveNr, const std::string& database)
{
  const TADMIN* admin = OADMIN();
  if (!admin || !admin->lOpen)
    return;
  Workspace& ws = Workspace::instance();
  // hab must still stand on the copied relevé, because the relation puts the provenance area on
  // the matching row.
  const WorkArea* from = ws.area(admin->cAlias);
  WorkArea* to = ws.area("_" + admin->cAlias);
  if (to)
    TADMIN::CarryRow(*to, releveNr, from, database);
}

void QuadrellCopy::updateSettings()
{
  const GLOBAL* g = OGLOBAL();
  const FLORA* flora = OFLORA();
  DbSettings settings;
  if (!readDbSettings(m_folder, settings)) {
    settings = {};
    settings.map = g ? g->cDefMap : std::string();
    settings.dictionary.clear();
  }
  settings.speciesList = flora ? flora->cAlias : settings.speciesList;
  if (WorkArea* target = Workspace::instance().area("_hab")) {
    // In releve_nr order the top and bottom records hold the lowest and highest number; an empty
    // target gets 0 for both.
    target->setOrder("releve_nr");
    target->goTop();
    settings.firstReleve = target->eof() ? 0 : static_cast<long>(target->getDouble("RELEVE_NR"));
    target->goBottom();
    settings.lastReleve = target->eof() ? 0 : static_cast<long>(target->getDouble("RELEVE_NR"));
  }
  if (m_newExtended && !m_dictionary.empty() && m_dictionary != kDictionaryConflict)
    settings.dictionary = m_dictionary;
  writeDbSettings(m_folder, settings);
}

} // namespace

// Ends in a slash, since the file names are appended to the folder directly.
std::string QuadrellCopyOptions::targetFolder() const
{
  return paths::withSlash(paths::fromDos(xbase_text::trim(parentFolder))) + xbase_text::trim(name) + "/";
}

// 22.5 becomes 225 and 999.9 becomes 9999. 1000 would give 10000, five digits in a field of four,
// so the result is false and converted stays empty. Blank input succeeds with an empty result.
bool EXPO(const std::string& value, std::string& converted)
{
  converted.clear();
  if (xbase_text::trim(value).empty())
    return true;
  const std::string text = numberText(xbase_text::val(xbase_text::trim(value)) * 10, kExpoWidth, 0);
  if (text.find('*') != std::string::npos || static_cast<int>(text.size()) > kExpoWidth)
    return false;
  converted = text;
  return true;
}

// options is a copy, so the changes for layout 2 stay inside this call, and it outlives the
// QuadrellCopy that refers to it. True means that the run went through; troubles with single
// fields and duplicate relevés appear in the log.
bool EXP_QUADRELL(Meter& progress, QuadrellCopyOptions options)
{
  if (options.layout == 2)
    applyOlderLayout(options);
  const std::string folder = options.targetFolder();
  if (!VALIDDIR(folder, false)) {
    ui().alert("cannot create target directory");
    return false;
  }
  QuadrellCopy copy(progress, options, folder);
  return copy.run();
}
