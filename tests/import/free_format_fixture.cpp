/*
 * Sets up and reads back the database that the import tests work on. SetUp checks that the demo
 * installation is usable, installs an error log and creates an empty target database, in that
 * order. Tests then write an import file into the temporary folder, run an import and compare the
 * tables through the reading helpers. These go through the shared Workspace and its areas "hab"
 * and "abu", so they see what the program has open rather than a fresh copy.
 */
#include "free_format_fixture.h"

#include <fstream>

#include "databases/newdatabase.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import_fixture.h"
#include "platform/table/work_area.h"
#include "releves/remarks.h"
#include "species/species.h"

void FreeFormatTest::SetUp()
{
  ASSERT_TRUE(demo.ok) << demo.error;
  log = std::make_unique<ERRORS>(OGLOBAL()->cTempDir);
  setOERRORS(log.get());
  target = emptyDatabase("Target");
}

// Undoes the process-wide hooks a test may have set. The error log pointer is withdrawn here,
// before the fixture's `log` member that owns the object is destroyed.
void FreeFormatTest::TearDown()
{
  SPECIES::pickDialog = {};
  setOERRORS(nullptr);
}

DbEntry FreeFormatTest::emptyDatabase(const std::string& name, long rangeMin, long rangeMax,
                                      const std::string& speciesList)
{
  NewDatabaseChoice choice;
  choice.name = name;
  choice.speciesList = speciesList.empty() ? demo.demo().speciesList : speciesList;
  choice.dictionary = "Default dictionary";
  choice.rangeMin = rangeMin;
  choice.rangeMax = rangeMax;
  EXPECT_TRUE(createDatabase(choice));
  GLOBAL* g = OGLOBAL();
  // The new database must be the only one selected. An empty selection gives a default DbEntry, so
  // the failed check is reported without calling front() on an empty list.
  EXPECT_EQ(g->aDbfSels.size(), 1u);
  return g->aDbfSels.empty() ? DbEntry{} : g->aDbfSels.front();
}

std::string FreeFormatTest::write(const std::string& name, const std::string& text) const
{
  const std::string path = dir.path() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::multiset<SpeciesRecord> FreeFormatTest::speciesRecords() const
{
  std::multiset<SpeciesRecord> rows;
  WorkArea* abu = Workspace::instance().area("abu");
  if (!abu)
    return rows;
  const std::string order = abu->order();
  // With no order set the walk follows the records themselves. The previous order is put back
  // afterwards, but the record pointer stays at the end of the table.
  abu->setOrder("");
  for (abu->goTop(); !abu->eof(); abu->skip())
    rows.emplace(static_cast<long>(abu->getDouble("RELEVE_NR")), static_cast<long>(abu->getDouble("SPECIES_NR")),
                 xbase_text::trim(abu->getString("COVER_CODE")), static_cast<int>(abu->getDouble("LAYER")));
  abu->setOrder(order);
  return rows;
}

std::vector<long> FreeFormatTest::releveNumbers() const
{
  std::vector<long> numbers;
  WorkArea* hab = Workspace::instance().area("hab");
  if (!hab)
    return numbers;
  const std::string order = hab->order();
  hab->setOrder("");
  for (hab->goTop(); !hab->eof(); hab->skip())
    numbers.push_back(static_cast<long>(hab->getDouble("RELEVE_NR")));
  hab->setOrder(order);
  return numbers;
}

std::string FreeFormatTest::remarksOf(long number) const
{
  WorkArea* hab = Workspace::instance().area("hab");
  if (!hab)
    return "<no table>";
  for (hab->goTop(); !hab->eof(); hab->skip())
    if (static_cast<long>(hab->getDouble("RELEVE_NR")) == number)
      return GETREMARKS();
  return "<no releve>";
}

std::string FreeFormatTest::headerValue(long number, const std::string& field) const
{
  WorkArea* hab = Workspace::instance().area("hab");
  if (!hab || hab->fieldIndex(field) < 0)
    return "<no field>";
  const std::string order = hab->order();
  hab->setOrder("");
  // This text stays when no record matches, which keeps a missing relevé apart from a field that
  // is present but blank ("").
  std::string value = "<no releve>";
  for (hab->goTop(); !hab->eof(); hab->skip())
    if (static_cast<long>(hab->getDouble("RELEVE_NR")) == number) {
      const int at = hab->fieldIndex(field);
      const DbfField& def = hab->fields()[static_cast<size_t>(at)];
      // A blank number is no value: it reads "", never "0".
      value = def.type == 'N' && !hab->isBlank(at) ? xbase_text::numberText(hab->getDouble(at), def.decimals)
                                                   : xbase_text::trim(hab->getString(at));
      break;
    }
  hab->setOrder(order);
  return value;
}

std::vector<std::string> FreeFormatTest::logMessages() const
{
  std::vector<std::string> messages;
  for (const ErrorLine& line : log->Lines())
    messages.push_back(line.message);
  return messages;
}

bool FreeFormatTest::tablesFree() const
{
  // A second handle is refused a lock that any handle still holds.
  for (const char* alias : {"hab", "abu", "rem"}) {
    const WorkArea* area = Workspace::instance().area(alias);
    TableStatus status;
    auto probe = area ? WorkArea::open(area->path(), "probe", {true, false}, status) : nullptr;
    // A table that is not open, or that cannot be opened a second time, counts as not free.
    if (!probe || !probe->lockFile().isOk())
      return false;
    probe->unlock();
  }
  return true;
}
