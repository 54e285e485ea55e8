#pragma once
// SPECIES: the species pickers' shared state over the current list: incremental search, group and genus filters, layer labels.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class WorkArea;

// The number of distinct species of the relevé of the selection table's
// current row, counted from `cKey` sought in the species table "abu".
int NR_OF_SPEC(const std::string& cKey);

// The species Pick returns: number, layer and the readable name with the layer suffix.
struct PickedSpecies
{
  long number = 0;
  int layer = 0;
  std::string name;
};

// The values of the species form (texts in ANSI).
struct SpeciesFormValues
{
  long number = 0;
  long validNr = 0;
  std::string letterCode;
  std::string name;       // ABBREVIAT, readable
  std::string shortName;
  std::string nativeName;
  std::string author;     // AUTHOR, or REMARKS in lists without AUTHOR
  std::string precisGen;
  std::string precisSpe;
  bool synonym = false;
};

// One chosen species of the query builder's selection: cover bounds in %
// as texts of five, the name with its layer suffix, the obligatory flag, the
// valid number and whether it came in as related to a chosen species.
struct SelectRow
{
  long number = 0;
  int layer = 0;
  std::string minCover = "    0";
  std::string maxCover = "  100";
  std::string name;
  std::string suffix;
  bool obligatory = false;
  long validNr = 0;
  bool related = false;
};

// One species of a table entry: number, layer and name with the layer suffix.
struct TableRow
{
  long number = 0;
  int layer = 0;
  std::string name;
};

class SPECIES
{
public:
  SPECIES();

  // One species from the list (dialog Species_Pick); `title` replaces the
  // caption, `start` {number, layer} is shown first. Nothing on Cancel.
  std::optional<PickedSpecies> Pick(const std::string& title = {}, std::optional<std::pair<long, int>> start = {});

  // Key codes the incremental search knows besides printable characters.
  static constexpr int kBackspace = 8;
  static constexpr int kEnter = 13;
  static constexpr int kEscape = 27;
  static constexpr int kSpace = 32;

  // Sets the members from the current list, the open database and the ini file.
  void New();
  // Prepares the list for a dialog: saved filter, order nTag, top.
  void SetFlora();
  void ClearScope();
  // The readable name of the list's current row (ANSI).
  std::string Decode() const;
  // One key of the incremental search in the list browse; `column` is the
  // browse column the user is in (1 name, 2 native name). 1 when a search
  // was finished with Enter, 0 otherwise.
  int IncrSearch(int nKey, int column = 1);
  // The text of the key label: "...-..." while empty, "XXX-XXX" in name
  // search, "1234..." in number search, "number - name" after a search.
  const std::string& sayKey() const { return m_sayKey; }
  // True when the species (and layer, when the database records layers) is
  // not among `rows` {number, layer} yet, the row `replacing` not counting;
  // otherwise the beep and the alert "Species already selected".
  bool CheckSpecies(long number, int layer, const std::vector<std::pair<long, int>>& rows, int replacing = -1);
  // No filter, no scope, number order.
  void ResetFlora();
  // Reads the group and synonym choice from the ini file (with `show` lets
  // the user edit it first and writes it back), then applies it.
  void FilterDlg(bool show);
  void Filter();
  // The text under the list: AUTHOR, else NATIVENAME, else REMARKS of the current row.
  std::string SayAuthor() const;
  // The browse menu's switches, kept in the ini file.
  void toggleBeep();
  void toggleResetLayer();
  // The species-list editor on list `cList` (dialog Species_Edit). The
  // manager gets the list writable; rows deleted there are packed away after.
  void Edit(const std::string& cList);
  // The species form of the selected row: 1 edit it, 2 add a species, 3 add
  // a synonym of it. True when a row was written.
  bool EditForm(int nMode);
  // Whether the form of `nMode` opens read-only, and its starting values.
  bool formReadOnly(int nMode) const;
  SpeciesFormValues formValues(int nMode) const;
  // Writes the form's values under a file lock of the list (modes 2 and 3 append).
  bool writeForm(int nMode, const SpeciesFormValues& values);
  // A changed number or letter code must be free (numbers of a protected
  // list from 90000 on); false with the message otherwise.
  bool ValidCode(const std::string& xNew, const std::string& xOld, bool isNumber);
  // Deletes the selected row after the question; false when it was not deleted.
  bool deleteSelected();
  // The title of the form of `nMode`.
  std::string formTitle(int nMode) const;
  // The species-list editor's own dialogs (installed by the GUI).
  static std::function<void(SPECIES&, const std::string& list, bool manager)> editDialog;
  static std::function<bool(SPECIES&, int mode, SpeciesFormValues&, bool readOnly)> formDialog;
  int nDeleted = 0;

  // Species for the query builder (Species_Select) and for the table entry
  // (Species_Table); nothing when cancelled.
  std::optional<std::vector<SelectRow>> Select(const std::vector<SelectRow>& aInit, bool lObligatory);
  std::optional<std::vector<TableRow>> Table();
  // Adds the list's selected species with `layer` and the cover bounds; with
  // `related` also the other rows of its valid taxon. False when refused.
  bool addSelected(std::vector<SelectRow>& rows, int layer, double minCover, double maxCover, bool related);
  // Turns "Include related species" on (adds the related rows, sorted by
  // valid number descending) or off (removes them).
  void includeRelated(std::vector<SelectRow>& rows, bool on);
  // Reads species numbers from `file` (a .dbf: its first field; otherwise one
  // number a line) and appends those found in the list.
  void Load(std::vector<SelectRow>& rows, const std::string& file);
  // Closes the list and reopens it exclusive and writable without its tags.
  bool Import();
  static std::function<bool(SPECIES&, std::vector<SelectRow>& rows, bool lObligatory)> selectDialog;
  static std::function<bool(SPECIES&, std::vector<TableRow>& rows)> tableDialog;

  // The tag of order number `order`: 1 number, 2 letter code, 3 name key, 4 native name.
  static const char* orderOf(int order);
  // The layer a label stands for (its first character).
  static int layerOfLabel(const std::string& label);
  // The ten layer labels "0 - No layer" to "9 - Moss layer (ml)", and the
  // five of the monitoring-network layout.
  static const std::vector<std::string>& layerLabels();
  static const std::vector<std::string>& monitoringLayerLabels();

  std::string cAlias;
  std::string cKey;
  bool lNumKey = false;
  int nTag = 3;
  bool lEdit = false;
  bool lResetLayer = false;
  std::vector<std::string> aLayer;
  std::array<std::string, 10> aExt;
  std::string cFilter1;  // genus filter: "'word' $ name"
  std::string cFilter2;  // group and synonym filter
  bool lLmfVersion = false;
  bool lWAVersion = false;
  int nBeeps = 0;  // acoustic warnings given
  // The highest species number the pickers offer; 0 offers every number.
  long nMaxNumber = 0;

  // Installed by the GUI: the acoustic warning, and the filter dialog
  // (Filter_speclist) over ten group flags and the synonym flag.
  static std::function<void()> beepHook;
  static std::function<bool(std::array<bool, 10>& groups, bool& synonyms, bool listHasGroups)> filterDialog;
  static std::function<std::optional<PickedSpecies>(SPECIES&, const std::string& title,
                                                    std::optional<std::pair<long, int>> start)>
      pickDialog;

private:
  WorkArea* list() const;
  void beep();
  bool keyFound(const std::string& key);
  void showKey();
  void dropGenusFilter();
  bool finishSearch();
  void setGenusFilter();

  std::string m_genusWord;
  std::array<bool, 10> m_groups{};
  bool m_synonyms = true;
  bool m_groupFilter = false;
  std::string m_sayKey = "...-...";
  int m_column = 1;
};
