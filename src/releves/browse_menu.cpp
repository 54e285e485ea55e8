/*
 * Turns a snapshot of the browse's state into the ordered items of the context menu, and takes the
 * clipboard text of a chosen paste item apart into the value to write. contextMenuItems builds the
 * list from the top and leaves the clipboard-dependent and edit-dependent parts to pasteItems and
 * editItems. No table or window is touched here, so the caller has to fill the state first. After
 * a choice, pastePayload strips the tag and its result goes to pasteValue together with the
 * action.
 */
#include "releves/browse_menu.h"

#include <algorithm>

#include "foundation/text/text_functions.h"

namespace {

using A = ContextAction;

ContextItem item(std::string caption, A action, bool enabled = true, std::string bitmap = {})
{
  ContextItem i;
  i.caption = std::move(caption);
  i.action = action;
  i.enabled = enabled;
  i.bitmap = std::move(bitmap);
  return i;
}

ContextItem separator() { return {}; }

// The map program's paste items for the clipboard's tag.
void pasteItems(const ContextMenuState& s, std::vector<ContextItem>& items)
{
  // The captions below open the quote and this string closes it, so a header "X" ends the caption
  // as 'X'.
  const std::string column = captionData(s.header) + "'";
  const std::string& text = s.clipboard;
  if (text.starts_with("QuadrellXY_")) {
    items.push_back(item("Paste X-coordinate from MapViewer into column '" + column, A::PasteX));
    items.push_back(item("Paste Y-coordiante from MapViewer into column '" + column, A::PasteY));
  } else if (text.starts_with("QuadrellKmGrid_")) {
    // The three grid sizes differ in caption alone: they share one action, because the code is
    // pasted as it stands.
    items.push_back(item("Paste grid code (1x1 km)) from MapViewer into column '" + column, A::PasteGrid));
  } else if (text.starts_with("Quadrell5KmGrid_")) {
    items.push_back(item("Paste grid code (5x5 km)) from MapViewer into column '" + column, A::PasteGrid));
  } else if (text.starts_with("Quadrell10KmGrid_")) {
    items.push_back(item("Paste grid code (10x10km) from MapViewer into column '" + column, A::PasteGrid));
  } else if (text.starts_with("QuadrellLongLat_")) {
    items.push_back(item("Paste Longitude from Google Maps into column '" + column, A::PasteLongitude));
    items.push_back(item("Paste Latitude from Google Maps into column '" + column, A::PasteLatitude));
  }
  if (text.starts_with("Quadrell"))
    items.push_back(separator());
}

void editItems(const ContextMenuState& s, std::vector<ContextItem>& items)
{
  if (!s.editRight)
    return;
  // Strictly above zero, so the first data column is not offered for replacing, while pasting and
  // sorting do accept column 0.
  if (s.dataColumn > 0) {
    items.push_back(separator());
    items.push_back(item("Search and replace '" + captionData(s.caption) + "'", A::Replace, s.hasRows));
  }
  items.push_back(separator());
  items.push_back(item("Copy header data", A::CopyHeader, s.hasRows, "_copy"));
  // Enabled by an earlier copy, not by rows in the table as its neighbours are.
  items.push_back(item("Paste header data", A::PasteHeader, s.copied, "_paste"));
  items.push_back(item("Copy current releve", A::CopyReleve, s.hasRows));
}

} // namespace

std::vector<ContextItem> contextMenuItems(const ContextMenuState& s)
{
  std::vector<ContextItem> items;
  // The relevé number explains itself: no value information on the first column.
  if (s.dataColumn > 0 && !s.valueInfo.empty()) {
    items.push_back(item(captionData(s.valueInfo), A::ValueInfo));
    items.push_back(separator());
  }
  if (s.gridCodeFields) {
    items.push_back(item("Add CEBA grid code", A::CebaCode));
    items.push_back(separator());
  }
  if (s.dataColumn >= 0)
    pasteItems(s, items);
  items.push_back(item("Build query", A::Query, true, "_query"));
  items.push_back(item("Filter selected releves", A::Filter, s.selectionRows, "_filter"));
  if (s.dataColumn >= 0)
    items.push_back(item("Sort header data on '" + captionData(s.header) + "'", A::Sort, true, "_a_z"));
  items.push_back(separator());
  items.push_back(item("Select all releves in current database", A::SelectAll, s.mayMark, "_plusmal"));
  items.push_back(
      item("Deselect all releves in current database", A::DeselectAll, s.mayMark && s.selectionRows, "_minsmal"));
  editItems(s, items);
  items.push_back(separator());
  items.push_back(item("Print releve", A::Print, s.hasRows, "_printer"));
  items.push_back(item("Time series analysis", A::TimeSeries, s.hasRows, "_median"));
  items.push_back(separator());
  items.push_back(item("Select background color", A::BackgroundColour));
  items.push_back(item("Select font", A::Font));
  // item() takes no check state, so the one item that can be ticked is completed by hand before it
  // joins the list.
  ContextItem lines = item("Row separators", A::RowLines);
  lines.checkable = true;
  lines.checked = s.rowLines;
  items.push_back(lines);
  items.push_back(separator());
  items.push_back(item("Geo-reference using Google Maps", A::GoogleMaps, s.mapServices, "_google"));
  items.push_back(separator());
  items.push_back(item("Show distribution in Google Earth", A::GoogleEarth, s.mapServices, "_world"));
  return items;
}

std::string pastePayload(const std::string& clipboard)
{
  // The first underscore ends the tag and later ones stay in the payload. A text without an
  // underscore gives an empty payload.
  const size_t at = clipboard.find('_');
  return at == std::string::npos ? std::string() : clipboard.substr(at + 1);
}

std::string pasteValue(ContextAction kind, const std::string& payload)
{
  // "12,5:466,3" splits into "12,5" and "466,3". Without a colon, substr(0, npos) makes `before`
  // the whole payload and `after` stays empty.
  const size_t colon = payload.find(':');
  const std::string before = payload.substr(0, colon);
  const std::string after = colon == std::string::npos ? std::string() : payload.substr(colon + 1);
  auto points = [](std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
  };
  switch (kind) {
  // Map programs write the locale's decimal comma in both coordinates.
  case A::PasteX: return points(before);
  case A::PasteY: return points(after);
  // Both degrees are returned as they came, without the comma replacement that X and Y get.
  case A::PasteLongitude: return before;
  case A::PasteLatitude: return after;
  // A grid code is the whole payload, even if it holds a colon.
  default: return payload;
  }
}
