/*
 * Reads one worksheet of an .xlsx workbook into a Sheet and turns a Failure thrown on the way into
 * an error text for the caller.
 */
#include "foundation/office/xlsx_reader.h"

#include "foundation/office/xlsx_package.h"
#include "platform/codepage/codepage.h"

namespace {

using namespace xlsx_package;

void readCells(const Package& package, const Parts& parts, Sheet& sheet)
{
  // Both tables are loaded before the cells, since cellValue looks up strings and styles by
  // position.
  const std::vector<std::string> strings = readSharedStrings(package, parts.sharedStrings);
  const std::vector<bool> dateStyles = readDateStyles(package, parts.styles);
  const XmlDoc doc = package.xml(parts.sheet);
  forEachCell(child(xmlDocGetRootElement(doc.get()), "sheetData"), [&](xmlNode*, int row, xmlNode* c, int column) {
    sheet.setCell(row, column, cellValue(c, strings, dateStyles));
  });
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
    // Cells set before the failure are dropped, while sheetNames keeps what locateParts had
    // collected.
    result.sheet = Sheet();
    result.error = "The workbook " + path + " " + failure.text;
  }
  return result;
}
