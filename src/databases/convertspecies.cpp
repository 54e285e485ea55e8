#include "databases/convertspecies.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/settings/access.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "species/species_list_table.h"

namespace {

// The species order of the species table.
constexpr const char* kSpeciesOrder = "species_nr";

// Where the records of each species number are. Without recall the species
// order is sought; it holds no deleted records, so a recall walks the table
// once in record order instead, deleted records included.
class SpeciesRecords
{
public:
  SpeciesRecords(WorkArea& abu, bool recall) : m_abu(abu), m_recall(recall) {}

  std::vector<uint32_t> of(long number)
  {
    if (m_recall)
      return byNumber()[number];
    std::vector<uint32_t> found;
    for (m_abu.seek(numberKey(static_cast<int>(number))); m_abu.found() && !m_abu.eof(); m_abu.skip()) {
      if (intField(m_abu, "SPECIES_NR") != number)
        break;
      found.push_back(m_abu.recno());
    }
    return found;
  }

private:
  std::map<long, std::vector<uint32_t>>& byNumber()
  {
    if (!m_walked) {
      const std::string order = m_abu.order();
      m_abu.setOrder("");
      for (m_abu.goTop(); !m_abu.eof(); m_abu.skip())
        m_byNumber[intField(m_abu, "SPECIES_NR")].push_back(m_abu.recno());
      m_abu.setOrder(order);
      m_walked = true;
    }
    return m_byNumber;
  }

  WorkArea& m_abu;
  bool m_recall;
  bool m_walked = false;
  std::map<long, std::vector<uint32_t>> m_byNumber;
};

// Applies every conversion row to the species records. A record is changed
// once: its new number is never taken for an old number of a later row, and
// a row that maps a number onto itself changes nothing.
long renumber(WorkArea& conv, WorkArea& abu, bool recall)
{
  SpeciesRecords records(abu, recall);
  std::set<uint32_t> handled;
  long count = 0;
  for (conv.goTop(); !conv.eof(); conv.skip()) {
    const long oldNr = intField(conv, "OLD_NR");
    const long newNr = intField(conv, "NEW_NR");
    if (oldNr <= 0 || newNr == 0 || newNr == oldNr)
      continue;
    for (uint32_t recno : records.of(oldNr)) {
      if (!handled.insert(recno).second || !abu.goTo(recno).isOk())
        continue;
      bool ok = true;
      if (newNr == -1) {
        ok = abu.deleteRecord().isOk();
      } else {
        if (recall && abu.deleted())
          ok = abu.recall().isOk();
        ok = ok && abu.putDouble("SPECIES_NR", static_cast<double>(newNr)).isOk() && abu.commit().isOk();
      }
      if (ok)
        ++count;
    }
  }
  return count;
}

} // namespace

long CONVERTSPECIES(bool recall)
{
  Workspace& ws = Workspace::instance();
  const ACCESS* access = OACCESS();
  WorkArea* abu = ws.area("abu");
  if (!access || !abu)
    return 0;
  const std::string table = paths::withSlash(paths::fromDos(access->cFloraDir)) + "floranld/convert";
  const WorkArea* previous = ws.current();
  const std::string previousAlias = previous ? previous->alias() : std::string();
  if (!paths::isFile(table + ".dbf") || !OPENDBASE(table, "conv", true, true, false, true))
    return 0;
  WorkArea* conv = ws.area("conv");
  if (recall)
    conv->setFilter([](WorkArea& row) { return row.getBool("RECALL"); });
  ws.select("abu");
  long count = 0;
  if (NETLOCK(2)) {
    if (recall)
      abu->setHideDeleted(false);
    abu->clearScope();
    abu->setOrder(kSpeciesOrder);
    count = renumber(*conv, *abu, recall);
    const std::vector<std::string> tags = abu->tagNames();
    abu->setOrder(tags.empty() ? std::string() : tags.front());
    abu->unlock();
    if (recall)
      abu->setHideDeleted(ws.hideDeleted);
  }
  ws.close("conv");
  if (!previousAlias.empty())
    ws.select(previousAlias);
  return count;
}
