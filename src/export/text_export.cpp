/*
 * Helpers shared by text exports: fixed-width formatting, output files, access to header and
 * species rows, species look-ups and a run log. An export builds its path with outputPath and
 * opens it with createOutput, positions the header table with seekReleve and walks the matching
 * species rows with forEachSpeciesRow. SpeciesLookup remembers its answers for its own lifetime,
 * while RunLog opens the error log at the first message.
 */
#include "export/text_export.h"

#include <filesystem>

#include "foundation/log/errors.h"
#include "foundation/files/file_functions.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "foundation/tables/number_fit.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "releves/layer_combination.h"
#include "releves/releve_species.h"
#include "releves/selection.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace text_export {

std::string str(double value, int width, int decimals)
{
  std::string out;
  xbnum::appendFixed(out, value, width, decimals);
  return out;
}

std::string number(long value) { return std::to_string(value); }

// Text that is too long loses its end: "abcd" in width 3 gives "abc", while "7" gets two blanks in
// front.
std::string padLeft(const std::string& text, size_t width)
{
  if (text.size() >= width)
    return text.substr(0, width);
  return std::string(width - text.size(), ' ') + text;
}

std::string padRight(const std::string& text, size_t width)
{
  return xbase_text::padRight(text, static_cast<int>(width));
}

int ordinalClass(double percentage) { return static_cast<int>(TRANSPERC(percentage, 2)); }

std::string outputPath(const std::string& folder, const std::string& file)
{
  return paths::withSlash(paths::fromDos(PROPERDIR(xbase_text::trim(folder)))) + xbase_text::trimRight(file);
}

void makeFolderOf(const std::string& path)
{
  std::error_code error;
  // The error code keeps this call from throwing for a file system error. It is not examined here;
  // createOutput notices a missing folder when the file does not open.
  std::filesystem::create_directories(paths::folderOf(path), error);
}

std::unique_ptr<AsideFile> createOutput(const std::string& path)
{
  makeFolderOf(path);
  auto file = std::make_unique<AsideFile>(path);
  if (!file->isOpen())
    return nullptr;
  return file;
}

long selectedCount()
{
  const SELECTION* selection = OSELECT();
  // No open selection counts as 0, so checkMatrixSize lets it pass.
  return selection && selection->isOpen() ? selection->count() : 0;
}

bool checkMatrixSize(const std::string& program)
{
  if (selectedCount() <= kMaxMatrixReleves)
    return true;
  ui().stop("Sorry, the maximum number of releves you can export for " + program + " is " +
            number(kMaxMatrixReleves));
  return false;
}

bool seekReleve(long releveNr)
{
  WorkArea* hab = Workspace::instance().area("hab");
  if (!hab)
    return false;
  hab->setOrder("releve_nr");
  hab->seek(ReleveSpecies::key(releveNr));
  return hab->found();
}

long forEachSpeciesRow(long releveNr, const std::function<void(WorkArea& abu)>& visit)
{
  WorkArea* abu = Workspace::instance().area("abu");
  if (!abu)
    return 0;
  // An earlier scope could hide rows of this relevé from the seek.
  abu->clearScope();
  abu->setOrder("releve_nr");
  const std::string key = ReleveSpecies::key(releveNr);
  long rows = 0;
  // The species table delivers a relevé's rows in its relevé order: by species number, then layer.
  for (abu->seek(key); !abu->eof() && abu->getString("RELEVE_NR") == key; abu->skip()) {
    // Rows are counted even without a visitor, so an empty function serves for counting. A visitor
    // must leave the position and order of the table as they are, because the loop skips on from
    // there.
    ++rows;
    if (visit)
      visit(*abu);
  }
  return rows;
}

bool hasField(const WorkArea& area, const std::string& name) { return area.fieldIndex(name) >= 0; }

std::string storedField(const WorkArea& area, const std::string& name)
{
  return hasField(area, name) ? area.getString(name) : std::string();
}

const CoverScaleList& coverScales()
{
  // An empty list that lives as long as the program lets the function return a reference when
  // there is no GLOBAL object.
  static const CoverScaleList kNone;
  const GLOBAL* g = OGLOBAL();
  return g ? g->aCoverScales : kNone;
}

std::string scaleCode(const WorkArea& hab) { return storedField(hab, "COVERSCALE"); }

std::optional<ListTaxon> SpeciesLookup::find(int number)
{
  const auto known = m_taxa.find(number);
  if (known != m_taxa.end())
    return known->second;
  std::optional<ListTaxon> taxon;
  const FLORA* flora = OFLORA();
  WorkArea* list = flora ? Workspace::instance().area(flora->cAlias) : nullptr;
  if (list && number > 0) {
    // The active order is remembered and put back below, so a caller working in another order
    // keeps it.
    const std::string order = list->order();
    if (list->setOrder(kNumberOrder).isOk()) {
      list->seek(numberKey(number));
      if (list->found())
        taxon = ListTaxon{storedField(*list, "SHORTNAME"), storedField(*list, "LETTERCODE")};
    }
    if (list->order() != order)
      list->setOrder(order);
  }
  // A miss is stored too, so a number the list lacks is sought once.
  m_taxa.emplace(number, taxon);
  return taxon;
}

int SpeciesLookup::validNumber(int number)
{
  const auto known = m_valid.find(number);
  if (known != m_valid.end())
    return known->second;
  FLORA* flora = OFLORA();
  // Without a species list the number counts as its own valid number.
  const int valid = flora ? flora->ValidNr(number) : number;
  m_valid.emplace(number, valid);
  return valid;
}

bool SpeciesLookup::hasLayers() const
{
  const FLORA* flora = OFLORA();
  return flora && flora->lIsLayer;
}

std::string SpeciesLookup::extension(int layer) const
{
  const FLORA* flora = OFLORA();
  if (!flora || layer < 0 || layer > 9)
    return {};
  return flora->aExt[static_cast<size_t>(layer)];
}

RunLog::~RunLog()
{
  // Closes the log only if this object opened it; a log that was already open stays open for its
  // owner.
  if (ERRORS* log = OERRORS(); log && m_opened)
    log->Close();
}

void RunLog::open()
{
  ERRORS* log = OERRORS();
  if (!log || log->lOpen)
    return;
  log->Open();
  // Takes the log's own state, so a failed opening is not closed later.
  m_opened = log->lOpen;
}

void RunLog::write(long releveNr, const std::string& message)
{
  open();
  if (ERRORS* log = OERRORS(); log && log->lOpen)
    log->Write(ReleveSpecies::key(releveNr), message);
}

bool putFitting(WorkArea& area, const std::string& name, double value, long releveNr, RunLog& log)
{
  // The returned text is empty when the value fits; otherwise it is the message logged under the
  // relevé number.
  const std::string tooWide = putFittingNumber(area, name, value);
  if (!tooWide.empty())
    log.write(releveNr, tooWide);
  return tooWide.empty();
}

} // namespace text_export
