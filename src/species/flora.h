#pragma once
// The species-list manager: which lists exist, which one is current, how a list opens with its tags, and how species numbers become names.

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "species/eco_config.h"
#include "species/species.h"
#include "species/species_name_cache.h"

class FloraMru;
class LetterCodeList;
struct SpeciesListImport;
class Meter;
class WorkArea;

// What the opening of a list found out about it. Each open list keeps its
// own, found by its alias, so two lists open at once never share flags.
struct ListFlags
{
  std::string cPath;              // the list's folder, with a trailing "/"
  bool lIsProtected = false;      // ABBREVIAT is stored scrambled
  bool lGroups = false;           // has GROUP
  bool lNative = false;           // has NATIVENAME
  bool lHide = false;             // has HIDE
  bool lAuthor = false;           // has AUTHOR
  bool lOldCode = false;          // has OLDLETCODE
  bool lRespectSynonyms = false;  // has VALID_NR: the own-number synonym model
};

class FLORA
{
public:
  FLORA();

  // List handling.
  FLORA& New();
  void Scan();
  bool Open(const std::string& cList, bool lReadOnly = true, bool lShared = true, bool lShowError = true);
  void Close(const std::string& cList = {});
  bool Set(const std::string& cList, bool lShowError = false);
  bool ValidList(const std::string& cName) const;

  // Name look-ups on the list `cAlias`. A layer of -1 stands for the LAYER of
  // the open database's current species record (abu).
  std::string ShortName();
  std::string Abbreviat(int nLayer = -1, bool lPad = true);
  std::string ValidName(int nLayer = -1, bool lPad = true);
  // ValidName with lWithAuthor: {name, trimmed AUTHOR of the valid row}.
  std::pair<std::string, std::string> ValidNameWithAuthor(int nLayer = -1, bool lPad = true);
  int ValidNr(int n);
  int GroupNr(int n);
  int Group(int n);
  std::string GetSpeciesName(int n);
  std::string GetFullSpeciesName(int n);
  std::string GetFullSpeciesNameNoLayer(int n);
  // The layer text of layer 0 to 9 (its aExt suffix, "" for no layer); another number as itself.
  std::string layerText(int nLayer) const;
  bool IsSynonym(int& n);

  // The scrambler applied to a stored name when the list (`cAlias` unless
  // named) is protected; the text unchanged otherwise.
  std::string DeCode(std::string_view c, std::string_view alias = {}) const;
  std::string EnCode(std::string_view c, std::string_view alias = {}) const;

  // Commands of the Species lists menu and their workers.
  bool CreateDlg(FloraMru* oMru);
  bool CreateList(const std::string& cName);
  bool DeleteDlg(FloraMru* oMru);
  bool DeleteList(const std::string& cName);
  bool ReindexDlg();
  bool ReindexList(const std::string& cName);
  bool EnDecryptDlg(int nMode);
  bool EnDecryptList(int nMode, const std::string& cName);
  bool RenameDlg(FloraMru* oMru);
  bool RenameList(const std::string& cOld, const std::string& cNew);
  void SynchroLists();
  // Copies the rows numbered `lowest` and up that `target` lacks from
  // `source`; the number of rows copied, -1 when a list would not open.
  int copySpecies(const std::string& source, const std::string& target, int lowest);

  // Builds or extends the conversion table between "C_europe" and "Brokav_cz".
  bool CreateBrokavConvertDbf();

  // The list import (Species lists > Import from file): true when a list was imported.
  bool ImportDlg();
  // Checks the source table open as "sou" and builds the list of `choice`
  // aside; the list appears under its name only when it is complete, so a
  // failed import leaves none. `oMeter` and `oSay` may be absent.
  bool Import(Meter* oMeter, const std::function<void(const std::string&)>& oSay, const SpeciesListImport& choice);
  // The steps of Import on the new list open as "tar".
  bool CopySpecies(Meter* oMeter, const std::function<void(const std::string&)>& oSay, const SpeciesListImport& choice);
  bool AddGenera(const std::function<void(const std::string&)>& oSay);
  bool CompleteList(const std::function<void(const std::string&)>& oSay);
  bool ProtectList(const std::function<void(const std::string&)>& oSay);
  // The export of the current list to a text file in one of three layouts.
  bool Export();

  // The ecological side table of the current list (zudidedo.dbf and .set).
  bool EcoOpen();
  void EcoClose();
  // Opens the side table and relates the list to it through the valid
  // number; aEcoSub then holds the calculate entries.
  bool EcoConnect();
  void EcoDisConnect();
  // A field of the side-table row of the list's current row, as text (up to
  // 8 decimals); "" when not open, at its end or without the field.
  std::string EcoGetField(const std::string& cField) const;
  bool EcoHasField(const std::string& cField) const;
  // The configuration dialog (manager) and the value editor; EcoEdit is true
  // when the table's structure was changed.
  void EcoConfig();
  bool EcoEdit();
  // Checks a configuration, alerting its fault.
  bool aEcoOke(const EcoConfiguration& aConfig) const;
  // Adds a side-table row for every valid taxon of the list that has none;
  // the number of rows added, -1 when cancelled.
  long Synchronize(Meter* oMeter);

  // Adds a dummy species typed as `name` to the current list (or finds the
  // row that already holds it); its number, 0 when none could be given.
  int addDummySpecies(const std::string& name);

  // Names and letter codes.
  std::string Shorten(std::string_view cName, int nWidth) const;
  std::string GetSpecName(std::string_view cName, bool lWithAuthor) const;
  void CreateCode(Meter* oMeter, const std::function<void(const std::string&)>& oSay, const std::string& cAlias = "tar");
  std::string CreateSpecCode(const std::vector<std::string>& aWords, const std::vector<std::string>& aTaken) const;

  // The flags of the list open under `alias` (`cAlias` when empty); all
  // false for a list that is not open.
  const ListFlags& flags(std::string_view alias = {}) const;
  // The folder of a list: cFloraDir + name + "/".
  std::string listFolder(const std::string& cList) const;
  // The recently-used list menu that the scan fills; may be absent.
  void setMru(FloraMru* mru) { m_mru = mru; }

  std::vector<std::string> aFloras;
  std::string cAlias;
  bool lIsLayer = false;
  bool lAllowModiAll = false;
  std::array<std::string, 10> aExt;
  std::vector<int> aSelectedSpecies;
  // The same query species as the query builder's rows: layer, cover bounds and names.
  std::vector<SelectRow> aSelectedRows;
  std::string cEcoFile;
  std::string cEcoAlias;
  EcoConfiguration aEco;
  EcoConfiguration aEcoSub;

private:
  bool openTable(const std::string& cList, bool lReadOnly, bool lShared, bool withTags);
  bool readFlags(const std::string& cList);
  WorkArea* list() const;
  int currentLayer() const;
  std::string nameOf(WorkArea& area, std::string_view alias) const;
  std::string withLayer(std::string name, int nLayer, bool lPad) const;
  bool seekNumber(WorkArea& area, const char* tag, int n);
  std::string fullSpeciesName(int n, int nLayer, bool lPad);
  bool userIsManager(const std::string& refusal) const;
  // Makes `folder` and an empty list table in it; alerts what failed.
  bool createListTable(const std::string& folder);
  bool publishImportedList(const std::string& staged, const std::string& folder);
  bool anyDatabaseOpen() const;
  bool convertOldList(const std::string& name);
  bool brokavTableOutOfDate() const;
  bool endecryptRows(WorkArea& area, int nMode);

  WorkArea* ecoArea() const;
  bool ecoTableMatches(const std::string& dbf);
  bool openEcoForReading(const EcoEntry& keyEntry);

  // The cache of a read-only list; nullptr for a writable one or none open.
  SpeciesNameCache* nameCache();

  std::map<std::string, ListFlags> m_flags;  // by alias in capitals
  std::map<std::string, SpeciesNameCache> m_caches;  // by alias in capitals
  FloraMru* m_mru = nullptr;
};

// The manager of the run; nullptr before start-up creates it.
FLORA* OFLORA();
void setOFLORA(FLORA* flora);
