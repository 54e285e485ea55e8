#pragma once
// BROWSE: the state behind the header and species windows of the open database (order, filter, marks, position).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/dictionary/tcover.h"
#include "platform/xbase/xb_value.h"
#include "releves/browse_menu.h"
#include "releves/checkdatabases.h"
#include "releves/copyreleves.h"

class WorkArea;
struct CdxTagDef;
struct TagBinding;

// The time-series window of a browse, as the browse keeps it while it is open.
class TimeSeriesView
{
public:
  virtual ~TimeSeriesView() = default;
  virtual void focus() = 0;
  virtual void close() = 0;
};

class BROWSE
{
public:
  BROWSE();
  ~BROWSE();

  // Keys that end a cell edit (Windows virtual-key codes).
  static constexpr int kKeyReturn = 13;
  static constexpr int kKeyEscape = 27;

  // Sets the monitoring-network flag, whether table editing is allowed and on,
  // and registers the instance as OBROWSE().
  void New();
  // Prepares the header browse (temporary indexes erased, columns, sort list)
  // and shows the windows when the GUI installed them.
  bool OpenHab();
  bool OpenAbu();
  // Scopes "abu" to the current relevé and resets the species grid.
  bool RefreshAbu();
  // Attaches the newer of the temporary indexes that still applies.
  void RestFilter();
  bool SeekSel() const;
  void MarkSel();
  void MarkDel();
  // The databank quality mark is set elsewhere: a click on it does nothing.
  void MarkNDFF() {}
  // Sorts on the item of `caption` (empty: the current one again).
  void Order(const std::string& caption = {});
  void SetDefOrder();
  void Filter();
  void SetDefOrdFilt();
  // The key expression of the current sort item.
  std::string cIndex() const;
  // Rows reread / repainted after editors and commands changed "hab".
  void Reset() { resetGrid(); }
  // Rows reread, the grid showing the record "hab" stands on.
  void ResetAtCurrent()
  {
    if (view.resetHab)
      view.resetHab();
  }
  void Refresh()
  {
    if (view.refreshHab)
      view.refreshHab();
  }
  // Table editing: whether a header field may be edited in the grid.
  bool cellEditable(int field) const;
  // The edit of one cell of the current relevé, ended by `key`: Esc leaves
  // the table as it is; otherwise the text (ANSI) is read as a value of the
  // field's type, checked by VALIDATE and written under a file lock of "hab",
  // followed by the provenance update. False when nothing was written.
  bool EditCell(int field, const std::string& text, int key = kKeyReturn, int column = 0);
  // Runs the field's validation block, when it has one, over the single
  // entry control holding `value`. Refused: `value` becomes the stored value
  // again; accepted: it is the control's value as the validator left it.
  bool VALIDATE(int field, int key, XbValue& value, int column);
  // The databank quality mark of the current relevé: its provenance quality
  // 1 to 3, 0 for none (or a quality the marks do not know).
  int qualityMark() const;
  // The bitmap of a mark: "redpoint", "yellowpoint", "greenpoint"; "" for 0.
  static std::string qualityBitmap(int mark);
  // Flips table editing, stores it in the ini file and has the opener rebuild
  // the windows when exactly one database is open.
  void ChangeEditMode();
  // Closes the windows and forgets the instance (the header window's close).
  void Close();
  // Several databases: checks the open-database list under the check dialog
  // and shows the summary window. False when the check was stopped; every
  // database is closed then and the instance forgotten.
  bool OpenMultipleDbfs();
  // n + " databases: " + m + " releves", from the last check.
  std::string multipleTitle() const;

  // "k/n" of "hab" in its current order, and "Rec: k/n" of "abu".
  std::string positionText() const;
  std::string speciesPositionText() const;
  // "Database: " + name [+ " - " + sub-folder] + " - Common"/" - Private".
  std::string title() const;
  std::string speciesTitle() const;
  // The captions of the data columns: the sort list.
  std::vector<std::string> sortCaptions() const;
  bool filterOn() const { return m_filterOn; }
  bool sorted() const;
  bool isDeleted(long releveNr) const;
  // Row change: the cover scale follows the relevé, the species window follows.
  void rowChanged();

  // The context menu of the header grid and the commands on the current relevé.
  bool editRight() const;
  ContextMenuState contextState(int dataColumn, const std::string& clipboard) const;
  // Runs an item's command; printing and the map services are the window's own.
  void runContextAction(ContextAction action, int dataColumn, const std::string& clipboard);
  void SORTHEADER(int column);
  // Stores the grid code the service gives for the relevé's position in CEBA_GRID.
  void GetCEBACode();
  // Writes the map program's value of `kind` into `field`; false when nothing was written.
  bool PasteIntoColumn(const std::string& field, const std::string& clipboard, ContextAction kind);
  void CopyHeader();
  bool PasteHeader();
  // Duplicates the current relevé; its new number, 0 when none was made.
  long CopyReleve();
  // Focuses the time-series window when it is open; otherwise builds the
  // analysis of the relevés the header grid shows, under the wait message
  // "Building table...", and keeps its window in oWndOrg.
  void TimeSeriesAnalysis();
  bool copiedHeader() const { return !aRecord.empty(); }

  std::vector<XbValue> aRecord;  // the copied header row; element 36 the full remarks
  std::vector<long> aDeleted;
  std::vector<int> aColumns;  // dictionary numbers of the data columns
  std::string cOrder;
  bool lLmfVersion = false;
  bool lTableEdit = false;
  bool lTableEditAllowed = false;
  std::unique_ptr<TCOVER> oCover;
  CheckResult multiple;  // the databases OpenMultipleDbfs checked
  // The time-series window while it is open; the window clears it when it closes.
  TimeSeriesView* oWndOrg = nullptr;
  // Installed by the GUI: builds the analysis over the browse and opens its
  // window; nullptr when the analysis refused the relevés.
  static std::function<TimeSeriesView*(BROWSE&)> openTimeSeries;
  // The identification results of the open database; nullptr when none.
  std::unique_ptr<IdentificationResults> oAssocia;
  // Installed by the application: opens the identification results of the
  // database in the folder given (empty: the open database).
  static std::function<std::unique_ptr<IdentificationResults>(const std::string& folder)> openIdentification;

  // What the windows do for the state; each may be empty (no windows).
  struct View
  {
    std::function<void()> resetHab;     // rows changed: reread and show the current row
    std::function<void()> refreshHab;   // marks or current row changed: repaint, follow the row
    std::function<void()> resetAbu;
    std::function<void(bool on)> showFilterItem;
    std::function<void(const std::string&)> showSortCaption;
    std::function<void()> close;        // close both windows
    std::function<void()> endCellEdit;  // commit any open cell edit
  } view;

  // Installed by the GUI: builds the header window (and through it the species window).
  static std::function<void(BROWSE&)> openHabWindow;
  static std::function<void(BROWSE&)> openAbuWindow;
  // Installed by the GUI: the dialog that lists the databases as they are
  // checked, and the summary window of several open databases.
  static std::function<std::unique_ptr<CheckProgress>()> multipleCheckDialog;
  static std::function<void(BROWSE&)> openMultipleWindow;
  // Installed by the database opener: closes the open database, and closes
  // and reopens it with its browse.
  static std::function<void()> closeDatabase;
  static std::function<void()> reopenDatabase;
  // Installed at start-up: national-grid metres of a longitude and latitude
  // (nothing when they cannot be converted), and the search-and-replace
  // dialog of a header field (dictionary number).
  static std::function<bool(double longitude, double latitude, double& x, double& y)> nationalGrid;
  static std::function<void(int field)> replaceItem;

private:
  WorkArea* hab() const;
  bool writeValue(int field, const XbValue& value);
  // The main window's dictionary list: off while the database is open.
  static void enableDictionaryList(bool on);
  std::string headerFolder() const;
  std::string tempIndex(const char* name) const;
  void resetGrid();
  // Moves "hab" one row down (staying on the last) after a mark.
  void stepDown();
  void removeFilterItem();
  bool attachHeaderIndex();
  // Detaches every index and binds a tag on `key`; on failure the header index is back.
  WorkArea* detachFor(const std::string& tag, const std::string& key, bool selectedOnly, TagBinding& binding,
                      CdxTagDef& def);
  // Makes the tag `tag` of the temporary index `file` active, building it
  // first with `build`; keys are `key`, kept for selected relevés only when
  // `selectedOnly`. On failure the header index is active again.
  bool activateTempIndex(const std::string& file, const std::string& tag, const std::string& key, bool selectedOnly,
                         bool build);
  std::string releveKey() const;
  std::string sortKey() const { return sorted() ? cIndex() : releveKey(); }

  bool m_filterOn = false;
};

// The grid code the outside service gives for the query address; empty when none.
std::string CEBACODE(const std::string& url);
// The remarks box of the current relevé: the full remarks in `editRemarks`
// (installed by the GUI; false on Cancel); a changed text is stored.
bool MODIFYREMARKS();
extern std::function<bool(std::string& text)> editRemarks;
// The current relevé's text sheet, as the clipboard and the printer get it.
std::string releveSheet(bool forPrinting);

// Creates a new browse (replacing the one before).
BROWSE* WBROWSE();
// The browse of the open database; with `forget` it is forgotten (nullptr returned).
BROWSE* OBROWSE(bool forget = false);
