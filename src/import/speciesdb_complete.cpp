/*
 * Writes the occurrence list to the database, using the mappings made in the dialog. Complete
 * saves the hand-made matches, opens an import session and, once that holds the lock, has
 * importLines read the file from its start again. Each line's name, layer and cover are looked up
 * by the exact source text that the scan collected.
 */
#include "import/speciesdb.h"

#include <set>
#include <unordered_map>

#include "foundation/settings/global.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/text/text_files.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/import_session.h"
#include "platform/table/work_area.h"
#include "species/flora.h"

namespace {

// Relevé numbers from here on do not fit the six-digit key.
constexpr double kFirstTooLarge = 1000000;

const CoverScaleList& coverScales()
{
  static const CoverScaleList kNone;
  const GLOBAL* g = OGLOBAL();
  return g ? g->aCoverScales : kNone;
}

} // namespace

// The comparison is exact. A null result means that the source has no mapping, which differs from
// a mapping to an empty text.
const std::string* SpeciesDB::targetOf(const std::vector<CodeMapping>& map, const std::string& source) const
{
  for (const CodeMapping& m : map)
    if (m.source == source)
      return &m.target;
  return nullptr;
}

std::string SpeciesDB::storedCover(const std::string& code, const TCOVER& scale) const
{
  const std::string* target = targetOf(aCover, code);
  const std::string text = target ? xbase_text::trim(*target) : std::string();
  if (scale.lNumb() || scale.lPerc())
    return spectable::storedNumberCover(xbase_text::val(text), scale);
  return scale.SaveCode(text);
}

bool SpeciesDB::Complete()
{
  // The picks are saved before the lock is tried, so they are kept even when nothing can be
  // written.
  SaveShadow();
  TCOVER scale(coverScales());
  scale.Set(cScale);
  bool written = false;
  {
    // The inner block ends the session before showReleve is called.
    ImportSession session;
    if (!session.locked()) {
      ui().alert("Unable to lock the database to complete this operation!");
      return false;
    }
    ui().waitMessage("Importing species data...", "", [&](WaitMessage&) { written = importLines(scale); });
  }
  ImportSession::showReleve();
  return written;
}

// Reads the list again from its start and writes each occurrence of a
// matched species; the relevés are kept with their species, so a relevé's
// later lines are checked against what it already holds.
bool SpeciesDB::importLines(const TCOVER& scale)
{
  // After the scan the handle is usually still open; if it was closed, the file is opened anew.
  // The rewind then serves both cases.
  if (nHandle < 0 && (nHandle = FOPEN_(cFile)) < 0) {
    ui().alert("Unable to open '" + cFile + "'");
    return false;
  }
  FGOTOP(nHandle);
  WorkArea& abu = *Workspace::instance().area("abu");
  const FLORA* flora = OFLORA();
  // When layers are off, every occurrence gets layer 0, so a species can then stand only once in a
  // relevé.
  const bool layers = (!flora || flora->lIsLayer) && abu.fieldIndex("LAYER") >= 0;
  const ReleveRange range = ImportSession::newReleveRange();
  std::unordered_map<std::string, long> numbers;
  for (const TmpSpecRow& row : tmpspec)
    numbers.emplace(row.nameSource, row.speciesNr);
  std::unordered_map<std::string, std::string> covers;
  for (const CodeMapping& c : aCover)
    covers.emplace(c.source, storedCover(c.source, scale));
  std::unordered_map<long, std::set<std::pair<long, int>>> releves;
  std::set<std::string> unmatched;
  std::set<long> outside;
  const bool bulk = abu.beginBulk().isOk();
  std::vector<std::string> cells;
  while (readLine(cells)) {
    // Text that does not start with a number, such as a heading, has the value 0 and is skipped
    // with the numbers below 1.
    const double value = xbase_text::val(cells[0]);
    if (value < 1)
      continue;
    if (value >= kFirstTooLarge) {
      if (ui().yesNo("Releve no. > 999.999 found! The current record can not be imported! Abort operation?"))
        break;
      continue;
    }
    const long number = static_cast<long>(value);
    if (!range.contains(number)) {
      // The set makes a number outside the range appear once in the log, however many lines carry
      // it.
      if (outside.insert(number).second)
        ImportSession::log(std::to_string(number), range.outside());
      continue;
    }
    // The first line of a number creates its relevé, even if the species on that line turns out to
    // be unmatched.
    auto [releve, isNew] = releves.try_emplace(number);
    if (isNew)
      ImportSession::appendReleve(number, cScale);
    const auto species = numbers.find(cells[1]);
    if (species == numbers.end() || species->second <= 0) {
      if (unmatched.insert(cells[1]).second)
        ImportSession::log("", "Species '" + cells[1] + "' is not in the species list: left out");
      continue;
    }
    const std::string* layerText = targetOf(aLayer, cells[2]);
    // The first character of the layer text is its number: "9 - Moss layer (ml)" gives 9. Other
    // characters are held within 0 to 9.
    const int layer = layers && layerText && !layerText->empty() ? std::clamp((*layerText)[0] - '0', 0, 9) : 0;
    if (!releve->second.insert({species->second, layer}).second) {
      if (ui().yesNo("Double species found in releve " + std::to_string(number) +
                     ". The current record can not be imported. Abort operation?"))
        break;
      continue;
    }
    ImportSession::appendSpecies(number, species->second, covers[cells[3]], layer, layers);
  }
  // An abort by the user also arrives here, so the bulk update is closed and the records written
  // so far stay.
  if (bulk)
    abu.endBulk();
  return !releves.empty();
}
