#pragma once
// The accepted names of the current species list, for benchmarks that write sources to import.

#include <string>
#include <vector>

#include "foundation/tables/workspace.h"
#include "platform/table/work_area.h"
#include "species/flora.h"
#include "species/species_list_table.h"

// Up to `count` accepted names of the current species list, in record order.
inline std::vector<std::string> listNames(size_t count)
{
  std::vector<std::string> names;
  WorkArea* list = Workspace::instance().area(OFLORA()->cAlias);
  list->setOrder("");
  for (list->goTop(); !list->eof() && names.size() < count; list->skip())
    if (list->fieldIndex("SYNONYM") < 0 || !list->getBool("SYNONYM"))
      names.push_back(textField(*list, "ABBREVIAT"));
  return names;
}
