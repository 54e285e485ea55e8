#pragma once
// The context menu of the header grid as data: which items it shows for the clicked cell and the state of the run.

#include <string>
#include <vector>

// What a context-menu item does.
enum class ContextAction {
  None,
  ValueInfo,
  CebaCode,
  PasteX,
  PasteY,
  PasteGrid,
  PasteLongitude,
  PasteLatitude,
  Query,
  Filter,
  Sort,
  SelectAll,
  DeselectAll,
  Replace,
  CopyHeader,
  PasteHeader,
  CopyReleve,
  Print,
  TimeSeries,
  BackgroundColour,
  Font,
  RowLines,
  GoogleMaps,
  GoogleEarth,
};

struct ContextItem
{
  std::string caption;  // empty for a separator
  ContextAction action = ContextAction::None;
  bool enabled = true;
  bool checkable = false;
  bool checked = false;
  std::string bitmap;
  bool separator() const { return caption.empty(); }
};

// The clicked cell and the state the items depend on.
struct ContextMenuState
{
  int dataColumn = -1;          // 0 for the first data column; -1 for a mark column
  std::string fieldName;        // the clicked column's field
  std::string header;           // the column header as shown
  std::string caption;          // the field's dictionary caption
  std::string valueInfo;        // caption + " " + value + " =  " + text; empty when the value has none
  bool gridCodeFields = false;  // CEBA_GRID, LONGITUDE and LATITUDE are all in the header table
  std::string clipboard;        // the clipboard's text
  bool hasRows = false;         // the header table has rows
  bool selectionRows = false;   // the selection table has rows
  bool mayMark = false;         // the database may be selected in
  bool editRight = false;
  bool copied = false;          // header data were copied
  bool rowLines = false;
  bool mapServices = false;     // the online map and globe viewer are available
};

// The items from the top, separators included.
std::vector<ContextItem> contextMenuItems(const ContextMenuState& state);

// The text after the map program's tag: "QuadrellXY_12,5:466,3" gives "12,5:466,3".
std::string pastePayload(const std::string& clipboard);
// The value of one paste kind taken from the payload (X turns commas into
// points, and Y as well); LONG and LAT the parts before and after ":".
std::string pasteValue(ContextAction kind, const std::string& payload);
