/*
 * Reads one worksheet of an .xlsx package into a Sheet. readXlsx locates the parts and names the
 * sheet, then readCells walks rows and cells in file order. Damage is thrown as a Failure and
 * becomes an error text in the one catch below, so callers test ok.
 */
#include "foundation/xlsx_reader.h"

#include <cstdlib>

#include "foundation/xlsx_package.h"
#include "platform/codepage/codepage.h"

namespace {

using namespace xlsx_package;


void readCells(const Package& package, const Parts& parts, Sheet& sheet)
{
  const std::vector<std::string> strings = readSharedStrings(package, parts.sharedStrings);
  const std::vector<bool> dateStyles = readDateStyles(package, parts.styles);
  const XmlDoc doc = package.xml(parts.sheet);
  const xmlNode* data = child(xmlDocGetRootElement(doc.get()), "sheetData");
  int row = 0;
  for (const xmlNode* r : children(data, "row")) {
    const std::string number = attribute(r, "r");
    // A row without a number follows the one before it: after row 7 comes row 8. Text that atoi
    // reads as 0 is refused below.
    row = number.empty() ? row + 1 : std::atoi(number.c_str());
    if (row < 1 || row > kMaxRow)
      throw Failure{"is damaged (row number " + number + ")"};
    int column = 0;
    for (const xmlNode* c : children(r, "c")) {
      const std::string ref = attribute(c, "r");
      // A cell without a reference takes the next column, so after C5 comes column 4. A reference
      // naming another row than its parent is damage.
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
    // Drops the cells read before the failure, so no half-filled sheet is returned.
    result.sheet = Sheet();
    result.error = "The workbook " + path + " " + failure.text;
  }
  return result;
}
