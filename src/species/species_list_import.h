#pragma once
// The species-list import's choices and its checks on the source table open as "sou": PROPERIMPFILE, VALIDFIELDS, ISUNIQUE, POPULATECOMBO.

#include <functional>
#include <string>
#include <vector>

class WorkArea;

// The choices of the dialog "Import_Specieslist". Each optional field is
// used only while its check box is on.
struct SpeciesListImport
{
  std::string name;            // 24: the new list's name
  bool synonyms = false;       // 16 "Synonyms included"
  std::string synonymField;    // 17: a non-empty value marks a synonym
  bool numbers = false;        // 18 "Species numbers included"
  std::string numberField;     // 21
  bool codes = false;          // 19 "7 character abbreviation included"
  std::string codeField;       // 22
  bool commonNames = false;    // 20 "Common names included"
  std::string commonField;     // 23
  std::string nameField;       // 30: the species names, always used
  bool genusIncluded = false;  // 27 "Genus names included"
  bool authorIncluded = false; // 29 "Author citation included"
  bool protect = false;        // 32 "Create protected  list"
};

// The work area the import reads.
inline constexpr const char* kImportSource = "sou";

// Opens `file` exclusive and read-only as "sou". A table that cannot be
// opened, or one whose field names are not proper dBase field names, gives
// the alert that it is not a proper file; false then, with nothing open.
bool PROPERIMPFILE(const std::string& file);
// The source's field names in structure order, for the dialog's combo boxes.
std::vector<std::string> POPULATECOMBO();
// The letter-code, common-name and species-name fields, when used, must be
// character or memo fields; otherwise the alert naming the field.
bool VALIDFIELDS(const SpeciesListImport& choice);

// The three uniqueness checks: species numbers, letter codes, names.
enum class UniqueCheck
{
  Numbers = 1,
  Codes = 2,
  Names = 3
};
// Walks the keys of the rows of "sou" that pass `condition` (all when it is
// empty) in key order. At each repeated key the check fails and the user is
// asked whether to abort: Yes ends the walk, No goes on to the next
// repetition. `say` shows the status texts.
bool ISUNIQUE(UniqueCheck check, const std::function<std::string(const WorkArea&)>& key,
              const std::function<bool(const WorkArea&)>& condition,
              const std::function<void(const std::string&)>& say);

// A source value as xBase turns it into text (cValToChar): character and
// memo text in the tables' OEM page (read in the page the source's header
// declares), numbers in their stored form, dates as dd/mm/yyyy, logicals as
// ".T." or ".F.".
std::string sourceText(const WorkArea& area, const std::string& field);
// Whether the value is empty as xBase's Empty() sees it: blank text, a blank
// date, a blank or zero number, a false logical.
bool sourceEmpty(const WorkArea& area, const std::string& field);
// The number a value reads as (Val of its text).
double sourceNumber(const WorkArea& area, const std::string& field);
