/*
 * The kind of workbook is decided from the file's leading bytes, and the read is then handed to
 * the matching reader; a file of neither kind comes back as a failed result with an error text.
 */
#include "foundation/office/sheet_reader.h"

#include <cstring>
#include <fstream>

#include "foundation/office/xls_reader.h"
#include "foundation/office/xlsx_reader.h"

namespace {

// A ZIP archive (the .xlsx container) begins with a local file header.
constexpr char kZipMagic[] = {'P', 'K', '\x03', '\x04'};
// Old binary workbooks are OLE2 compound documents.
constexpr char kOle2Magic[] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};

}  // namespace

SheetFormat identifySheetFormat(const std::string& path)
{
  char head[sizeof kOle2Magic] = {};
  std::ifstream in(path, std::ios::binary);
  in.read(head, sizeof head);
  // A file that cannot be opened gives a count of 0 and a short one fewer than eight, so each
  // comparison first checks that enough bytes were really read.
  const std::streamsize got = in.gcount();
  if (got >= static_cast<std::streamsize>(sizeof kZipMagic) && std::memcmp(head, kZipMagic, sizeof kZipMagic) == 0)
    return SheetFormat::Xlsx;
  if (got == static_cast<std::streamsize>(sizeof kOle2Magic) && std::memcmp(head, kOle2Magic, sizeof kOle2Magic) == 0)
    return SheetFormat::Xls;
  return SheetFormat::Unknown;
}

SheetRead readSheet(const std::string& path, int index)
{
  switch (identifySheetFormat(path)) {
  case SheetFormat::Xlsx: return readXlsx(path, index);
  case SheetFormat::Xls: return readXls(path, index);
  case SheetFormat::Unknown: break;
  }
  SheetRead result;
  result.error = "The file " + path + " is no .xlsx or .xls workbook";
  return result;
}
