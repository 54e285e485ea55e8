#include "import/imp_xml.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>

#include "foundation/settings/access.h"
#include "foundation/dictionary/dictionary_types.h"
#include "foundation/text/xbase_text.h"
#include "import/import_session.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"

namespace {

// Cover-scale table: code, name, a further field, then from the fourth field
// the cover codes, each followed by its percentage. The four-field layout
// (code, mean, minimum, maximum) shows in a number in the sixth field.
constexpr int kFirstCodeField = 3;
constexpr int kLayoutProbeField = 5;
// Scale codes that never take part: percentages and the program's own scales.
constexpr const char* kSkippedScales[] = {"00", "98", "99"};
constexpr long kFirstReservedScale = 98;
// Fields compared by the popup lists: the description, and the title of a reference.
constexpr int kDescriptionField = 1;
constexpr int kTitleField = 3;
// Position of the description and the title among a record's values ({empty, code, ...}).
constexpr size_t kDescriptionValue = 2;
constexpr size_t kTitleValue = 4;
// The header group of the dictionary.
constexpr int kHeaderGroup = 2;

std::string upper(const std::string& text) { return codepage::upper(text); }
std::string shown(const std::string& oem) { return codepage::oemToAnsi(oem); }
bool contains(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

std::string popupFolder()
{
  const ACCESS* access = OACCESS();
  return paths::withSlash(paths::fromDos(access ? access->cPopUpDir : std::string()));
}

// A popup table, exclusive when it is to take new rows, read-only otherwise.
std::unique_ptr<WorkArea> openList(const std::string& path, bool update)
{
  TableStatus status;
  return WorkArea::open(path, "xmllist", {!update, !update}, status);
}

void putValue(WorkArea& table, int field, const std::string& value)
{
  switch (table.fields()[static_cast<size_t>(field)].type) {
  case 'N':
  case 'F':
    // A number its field cannot hold is logged and left empty.
    if (const TableStatus put = table.putDouble(field, std::strtod(value.c_str(), nullptr)); !put)
      ImportSession::log("", put.message());
    break;
  case 'L': table.putBool(field, value == "true"); break;
  case 'M': table.putMemo(field, value); break;
  default: table.putString(field, value); break;
  }
}

// The codes in the first field of every row, trimmed.
std::vector<std::string> codesOf(WorkArea& table)
{
  std::vector<std::string> codes;
  for (table.goTop(); !table.eof(); table.skip())
    codes.push_back(xbase_text::trim(table.getString(0)));
  return codes;
}

// The highest numeric code below `ceiling` plus 1, padded on the left with
// zeros to `width`; when that reaches the ceiling, the lowest free number.
// Scale codes stop below the program's own scales 98 and 99, other codes at
// what the field's width holds. "" when every number is taken.
std::string nextCode(const std::vector<std::string>& codes, size_t width, long ceiling)
{
  std::set<long> used;
  for (const std::string& code : codes)
    used.insert(std::strtol(code.c_str(), nullptr, 10));
  long next = 1;
  for (const long n : used)
    if (n < ceiling)
      next = std::max(next, n + 1);
  for (long n = 1; next >= ceiling && n < ceiling; ++n)
    if (!used.count(n))
      next = n;
  if (next >= ceiling)
    return {};
  std::string code = std::to_string(next);
  return code.size() < width ? std::string(width - code.size(), '0') + code : code;
}

long widthCeiling(size_t width)
{
  long ceiling = 1;
  for (size_t i = 0; i < width && ceiling < 1000000000L; ++i)
    ceiling *= 10;
  return ceiling;
}

// Stands on the first row whose field, right-trimmed, is `value`; false when none is.
bool findRow(WorkArea& table, int field, const std::string& value)
{
  for (table.goTop(); !table.eof(); table.skip())
    if (xbase_text::trimRight(table.getString(field)) == value)
      return true;
  return false;
}

// A scale of the file: its code, description and {code, percentage} pairs.
struct FileScale
{
  std::string code;
  std::string description;
  std::vector<std::pair<std::string, std::string>> values;
};

// Checks the file's codes against a scale here; codes it lacks are logged, never added.
void checkScaleCodes(WorkArea& table, const FileScale& scale, int step, bool update)
{
  const std::string name = xbase_text::trimRight(table.getString(1));
  const int fields = static_cast<int>(table.fields().size());
  for (const auto& [code, percentage] : scale.values) {
    bool found = false;
    for (int f = kFirstCodeField; f < fields && !found; f += step) {
      const std::string here = xbase_text::trim(table.getString(f));
      if (here.empty())
        break;
      found = here == code;
    }
    if (found)
      continue;
    ImportSession::log("", update ? "New cover code (" + shown(code) + ") should be added to method '" + shown(name) + "'"
                                  : "Cover code (" + shown(code) + ") not found for method '" + shown(name) + "'");
  }
}

} // namespace

void TXmlParser::ReadLookupTables(size_t from, const std::string& folder)
{
  for (size_t i = from; i < m_lines.size(); ++i) {
    const std::string line = upper(m_lines[i]);
    if (contains(line, "</LOOKUP_TABLES>"))
      break;
    if (contains(line, "<COVERSCALE_LIST>")) {
      i = ReadCoverList(i + 1, folder);
    } else if (contains(line, "<SPECIES_LIST>")) {
      i = ReadSpecList(i + 1);
      if (lCancel)
        break;
    } else if (contains(line, "_LIST>") && !contains(line, "</")) {
      i = ReadOtherLists(i, folder);
    }
  }
}

size_t TXmlParser::ReadCoverList(size_t from, const std::string& folder)
{
  std::map<std::string, std::string>& lookup = aLookupTables["coverscale"];
  std::vector<FileScale> scales;
  size_t i = from;
  for (; i < m_lines.size() && m_lines[i] != "</Coverscale_list>"; ++i) {
    const std::string& line = m_lines[i];
    if (line.rfind("<coverscale_record>", 0) == 0)
      scales.emplace_back();
    else if (scales.empty())
      continue;
    else if (line.rfind("<code>", 0) == 0) {
      scales.back().code = xbase_text::trim(GetElemData(line));
      lookup[scales.back().code] = scales.back().code;
    } else if (line.rfind("<description>", 0) == 0)
      scales.back().description = xbase_text::trimRight(GetElemData(line));
    else if (line.rfind("<data_record ", 0) == 0) {
      const auto pairs = GetAttrData(line);
      if (pairs.size() >= 2)
        scales.back().values.emplace_back(xbase_text::trim(pairs[0].second), xbase_text::trim(pairs[1].second));
    }
  }
  const auto table = openList(folder + "qdscale.dbf", lUpdatePopupLists);
  if (!table || static_cast<int>(table->fields().size()) <= kFirstCodeField + 1) {
    ImportSession::log("", std::string("Unable to open popup list '") + "qdscale" + "' for updating");
    return i;
  }
  const int step = table->fields()[kLayoutProbeField].type == 'C' ? 2 : 4;
  for (const FileScale& scale : scales) {
    if (std::find(std::begin(kSkippedScales), std::end(kSkippedScales), scale.code) != std::end(kSkippedScales))
      continue;
    if (findRow(*table, 1, scale.description)) {
      lookup[scale.code] = xbase_text::trim(table->getString(0));
      checkScaleCodes(*table, scale, step, lUpdatePopupLists);
      continue;
    }
    const std::vector<std::string> codes = codesOf(*table);
    const std::string code =
        std::find(codes.begin(), codes.end(), scale.code) == codes.end() ? scale.code : nextCode(codes, 2, kFirstReservedScale);
    // With no number left the file's code stays, and the scale is not added.
    lookup[scale.code] = code.empty() ? scale.code : code;
    if (!lUpdatePopupLists || code.empty()) {
      ImportSession::log("", "Cover abundance method (" + shown(scale.description) + ") not found");
      continue;
    }
    table->appendBlank();
    putValue(*table, 0, code);
    putValue(*table, 1, scale.description);
    putValue(*table, 2, scale.description);
    const int fields = static_cast<int>(table->fields().size());
    for (size_t n = 0; n < scale.values.size(); ++n) {
      const int at = kFirstCodeField + step * static_cast<int>(n);
      if (at + 1 >= fields)
        break;
      putValue(*table, at, scale.values[n].first);
      putValue(*table, at + 1, scale.values[n].second);
    }
    lReLoad = true;
    ImportSession::log("", "New cover abundance method (" + shown(scale.description) + ") added");
  }
  table->commit();
  table->close();
  return i;
}

std::string TXmlParser::popupTable(const std::string& name, const std::string& folder) const
{
  if (name == "reference")
    return folder + "qdrefenc.dbf";
  // The popup list number of the header field of that name, then the table of that list.
  TableStatus status;
  long list = 0;
  if (auto dic = WorkArea::open(folder + "dbasedic.dbf", "xmldic", {true, true}, status))
    for (dic->goTop(); !dic->eof() && list == 0; dic->skip())
      if (static_cast<int>(dic->getDouble("FILE_NR")) == kHeaderGroup &&
          codepage::lower(xbase_text::trim(dic->getString("FIELD_NAME"))) == name)
        list = static_cast<long>(dic->getDouble("FIELD_LIST"));
  if (list <= 0)
    return {};
  if (auto files = WorkArea::open(folder + "files.dbf", "xmlfiles", {true, true}, status))
    for (files->goTop(); !files->eof(); files->skip())
      if (static_cast<long>(files->getDouble("ARRAY_POS")) == list) {
        const std::string file = xbase_text::trim(files->getString("FILE_NAME"));
        return (files->getBool("FILE_LOCAL") ? folder : popupFolder()) + file + ".dbf";
      }
  return {};
}

size_t TXmlParser::ReadOtherLists(size_t at, const std::string& folder)
{
  const std::string& open = m_lines[at];
  const size_t end = upper(open).find("_LIST>");
  const std::string name = codepage::lower(open.substr(1, end - 1));
  const std::string close = "</" + upper(name) + "_LIST>";
  std::vector<std::vector<std::string>> records;
  size_t i = at + 1;
  for (; i < m_lines.size() && upper(m_lines[i]) != close; ++i) {
    std::vector<std::string> values{std::string()};
    for (const auto& [field, value] : GetAttrData(m_lines[i]))
      values.push_back(value);
    if (values.size() > 1)
      records.push_back(std::move(values));
  }
  const std::string path = popupTable(name, folder);
  if (path.empty() || !paths::isFile(path))
    return i;
  const bool reference = name == "reference";
  const int compared = reference ? kTitleField : kDescriptionField;
  const auto table = openList(path, lUpdatePopupLists);
  if (!table || static_cast<int>(table->fields().size()) <= compared) {
    ImportSession::log("", "Unable to open popup list '" + paths::fileName(paths::replaceExtension(path, "")) + "' for updating");
    return i;
  }
  std::map<std::string, std::string>& lookup = aLookupTables[name];
  const size_t width = static_cast<size_t>(table->fields().front().length);
  for (const std::vector<std::string>& record : records) {
    const std::string code = xbase_text::trim(record[1]);
    const std::string value = xbase_text::trimRight(record.size() > (reference ? kTitleValue : kDescriptionValue)
                                                        ? record[reference ? kTitleValue : kDescriptionValue]
                                                        : std::string());
    if (findRow(*table, compared, value)) {
      lookup[code] = xbase_text::trim(table->getString(0));
      continue;
    }
    const std::vector<std::string> codes = codesOf(*table);
    const std::string here =
        std::find(codes.begin(), codes.end(), code) == codes.end() ? code : nextCode(codes, width, widthCeiling(width));
    lookup[code] = here.empty() ? code : here;
    if (!lUpdatePopupLists || here.empty()) {
      ImportSession::log("", "Code (" + shown(code) + ") not found in popup list (" + upper(name) + ")");
      continue;
    }
    table->appendBlank();
    putValue(*table, 0, here);
    for (size_t v = 2; v < record.size() && v - 1 < table->fields().size(); ++v)
      putValue(*table, static_cast<int>(v - 1), record[v]);
    lReLoad = true;
    ImportSession::log("", "New record (" + shown(here) + "=" + shown(xbase_text::trim(value)) + ") added to popup list (" +
                               upper(name) + ")");
  }
  table->commit();
  table->close();
  return i;
}
