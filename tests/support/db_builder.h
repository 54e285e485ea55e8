#pragma once
// Builds small relevé databases and their dictionary definitions through the table engine, for tests and benchmarks.

#include <memory>
#include <string>
#include <vector>

#include "foundation/settings/access.h"
#include "foundation/dictionary/dictionary_types.h"
#include "foundation/settings/global.h"
#include "platform/table/dbf_file.h"
#include "platform/table/work_area.h"

// A dictionary definition: table number and positions 2 to 5.
DictEntry makeDef(int tableNr, const std::string& name, char type, int length, int decimals = 0);

// The dictionary lists of the three relevé tables.
struct DbDictionary
{
  DictGroup header;   // the 36 core fields, then `extraHeader` fields EXTRA1, EXTRA2, ...
  DictGroup species;  // RELEVE_NR, SPECIES_NR, COVER_CODE, LAYER
  DictGroup remarks;  // RELEVE_NR, REMARKS
};
DbDictionary testDictionary(int extraHeader = 0);
// Puts the lists into `global.aDict` as groups 2, 3 and 4.
void installDictionary(GLOBAL& global, const DbDictionary& dictionary);
// The table fields of the first `count` definitions (all when -1).
std::vector<DbfField> fieldsOf(const DictGroup& defs, int count = -1);

// Creates a table and opens it exclusive for filling (nullptr when it cannot).
std::unique_ptr<WorkArea> createAndOpen(const std::string& path, const std::vector<DbfField>& fields);
// Sets the language driver mark of a closed table's header, as another
// program writing in that code page sets it (0x03 Windows-1252, 0x57 ANSI,
// 0x02 OEM 850, 0x00 none declared). False when the file could not be written.
bool markLanguageDriver(const std::string& path, unsigned char mark);

// Writes the three tables of a database into `folder` (trailing separator):
// relevés 1..`releves`, each with `speciesPer` species (numbers 100, 101, ...,
// cover "3", layer 6) and one remarks row. No index files are made.
void buildDatabase(const std::string& folder, const DbDictionary& dictionary, int releves, int speciesPer);

// The global and access objects of an installation in `folder` (trailing
// separator), installed while this lives: the dictionary in place, user level
// 0, a popup folder the default dictionary is found in, and the local and
// remote areas "Local/" and "remote/".
class DbEnvironment
{
public:
  explicit DbEnvironment(const std::string& folder, const DbDictionary& dictionary = testDictionary(1));
  ~DbEnvironment();
  DbEnvironment(const DbEnvironment&) = delete;
  DbEnvironment& operator=(const DbEnvironment&) = delete;

  GLOBAL global;
  ACCESS access;
};
