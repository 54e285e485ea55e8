#pragma once
// The program-wide settings object: folders, edition flags, the loading state and ini-backed preferences.

#include <functional>
#include <string>
#include <vector>

#include "foundation/tables/db_entry.h"
#include "foundation/tables/db_settings.h"
#include "foundation/tables/db_status.h"
#include "foundation/dictionary/dictionary_types.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/ui/ui.h"
#include "foundation/settings/open_databases.h"

class DictionaryCombo;
class Meter;
struct DbfField;

// A window's place in the MDI area, in pixels.
struct WindowRect
{
  int top = 0, left = 0, width = 0, height = 0;
  bool operator==(const WindowRect&) const = default;
};

// The default places of the selection, header and species windows.
struct DefaultWindows
{
  WindowRect selection, header, species;
};

// The delimiter and decimal sign of text exports, as the format dialog edits them.
struct NumberFormat
{
  std::string delimiter;  // ",", TAB, ";" or blank
  std::string decimal;    // "." or ","
  // Choosing one option may switch the other, so that the two never clash.
  void chooseDelimiter(const std::string& d);
  void chooseDecimal(const std::string& d);
};

// The upper bounds of the ordinal classes 0 to 9 until the user sets his own.
inline const std::vector<double> kDefaultPerc2Ord = {0.01, 1, 2, 3, 6, 12, 25, 50, 75, 100};

class GLOBAL
{
public:
  GLOBAL();

  // Reads the ini preferences of the [Format], [directories] and [User] sections.
  void Defaults();
  // Sets cTempDir to the private temporary folder; false, with the reason in
  // `error`, when no folder can be used.
  bool GetTempDir(std::string* error = nullptr);
  // Erases the work tables and globe-viewer files that the run left in cTempDir.
  void CleanTempDir();
  // True when no database is open; otherwise the alert "Close database(s) first".
  bool Closed() const;
  // The alert that synchronising is not needed when both database folders are one.
  void Synchronize() const;
  // Rebuilds aDbfNames and aFolders from the database areas and completes each entry.
  void ReadDatabases();
  // Checks and completes database entries; drops the folders that are no databases.
  void ScanDirs(std::vector<DbEntry>& entries, const std::string& defList, const std::string& defDict,
                const std::string& defMap, Meter* meter);
  // True when the folder's header table has RELEVE_NR; with `settings` its
  // first and last relevé numbers (in record order) go into element 3.
  bool IsProperDbase(const std::string& folder, const std::string& name, DbSettings* settings = nullptr);
  // Asks the species list, dictionary and map of a database (dialog Define_Species_List).
  bool DefFlora(const std::string& name, std::string& list, std::string& dict, std::string& map);

  // Installed by the species-list manager: the names of the species lists and the one in use.
  std::function<std::vector<std::string>()> floraNames;
  std::function<std::string()> currentFlora;
  // Installed by the GUI: the dialog of DefFlora; without it the values stay.
  std::function<bool(const std::string& name, std::string& list, std::string& dict, std::string& map)>
      defFloraDialog;

  // Offers every database found on the program folder's disk for copying
  // into the local database folder (one question per database).
  void SearchDatabases();
  // The VMH edition's move of the old personal databases into an empty local
  // database folder; ends with ReadDatabases.
  void SearchVmhDbfs();
  // The folder SearchDatabases searches; empty: the mounted file system of cProgDir.
  std::string cSearchDrive;
  // The old personal database folder of the VMH edition (its drive as the root).
  std::string cVmhDataDir = "/APPS/QDESKTOP/DATA";
  // The pause of a wait message that must stay readable (on the program clock).
  std::function<void(int seconds)> pauseSeconds;

  // aFolders for a combo box: an empty first element becomes 255 blanks.
  std::vector<std::string> Folders() const;
  // Keeps the browse's state in aStatus; with one open database also its
  // header record, filter and sort, and with `close` the database is closed.
  void SaveDbStatus(bool close = true);
  // Restores what SaveDbStatus kept; with `reopen` the database is closed and opened again.
  void RestDbStatus(bool reopen = true);
  DbStatus aStatus;
  // Installed by the application: the browse, its windows and the tables.
  DbStatusHost* statusHost = nullptr;
  // Brings aComHabFlds and aComAbuFlds in line with the open "hab" and "abu".
  void DefComFlds();
  // Installed by the database layer: the generated definitions of fields the dictionary lacks.
  std::function<DictEntry(const DbfField&)> extendHabDef;
  std::function<DictEntry(const DbfField&)> extendAbuDef;
  DictGroup aComHabFlds;
  DictGroup aComAbuFlds;
  // The message beep of `type` when lBeep is set; the GUI installs the sound.
  void Beep(int type = 0) const;
  std::function<void(int type)> beepSound;

  // Lists the distribution maps of the map folder into aMaps and picks cDefMap.
  void ReadMaps();
  // The known database of a name, folder and area; nullptr when none. Sets nCurrent.
  const DbEntry* DbfInfo(const std::string& name, const std::string& folder, const std::string& area);
  // The group folder of a database entry (the part between the area folder and its name).
  std::string SetFolder(const DbEntry& entry);
  // nWinWidth and nWinHeigth from the frame's size, and the default window places.
  DefaultWindows DefWindows(int frameLeft, int frameTop, int frameRight, int frameBottom);
  // The base address of the web services: the [Webservice] "Root" setting
  // followed by "/quadrell/.net/"; callers append the service page and query.
  std::string Webserver() const;
  // The stored format choice ([Format] "Delimiter" and "Decimal"), first options when unknown.
  NumberFormat StoredFormat() const;
  // Keeps and writes the format dialog's choice.
  void SaveFormat(const NumberFormat& format);
  // Reads [Cover] "Perc2Ord" into aPerc2Ord.
  void Perc2Ord();
  // Stores the bounds of the percentage-to-ordinal dialog.
  void SavePerc2Ord(const std::vector<double>& bounds);
  // Installed by the GUI: the percentage-to-ordinal editor (true when stored).
  std::function<bool()> perc2OrdDialog;
  // The editor when installed; otherwise the stored bounds are read.
  void EditPerc2Ord();
  // The header field numbers the relevé editor shows; `mode` 1 is adding a relevé.
  // `fieldCount` is the header table's, `formPositions` the dictionary's form
  // position of each header field (0 = none) and `hidden` its hidden flag.
  std::vector<int> Form(int mode, int fieldCount, const std::vector<int>& formPositions,
                        const std::vector<bool>& hidden) const;

  // Data dictionary and popup lists. The dictionary folder is cPopUpDir,
  // followed by cDefDict and a separator when cDefDict is not empty.
  std::string DictFolder() const;
  // Lists the dictionaries below the popup folder into aDictDirs and the combo box.
  void ReadDictDirs();
  // Switches to the dictionary `name` (empty: the default one) and reloads the lists.
  void SetDict(std::string name);
  // Loads aDict and aFiles; false when the program was ended.
  bool ReadDictionary(Meter& meter);
  // Loads aHelpLst (and aCoverScales); with `log` duplicated codes go to the message log.
  bool ReadHlpLists(Meter& meter, bool log = false);
  void DiskArrOpen() {}
  void DiskArrSave() {}
  // The loaders always read the tables.
  void DiskArrCheck() { lChanged = true; }
  void DiskArrClose() { Compile(); }
  // Compiles the expression texts of positions 8 to 11 of every entry into blocks.
  void Compile();
  // Creates a table from positions 2 to 5 of the first `count` entries (all when -1).
  bool MakeDbf(const std::string& file, const DictGroup& entries, int count = -1);
  // Removes the cached list files and ends the program with the message for the user's level.
  void Abort();
  void DeleteDictionary();
  // The compile errors of the last Compile, one text per refused expression.
  std::vector<std::string> aCompileErrors;

  std::vector<DictGroup> aDict;
  // The header and species field definitions of the open database: the
  // dictionary's as far as its tables agree, then generated ones.
  DictGroup aDictHab;
  DictGroup aDictAbu;
  std::vector<PopupRow> aFiles;
  std::vector<PopupList> aHelpLst;
  // The first popup list in the form the cover-scale engine reads; kept in
  // step with aHelpLst by ReadHlpLists.
  CoverScaleList aCoverScales;
  // The recently-used popup lists as ReadDictionary rebuilds them, to be
  // added in this order (so the last added is the first row's title).
  std::vector<std::string> aRecentPopups;
  DictionaryCombo* oComboDict = nullptr;
  // Called by SetDict to reload the dictionary and the lists; the shell installs LOADPOPUPS.
  std::function<void()> reloadPopups;

  std::string cCommandLine;
  std::vector<DbEntry> aDbfNames;  // every known database
  OpenDatabases aDbfSels;          // the open databases, in opening order
  std::vector<std::string> aDictDirs;
  std::vector<std::string> aMaps;
  std::vector<std::string> aFolders;
  std::string cDefMap;
  std::string cDefDict;
  std::string cFolder;
  int nCurrent = 0;
  std::vector<int> aForm;
  int nFormLen = -1;  // -1: not set
  std::vector<double> aPerc2Ord = kDefaultPerc2Ord;
  std::string cTempDir;
  std::string cExportDir = "C:\\";
  std::string cProgDir;
  std::string cCurDir;
  std::string cDelimiter;
  std::string cDecimal;
  bool lBeep = false;
  // The default font of the program's windows.
  FontSpec oFont{"Ms Sans Serif", 0, -9};
  int nIdentMethod = 1;
  int nFormatLongLat = 1;
  int nMozaiek = 0;
  int nWinWidth = 0;
  int nWinHeigth = 0;
  bool lWait = true;
  bool lChanged = false;
  bool lIsLayer = false;

  bool lSaltVersion = false;
  bool lVmhVersion = false;
  bool lRkqVersion = false;
  bool lX_KVersion = false;
  bool lVhVersion = false;
  bool lDaduvuzVersion = false;
  bool lRubusVersion = false;
};

// The global settings object of the run; nullptr before start-up creates it.
GLOBAL* OGLOBAL();
// Installs the object (the shell does this once at start-up; tests may install their own).
void setOGLOBAL(GLOBAL* global);
