#include "foundation/office/xlsx_reader.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include "platform/codepage/codepage.h"

namespace {

constexpr zip_uint64_t kMaxPartSize = 512u << 20;  // refuse members that inflate beyond 512 MB
constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;
constexpr const char* kWorkbookPart = "xl/workbook.xml";
constexpr const char* kWorkbookRels = "xl/_rels/workbook.xml.rels";
constexpr const char* kPartFolder = "xl/";
// Built-in number formats 14 to 22 and 45 to 47 show dates and times.
const std::set<int> kDateFormats = {14, 15, 16, 17, 18, 19, 20, 21, 22, 45, 46, 47};

struct Failure
{
  std::string text;
};

using XmlDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

class Package
{
public:
  explicit Package(const std::string& path)
  {
    int error = 0;
    m_zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!m_zip)
      throw Failure{"is no .xlsx workbook (not a readable ZIP archive)"};
  }
  ~Package() { zip_discard(m_zip); }
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  bool has(const std::string& name) const { return zip_name_locate(m_zip, name.c_str(), 0) >= 0; }

  // A member's parsed XML; external entities and the network stay off.
  XmlDoc xml(const std::string& name) const
  {
    const std::string bytes = read(name);
    xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), name.c_str(), nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc || !xmlDocGetRootElement(doc)) {
      xmlFreeDoc(doc);
      throw Failure{"is damaged (" + name + " is no well-formed XML)"};
    }
    return XmlDoc(doc, &xmlFreeDoc);
  }

private:
  std::string read(const std::string& name) const
  {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat(m_zip, name.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
      throw Failure{"is damaged (" + name + " is missing)"};
    if (stat.size > kMaxPartSize)
      throw Failure{"is too large to read (" + name + ")"};
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen(m_zip, name.c_str(), 0), &zip_fclose);
    std::string bytes(static_cast<size_t>(stat.size), '\0');
    if (!file || zip_fread(file.get(), bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
      throw Failure{"is damaged (" + name + " cannot be unpacked)"};
    return bytes;
  }

  zip_t* m_zip = nullptr;
};

bool named(const xmlNode* node, const char* name)
{
  return node && node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// An attribute by its local name, whatever its namespace.
std::string attribute(const xmlNode* node, const char* name)
{
  for (const xmlAttr* a = node->properties; a; a = a->next)
    if (std::strcmp(reinterpret_cast<const char*>(a->name), name) == 0 && a->children && a->children->content)
      return reinterpret_cast<const char*>(a->children->content);
  return {};
}

std::vector<const xmlNode*> children(const xmlNode* node, const char* name)
{
  std::vector<const xmlNode*> found;
  for (const xmlNode* c = node ? node->children : nullptr; c; c = c->next)
    if (named(c, name))
      found.push_back(c);
  return found;
}

const xmlNode* child(const xmlNode* node, const char* name)
{
  const std::vector<const xmlNode*> found = children(node, name);
  return found.empty() ? nullptr : found.front();
}

// The text of every <t> below `node`, leaving out phonetic runs.
void collectText(const xmlNode* node, std::string& out)
{
  for (const xmlNode* c = node->children; c; c = c->next) {
    if (named(c, "rPh"))
      continue;
    if (named(c, "t")) {
      xmlChar* content = xmlNodeGetContent(c);
      if (content)
        out += reinterpret_cast<const char*>(content);
      xmlFree(content);
    } else if (c->type == XML_ELEMENT_NODE) {
      collectText(c, out);
    }
  }
}

std::string nodeText(const xmlNode* node)
{
  if (!node)
    return {};
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

// A relationship target as a member name: relative to xl/ unless absolute.
std::string memberName(const std::string& target)
{
  if (!target.empty() && target.front() == '/')
    return target.substr(1);
  return kPartFolder + target;
}

struct Parts
{
  std::string sheetName;
  std::string sheet;
  std::string sharedStrings;
  std::string styles;
};

Parts locateParts(const Package& package, int index, std::vector<std::string>& names)
{
  const XmlDoc workbook = package.xml(kWorkbookPart);
  const xmlNode* first = nullptr;
  for (const xmlNode* s : children(child(xmlDocGetRootElement(workbook.get()), "sheets"), "sheet")) {
    if (static_cast<int>(names.size()) == index)
      first = s;
    names.push_back(codepage::utf8ToAnsi(attribute(s, "name")));
  }
  if (!first)
    throw Failure{names.empty() ? "holds no worksheet" : "has no worksheet " + std::to_string(index + 1)};
  Parts parts;
  parts.sheetName = attribute(first, "name");
  const std::string id = attribute(first, "id");
  const XmlDoc rels = package.xml(kWorkbookRels);
  for (const xmlNode* r : children(xmlDocGetRootElement(rels.get()), "Relationship")) {
    const std::string type = attribute(r, "Type");
    const std::string target = memberName(attribute(r, "Target"));
    if (attribute(r, "Id") == id)
      parts.sheet = target;
    else if (type.ends_with("/sharedStrings"))
      parts.sharedStrings = target;
    else if (type.ends_with("/styles"))
      parts.styles = target;
  }
  if (parts.sheet.empty())
    throw Failure{"is damaged (the worksheet has no part)"};
  return parts;
}

std::vector<std::string> readSharedStrings(const Package& package, const std::string& member)
{
  std::vector<std::string> strings;
  if (member.empty() || !package.has(member))
    return strings;
  const XmlDoc doc = package.xml(member);
  for (const xmlNode* si : children(xmlDocGetRootElement(doc.get()), "si")) {
    std::string text;
    collectText(si, text);
    strings.push_back(codepage::utf8ToAnsi(text));
  }
  return strings;
}

bool isDateCode(const std::string& code)
{
  // A custom format shows a date when it has day, month or year letters
  // outside quoted literals and brackets (colours, conditions).
  bool quoted = false, bracket = false;
  for (const char c : code) {
    if (c == '"')
      quoted = !quoted;
    else if (!quoted && c == '[')
      bracket = true;
    else if (!quoted && c == ']')
      bracket = false;
    else if (!quoted && !bracket && std::strchr("dDmMyY", c))
      return true;
  }
  return false;
}

// Per cell style (position in cellXfs): whether its number format is a date.
std::vector<bool> readDateStyles(const Package& package, const std::string& member)
{
  std::vector<bool> dates;
  if (member.empty() || !package.has(member))
    return dates;
  const XmlDoc doc = package.xml(member);
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  std::map<int, bool> custom;
  for (const xmlNode* f : children(child(root, "numFmts"), "numFmt"))
    custom[std::atoi(attribute(f, "numFmtId").c_str())] = isDateCode(attribute(f, "formatCode"));
  for (const xmlNode* xf : children(child(root, "cellXfs"), "xf")) {
    const int id = std::atoi(attribute(xf, "numFmtId").c_str());
    const auto it = custom.find(id);
    dates.push_back(it != custom.end() ? it->second : kDateFormats.count(id) > 0);
  }
  return dates;
}

// "B12" into row 12, column 2; false when it is no cell reference in range.
bool parseReference(const std::string& ref, int& row, int& column)
{
  size_t i = 0;
  long c = 0, r = 0;
  for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && c <= kMaxColumn; ++i)
    c = c * 26 + (ref[i] - 'A' + 1);
  if (i == 0 || i == ref.size())
    return false;
  for (; i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && r <= kMaxRow; ++i)
    r = r * 10 + (ref[i] - '0');
  if (i != ref.size() || c < 1 || c > kMaxColumn || r < 1 || r > kMaxRow)
    return false;
  row = static_cast<int>(r);
  column = static_cast<int>(c);
  return true;
}

double parseDouble(const std::string& text)
{
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0')
    throw Failure{"is damaged (a cell holds \"" + text.substr(0, 40) + "\" as a number)"};
  return value;
}

SheetCell cellValue(const xmlNode* c, const std::vector<std::string>& strings, const std::vector<bool>& dateStyles)
{
  const std::string type = attribute(c, "t");
  const std::string value = nodeText(child(c, "v"));
  if (type == "inlineStr") {
    std::string text;
    if (const xmlNode* is = child(c, "is"))
      collectText(is, text);
    return {SheetCell::Kind::Text, 0, codepage::utf8ToAnsi(text)};
  }
  if (value.empty())
    return {};
  if (type == "s") {
    const long index = std::strtol(value.c_str(), nullptr, 10);
    if (index < 0 || static_cast<size_t>(index) >= strings.size())
      throw Failure{"is damaged (a cell names a shared string that does not exist)"};
    return {SheetCell::Kind::Text, 0, strings[static_cast<size_t>(index)]};
  }
  if (type == "str" || type == "e")
    return {SheetCell::Kind::Text, 0, codepage::utf8ToAnsi(value)};
  if (type == "b")
    return {SheetCell::Kind::Logical, value == "1" ? 1.0 : 0.0, {}};
  const long style = std::strtol(attribute(c, "s").c_str(), nullptr, 10);
  const bool date = style >= 0 && static_cast<size_t>(style) < dateStyles.size() && dateStyles[style];
  return {date ? SheetCell::Kind::Date : SheetCell::Kind::Number, parseDouble(value), {}};
}

void readCells(const Package& package, const Parts& parts, Sheet& sheet)
{
  const std::vector<std::string> strings = readSharedStrings(package, parts.sharedStrings);
  const std::vector<bool> dateStyles = readDateStyles(package, parts.styles);
  const XmlDoc doc = package.xml(parts.sheet);
  const xmlNode* data = child(xmlDocGetRootElement(doc.get()), "sheetData");
  int row = 0;
  for (const xmlNode* r : children(data, "row")) {
    const std::string number = attribute(r, "r");
    row = number.empty() ? row + 1 : std::atoi(number.c_str());
    if (row < 1 || row > kMaxRow)
      throw Failure{"is damaged (row number " + number + ")"};
    int column = 0;
    for (const xmlNode* c : children(r, "c")) {
      const std::string ref = attribute(c, "r");
      int cellRow = row;
      if (ref.empty())
        ++column;
      else if (!parseReference(ref, cellRow, column) || cellRow != row)
        throw Failure{"is damaged (cell reference \"" + ref.substr(0, 20) + "\")"};
      if (column > kMaxColumn)
        throw Failure{"is damaged (too many columns)"};
      sheet.setCell(row, column, cellValue(c, strings, dateStyles));
    }
  }
}

}  // namespace

SheetRead readXlsx(const std::string& path) { return readXlsx(path, 0); }

SheetRead readXlsx(const std::string& path, int index)
{
  SheetRead result;
  try {
    const Package package(path);
    const Parts parts = locateParts(package, index, result.sheetNames);
    result.sheet.setName(codepage::utf8ToAnsi(parts.sheetName));
    readCells(package, parts, result.sheet);
    result.ok = true;
  } catch (const Failure& failure) {
    result.sheet = Sheet();
    result.error = "The workbook " + path + " " + failure.text;
  }
  return result;
}
