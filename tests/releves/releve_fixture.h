#pragma once
// A relevé database made in code: header, species and remarks tables with a matching header dictionary.

#include <functional>
#include <string>

#include "foundation/dictionary/dictionary_types.h"
#include "platform/table/dbf_file.h"

class WorkArea;

namespace releve_fixture {

// Writes qdhabita, qdabund and remarks into `folder` (created): relevés
// 1..`releves`, each with `species` species records, altitude (n * 37) % 1000,
// author "Author " + letter n % 5, relevé 2 with remarks continued in the remarks table.
void writeTables(const std::string& folder, int releves, int species);
// Opens the three tables as "hab", "abu" and "rem" with their indexes.
bool openTables(const std::string& folder);
// The header dictionary of those tables: the browse shows fields 1, 2, 4, 6 and 36.
DictGroup headerDictionary();
// Rebuilds table `name` of `folder` (closed) with `field` added after its
// fields, every record copied and then given to `fill`; erases its index.
// Returns the reason when that fails, else nothing.
std::string widenTable(const std::string& folder, const std::string& name, const DbfField& field,
                       const std::function<void(WorkArea& record)>& fill = {});

} // namespace releve_fixture

#include <memory>

#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "releves/selection.h"

namespace releve_fixture {

// The program objects around one open fixture database "Heide" of `releves`
// relevés in `root`: access, global (temporary folder, header dictionary),
// the three tables and the selection. Undone by the destructor.
class Environment
{
public:
  Environment(const std::string& root, int releves, int species);
  ~Environment();

  ACCESS access;
  GLOBAL global;
  std::string folder;
  std::unique_ptr<SELECTION> selection;
};

} // namespace releve_fixture
