#include "species/convertspecieslist.h"

#include <filesystem>
#include <memory>
#include <set>
#include <system_error>

#include "foundation/text/cdencode.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "species/backup_archive.h"
#include "species/flora.h"
#include "species/list_folder_swap.h"
#include "species/species_list_table.h"

namespace fs = std::filesystem;

namespace {

const char* const kBackupArchive = "backup_specieslist.zip";

// The structure of the converted table; `foreign` tells the list format that
// carries NAMNR and KENNZAHL.
std::vector<DbfField> convertedFields(const WorkArea& source, bool& foreign)
{
  std::vector<DbfField> fields = source.fields();
  foreign = source.fieldIndex("namnr") >= 0 && source.fieldIndex("kennzahl") >= 0;
  bool haveValid = false;
  for (DbfField& f : fields) {
    if (foreign && codepage::upper(f.name) == "_SPECIESNR") {
      f = {"VALID_NR", 'N', 5, 0};
      haveValid = true;
    }
    if (codepage::upper(f.name) == "ABBREVIAT")
      f.length = 56;
  }
  if (!haveValid)
    fields.push_back({"VALID_NR", 'N', 5, 0});
  return fields;
}

// Judged on the first accepted row, as the opening of a list judges it: a
// synonym's short name is its valid taxon's, so a readable list that starts
// with a synonym would otherwise be taken for a scrambled one and its
// widened names scrambled at their ends.
bool isProtected(WorkArea& source)
{
  return source.fieldIndex("ABBREVIAT") >= 0 && source.fieldIndex("SHORTNAME") >= 0 &&
         firstAcceptedIsScrambled(source);
}

bool copyRow(WorkArea& source, WorkArea& target, bool protectedList)
{
  const int abbreviat = source.fieldIndex("ABBREVIAT");
  for (size_t i = 0; i < source.fields().size(); ++i) {
    const int field = static_cast<int>(i);
    TableStatus status;
    if (source.fields()[i].type == 'M') {
      std::string text;
      source.getMemo(field, text);
      status = target.putMemo(field, text);
    } else if (field == abbreviat && protectedList) {
      // A scrambled name is unscrambled, padded to the new width and scrambled again.
      std::string name = CDDECODE(source.getString(field), kScramblerKey);
      name.resize(56, ' ');
      status = target.putString(field, CDENCODE(name, kScramblerKey));
    } else {
      status = target.putString(field, source.getString(field));
    }
    if (!status.isOk())
      return false;
  }
  return true;
}

// First pass: every row copied with VALID_NR set to its old number; synonyms
// lose their number, numbers above 50000 of accepted rows are taken.
bool copyRows(WorkArea& source, WorkArea& target, bool protectedList, std::set<int>& taken)
{
  for (source.goTop(); !source.eof(); source.skip()) {
    const int number = intField(source, "SPECIES_NR");
    if (!target.appendBlank().isOk() || !copyRow(source, target, protectedList) ||
        !target.putDouble("VALID_NR", number).isOk())
      return false;
    if (source.getBool("SYNONYM"))
      target.putDouble("SPECIES_NR", 0);
    else if (number >= kFirstSynonymNr)
      taken.insert(number);
    if (!target.commit().isOk())
      return false;
  }
  return true;
}

// Second pass, both tables in step.
bool numberRows(WorkArea& source, WorkArea& target, bool foreign, const std::set<int>& taken)
{
  const bool ownValid = source.fieldIndex("_SPECIESNR") >= 0;
  int next = kFirstSynonymNr;
  source.goTop();
  for (target.goTop(); !target.eof() && !source.eof(); target.skip(), source.skip()) {
    if (foreign) {
      target.putDouble("VALID_NR", intField(source, ownValid ? "_SPECIESNR" : "SPECIES_NR"));
      if (!ownValid && intField(source, "NAMNR") > 0)
        target.putDouble("SPECIES_NR", intField(source, "NAMNR"));
    } else if (intField(target, "SPECIES_NR") == 0) {
      while (next <= kMaxSpeciesNr && taken.count(next))
        ++next;
      if (next <= kMaxSpeciesNr)
        target.putDouble("SPECIES_NR", next++);
    }
    if (!target.commit().isOk())
      return false;
  }
  return true;
}

bool convertTable(const std::string& sourcePath, const std::string& targetPath)
{
  TableStatus status;
  auto source = WorkArea::open(sourcePath, "source", {false, true}, status);
  if (!source)
    return false;
  source->setHideDeleted(true);
  bool foreign = false;
  const std::vector<DbfField> fields = convertedFields(*source, foreign);
  const bool protectedList = isProtected(*source);
  if (!WorkArea::create(targetPath, fields).isOk())
    return false;
  auto target = WorkArea::open(targetPath, "target", {false, false}, status);
  if (!target)
    return false;
  std::set<int> taken;
  const bool ok = copyRows(*source, *target, protectedList, taken) && numberRows(*source, *target, foreign, taken);
  return target->close().isOk() && ok;
}

// The staged folder: the old folder's other files, the backup archive of all
// its files and the converted table.
bool stage(const std::string& folder, const std::string& staged)
{
  std::error_code ec;
  fs::remove_all(staged, ec);
  if (!fs::create_directory(staged, ec))
    return false;
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file(ec) || codepage::lower(name) == kBackupArchive)
      continue;
    files.push_back(entry.path().string());
    const std::string lower = codepage::lower(name);
    if (lower != kSpeciesTable && lower != kSpeciesMemo && lower != kSpeciesIndex &&
        !fs::copy_file(entry.path(), fs::path(staged) / name, ec))
      return false;
  }
  return zipFiles(paths::join(staged, kBackupArchive), files) &&
         convertTable(paths::resolve(paths::join(folder, kSpeciesTable)), paths::join(staged, kSpeciesTable));
}

} // namespace

bool convertListFolder(const std::string& listFolder)
{
  const std::string folder = paths::toDisk(listFolder);
  const std::string staged = stagedFolderOf(folder);
  if (!stage(paths::withoutSlash(folder), staged)) {
    std::error_code ec;
    fs::remove_all(staged, ec);
    return false;
  }
  return replaceFolder(folder, staged);
}

bool CONVERTSPECIESLIST(const std::string& cList)
{
  FLORA* flora = OFLORA();
  return flora && convertListFolder(flora->listFolder(cList));
}
