/*
 * Writes a species list table to disk from a fixed array: it makes the folder, creates the table
 * with four fields added to those of a new list, and appends a record per array row. Number 3
 * occurs twice, with layers 0 and 1 and different old numbers and codes, so an old number can lead
 * to a species and a layer. The table is closed at the end, when the last record has been
 * committed.
 */
#include "old_code_list.h"

#include <algorithm>
#include <filesystem>

#include "platform/table/work_area.h"
#include "species/species_list_table.h"

namespace old_code_list {

namespace {

struct Row
{
  long number;
  long validNr;
  int layer;
  const char* letterCode;
  const char* name;
  const char* nativeName;
  long oldNumber;
  const char* oldCode;
};

// Old numbers are 200 + the number; old codes hold "_" between genus and species.
const Row kRows[] = {
    {1, 1, 0, "CALLVUL", "Calluna vulgaris", "Struikhei", 201, "CALL_VUL"},
    {2, 2, 0, "ERICTET", "Erica tetralix", "Gewone dophei", 202, "ERIC_TET"},
    {3, 3, 0, "QUERROB", "Quercus robur", "Zomereik", 203, "QUER_ROB"},
    {3, 3, 1, "QUERROB", "Quercus robur", "Zomereik", 303, "QUER_RO1"},
    {4, 4, 0, "FESTRUB", "Festuca rubra", "Rood zwenkgras", 204, "FEST_RUB"},
    {5, 5, 0, "FESTRUC", "Festuca rubra s. commutata", "Hard roodzwenkgras", 205, "FEST_RUC"},
    {6, 6, 0, "MOLICAE", "Molinia caerulea", "Pijpenstrootje", 206, "MOLI_CAE"},
    {50006, 6, 0, "MOLICAE", "Molinia litoralis", "", 0, "MOLI_LIT"},
};

} // namespace

void write(const std::string& floraDir)
{
  const std::string folder = floraDir + kName + "/";
  std::filesystem::create_directories(folder);
  std::vector<DbfField> fields = newListFields();
  fields.push_back({"VALID_NR", 'N', 5, 0});
  fields.push_back({"LAYER", 'N', 1, 0});
  fields.push_back({"OLDSPECNR", 'N', 5, 0});
  fields.push_back({"OLDLETCODE", 'C', 8, 0});
  WorkArea::create(folder + kSpeciesTable, fields);
  TableStatus status;
  auto list = WorkArea::open(folder + kSpeciesTable, "fill", {false, false}, status);
  for (const Row& r : kRows) {
    list->appendBlank();
    list->putDouble("SPECIES_NR", static_cast<double>(r.number));
    list->putDouble("VALID_NR", static_cast<double>(r.validNr));
    list->putDouble("LAYER", r.layer);
    list->putString("LETTERCODE", r.letterCode);
    // A synonym row carries the short name of its valid taxon.
    const Row& valid = *std::find_if(std::begin(kRows), std::end(kRows), [&](const Row& v) { return v.number == r.validNr; });
    // The search result is used unchecked, so each validNr in kRows must also occur there as a
    // number. The name is cut to 22 characters: "Festuca rubra s. commutata" becomes "Festuca
    // rubra s. commu".
    list->putString("SHORTNAME", std::string(valid.name).substr(0, 22));
    list->putString("ABBREVIAT", r.name);
    list->putString("NATIVENAME", r.nativeName);
    // A synonym is a row that points to another number, as 50006 does to 6.
    list->putBool("SYNONYM", r.number != r.validNr);
    list->putDouble("OLDSPECNR", static_cast<double>(r.oldNumber));
    list->putString("OLDLETCODE", r.oldCode);
    list->commit();
  }
  list->close();
}

} // namespace old_code_list
