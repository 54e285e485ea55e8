#pragma once
// The sample installation with its demo database loaded as at start-up, and every demo relevé selected.

#include <string>
#include <vector>

#include "foundation/tables/db_entry.h"

class DemoInstallation
{
public:
  // Builds the installation in `root` (trailing separator) and loads it; `ok` tells whether that worked.
  explicit DemoInstallation(const std::string& root);
  ~DemoInstallation();
  DemoInstallation(const DemoInstallation&) = delete;
  DemoInstallation& operator=(const DemoInstallation&) = delete;

  // Selects relevés of the demo database (all when empty).
  void select(const std::vector<long>& numbers = {});
  const DbEntry& demo() const;

  bool ok = false;
  std::string error;
};
