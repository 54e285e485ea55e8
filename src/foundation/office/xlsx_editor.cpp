/*
 * Edits the first worksheet of an .xlsx workbook while carrying its other parts along. Opening
 * copies the archive members into memory, parses the worksheet and the workbook part into XML
 * trees and indexes the cell nodes by place. Text changes and row deletions work on those trees;
 * saving puts them back among the member bytes and writes a new archive that replaces the target.
 * The index holds bare pointers into the worksheet tree, so it must be rebuilt whenever nodes are
 * removed. Without a loaded worksheet edits do nothing and saving fails.
 */
#include "foundation/office/xlsx_editor.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include <libxml/tree.h>
#include <zip.h>

#include "foundation/office/xlsx_package.h"
#include "platform/codepage/codepage.h"

namespace {

using namespace xlsx_package;

constexpr const char* kWorkbookPart = "xl/workbook.xml";
constexpr const char* kWorkbookRels = "xl/_rels/workbook.xml.rels";
constexpr const char* kContentTypes = "[Content_Types].xml";
// The calculation chain names cells by place; it is left out when rows move
// and the spreadsheet program builds it anew.
constexpr const char* kCalcChain = "xl/calcChain.xml";

const xmlChar* x(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

void setAttribute(xmlNode* node, const char* name, const std::string& value)
{
  xmlSetProp(node, x(name), x(value.c_str()));
}

void removeNode(xmlNode* node)
{
  // Freeing alone would leave the parent and siblings pointing at the dead node, so it is unlinked
  // first.
  xmlUnlinkNode(node);
  xmlFreeNode(node);
}

// One end of a range: "$B$12", "B12", "B" (whole column) or "12" (whole row).
struct RangeEnd
{
  std::string columnPart;  // with its "$"
  std::string rowMark;     // "$" or empty
  int row = 0;             // 0: no row
};

// Splits "$B$12" into column "$B", mark "$" and row 12, keeping the dollar signs so that endText
// can write the same style back.
std::optional<RangeEnd> parseEnd(const std::string& text)
{
  RangeEnd end;
  size_t i = 0;
  // A leading "$" belongs to the column only when a capital letter follows; in "$12" it is left
  // for the row mark.
  if (i < text.size() && text[i] == '$' && i + 1 < text.size() && std::isupper(static_cast<unsigned char>(text[i + 1])))
    end.columnPart += text[i++];
  while (i < text.size() && std::isupper(static_cast<unsigned char>(text[i])))
    end.columnPart += text[i++];
  if (i < text.size() && text[i] == '$')
    end.rowMark = text.substr(i++, 1);
  const size_t digits = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
    ++i;
  // Leftover characters, or neither letters nor digits, mean that the text is no range end.
  if (i != text.size() || (end.columnPart.empty() && digits == i))
    return std::nullopt;
  end.row = digits < i ? std::atoi(text.c_str() + digits) : 0;
  return end;
}

std::string endText(const RangeEnd& end)
{
  return end.columnPart + (end.row ? end.rowMark + std::to_string(end.row) : std::string());
}

// A range after row `deleted` went: its rows below move up, the deleted row
// leaves it; nothing when the range lay in that row alone. A text that is no
// range stays as it is.
std::optional<std::string> shiftRange(const std::string& range, int deleted)
{
  // Without a colon the substring takes the whole text, and the single cell serves as both ends.
  const size_t colon = range.find(':');
  std::optional<RangeEnd> first = parseEnd(range.substr(0, colon));
  std::optional<RangeEnd> last = colon == std::string::npos ? first : parseEnd(range.substr(colon + 1));
  // Whole columns such as "B:B" have no row to move and come back unchanged.
  if (!first || !last || !first->row || !last->row)
    return range;
  // The two ends are compared differently on purpose. With row 5 deleted, "A3:B8" becomes "A3:B7",
  // "A5:B8" becomes "A5:B7" since the row below moves into place 5, and "A5:B5" ends up with last
  // row 4 before first row 5, which means that nothing is left.
  if (first->row > deleted)
    --first->row;
  if (last->row >= deleted)
    --last->row;
  if (last->row < first->row || last->row == 0)
    return std::nullopt;
  return colon == std::string::npos ? endText(*first) : endText(*first) + ":" + endText(*last);
}

// A blank-separated list of ranges (sqref); empty when none is left.
std::string shiftRangeList(const std::string& list, int deleted)
{
  std::string result;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(' ', start);
    if (end == std::string::npos)
      end = list.size();
    // The length test skips doubled blanks. With row 5 deleted, "A5 C5:C9" becomes "C5:C8": the
    // lost range leaves no blank behind.
    if (end > start)
      if (const std::optional<std::string> shifted = shiftRange(list.substr(start, end - start), deleted))
        result += (result.empty() ? "" : " ") + *shifted;
    start = end + 1;
  }
  return result;
}

// Shifts attribute `name` of every `element` below `parent`; an element whose
// ranges all went is removed. Returns the number left.
int shiftElements(xmlNode* parent, const char* element, const char* name, int deleted)
{
  int left = 0;
  for (xmlNode* node : children(parent, element)) {
    const std::string shifted = shiftRangeList(attribute(node, name), deleted);
    if (shifted.empty()) {
      removeNode(node);
    } else {
      setAttribute(node, name, shifted);
      ++left;
    }
  }
  return left;
}

std::string nodeContent(const xmlNode* node)
{
  xmlChar* content = xmlNodeGetContent(node);
  std::string text = content ? reinterpret_cast<const char*>(content) : "";
  // xmlNodeGetContent hands over a newly allocated buffer, so it is freed once copied.
  xmlFree(content);
  return text;
}

std::string unquoted(const std::string& sheet)
{
  if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
    std::string inner = sheet.substr(1, sheet.size() - 2);
    // Each doubled quote stands for one, so 'Bob''s' becomes Bob's. The search resumes behind the
    // kept quote, which stops it from pairing with the next one.
    for (size_t at = inner.find("''"); at != std::string::npos; at = inner.find("''", at + 1))
      inner.erase(at, 1);
    return inner;
  }
  return sheet;
}

void freeDoc(_xmlDoc* doc) { xmlFreeDoc(doc); }

std::string dump(xmlDoc* doc)
{
  xmlChar* out = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(doc, &out, &size, "UTF-8");
  std::string text(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
  xmlFree(out);
  return text;
}

// The member bytes of a document edited in place.
std::string editXml(const std::string& bytes, const std::string& name, const std::function<void(xmlNode* root)>& edit)
{
  // Parses the bytes, lets `edit` change the tree through its root and serializes the result; the
  // tree is gone on return.
  XmlDoc doc = parse(bytes, name);
  edit(xmlDocGetRootElement(doc.get()));
  return dump(doc.get());
}

// A member as it is saved: the calculation chain's entries in the content
// types and the workbook's relationships are left out with the chain.
std::string memberBytes(const Package& package, const std::string& name)
{
  // A name ending in "/" is a directory entry without content; save() recognizes it by the same
  // ending.
  if (name.ends_with("/"))
    return {};
  const std::string bytes = package.read(name);
  if (name == kContentTypes)
    return editXml(bytes, name, [](xmlNode* root) {
      // Content types name parts by absolute path, hence the slash put before the archive name.
      for (xmlNode* o : children(root, "Override"))
        if (attribute(o, "PartName") == std::string("/") + kCalcChain)
          removeNode(o);
    });
  if (name == kWorkbookRels)
    return editXml(bytes, name, [](xmlNode* root) {
      // The relationship is recognized by the end of its type, so neither its id nor its target
      // path matters.
      for (xmlNode* r : children(root, "Relationship"))
        if (attribute(r, "Type").ends_with("/calcChain"))
          removeNode(r);
    });
  return bytes;
}

} // namespace

XlsxEditor::XlsxEditor() : m_sheet(nullptr, freeDoc), m_workbook(nullptr, freeDoc) {}

XlsxEditor::~XlsxEditor() = default;

bool XlsxEditor::open(const std::string& path)
{
  // The old index is emptied before the old tree is replaced, so no pointer into a freed document
  // remains.
  m_members.clear();
  m_cells.clear();
  m_rows = m_columns = 0;
  m_error.clear();
  try {
    const Package package(path);
    std::vector<std::string> names;
    // Index 0 picks the first worksheet; the edits and the saved sheet part refer to this one.
    const Parts parts = locateParts(package, 0, names);
    // The calculation chain is dropped at opening, together with its two mentions, whether or not
    // a row is deleted later.
    for (const std::string& name : package.names())
      if (name != kCalcChain)
        m_members.emplace_back(name, memberBytes(package, name));
    m_sheetPart = parts.sheet;
    m_sheetName = parts.sheetName;
    m_strings = readSharedStrings(package, parts.sharedStrings);
    m_dateStyles = readDateStyles(package, parts.styles);
    // release() passes ownership of the parsed tree to the member, which frees the previous one.
    m_sheet.reset(package.xml(parts.sheet).release());
    m_workbook.reset(package.xml(kWorkbookPart).release());
    // While this stays false, save() writes the workbook part with the bytes read here.
    m_workbookChanged = false;
    indexCells();
  } catch (const Failure& failure) {
    // A failure can come after some parts are loaded, so everything is reset; the null worksheet
    // then marks the editor as closed.
    m_members.clear();
    m_cells.clear();
    m_rows = m_columns = 0;
    m_sheet.reset();
    m_workbook.reset();
    m_error = "The workbook " + path + " " + failure.text;
    return false;
  }
  return true;
}

void XlsxEditor::indexCells()
{
  m_cells.clear();
  m_rows = m_columns = 0;
  forEachCell(child(xmlDocGetRootElement(m_sheet.get()), "sheetData"), [&](xmlNode* r, int row, xmlNode* c, int column) {
    // Every row and cell gets its reference written out, so that edits and moves can rely on it.
    setAttribute(r, "r", std::to_string(row));
    setAttribute(c, "r", reference(row, column));
    // A cell that names a shared string that is not there refuses the workbook now, not at its edit.
    cellValue(c, m_strings, m_dateStyles);
    // The node stays owned by m_sheet; the map only borrows it.
    m_cells[{row, column}] = c;
    m_rows = std::max(m_rows, row);
    m_columns = std::max(m_columns, column);
  });
}

_xmlNode* XlsxEditor::cellNode(int row, int column) const
{
  const auto it = m_cells.find({row, column});
  return it == m_cells.end() ? nullptr : it->second;
}

SheetCell XlsxEditor::cell(int row, int column) const
{
  const xmlNode* node = cellNode(row, column);
  return node ? cellValue(node, m_strings, m_dateStyles) : SheetCell{};
}

// Adds an empty cell node at a place that has none, creating its row when needed. It does not look
// for an existing cell, so callers check cellNode() first.
_xmlNode* XlsxEditor::makeCell(int row, int column)
{
  xmlNode* data = child(xmlDocGetRootElement(m_sheet.get()), "sheetData");
  // A worksheet may lack its data element; it is created in the root's namespace so that later
  // lookups and readers recognize it.
  if (!data)
    data = xmlNewChild(xmlDocGetRootElement(m_sheet.get()), xmlDocGetRootElement(m_sheet.get())->ns, x("sheetData"),
                       nullptr);
  xmlNode* rowNode = nullptr;
  // Rows are taken to be in ascending order, so the search stops at the first number that reaches
  // the wanted one.
  for (xmlNode* r : children(data, "row")) {
    const int number = std::atoi(attribute(r, "r").c_str());
    if (number == row)
      rowNode = r;
    if (number >= row)
      break;
  }
  if (!rowNode) {
    rowNode = xmlNewNode(data->ns, x("row"));
    setAttribute(rowNode, "r", std::to_string(row));
    // The new row goes before the first higher one, or to the end: row 4 added to rows 1, 3 and 7
    // lands before 7. This keeps the order that the search above depends on.
    xmlNode* before = nullptr;
    for (xmlNode* r : children(data, "row"))
      if (!before && std::atoi(attribute(r, "r").c_str()) > row)
        before = r;
    before ? xmlAddPrevSibling(before, rowNode) : xmlAddChild(data, rowNode);
  }
  xmlNode* cellNode = xmlNewNode(data->ns, x("c"));
  setAttribute(cellNode, "r", reference(row, column));
  xmlNode* before = nullptr;
  for (xmlNode* c : children(rowNode, "c")) {
    int r = 0, col = 0;
    // Columns are compared as numbers because text order would put "AA" before "Z".
    if (!before && parseReference(attribute(c, "r"), r, col) && col > column)
      before = c;
  }
  before ? xmlAddPrevSibling(before, cellNode) : xmlAddChild(rowNode, cellNode);
  // Adding a node leaves the other pointers valid, so the index is extended here without a
  // rebuild.
  m_cells[{row, column}] = cellNode;
  m_rows = std::max(m_rows, row);
  m_columns = std::max(m_columns, column);
  return cellNode;
}

void XlsxEditor::setText(int row, int column, const std::string& text)
{
  if (!m_sheet)
    return;
  xmlNode* node = cellNode(row, column);
  if (!node)
    node = makeCell(row, column);
  // An old formula, value or inline text must go first, or the cell would hold two contents. Its
  // style attribute is untouched, so the formatting stays.
  for (const char* part : {"f", "v", "is"})
    for (xmlNode* old : children(node, part))
      removeNode(old);
  // The text is stored inside the cell, so the shared string table needs no new entry and can be
  // saved as it was.
  setAttribute(node, "t", "inlineStr");
  xmlNode* is = xmlNewChild(node, node->ns, x("is"), nullptr);
  // xmlNewTextChild escapes characters such as "&" and "<" in the text; xmlNewChild would expect
  // them escaped already.
  xmlNode* t = xmlNewTextChild(is, node->ns, x("t"), x(codepage::ansiToUtf8(text).c_str()));
  // Without this mark leading and trailing blanks could be lost when the workbook is read.
  xmlNodeSetSpacePreserve(t, 1);
}

void XlsxEditor::deleteRow(int row)
{
  if (!m_sheet || row < 1)
    return;
  xmlNode* data = child(xmlDocGetRootElement(m_sheet.get()), "sheetData");
  // Rows above the deleted one keep their numbers; each row below and its cell references move up
  // by one, so "C8" becomes "C7" when row 5 goes. The row need not exist in the data: deleting a
  // blank one still moves what lies below.
  for (xmlNode* r : children(data, "row")) {
    const int number = std::atoi(attribute(r, "r").c_str());
    if (number == row) {
      removeNode(r);
      continue;
    }
    if (number < row)
      continue;
    setAttribute(r, "r", std::to_string(number - 1));
    for (xmlNode* c : children(r, "c")) {
      int cellRow = 0, column = 0;
      if (parseReference(attribute(c, "r"), cellRow, column))
        setAttribute(c, "r", reference(cellRow - 1, column));
    }
  }
  shiftRanges(row);
  shiftDefinedNames(row);
  // Removing the row freed its cell nodes, so the index is rebuilt before any lookup. This also
  // renews m_rows and m_columns, from which the dimension below is written.
  indexCells();
  if (xmlNode* dimension = child(xmlDocGetRootElement(m_sheet.get()), "dimension"))
    setAttribute(dimension, "ref", m_rows ? "A1:" + reference(m_rows, std::max(1, m_columns)) : "A1");
}

void XlsxEditor::shiftRanges(int row)
{
  xmlNode* root = xmlDocGetRootElement(m_sheet.get());
  if (xmlNode* merges = child(root, "mergeCells")) {
    const int left = shiftElements(merges, "mergeCell", "ref", row);
    // The stored count must match the entries, and the format allows no empty list of merged
    // cells, so the element goes with its last entry.
    left ? setAttribute(merges, "count", std::to_string(left)) : removeNode(merges);
  }
  if (xmlNode* links = child(root, "hyperlinks"); links && shiftElements(links, "hyperlink", "ref", row) == 0)
    removeNode(links);
  // These elements lie directly under the worksheet root, so there is no container to count or
  // remove.
  shiftElements(root, "conditionalFormatting", "sqref", row);
  if (xmlNode* validations = child(root, "dataValidations")) {
    const int left = shiftElements(validations, "dataValidation", "sqref", row);
    left ? setAttribute(validations, "count", std::to_string(left)) : removeNode(validations);
  }
  // A page break's id is the number of rows above it.
  if (xmlNode* breaks = child(root, "rowBreaks")) {
    int left = 0;
    for (xmlNode* brk : children(breaks, "brk")) {
      const int id = std::atoi(attribute(brk, "id").c_str());
      // With row 5 deleted, a break below row 5 moves from id 5 to 4, while one with id 4 stays. A
      // break whose id falls to 0 has no row above it and is removed.
      const int moved = id >= row ? id - 1 : id;
      if (moved < 1) {
        removeNode(brk);
        continue;
      }
      setAttribute(brk, "id", std::to_string(moved));
      ++left;
    }
    if (left) {
      setAttribute(breaks, "count", std::to_string(left));
      setAttribute(breaks, "manualBreakCount", std::to_string(left));
    } else {
      removeNode(breaks);
    }
  }
}

// A defined name may list several ranges separated by commas. Parts on the edited sheet are
// shifted and the others copied as they stand: with row 5 deleted, "Data!$A$5:$C$5,Data!$A$7"
// becomes "Data!$A$6" when the sheet is Data.
void XlsxEditor::shiftDefinedNames(int row)
{
  xmlNode* names = child(xmlDocGetRootElement(m_workbook.get()), "definedNames");
  for (xmlNode* name : children(names, "definedName")) {
    const std::string text = nodeContent(name);
    std::string shifted;
    bool changed = false, any = false;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find(',', start);
      if (end == std::string::npos)
        end = text.size();
      std::string part = text.substr(start, end - start);
      // The last "!" separates the sheet from the range, so an exclamation mark within the sheet
      // name does no harm.
      const size_t bang = part.rfind('!');
      if (bang != std::string::npos && unquoted(part.substr(0, bang)) == m_sheetName) {
        // Set for any part on this sheet, even when its rows do not move, so the workbook part is
        // then written from its tree.
        changed = true;
        const std::optional<std::string> range = shiftRange(part.substr(bang + 1), row);
        part = range ? part.substr(0, bang + 1) + *range : std::string();
      }
      if (!part.empty()) {
        shifted += (any ? "," : "") + part;
        any = true;
      }
      // At the last part this passes the text's size and ends the loop.
      start = end + 1;
    }
    if (!changed)
      continue;
    m_workbookChanged = true;
    // A name whose ranges all lay in the deleted row has nothing left to refer to.
    if (!any)
      removeNode(name);
    else
      xmlNodeSetContent(name, x(shifted.c_str()));
  }
  if (names && children(names, "definedName").empty())
    removeNode(names);
}

bool XlsxEditor::save(const std::string& path)
{
  if (!m_sheet) {
    m_error = "No workbook is open";
    return false;
  }
  // The edited parts go into a copy, so m_members keeps the bytes from opening and the editor can
  // be edited and saved again.
  std::vector<std::pair<std::string, std::string>> members = m_members;
  for (auto& [name, bytes] : members) {
    if (name == m_sheetPart)
      bytes = dump(m_sheet.get());
    else if (name == kWorkbookPart && m_workbookChanged)
      bytes = dump(m_workbook.get());
  }
  // The archive is built beside the target, so the final rename stays in one folder and a failed
  // write leaves the existing workbook untouched.
  const std::string temporary = path + ".part";
  int code = 0;
  zip_t* archive = zip_open(temporary.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  bool ok = archive != nullptr;
  for (size_t i = 0; ok && i < members.size(); ++i) {
    const auto& [name, bytes] = members[i];
    if (name.ends_with("/")) {
      ok = zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8) >= 0;
      continue;
    }
    // The source borrows the bytes instead of copying them, and libzip reads them only in
    // zip_close, so `members` must live and stay unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = source ? zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    // A successful add gives the source to the archive; only after a failed one does it still
    // belong to this code.
    if (index < 0 && source)
      zip_source_free(source);
    ok = index >= 0 && zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) == 0;
  }
  if (ok)
    ok = zip_close(archive) == 0;
  else if (archive)
    zip_discard(archive);
  std::error_code error;
  if (ok)
    std::filesystem::rename(temporary, path, error);
  if (!ok || error) {
    // The failure is already decided here, so `error` can be reused and the outcome of the removal
    // is ignored.
    std::filesystem::remove(temporary, error);
    m_error = "Unable to write the workbook " + path;
    return false;
  }
  return true;
}
