#include "species/flora.h"

#include <memory>

#include "foundation/text/cdencode.h"
#include "foundation/settings/global.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "species/flora_dialogs.h"
#include "species/species_list_table.h"

namespace {

std::string tempFolder()
{
  const GLOBAL* global = OGLOBAL();
  return global && !global->cTempDir.empty() ? global->cTempDir : paths::privateTempDir();
}

// The name of the source row as the target stores it: unscrambled from a
// protected source, widened from 37 to 56 characters where the target is
// wider, and scrambled again for a protected target.
std::string nameForTarget(const std::string& stored, bool sourceScrambled, bool targetScrambled, size_t targetWidth)
{
  std::string name = sourceScrambled ? CDDECODE(stored, kScramblerKey) : stored;
  if (name.size() < targetWidth)
    name.resize(targetWidth, ' ');
  return targetScrambled ? CDENCODE(name, kScramblerKey) : name;
}

// Copies one source row into a new target row, field by field of the same name.
bool copyByName(WorkArea& source, WorkArea& target, bool sourceScrambled, bool targetScrambled)
{
  if (!target.appendBlank().isOk())
    return false;
  const int sourceName = source.fieldIndex("ABBREVIAT");
  const int targetName = target.fieldIndex("ABBREVIAT");
  bool ok = true;
  for (size_t i = 0; i < source.fields().size(); ++i) {
    const DbfField& field = source.fields()[i];
    const int to = target.fieldIndex(field.name);
    if (to < 0)
      continue;
    if (field.type == 'M') {
      std::string text;
      source.getMemo(static_cast<int>(i), text);
      ok = target.putMemo(to, text).isOk() && ok;
    } else if (static_cast<int>(i) == sourceName) {
      const size_t width = static_cast<size_t>(target.fields()[static_cast<size_t>(targetName)].length);
      ok = target.putString(to, nameForTarget(source.getString(sourceName), sourceScrambled, targetScrambled, width))
               .isOk() && ok;
    } else {
      ok = target.putString(to, source.getString(static_cast<int>(i))).isOk() && ok;
    }
  }
  return target.commit().isOk() && ok;
}

} // namespace

void FLORA::SynchroLists()
{
  if (!userIsManager("Only the manager is allowed to synchronise species lists"))
    return;
  if (anyDatabaseOpen()) {
    ui().alert("Close database first");
    return;
  }
  const std::string remembered = cAlias;
  Close(cAlias);
  FloraDialogs::SyncChoice choice;
  if (floraDialogs().synchronise(aFloras, choice) && Open(choice.target, true, true, false)) {
    const bool targetProtected = flags(choice.target).lIsProtected;
    Close(choice.target);
    if (targetProtected && choice.lowest < kFirstUserNr) {
      ui().stop("It is not allowed to add species numbers < 90000 to a protected species list");
    } else {
      int copied = 0;
      ui().waitMessage("Synchronising species lists...", {},
                       [&](WaitMessage&) { copied = copySpecies(choice.source, choice.target, choice.lowest); });
      if (copied >= 0)
        ui().info(std::to_string(copied) + " species have been copied from species list " +
                  codepage::upper(choice.source) + " to " + codepage::upper(choice.target));
    }
  }
  if (!remembered.empty())
    Set(remembered);
}

int FLORA::copySpecies(const std::string& source, const std::string& target, int lowest)
{
  TableStatus status;
  auto from = WorkArea::open(paths::resolve(listFolder(source) + kSpeciesTable), "source", {false, true}, status);
  auto to = from ? WorkArea::open(paths::resolve(listFolder(target) + kSpeciesTable), "target", {false, false}, status)
                 : nullptr;
  if (!from || !to) {
    ui().stop("Unable to open one or two species lists in exclusive mode");
    return -1;
  }
  from->setHideDeleted(true);
  to->setHideDeleted(true);
  const bool sourceScrambled = firstAcceptedIsScrambled(*from);
  const bool targetScrambled = firstAcceptedIsScrambled(*to);
  CdxTagDef def;
  def.name = "source";
  def.keyExpr = "Str(species_nr,5,0)";
  def.keyLength = 5;
  to->createTempTag(tempFolder(), def,
                    [](WorkArea& area) { return cdxCharKey(numberKey(intField(area, "SPECIES_NR")), 5); });
  to->setOrder("source");
  int copied = 0;
  for (from->setOrder(""), from->goTop(); !from->eof(); from->skip()) {
    const int number = intField(*from, "SPECIES_NR");
    if (number < lowest)
      continue;
    to->seek(numberKey(number));
    if (to->found())
      continue;
    if (copyByName(*from, *to, sourceScrambled, targetScrambled))
      ++copied;
  }
  to->close();
  from->close();
  return copied;
}
