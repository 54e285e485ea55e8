#pragma once
// The program's open work areas (one registry for the run) and the engine options set at start-up.

#include <string>
#include <string_view>
#include <vector>

#include "platform/table/area_registry.h"

class Workspace
{
public:
  static Workspace& instance();

  // Opens a table under an alias (closing an area of that alias first) and selects it.
  WorkArea* open(const std::string& path, const std::string& alias, const OpenOptions& options,
                 TableStatus& status);
  // The area open under `alias` (without regard to case); nullptr when none.
  WorkArea* area(std::string_view alias) const { return m_areas.find(alias); }
  bool used(std::string_view alias) const { return area(alias) != nullptr; }
  // The selected area; nullptr when none is selected.
  WorkArea* current() const { return m_areas.selected(); }
  // Selects the area of `alias`; false (selection unchanged) when none is open.
  bool select(std::string_view alias) { return m_areas.select(alias); }
  void close(std::string_view alias) { m_areas.close(alias); }
  void closeAll() { m_areas.closeAll(); }
  std::vector<std::string> aliases() const { return m_areas.aliases(); }

  // Deleted records are hidden in every area opened afterwards (SET DELETED ON).
  bool hideDeleted = true;

private:
  AreaRegistry m_areas;
};
