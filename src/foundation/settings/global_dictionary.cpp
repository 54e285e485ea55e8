#include "foundation/settings/global.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <system_error>

#include "foundation/settings/access.h"
#include "foundation/tables/area_context.h"
#include "foundation/dictionary/dictionary_combo.h"
#include "foundation/dictionary/dictionary_validators.h"
#include "foundation/files/file_functions.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/shared_dialogs.h"
#include "foundation/ui/terminate.h"
#include "foundation/text/text_functions.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_expression.h"

namespace {

// The dictionary table's index: one tag on the group number.
IndexDef fileNrIndex(const std::string& base) { return {"file_nr", "Str(file_nr, 2, 0)", base}; }

bool isText(const XbValue& v) { return v.isText(); }

// One dictionary row as an entry: positions 8 to 11 trimmed (nil when
// empty), other text columns trimmed and converted to ANSI.
DictEntry dictionaryEntry(const WorkArea& area)
{
  DictEntry entry(area.fields().size());
  for (size_t i = 0; i < entry.size(); ++i) {
    readFieldValue(area, static_cast<int>(i), entry[i]);
    if (!isText(entry[i]))
      continue;
    const int pos = static_cast<int>(i) + 1;
    const std::string text = xbase_text::trim(entry[i].asText());
    if (pos >= dict::kValidator && pos <= dict::kLastExpression)
      entry[i] = text.empty() ? XbValue() : XbValue::text(text);
    else
      entry[i] = XbValue::text(codepage::oemToAnsi(text));
  }
  return entry;
}

void setPosition(DictEntry& entry, int pos, XbValue value)
{
  if (static_cast<int>(entry.size()) < pos)
    entry.resize(static_cast<size_t>(pos));
  entry[static_cast<size_t>(pos - 1)] = std::move(value);
}

// Header entries get positions 16 to 18 when the dictionary is older than them.
void completeHeaderGroup(DictGroup& header)
{
  for (DictEntry& entry : header) {
    if (entry.size() < dict::kFieldList)
      entry.resize(dict::kFieldList);
    if (entry.size() < dict::kMandatory)
      entry.push_back(XbValue::logical(false));
    if (entry.size() < dict::kFormPosition)
      entry.push_back(XbValue::number(0));
    if (entry.size() < dict::kHidden)
      entry.push_back(XbValue::logical(false));
  }
}

void fixEntries(std::vector<DictGroup>& groups)
{
  if (groups.size() >= static_cast<size_t>(dict::kHeaderGroup)) {
    DictGroup& header = groups[dict::kHeaderGroup - 1];
    completeHeaderGroup(header);
    if (header.size() >= static_cast<size_t>(dict::kRemarksField))
      setPosition(header[dict::kRemarksField - 1], dict::kFieldList, XbValue::number(0));
    if (header.size() >= static_cast<size_t>(dict::kCoverScaleField))
      setPosition(header[dict::kCoverScaleField - 1], dict::kMandatory, XbValue::logical(true));
  }
  if (groups.size() >= static_cast<size_t>(dict::kSpeciesGroup)) {
    DictGroup& species = groups[dict::kSpeciesGroup - 1];
    const char* captions[] = {"Species", "Cover", "Layer"};
    for (size_t i = 1; i <= 3 && i < species.size(); ++i)
      setPosition(species[i], dict::kCaption, XbValue::text(captions[i - 1]));
  }
}

// Opens a table of the dictionary folder read-only; on failure the alert
// `failText` follows the table's path and the program ends.
bool openOrEnd(const std::string& base, const std::string& alias, const std::vector<IndexDef>& defs,
               const std::string& failText)
{
  if (OPENDBASE(base, alias, true, true, false, true, defs))
    return true;
  ui().alert("File " + paths::asOnDisk(base + ".dbf") + failText);
  TERMINATE();
  return false;
}

// Step 2 of loading: an "aspect" list that still has its older twin
// "exposit" takes the twin's contents.
void renameExposition(WorkArea& files, const std::string& folder)
{
  if (files.recCount() < static_cast<uint32_t>(dict::kAspectRow))
    return;
  files.goTo(dict::kAspectRow);
  if (codepage::lower(xbase_text::trim(files.getString("FILE_NAME"))) != "aspect")
    return;
  const std::string aspect = paths::resolve(folder + "aspect.dbf");
  const std::string exposit = paths::resolve(folder + "exposit.dbf");
  if (!paths::isFile(aspect) || !paths::isFile(exposit))
    return;
  std::remove(aspect.c_str());
  std::rename(exposit.c_str(), paths::toDisk(folder + "aspect.dbf").c_str());
  std::remove(paths::resolve(folder + "hlplists.dbf").c_str());
}

// The dictionary rows in index order, one group per run of equal FILE_NR.
std::vector<DictGroup> readGroups(WorkArea& dic)
{
  std::vector<DictGroup> groups;
  double lastGroup = 0;
  for (dic.goTop(); !dic.eof(); dic.skip()) {
    const double group = dic.getDouble("FILE_NR");
    if (groups.empty() || group != lastGroup)
      groups.emplace_back();
    lastGroup = group;
    groups.back().push_back(dictionaryEntry(dic));
  }
  return groups;
}

// The rows of files.dbf, texts trimmed; tables of the dictionary folder get their full path.
std::vector<PopupRow> readFilesRows(WorkArea& files, const std::string& folder)
{
  std::vector<PopupRow> rows;
  for (files.goTop(); !files.eof(); files.skip()) {
    PopupRow row(files.fields().size());
    for (size_t i = 0; i < row.size(); ++i) {
      readFieldValue(files, static_cast<int>(i), row[i]);
      if (row[i].isText())
        row[i] = XbValue::text(xbase_text::trim(row[i].asText()));
    }
    if (dict::at(row, dict::kFileLocal).asLogical() && row.size() >= 2)
      row[1] = XbValue::text(folder + row[1].asText());
    rows.push_back(std::move(row));
  }
  return rows;
}

} // namespace

std::string GLOBAL::DictFolder() const
{
  const ACCESS* access = OACCESS();
  std::string folder = paths::withSlash(paths::fromDos(access ? access->cPopUpDir : std::string()));
  if (!cDefDict.empty())
    folder += paths::withSlash(paths::fromDos(cDefDict));
  return folder;
}

void GLOBAL::ReadDictDirs()
{
  aDictDirs = {std::string()};
  const std::string popup = paths::withSlash(paths::fromDos(OACCESS() ? OACCESS()->cPopUpDir : std::string()));
  std::vector<std::string> found = AFINDFILE("dbasedic.dbf", DictFolder());
  std::sort(found.begin(), found.end());
  for (const std::string& path : found) {
    // The folder below the popup folder, separators kept: a dictionary two
    // levels deep is found again under the name the list shows.
    std::string rel = path.size() > popup.size() ? path.substr(popup.size()) : std::string();
    rel = codepage::upper(rel);
    rel = xbase_text::replaceAll(rel, "DBASEDIC.DBF", "");
    while (!rel.empty() && rel.back() == '/')
      rel.pop_back();
    if (rel.empty())
      continue;
    aDictDirs.push_back(STRCAPFIRST(rel));
  }
  if (oComboDict) {
    oComboDict->setItems(aDictDirs);
    oComboDict->select({});
  }
}

void GLOBAL::SetDict(std::string name)
{
  const std::string popup = paths::withSlash(paths::fromDos(OACCESS() ? OACCESS()->cPopUpDir : std::string()));
  if (!paths::isFile(popup + paths::withSlash(paths::fromDos(name)) + "dbasedic.dbf") &&
      !(name.empty() && paths::isFile(popup + "dbasedic.dbf"))) {
    ui().alert("Database dictionary '" + name + "' not found; Default dictionary will be used");
    name.clear();
  }
  if (name != cDefDict) {
    cDefDict = name;
    if (reloadPopups)
      reloadPopups();
  }
  if (oComboDict)
    oComboDict->select(name);
}

bool GLOBAL::ReadDictionary(Meter& meter)
{
  const std::string folder = DictFolder();
  const std::string filesBase = folder + "files";
  Workspace& ws = Workspace::instance();
  if (!openOrEnd(filesBase, "files", {}, " could not be opened"))
    return false;
  WorkArea* files = ws.area("files");
  renameExposition(*files, folder);
  long largest = 0;
  for (files->goTop(); !files->eof(); files->skip())
    largest = std::max(largest, static_cast<long>(files->getDouble("ARRAY_POS")));
  meter.setTotal(largest + 1);
  ws.close("files");

  meter.set(1);
  const std::string dicBase = folder + "dbasedic";
  if (!openOrEnd(dicBase, "dic", {fileNrIndex(dicBase)}, " not found"))
    return false;
  aDict = readGroups(*ws.area("dic"));
  ws.close("dic");
  fixEntries(aDict);

  meter.set(2);
  if (!openOrEnd(filesBase, "files", {}, " could not be opened"))
    return false;
  aFiles = readFilesRows(*ws.area("files"), folder);
  ws.close("files");

  aRecentPopups = {"Database dictionary"};
  for (auto it = aFiles.rbegin(); it != aFiles.rend(); ++it)
    if (dict::at(*it, dict::kFileRecent).asLogical())
      aRecentPopups.push_back(STRCAPFIRST(dict::at(*it, dict::kFileTitle).asText()));
  return true;
}

void GLOBAL::Compile()
{
  aCompileErrors.clear();
  for (DictGroup& group : aDict) {
    for (size_t i = 0; i < group.size(); ++i) {
      DictEntry& entry = group[i];
      for (int pos = dict::kValidator; pos <= dict::kLastExpression && pos <= static_cast<int>(entry.size()); ++pos) {
        XbValue& slot = entry[static_cast<size_t>(pos - 1)];
        if (!slot.isText())
          continue;
        const XbExpression block = compileDictionaryExpression(slot.asText(), pos, i + 1);
        if (block.isValid()) {
          slot = block.value();
        } else {
          // The text as the dictionary holds it, with the validator's field number.
          const std::string& braced = block.text();
          aCompileErrors.push_back(braced.substr(3, braced.size() - 4) + ": " + block.error());
          slot = XbValue();
        }
      }
    }
  }
}

bool GLOBAL::MakeDbf(const std::string& file, const DictGroup& entries, int count)
{
  const size_t n = count < 0 ? entries.size() : std::min(entries.size(), static_cast<size_t>(count));
  std::vector<DbfField> fields;
  for (size_t i = 0; i < n; ++i) {
    const DictEntry& e = entries[i];
    DbfField f;
    f.name = codepage::upper(xbase_text::trim(dict::at(e, dict::kFieldName).asText()));
    const std::string type = dict::at(e, dict::kFieldType).asText();
    f.type = type.empty() ? 'C' : codepage::upper(type[0]);
    f.length = static_cast<int>(dict::at(e, dict::kFieldLen).asNumber());
    f.decimals = static_cast<int>(dict::at(e, dict::kFieldDec).asNumber());
    fields.push_back(f);
  }
  std::string path = paths::fromDos(file);
  if (paths::extension(path).empty())
    path += ".dbf";
  return WorkArea::create(path, fields).isOk();
}

void GLOBAL::Abort()
{
  for (size_t i = dict::kFirstPopupRow - 1; i < aFiles.size(); ++i) {
    const std::string base = dict::at(aFiles[i], 2).asText();
    if (!base.empty())
      std::remove(paths::resolve(paths::fromDos(base) + ".cdx").c_str());
  }
  Workspace::instance().close("mem");
  const std::string folder = DictFolder();
  std::remove(paths::resolve(folder + "hlplists.dbf").c_str());
  std::remove(paths::resolve(folder + "hlplists.fpt").c_str());
  if (OACCESS() && OACCESS()->nLevel == 0)
    ui().stop("An error occurred while loading the popup lists. Restart Quadrell to reload these lists");
  else
    ui().stop("An error occurred while loading the popup lists. Ask the Quadrell manager to restart his or here "
              "version of Quadrell");
  TERMINATE();
}

void GLOBAL::DeleteDictionary()
{
  if (OACCESS() && OACCESS()->nLevel > 0) {
    ui().stop("Only the manager is allowed to delete a dictionary");
    return;
  }
  // Any open database may use the dictionary, not only a single one.
  if (!aDbfSels.empty()) {
    ui().alert("Close database first");
    return;
  }
  std::vector<std::string> names;
  std::copy_if(aDictDirs.begin(), aDictDirs.end(), std::back_inserter(names),
               [](const std::string& n) { return !n.empty(); });
  if (names.empty())
    return;
  const std::optional<std::string> chosen = MSGLIST(names, "Delete a dictionary", "&Delete");
  if (!chosen || chosen->empty())
    return;
  const std::string name = *chosen;
  if (!ui().yesNo("Do you really want to delete the dictionary '" + name + "' and ALL related popup lists?"))
    return;
  const std::string popup = paths::withSlash(paths::fromDos(OACCESS() ? OACCESS()->cPopUpDir : std::string()));
  const std::string folder = paths::resolve(popup + paths::fromDos(name)) + "/";
  bool failed = false;
  std::error_code ec;
  for (const auto& file : std::filesystem::directory_iterator(folder, ec))
    if (file.is_regular_file(ec) && FERASE_(file.path().string()) != 0)
      failed = true;
  if (failed) {
    ui().alert("Not all files in folder '" + folder + "' have been delete!");
    return;
  }
  LRMDIR(folder);
  aDictDirs.erase(std::remove(aDictDirs.begin(), aDictDirs.end(), name), aDictDirs.end());
  // The lists in memory must not stay those of a deleted dictionary.
  if (codepage::upper(name) == codepage::upper(cDefDict))
    SetDict({});
  if (oComboDict) {
    oComboDict->setItems(aDictDirs);
    oComboDict->select({});
  }
}
