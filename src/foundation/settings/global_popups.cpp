#include "foundation/settings/global.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "foundation/settings/access.h"
#include "foundation/tables/area_context.h"
#include "foundation/dictionary/cover_scale_table.h"
#include "foundation/log/errors.h"
#include "foundation/tables/opendbase.h"
#include "foundation/dictionary/popup_functions.h"
#include "foundation/ui/terminate.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_transform.h"

namespace {

// A syntaxon name needs 56 characters; older dictionaries give less.
constexpr int kSyntaxonNameLength = 56;

std::string pathOf(const PopupRow& row) { return paths::fromDos(dict::at(row, 2).asText()); }

// Creates a missing list table from its dictionary group.
void createMissingTable(GLOBAL& g, const std::string& table, size_t row)
{
  if (paths::isFile(paths::resolve(table + ".dbf")) || row >= g.aDict.size())
    return;
  DictGroup entries = g.aDict[row];
  if (codepage::upper(table).ends_with("SYNTAXA") && entries.size() >= 2 &&
      dict::at(entries[1], dict::kFieldLen).asNumber() < kSyntaxonNameLength)
    entries[1][dict::kFieldLen - 1] = XbValue::number(kSyntaxonNameLength);
  g.MakeDbf(table, entries);
}

// One record as a list row (see the data model of the popup lists).
PopupRow listRow(const WorkArea& area, bool coverScales, const std::string& codePicture)
{
  PopupRow row(area.fields().size());
  for (size_t i = 0; i < row.size(); ++i) {
    readFieldValue(area, static_cast<int>(i), row[i]);
    if (i == 0) {
      // The code: formatted by a display picture holding ".", else trimmed on the left.
      if (codePicture.find('.') != std::string::npos)
        row[0] = XbValue::text(xbpicture::transform(row[0], codePicture));
      else
        row[0] = XbValue::text(xbase_text::trimLeft(row[0].isText() ? row[0].asText() : xbpicture::valueText(row[0])));
      continue;
    }
    if (!row[i].isText())
      continue;
    if (coverScales) {
      // Cover-scale rows end at the first empty code after the leading fields.
      if (i >= 3 && xbase_text::trim(row[i].asText()).empty()) {
        row.resize(i);
        break;
      }
      continue;
    }
    row[i] = XbValue::text(codepage::oemToAnsi(xbase_text::trimRight(row[i].asText())));
  }
  return row;
}

bool hasCode(const PopupList& list, const std::string& code)
{
  return std::any_of(list.begin(), list.end(),
                     [&](const PopupRow& r) { return !r.empty() && r[0].asText() == code; });
}

// The number pseudo-scales close the cover-scale list, which is kept in code order.
void completeCoverScales(PopupList& list)
{
  for (const char* code : {"99", "98"}) {
    if (hasCode(list, code))
      continue;
    const std::string name = std::string(code) == "99" ? "Numbers (< 24000)" : "Numbers (< 65025)";
    list.push_back({XbValue::text(code), XbValue::text(name), XbValue::text(name)});
  }
  std::stable_sort(list.begin(), list.end(), [](const PopupRow& a, const PopupRow& b) {
    return dict::at(a, 1).asText() < dict::at(b, 1).asText();
  });
}

bool openFailed(const std::string& table, bool required)
{
  ui().alert("File " + paths::asOnDisk(table + ".dbf") + " could not be opened");
  if (required)
    TERMINATE();
  return required;
}

// The records of an open list table in the order its files.dbf row names.
PopupList readList(WorkArea& area, const PopupRow& file, bool coverScales, const std::string& picture,
                   bool reportDuplicates)
{
  const int order = static_cast<int>(dict::at(file, dict::kFileOrder).asNumber());
  const std::vector<std::string> tags = area.tagNames();
  if (order >= 1 && order <= static_cast<int>(tags.size()))
    area.setOrder(tags[static_cast<size_t>(order - 1)]);
  const std::string title = dict::at(file, dict::kFileTitle).asText();
  PopupList list;
  std::set<std::string> seen;
  for (area.goTop(); !area.eof(); area.skip()) {
    if (xbase_text::trim(area.getString(0)).empty())
      continue;
    PopupRow row = listRow(area, coverScales, picture);
    const std::string code = row[0].asText();
    if (reportDuplicates && !seen.insert(code).second)
      OERRORS()->Write("", "Duplicated code '" + codepage::oemToAnsi(code) + "' in popup " + codepage::oemToAnsi(title));
    list.push_back(std::move(row));
  }
  if (coverScales)
    completeCoverScales(list);
  return list;
}

} // namespace

bool GLOBAL::ReadHlpLists(Meter& meter, bool log)
{
  const bool reportDuplicates = log && OACCESS() && OACCESS()->nLevel == 0;
  if (reportDuplicates)
    OERRORS()->Open();
  aHelpLst.clear();
  Workspace& ws = Workspace::instance();
  bool ended = false;
  for (size_t i = dict::kFirstPopupRow - 1; i < aFiles.size() && !ended; ++i) {
    const PopupRow& file = aFiles[i];
    const std::string table = paths::replaceExtension(pathOf(file), "");
    const bool loaded = dict::at(file, dict::kArrayPos).asNumber() > 0;
    const bool coverScales = i + 1 == dict::kCoverScaleRow;
    createMissingTable(*this, table, i);
    // The cover-scale list is the one list the program cannot run without.
    if (!openPopupTable(table, "__tmp__")) {
      ended = openFailed(table, coverScales);
      if (loaded)
        aHelpLst.emplace_back();
      continue;
    }
    if (loaded) {
      meter.set(static_cast<long>(aHelpLst.size()) + 1);
      WaitCursor wait;
      const std::string picture =
          i < aDict.size() && !aDict[i].empty() ? dict::at(aDict[i][0], dict::kDisplayPicture).asText() : "";
      aHelpLst.push_back(readList(*ws.area("__tmp__"), file, coverScales, picture, reportDuplicates));
    }
    ws.close("__tmp__");
  }
  if (reportDuplicates)
    OERRORS()->Close();
  aCoverScales = aHelpLst.empty() ? CoverScaleList() : coverScaleList(aHelpLst.front());
  return !ended;
}
