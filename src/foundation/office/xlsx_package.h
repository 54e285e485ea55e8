#pragma once
// The parts of an .xlsx workbook as the reader and the template editor see them: the ZIP members, their XML, the worksheet parts and cell values.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <libxml/tree.h>

#include "foundation/office/sheet.h"

typedef struct zip zip_t;

namespace xlsx_package {

// The largest sheet a workbook holds.
constexpr int kMaxRow = 1048576;
constexpr int kMaxColumn = 16384;

// Why a workbook cannot be read; the text completes "The workbook <path> ".
struct Failure
{
  std::string text;
};

using XmlDoc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// The ZIP archive of a workbook, opened read-only.
class Package
{
public:
  // Throws Failure when the file is no readable ZIP archive.
  explicit Package(const std::string& path);
  ~Package();
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  bool has(const std::string& name) const;
  // A member's bytes; throws Failure when it is missing, too large or damaged.
  std::string read(const std::string& name) const;
  // A member's parsed XML; external entities and the network stay off.
  XmlDoc xml(const std::string& name) const;
  // Every member name in archive order.
  std::vector<std::string> names() const;

private:
  zip_t* m_zip = nullptr;
};

// Parses XML bytes of member `name`; throws Failure when they are not well-formed.
XmlDoc parse(const std::string& bytes, const std::string& name);

bool named(const xmlNode* node, const char* name);
// An attribute by its local name, whatever its namespace.
std::string attribute(const xmlNode* node, const char* name);
std::vector<xmlNode*> children(const xmlNode* node, const char* name);
xmlNode* child(const xmlNode* node, const char* name);

// The members of one worksheet: its part and the workbook's shared strings and styles.
struct Parts
{
  std::string sheetName;
  std::string sheet;
  std::string sharedStrings;
  std::string styles;
};
// Finds worksheet `index` (0-based); `names` receives every sheet name (ANSI).
Parts locateParts(const Package& package, int index, std::vector<std::string>& names);

// The shared strings (ANSI) and, per cell style, whether it shows a date.
std::vector<std::string> readSharedStrings(const Package& package, const std::string& member);
std::vector<bool> readDateStyles(const Package& package, const std::string& member);

// "B12" into row 12, column 2; false when it is no cell reference in range.
bool parseReference(const std::string& ref, int& row, int& column);
// "B12" from row 12, column 2.
std::string reference(int row, int column);
// Visits every cell (<c>) of a worksheet's <sheetData> in order with its row
// and column; rows and cells without a reference count on from the one
// before. Throws Failure at a reference out of place or out of range.
void forEachCell(xmlNode* sheetData, const std::function<void(xmlNode* row, int rowNumber, xmlNode* cell, int column)>& visit);
// The value of a <c> element.
SheetCell cellValue(const xmlNode* c, const std::vector<std::string>& strings, const std::vector<bool>& dateStyles);

} // namespace xlsx_package
