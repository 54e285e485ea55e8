#include "species/species_name_cache.h"

#include <sys/stat.h>

#include "foundation/ui/program_clock.h"
#include "platform/table/work_area.h"
#include "species/species_list_table.h"

namespace {

constexpr auto kCheckInterval = std::chrono::seconds(1);

int64_t fileSize(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

} // namespace

bool SpeciesNameCache::stale(const std::string& path)
{
  const auto now = programClock().now();
  if (m_filled && now - m_checked < kCheckInterval)
    return false;
  m_checked = now;
  const int64_t modified = WorkArea::modifiedNs(path);
  const int64_t size = fileSize(path);
  const bool changed = !m_filled || modified != m_modified || size != m_size;
  m_modified = modified;
  m_size = size;
  return changed;
}

void SpeciesNameCache::fill(WorkArea& area)
{
  m_entries.clear();
  const std::string order = area.order();
  const uint32_t recno = area.recno();
  area.setOrder("");
  const bool hasValid = area.fieldIndex("VALID_NR") >= 0;
  for (area.goTop(); !area.eof(); area.skip())
    m_entries.try_emplace(intField(area, "SPECIES_NR"),
                          Entry{textField(area, "SHORTNAME"), hasValid ? intField(area, "VALID_NR") : 0});
  area.setOrder(order);
  area.goTo(recno);
  m_filled = true;
}

const SpeciesNameCache::Entry* SpeciesNameCache::find(WorkArea& area, int n)
{
  if (stale(area.path()))
    fill(area);
  const auto it = m_entries.find(n);
  return it == m_entries.end() ? nullptr : &it->second;
}
