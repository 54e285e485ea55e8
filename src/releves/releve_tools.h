#pragma once
// Tools on whole relevés: finding a relevé by number or header value (across the known databases too), replacing species numbers and synonyms, and the identification entry.

#include <functional>
#include <optional>
#include <string>
#include <vector>

class WorkArea;

// ---- Search ----------------------------------------------------------------

// What the search dialog asks: an item (1 is the relevé number, else the
// 1-based header field number) and the typed value (ANSI).
struct SearchRequest
{
  int field = 1;
  std::string value;
};

// The remembered value and item of the last search.
SearchRequest& lastSearch();
// The items of the search: {field number, caption}; with one database open
// every header field, else the relevé number alone.
std::vector<std::pair<int, std::string>> searchItems();
// The item offered first: field 55 in a monitoring-network database, else the first.
int defaultSearchField();

// Installed by the GUI: the dialog "Search_releve"; false on Cancel.
std::function<bool(SearchRequest& request)>& searchDialog();

// With a number, shows that relevé; without, asks what to search.
void SEARCH(long releveNr = 0);
// Goes to relevé `releveNr`: in the open database, else in the first known
// database whose range of present numbers holds it (opened alone). True when shown.
bool searchReleveNumber(long releveNr);
// Goes to the first header row (in the current order) whose field equals the
// value; the previous row stays current when none does. True when found.
bool searchHeaderValue(int field, const std::string& value);

// ---- Species replacement ----------------------------------------------------

// One row of a conversion table: layers are texts, empty when not given.
struct SpeciesConversion
{
  long oldNr = 0;
  long newNr = 0;
  std::string oldLayer;
  std::string newLayer;
};

// True when the table opens and has the fields NEW_NR and OLD_NR; alerts otherwise.
bool PROPERCONVFILE(const std::string& path);
// The rows of a proper conversion table; nullopt when it does not open.
std::optional<std::vector<SpeciesConversion>> readConversionTable(const std::string& path);

// Applies conversion rows to a species table in one pass: each record not
// deleted changes at most once, by the first row that matches it. Adds the relevé numbers touched to
// `releves`. The number of records changed or deleted.
long applyConversions(WorkArea& abu, const std::vector<SpeciesConversion>& rows, std::vector<long>* releves = nullptr);
// One pair in the relevés from `lowest` to `highest`; a blank old layer matches every layer.
long replacePairInRange(WorkArea& abu, long lowest, long highest, const SpeciesConversion& pair,
                        std::vector<long>* releves = nullptr);

// The replacement in the open databases (one, or each in turn); the number
// of records changed or deleted.
long REPLACESPECIES_(bool single, long lowest, long highest, long oldNr, long newNr, const std::string& convFile,
                     const std::string& oldLayer, const std::string& newLayer);
// The command: rights, the dialog, the run and its message.
void REPLACESPECIES();

// What the replace dialog returns.
struct ReplaceRequest
{
  bool single = true;
  long lowest = 1;
  long highest = 999999;
  long oldNr = 0;
  long newNr = 0;
  std::string oldLayer;
  std::string newLayer;
  std::string convFile;
};
// Installed by the GUI: the dialog "Renumber_Species_OneDbf"/"Renumber_Species_ManyDbf"; false on Cancel.
std::function<bool(ReplaceRequest& request, int databases)>& replaceSpeciesDialog();

// Every species record of a synonym gets the accepted number; the number changed.
long REPLACESYNONYMS_();
void REPLACESYNONYMS();

// ---- Identification entry -----------------------------------------------------

// Installed by the identification: starts it over the open databases.
std::function<void()>& identifyHook();
void CLASSIFY();

// After a change of species records: a log line for each relevé left with two
// records of one species and layer, and a provenance update per relevé.
void afterSpeciesChange(WorkArea& abu, const std::vector<long>& releves, bool provenance);
