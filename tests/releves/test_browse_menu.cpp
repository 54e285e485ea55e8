/*
 * Builds context menus and paste values from plain state structs, with no window or table open,
 * and compares the results. Most tests take the state from base(), alter a few fields, pass it to
 * contextMenuItems and then either look up one item with find or flatten the list with captions to
 * check order and grouping. The last test covers the other step, where pastePayload cuts the data
 * out of the clipboard text and pasteValue picks the part that belongs to the chosen action.
 */
#include "releves/browse_menu.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using A = ContextAction;

// An ordinary data column with rows and full rights. Fields not set here keep their defaults, and
// the tests count on those: nothing copied, no selected relevés, no map services, an empty
// clipboard.
ContextMenuState base()
{
  ContextMenuState s;
  s.dataColumn = 2;
  s.fieldName = "ALTITUDE";
  s.header = "Altitude";
  s.caption = "Altitude";
  s.hasRows = true;
  s.mayMark = true;
  s.editRight = true;
  return s;
}

// Gives nullptr when the menu lacks the action. The pointer refers into the caller's vector, so
// keep that vector in a variable for as long as the item is used.
const ContextItem* find(const std::vector<ContextItem>& items, A action)
{
  const auto it = std::find_if(items.begin(), items.end(), [&](const ContextItem& i) { return i.action == action; });
  return it == items.end() ? nullptr : &*it;
}

// A separator becomes "-", so one comparison covers captions, order and grouping together.
std::vector<std::string> captions(const std::vector<ContextItem>& items)
{
  std::vector<std::string> out;
  for (const ContextItem& i : items)
    out.push_back(i.separator() ? "-" : i.caption);
  return out;
}

TEST(BrowseMenu, ItemsFollowTheClickedColumnAndTheState)
{
  struct Case
  {
    const char* name;
    void (*change)(ContextMenuState&);
    A action;
    bool present;
    // Read only for an item that is present; rows expecting an absent item carry false here.
    bool enabled;
  };
  // Absent and disabled are separate outcomes. Losing the edit right removes CopyReleve from the
  // menu, while losing the rows leaves Replace in place but disabled. Column 0 is the first data
  // column and a negative one is a mark column.
  const Case cases[] = {
      {"value information on a coded column", [](ContextMenuState& s) { s.valueInfo = "Syntaxon 12A =  Heath"; },
       A::ValueInfo, true, true},
      {"no value information on the first column",
       [](ContextMenuState& s) { s.dataColumn = 0, s.valueInfo = "Releve number 1 =  x"; }, A::ValueInfo, false, false},
      {"no search and replace on the first column", [](ContextMenuState& s) { s.dataColumn = 0; }, A::Replace, false,
       false},
      {"search and replace elsewhere", [](ContextMenuState&) {}, A::Replace, true, true},
      {"search and replace disabled without rows", [](ContextMenuState& s) { s.hasRows = false; }, A::Replace, true,
       false},
      {"no editing items without the edit right", [](ContextMenuState& s) { s.editRight = false; }, A::CopyReleve,
       false, false},
      {"paste header only after a copy", [](ContextMenuState&) {}, A::PasteHeader, true, false},
      {"paste header after a copy", [](ContextMenuState& s) { s.copied = true; }, A::PasteHeader, true, true},
      {"grid code with its three fields", [](ContextMenuState& s) { s.gridCodeFields = true; }, A::CebaCode, true,
       true},
      {"no grid code without them", [](ContextMenuState&) {}, A::CebaCode, false, false},
      {"filter needs selected relevés", [](ContextMenuState&) {}, A::Filter, true, false},
      {"deselect needs selected relevés", [](ContextMenuState& s) { s.selectionRows = false; }, A::DeselectAll, true,
       false},
      {"select all in a common database refused", [](ContextMenuState& s) { s.mayMark = false; }, A::SelectAll, true,
       false},
      {"print needs rows", [](ContextMenuState& s) { s.hasRows = false; }, A::Print, true, false},
      {"time series needs rows", [](ContextMenuState& s) { s.hasRows = false; }, A::TimeSeries, true, false},
      {"time series also without the edit right", [](ContextMenuState& s) { s.editRight = false; }, A::TimeSeries,
       true, true},
      {"map services stay disabled", [](ContextMenuState&) {}, A::GoogleEarth, true, false},
      {"map services once they are there", [](ContextMenuState& s) { s.mapServices = true; }, A::GoogleMaps, true,
       true},
      {"no sort on a mark column", [](ContextMenuState& s) { s.dataColumn = -1; }, A::Sort, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh state for each case, so one case's change cannot leak into the next.
    ContextMenuState s = base();
    c.change(s);
    const std::vector<ContextItem> items = contextMenuItems(s);
    const ContextItem* item = find(items, c.action);
    ASSERT_EQ(item != nullptr, c.present);
    if (item) {
      EXPECT_EQ(item->enabled, c.enabled);
    }
  }
}

// Data in a caption shows as itself: its "&" marks no shortcut letter.
TEST(BrowseMenu, AnAmpersandInDataIsNoShortcut)
{
  ContextMenuState s = base();
  // Header and caption get the same text, so the expected captions hold whichever of the two an
  // item is built from.
  s.header = s.caption = "Braun & T\xFCxen";
  s.valueInfo = "Syntaxon 12A =  Braun & T\xFCxen";
  const std::vector<ContextItem> items = contextMenuItems(s);
  struct Case
  {
    A action;
    std::string caption;
  };
  // A menu draws "&&" as one ampersand, whereas a single one would vanish and underline the next
  // character. The value line and both quoted captions therefore have to double it.
  for (const Case& c : {Case{A::ValueInfo, "Syntaxon 12A =  Braun && T\xFCxen"},
                        Case{A::Replace, "Search and replace 'Braun && T\xFCxen'"},
                        Case{A::Sort, "Sort header data on 'Braun && T\xFCxen'"}}) {
    const ContextItem* item = find(items, c.action);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->caption, c.caption);
  }
}

// The part of the clipboard text before the underscore decides which paste items appear. An
// unknown tag that still begins with Quadrell leaves just the separator, and other text leaves
// nothing.
TEST(BrowseMenu, PasteItemsComeFromTheClipboardsTag)
{
  const struct
  {
    const char* clipboard;
    // The expected block in menu order, closing separator included.
    std::vector<std::string> items;
  } cases[] = {
      {"QuadrellXY_12,5:466,3",
       {"Paste X-coordinate from MapViewer into column 'Altitude'",
        "Paste Y-coordiante from MapViewer into column 'Altitude'", "-"}},
      {"QuadrellKmGrid_1234", {"Paste grid code (1x1 km)) from MapViewer into column 'Altitude'", "-"}},
      {"Quadrell5KmGrid_12", {"Paste grid code (5x5 km)) from MapViewer into column 'Altitude'", "-"}},
      {"Quadrell10KmGrid_1", {"Paste grid code (10x10km) from MapViewer into column 'Altitude'", "-"}},
      {"QuadrellLongLat_5.1:52.2",
       {"Paste Longitude from Google Maps into column 'Altitude'",
        "Paste Latitude from Google Maps into column 'Altitude'", "-"}},
      {"QuadrellOther_1", {"-"}},
      {"plain text", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clipboard);
    ContextMenuState s = base();
    s.clipboard = c.clipboard;
    const std::vector<std::string> all = captions(contextMenuItems(s));
    // The paste block sits right above "Build query".
    const auto query = std::find(all.begin(), all.end(), "Build query");
    // Stops here when the item is missing, because the slice below counts backwards from it.
    ASSERT_NE(query, all.end());
    // Takes as many captions above the query item as the case expects: three for QuadrellXY, which
    // are two paste items and the separator.
    EXPECT_EQ(std::vector<std::string>(query - static_cast<long>(c.items.size()), query), c.items);
    // An empty slice equals an empty list whatever stands above the query item, so the plain text
    // case needs its own check. It works because base() has no value information, which would
    // otherwise come first.
    if (c.items.empty()) {
      EXPECT_EQ(query, all.begin()) << "no paste block";
    }
  }
}

TEST(BrowseMenu, TheWholeMenuOfAnEditableColumn)
{
  // The clipboard and gridCodeFields stay unset, so the expected list has neither a paste block
  // nor the grid code item. Disabled items are listed as well, since captions ignores the enabled
  // flag.
  ContextMenuState s = base();
  s.valueInfo = "Altitude 40 =  forty";
  s.copied = true;
  s.rowLines = true;
  const std::vector<ContextItem> items = contextMenuItems(s);
  EXPECT_EQ(captions(items),
            (std::vector<std::string>{"Altitude 40 =  forty",
                                      "-",
                                      "Build query",
                                      "Filter selected releves",
                                      "Sort header data on 'Altitude'",
                                      "-",
                                      "Select all releves in current database",
                                      "Deselect all releves in current database",
                                      "-",
                                      "Search and replace 'Altitude'",
                                      "-",
                                      "Copy header data",
                                      "Paste header data",
                                      "Copy current releve",
                                      "-",
                                      "Print releve",
                                      "Time series analysis",
                                      "-",
                                      "Select background color",
                                      "Select font",
                                      "Row separators",
                                      "-",
                                      "Geo-reference using Google Maps",
                                      "-",
                                      "Show distribution in Google Earth"}));
  // The check mark and the bitmap are not part of the caption list, so they are looked up by
  // action.
  EXPECT_TRUE(find(items, A::RowLines)->checked);
  EXPECT_EQ(find(items, A::Query)->bitmap, "_query");
}

TEST(BrowseMenu, PastedValuesByKind)
{
  // Coordinates are split at the colon and a decimal comma becomes a point: 12,5:466,3 gives 12.5
  // for X and 466.3 for Y. Without a colon there is no Y, and without an underscore there is no
  // data, so both give an empty text instead of a wrong value.
  const struct
  {
    const char* clipboard;
    A kind;
    const char* value;
  } cases[] = {
      {"QuadrellXY_12,5:466,3", A::PasteX, "12.5"},
      {"QuadrellXY_12,5:466,3", A::PasteY, "466.3"},
      {"QuadrellLongLat_5.38:52.15", A::PasteLongitude, "5.38"},
      {"QuadrellLongLat_5.38:52.15", A::PasteLatitude, "52.15"},
      {"QuadrellKmGrid_32-46-22", A::PasteGrid, "32-46-22"},
      {"QuadrellXY_12,5", A::PasteY, ""},
      {"Quadrell", A::PasteGrid, ""},
  };
  for (const auto& c : cases) {
    // The kind belongs in the trace because the same clipboard text is used for two kinds.
    SCOPED_TRACE(std::string(c.clipboard) + " " + std::to_string(static_cast<int>(c.kind)));
    EXPECT_EQ(pasteValue(c.kind, pastePayload(c.clipboard)), c.value);
  }
}

} // namespace
