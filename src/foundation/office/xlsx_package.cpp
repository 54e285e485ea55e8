/*
 * Unpacks the ZIP members of an .xlsx workbook with libzip, parses them with libxml2 and turns
 * worksheet cells into values. locateParts follows the workbook's sheet list and relationships to
 * member names, which Package then reads. readSharedStrings and readDateStyles build the tables
 * that cellValue looks up by position, while forEachCell gives the place of each cell. Damage
 * found on the way is thrown as a Failure.
 */
#include "foundation/office/xlsx_package.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include <libxml/parser.h>
#include <zip.h>

#include "platform/codepage/codepage.h"

namespace xlsx_package {

namespace {

// 512u << 20 is 536,870,912, which also fits the int that parse() hands to libxml2 as the length.
constexpr zip_uint64_t kMaxPartSize = 512u << 20;  // refuse members that inflate beyond 512 MB
constexpr const char* kWorkbookPart = "xl/workbook.xml";
constexpr const char* kWorkbookRels = "xl/_rels/workbook.xml.rels";
constexpr const char* kPartFolder = "xl/";
// Built-in number formats 14 to 22 and 45 to 47 show dates and times.
const std::set<int> kDateFormats = {14, 15, 16, 17, 18, 19, 20, 21, 22, 45, 46, 47};

// The text of every <t> below `node`, leaving out phonetic runs.
void collectText(const xmlNode* node, std::string& out)
{
  for (const xmlNode* c = node->children; c; c = c->next) {
    if (named(c, "rPh"))
      continue;
    // A <t> is taken whole and other elements are descended into, so the runs
    // <r><t>Ab</t></r><r><t>cd</t></r> give "Abcd".
    if (named(c, "t")) {
      // libxml2 returns a copy here, which has to be freed with xmlFree.
      xmlChar* content = xmlNodeGetContent(c);
      if (content)
        out += reinterpret_cast<const char*>(content);
      xmlFree(content);
    } else if (c->type == XML_ELEMENT_NODE) {
      collectText(c, out);
    }
  }
}

// A null node gives an empty text, so the result of child() can be passed on unchecked.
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
  // ZIP names carry no leading slash: "/xl/styles.xml" becomes "xl/styles.xml", and "styles.xml"
  // becomes the same name through the folder prefix.
  if (!target.empty() && target.front() == '/')
    return target.substr(1);
  return kPartFolder + target;
}

bool isDateCode(const std::string& code)
{
  // A custom format shows a date when it has day, month or year letters
  // outside quoted literals and brackets (colours, conditions).
  bool quoted = false, bracket = false;
  // "[Red]0.00" is no date because its d stands in brackets, while "[h]:mm" counts as one through
  // the m after them.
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

double parseDouble(const std::string& text)
{
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod must use up the whole text: "12abc" stops at the a and is refused. The empty text needs
  // its own test, since there the end pointer already stands on the terminator.
  if (text.empty() || *end != '\0')
    throw Failure{"is damaged (a cell holds \"" + text.substr(0, 40) + "\" as a number)"};
  return value;
}

} // namespace

Package::Package(const std::string& path)
{
  int error = 0;
  m_zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!m_zip)
    throw Failure{"is no .xlsx workbook (not a readable ZIP archive)"};
}

// Nothing is written back. m_zip is not null here, because a constructor that throws leaves no
// object to destroy.
Package::~Package() { zip_discard(m_zip); }

bool Package::has(const std::string& name) const { return zip_name_locate(m_zip, name.c_str(), 0) >= 0; }

XmlDoc Package::xml(const std::string& name) const { return parse(read(name), name); }

std::vector<std::string> Package::names() const
{
  std::vector<std::string> names;
  const zip_int64_t count = zip_get_num_entries(m_zip, 0);
  for (zip_int64_t i = 0; i < count; ++i)
    if (const char* name = zip_get_name(m_zip, static_cast<zip_uint64_t>(i), 0))
      names.emplace_back(name);
  return names;
}

std::string Package::read(const std::string& name) const
{
  zip_stat_t stat;
  zip_stat_init(&stat);
  // The size must be known, as it sets the length of the buffer below.
  if (zip_stat(m_zip, name.c_str(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
    throw Failure{"is damaged (" + name + " is missing)"};
  // Checked before the buffer is allocated, so an oversized member costs no memory.
  if (stat.size > kMaxPartSize)
    throw Failure{"is too large to read (" + name + ")"};
  // A failed open leaves a null pointer, for which unique_ptr does not call zip_fclose; the test
  // below catches it.
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen(m_zip, name.c_str(), 0), &zip_fclose);
  std::string bytes(static_cast<size_t>(stat.size), '\0');
  // Just the full size passes; a short count and the -1 of a failed read both count as damage.
  if (!file || zip_fread(file.get(), bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
    throw Failure{"is damaged (" + name + " cannot be unpacked)"};
  return bytes;
}

XmlDoc parse(const std::string& bytes, const std::string& name)
{
  xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), name.c_str(), nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc || !xmlDocGetRootElement(doc)) {
    // xmlFreeDoc accepts null, so this serves both a failed parse and a document without a root.
    xmlFreeDoc(doc);
    throw Failure{"is damaged (" + name + " is no well-formed XML)"};
  }
  return XmlDoc(doc, &xmlFreeDoc);
}

// libxml2 keeps the prefix apart from node->name, so <x:row> matches "row" too. Null is allowed
// and matches nothing.
bool named(const xmlNode* node, const char* name)
{
  return node && node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// A missing and an empty attribute both give "". Unlike in child() and children(), the node must
// not be null.
std::string attribute(const xmlNode* node, const char* name)
{
  for (const xmlAttr* a = node->properties; a; a = a->next)
    if (std::strcmp(reinterpret_cast<const char*>(a->name), name) == 0 && a->children && a->children->content)
      return reinterpret_cast<const char*>(a->children->content);
  return {};
}

// Looks at direct children. A null node gives an empty list, so lookups can be nested without
// checking each step. The nodes still belong to their document and must not outlive it.
std::vector<xmlNode*> children(const xmlNode* node, const char* name)
{
  std::vector<xmlNode*> found;
  for (xmlNode* c = node ? node->children : nullptr; c; c = c->next)
    if (named(c, name))
      found.push_back(c);
  return found;
}

xmlNode* child(const xmlNode* node, const char* name)
{
  const std::vector<xmlNode*> found = children(node, name);
  return found.empty() ? nullptr : found.front();
}

Parts locateParts(const Package& package, int index, std::vector<std::string>& names)
{
  const XmlDoc workbook = package.xml(kWorkbookPart);
  const xmlNode* first = nullptr;
  for (const xmlNode* s : children(child(xmlDocGetRootElement(workbook.get()), "sheets"), "sheet")) {
    // `names` doubles as the sheet counter and must therefore come in empty: for index 1 the
    // second sheet is taken, when one name is already stored. The loop goes on afterwards to
    // collect the remaining names.
    if (static_cast<int>(names.size()) == index)
      first = s;
    names.push_back(codepage::utf8ToAnsi(attribute(s, "name")));
  }
  if (!first)
    throw Failure{names.empty() ? "holds no worksheet" : "has no worksheet " + std::to_string(index + 1)};
  Parts parts;
  // Stays UTF-8, unlike the entries of `names`; the caller converts it.
  parts.sheetName = attribute(first, "name");
  // Matches r:id, which links to the relationship; sheetId is a different local name.
  const std::string id = attribute(first, "id");
  const XmlDoc rels = package.xml(kWorkbookRels);
  for (const xmlNode* r : children(xmlDocGetRootElement(rels.get()), "Relationship")) {
    const std::string type = attribute(r, "Type");
    const std::string target = memberName(attribute(r, "Target"));
    // Types are compared by their ending because the URI before it differs between the
    // transitional and strict forms of the format. A workbook without shared strings or styles
    // leaves those names empty.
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
  // A missing part is no damage: the list stays empty, and cellValue fails later if a cell does
  // refer to a shared string.
  if (member.empty() || !package.has(member))
    return strings;
  const XmlDoc doc = package.xml(member);
  for (const xmlNode* si : children(xmlDocGetRootElement(doc.get()), "si")) {
    std::string text;
    collectText(si, text);
    // An entry without text is stored as well, since cells name strings by their position.
    strings.push_back(codepage::utf8ToAnsi(text));
  }
  return strings;
}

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
  // The position in cellXfs is the number a cell carries in its "s" attribute, so each xf must add
  // exactly one entry.
  for (const xmlNode* xf : children(child(root, "cellXfs"), "xf")) {
    const int id = std::atoi(attribute(xf, "numFmtId").c_str());
    const auto it = custom.find(id);
    // The workbook's own format goes before the built-in list: 14 without a definition is a date,
    // 164 defined as "0.00" is not.
    dates.push_back(it != custom.end() ? it->second : kDateFormats.count(id) > 0);
  }
  return dates;
}

bool parseReference(const std::string& ref, int& row, int& column)
{
  size_t i = 0;
  long c = 0, r = 0;
  // Letters count in base 26 without a zero: "AB" is 1 * 26 + 2 = 28. The limit in the condition
  // stops long input before it can overflow; the letters left over then make the reference fail.
  for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && c <= kMaxColumn; ++i)
    c = c * 26 + (ref[i] - 'A' + 1);
  if (i == 0 || i == ref.size())
    return false;
  for (; i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && r <= kMaxRow; ++i)
    r = r * 10 + (ref[i] - '0');
  // Leftover characters, row 0 and values past the limits are refused, and `row` and `column` keep
  // their old values.
  if (i != ref.size() || c < 1 || c > kMaxColumn || r < 1 || r > kMaxRow)
    return false;
  row = static_cast<int>(r);
  column = static_cast<int>(c);
  return true;
}

std::string reference(int row, int column)
{
  std::string letters;
  // Taking one off before each division undoes the missing zero: 28 gives 27 % 26 = 1, B, then 27
  // / 26 = 1, A, so "AB".
  for (int c = column; c > 0; c = (c - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters + std::to_string(row);
}

void forEachCell(xmlNode* sheetData, const std::function<void(xmlNode* row, int rowNumber, xmlNode* cell, int column)>& visit)
{
  int row = 0;
  for (xmlNode* r : children(sheetData, "row")) {
    const std::string number = attribute(r, "r");
    // After row 3 a row without a number is row 4. atoi gives 0 for text that is no number, which
    // the range test refuses.
    row = number.empty() ? row + 1 : std::atoi(number.c_str());
    if (row < 1 || row > kMaxRow)
      throw Failure{"is damaged (row number " + number + ")"};
    int column = 0;
    for (xmlNode* c : children(r, "c")) {
      const std::string ref = attribute(c, "r");
      int cellRow = row;
      // After B2 a cell without a reference is in column 3. A reference must name the row it
      // stands in, so C5 inside row 4 is damage.
      if (ref.empty())
        ++column;
      else if (!parseReference(ref, cellRow, column) || cellRow != row)
        throw Failure{"is damaged (cell reference \"" + ref.substr(0, 20) + "\")"};
      // Counting on can pass the limit; parseReference has already checked columns that were
      // written out.
      if (column > kMaxColumn)
        throw Failure{"is damaged (too many columns)"};
      visit(r, row, c, column);
    }
  }
}

SheetCell cellValue(const xmlNode* c, const std::vector<std::string>& strings, const std::vector<bool>& dateStyles)
{
  const std::string type = attribute(c, "t");
  const std::string value = nodeText(child(c, "v"));
  // Handled before the test for an empty value, because inline text stands in <is> and not in <v>.
  if (type == "inlineStr") {
    std::string text;
    if (const xmlNode* is = child(c, "is"))
      collectText(is, text);
    return {SheetCell::Kind::Text, 0, codepage::utf8ToAnsi(text)};
  }
  // A cell that has just a style gives the default SheetCell.
  if (value.empty())
    return {};
  if (type == "s") {
    const long index = std::strtol(value.c_str(), nullptr, 10);
    if (index < 0 || static_cast<size_t>(index) >= strings.size())
      throw Failure{"is damaged (a cell names a shared string that does not exist)"};
    return {SheetCell::Kind::Text, 0, strings[static_cast<size_t>(index)]};
  }
  // Text results of formulas and error values such as #DIV/0! both come as texts.
  if (type == "str" || type == "e")
    return {SheetCell::Kind::Text, 0, codepage::utf8ToAnsi(value)};
  if (type == "b")
    return {SheetCell::Kind::Logical, value == "1" ? 1.0 : 0.0, {}};
  const long style = std::strtol(attribute(c, "s").c_str(), nullptr, 10);
  // A cell without "s" uses style 0, and a style beyond the list makes a plain number. A date
  // keeps its serial number; just the kind differs.
  const bool date = style >= 0 && static_cast<size_t>(style) < dateStyles.size() && dateStyles[style];
  return {date ? SheetCell::Kind::Date : SheetCell::Kind::Number, parseDouble(value), {}};
}

} // namespace xlsx_package
