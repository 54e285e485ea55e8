/*
 * Puts the header table in a chosen order and narrows it to the selected relevés by swapping its
 * index for a temporary one. Order and Filter both go through activateTempIndex, which closes the
 * current index, then builds or opens the temporary file and returns to the table's own index on
 * failure. m_filterOn and cOrder hold the state they share. Filter is a toggle, so code that wants
 * it rebuilt must first clear the flag with removeFilterItem. RestFilter opens the existing files
 * again without building them.
 */
#include "releves/browse.h"

#include <cstdio>

#include "foundation/settings/global.h"
#include "foundation/tables/index_def.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/selection.h"

// Sort and filter of the header browse: the temporary indexes order.cdx and filter.cdx.

namespace {

const char* const kOrderFile = "order.cdx";
const char* const kFilterFile = "filter.cdx";
// This text is stored in the tag as its FOR expression; the records themselves are tested by
// selectedReleve.
const char* const kSelectedCondition = "sel->(DbSeek(Str(hab->releve_nr, 6, 0)))";

// A relevé passes the filter when the selection holds it for the open
// database, as the marks show it: a row of the same number from another
// database, folder or area does not count.
bool selectedReleve(WorkArea& hab)
{
  const SELECTION* selection = OSELECT();
  return selection && selection->Selects(static_cast<long>(hab.getDouble("RELEVE_NR")));
}

long selectedCount()
{
  WorkArea* sel = Workspace::instance().area("sel");
  return sel ? static_cast<long>(sel->keyCount()) : 0;
}

bool bindKey(WorkArea& area, const std::string& tag, const std::string& key, bool selectedOnly, TagBinding& binding,
             CdxTagDef& def)
{
  // Fills the two halves of a tag together: `def` describes it for the file, and `binding` carries
  // the key and condition as code. A key that cannot be bound to the table gives false.
  std::string error;
  def.name = tag;
  def.keyExpr = key;
  if (!bindTag(area, IndexDef{tag, key, "", ""}, binding, def.keyType, def.keyLength, error))
    return false;
  if (selectedOnly) {
    def.forExpr = kSelectedCondition;
    binding.forCondition = selectedReleve;
  }
  return true;
}

} // namespace

void BROWSE::resetGrid()
{
  if (WorkArea* h = hab())
    h->goTop();
  if (view.resetHab)
    view.resetHab();
}

void BROWSE::removeFilterItem()
{
  m_filterOn = false;
  if (view.showFilterItem)
    view.showFilterItem(false);
}

bool BROWSE::attachHeaderIndex()
{
  WorkArea* h = hab();
  if (!h)
    return false;
  // The indexes are closed before anything can fail, so a false result leaves the table without an
  // open index.
  h->closeIndexes();
  const std::string bag = paths::replaceExtension(h->path(), "");
  const std::vector<IndexDef> defs = releveIndexDefs("qdhabita", bag);
  std::vector<TagBinding> bindings;
  for (const IndexDef& def : defs) {
    TagBinding binding;
    char type;
    int length;
    std::string error;
    if (!bindTag(*h, def, binding, type, length, error))
      return false;
    bindings.push_back(std::move(binding));
  }
  if (!h->openIndex(paths::resolve(bag + ".cdx"), bindings).isOk())
    return false;
  h->setOrder(defs.front().tag);
  return true;
}

WorkArea* BROWSE::detachFor(const std::string& tag, const std::string& key, bool selectedOnly, TagBinding& binding,
                            CdxTagDef& def)
{
  WorkArea* h = hab();
  if (!h)
    return nullptr;
  // The old index goes first. If the new key cannot be bound, the table's own index is attached
  // again and the caller gets nullptr.
  h->closeIndexes();
  if (bindKey(*h, tag, key, selectedOnly, binding, def))
    return h;
  attachHeaderIndex();
  return nullptr;
}

bool BROWSE::activateTempIndex(const std::string& file, const std::string& tag, const std::string& key,
                               bool selectedOnly, bool build)
{
  TagBinding binding;
  CdxTagDef def;
  WorkArea* h = detachFor(tag, key, selectedOnly, binding, def);
  if (!h)
    return false;
  bool ok = false;
  if (build) {
    // The old file can be removed here because detachFor has already closed the table's indexes.
    std::remove(file.c_str());
    // A filtered build runs without a meter and cannot be cancelled; a full sort gets both.
    if (selectedOnly)
      ok = h->createTag(file, def, binding.key, binding.forCondition).isOk();
    else
      ui().meter("Creating index on " + paths::fileName(file) + "...", "Please, wait", [&](Meter& meter) {
        meter.setTotal(static_cast<long>(h->recCount()));
        const AreaProgress progress = [&meter](uint32_t done, uint32_t) {
          // The meter moves at every 256th record, so after 600 records it stands at 512.
          // Cancelling is looked at on every call.
          if (done % 256 == 0)
            meter.set(static_cast<long>(done));
          return !meter.cancelled();
        };
        ok = h->createTag(file, def, binding.key, binding.forCondition, progress).isOk();
      });
    // The FOR condition moved the selection table's pointer.
    if (WorkArea* sel = Workspace::instance().area("sel"))
      sel->goTop();
  } else {
    ok = h->openIndex(file, {binding}).isOk();
  }
  if (!ok) {
    // A failed or cancelled build must not leave its file behind, since RestFilter goes by the
    // file's existence. A file that was merely opened is kept.
    if (build)
      std::remove(file.c_str());
    attachHeaderIndex();
    return false;
  }
  h->setOrder(tag);
  return true;
}

void BROWSE::Order(const std::string& caption)
{
  const auto captions = sortCaptions();
  // An empty caption keeps the current order, which lets Filter call Order() to rebuild the same
  // sort.
  if (!caption.empty())
    cOrder = caption;
  if (cOrder.empty() && !captions.empty())
    cOrder = captions.front();
  if (!hab())
    return;
  if (sorted()) {
    // With the filter on, the sort index keeps the filter's relevés.
    activateTempIndex(tempIndex(kOrderFile), "order", cIndex(), m_filterOn, true);
  } else if (m_filterOn) {
    // The flag has to be cleared first: with it still set, Filter would switch the filter off
    // instead of rebuilding it.
    removeFilterItem();
    Filter();
  } else {
    attachHeaderIndex();
  }
  resetGrid();
}

void BROWSE::Filter()
{
  WorkArea* h = hab();
  if (!h)
    return;
  if (m_filterOn) {
    h->closeIndexes();
    // Cleared before Order, which passes m_filterOn on and would otherwise build the sort index
    // for the selected relevés again.
    removeFilterItem();
    if (sorted())
      Order();
    else
      attachHeaderIndex();
    resetGrid();
    return;
  }
  if (selectedCount() == 0) {
    ui().alert("Nothing to filter, no releves have been selected");
    return;
  }
  if (!activateTempIndex(tempIndex(kFilterFile), "filter", sortKey(), true, true))
    return;
  // Set after the index is in use, so a failed build leaves the filter off.
  m_filterOn = true;
  if (view.showFilterItem)
    view.showFilterItem(true);
  resetGrid();
}

void BROWSE::SetDefOrdFilt()
{
  WorkArea* h = hab();
  // The active tag's name decides. Under "order" or "filter" the reset goes on; under the relevé
  // number there is nothing to undo.
  if (!h || codepage::lower(h->order()) == "releve_nr")
    return;
  const auto captions = sortCaptions();
  cOrder = captions.empty() ? std::string() : captions.front();
  if (view.showSortCaption)
    view.showSortCaption(cOrder);
  h->closeIndexes();
  removeFilterItem();
  attachHeaderIndex();
  resetGrid();
}

void BROWSE::SetDefOrder()
{
  WorkArea* h = hab();
  if (!h || !sorted())
    return;
  // The relevé the user stands on stays current: walks by number start
  // their range there and come back to it.
  const uint32_t current = h->eof() ? 0 : h->recno();
  cOrder = sortCaptions().front();
  if (view.showSortCaption)
    view.showSortCaption(cOrder);
  h->closeIndexes();
  // Dropping the sort does not drop the filter: its index is built again under the default order.
  if (m_filterOn) {
    removeFilterItem();
    Filter();
  } else {
    attachHeaderIndex();
    resetGrid();
  }
  // The reset above moved to the first record, so the view is reset once more after the return to
  // the remembered one.
  if (current > 0 && h->goTo(current).isOk() && !h->eof() && view.resetHab)
    view.resetHab();
}

void BROWSE::RestFilter()
{
  const std::string orderFile = tempIndex(kOrderFile);
  const std::string filterFile = tempIndex(kFilterFile);
  const bool orderExists = paths::isFile(orderFile);
  const bool filterExists = paths::isFile(filterFile);
  bool useOrder = orderExists && sorted();
  bool useFilter = filterExists && m_filterOn;
  // When both files exist, the newer one wins and equal times favour the sort. If the filter file
  // was written after the sort file, useOrder becomes false and the filter is opened.
  if (orderExists && filterExists) {
    const bool filterNewer = WorkArea::modifiedNs(filterFile) > WorkArea::modifiedNs(orderFile);
    useFilter = useFilter && filterNewer;
    useOrder = useOrder && !filterNewer;
  }
  if (useOrder) {
    // The existing file is reopened, and m_filterOn makes sure the selection condition is bound
    // again if the filter was on.
    activateTempIndex(orderFile, "order", cIndex(), m_filterOn, false);
  } else if (useFilter) {
    activateTempIndex(filterFile, "filter", sortKey(), true, false);
  } else {
    removeFilterItem();
    const auto captions = sortCaptions();
    cOrder = captions.empty() ? std::string() : captions.front();
    if (view.showSortCaption)
      view.showSortCaption(cOrder);
  }
}
