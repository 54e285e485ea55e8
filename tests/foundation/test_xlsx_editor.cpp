/*
 * Builds a small workbook with libxlsxwriter, edits it through XlsxEditor and checks what was
 * saved. The order is open, then setText and deleteRow, then save; the saved file is read back
 * with readXlsx, and its XML is inspected directly for what cell texts don't show, such as merged
 * ranges, page breaks and the print area. LibreOffice gives a second opinion on the file. The last
 * test feeds the editor truncated and altered copies of the same workbook. Each test works in its
 * own temporary folder.
 */
#include "foundation/office/xlsx_editor.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>

#include <gtest/gtest.h>
#include <libxml/tree.h>
#include <xlsxwriter.h>

#include "foundation/office/xlsx_package.h"
#include "foundation/office/xlsx_reader.h"
#include "office_fixture.h"
#include "temp_dir.h"

namespace fs = std::filesystem;
using namespace xlsx_package;

namespace {

// A template of two sheets: texts in shared strings, a number, ranges merged
// in row 1 and across rows 2 and 3, a page break after row 4, a hyperlink,
// a validation and a print area on the first sheet.
std::string writeWorkbook(const TempDir& dir)
{
  const std::string path = dir.file("template.xlsx");
  lxw_workbook* book = workbook_new(path.c_str());
  lxw_worksheet* sheet = workbook_add_worksheet(book, "Labels");
  lxw_format* bold = workbook_add_format(book);
  format_set_bold(bold);
  // libxlsxwriter counts rows and columns from 0 while the editor counts from 1, so (0, 0) here is
  // cell(1, 1) in the tests and A1 in the file.
  worksheet_write_string(sheet, 0, 0, "RowBlockCount=3", nullptr);
  worksheet_merge_range(sheet, 0, 1, 0, 2, "merged in row 1", nullptr);
  worksheet_write_string(sheet, 1, 0, "[SPECIES_NAME]", bold);
  worksheet_merge_range(sheet, 1, 1, 2, 2, "Collected: [DATE]", nullptr);
  worksheet_write_number(sheet, 2, 0, 12.5, nullptr);
  worksheet_write_string(sheet, 5, 3, "caf\xC3\xA9", nullptr);
  // The list of page breaks ends at the 0, which is not a break itself.
  lxw_row_t breaks[] = {4, 0};
  worksheet_set_h_pagebreaks(sheet, breaks);
  worksheet_write_url(sheet, 3, 0, "https://example.org/", nullptr);
  lxw_data_validation validation = {};
  validation.validate = LXW_VALIDATION_TYPE_INTEGER;
  validation.criteria = LXW_VALIDATION_CRITERIA_BETWEEN;
  validation.minimum_number = 1;
  validation.maximum_number = 9;
  worksheet_data_validation_range(sheet, 4, 0, 5, 0, &validation);
  worksheet_print_area(sheet, 0, 0, 9, 3);
  lxw_worksheet* other = workbook_add_worksheet(book, "Other");
  worksheet_write_string(other, 0, 0, "untouched", nullptr);
  EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
  return path;
}

// Attribute `name` of every `element` anywhere in member `part`.
std::vector<std::string> attributes(const std::string& file, const std::string& part, const char* element,
                                    const char* name)
{
  std::vector<std::string> found;
  const Package package(file);
  const XmlDoc doc = package.xml(part);
  // Visits a node, then its children, then its next sibling, so values come in document order. A
  // std::function is used because the lambda has to call itself by name.
  std::function<void(xmlNode*)> walk = [&](xmlNode* node) {
    for (xmlNode* c = node; c; c = c->next) {
      if (named(c, element))
        found.push_back(attribute(c, name));
      walk(c->children);
    }
  };
  walk(xmlDocGetRootElement(doc.get()));
  return found;
}

std::string definedNames(const std::string& file)
{
  const Package package(file);
  const XmlDoc doc = package.xml("xl/workbook.xml");
  std::string text;
  for (xmlNode* n : children(child(xmlDocGetRootElement(doc.get()), "definedNames"), "definedName")) {
    // xmlNodeGetContent returns a copy that belongs to the caller, hence the xmlFree after it is
    // appended.
    xmlChar* content = xmlNodeGetContent(n);
    text += reinterpret_cast<const char*>(content);
    xmlFree(content);
  }
  return text;
}

} // namespace

TEST(XlsxEditor, EditsTextsAndDeletesTheFirstRow)
{
  TempDir dir;
  const std::string path = writeWorkbook(dir);
  XlsxEditor editor;
  ASSERT_TRUE(editor.open(path)) << editor.error();
  // The last cell written is at (5, 3) counted from 0, which makes six rows and four columns.
  EXPECT_EQ(editor.rows(), 6);
  EXPECT_EQ(editor.columns(), 4);
  EXPECT_EQ(editor.cell(1, 1).text, "RowBlockCount=3");
  EXPECT_EQ(editor.cell(3, 1).number, 12.5);
  EXPECT_EQ(editor.cell(6, 4).text, "caf\xE9") << "texts are ANSI";
  // The edits use the row numbers from before the deletion: text set in row 2 ends up in row 1,
  // and the new cell at (7, 5) ends up at (6, 5).
  editor.setText(2, 1, "Festuca rubra \xE9");
  editor.setText(2, 2, "Collected: 2024-05-01");
  editor.setText(7, 5, "new cell");
  editor.deleteRow(1);
  const std::string out = dir.file("out.xlsx");
  ASSERT_TRUE(editor.save(out)) << editor.error();
  // No ".part" file may be left beside the result after a successful save.
  EXPECT_FALSE(fs::exists(out + ".part"));

  const SheetRead read = readXlsx(out);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(read.sheet.cell(1, 1).text, "Festuca rubra \xE9");
  EXPECT_EQ(read.sheet.cell(1, 2).text, "Collected: 2024-05-01");
  EXPECT_EQ(read.sheet.cell(2, 1).number, 12.5);
  EXPECT_EQ(read.sheet.cell(5, 4).text, "caf\xE9");
  EXPECT_EQ(read.sheet.cell(6, 5).text, "new cell");
  EXPECT_EQ(readXlsx(out, 1).sheet.cell(1, 1).text, "untouched");
  // The ranges move up with their rows; the one in the deleted row goes.
  const std::string sheet = "xl/worksheets/sheet1.xml";
  // B1:C1 lay in the deleted row and is gone; B2:C3 has become B1:C2.
  EXPECT_EQ(attributes(out, sheet, "mergeCell", "ref"), std::vector<std::string>{"B1:C2"});
  EXPECT_EQ(attributes(out, sheet, "brk", "id"), std::vector<std::string>{"3"});
  EXPECT_EQ(attributes(out, sheet, "hyperlink", "ref"), std::vector<std::string>{"A3"});
  EXPECT_EQ(attributes(out, sheet, "dataValidation", "sqref"), std::vector<std::string>{"A4:A5"});
  // The new cell E7 widened the used range to column E, and the deletion then brought its last row
  // from 7 to 6.
  EXPECT_EQ(attributes(out, sheet, "dimension", "ref"), std::vector<std::string>{"A1:E6"});
  EXPECT_EQ(attributes(out, sheet, "c", "s").size(), attributes(out, sheet, "c", "r").size());
  // The print area was A1:D10. Its first row was deleted, so it still starts at row 1 but ends one
  // row earlier.
  EXPECT_EQ(definedNames(out), "Labels!$A$1:$D$9");
  // The edited cell keeps its style.
  auto styleOf = [&](const std::string& file, const std::string& ref) {
    // Each cell adds one entry to both lists, with or without the attribute, so the same index in
    // both means the same cell.
    const std::vector<std::string> refs = attributes(file, sheet, "c", "r"), styles = attributes(file, sheet, "c", "s");
    const auto at = std::find(refs.begin(), refs.end(), ref);
    return at == refs.end() ? std::string("missing") : styles[static_cast<size_t>(at - refs.begin())];
  };
  // Makes sure the template's bold cell has a style at all; otherwise the next check could pass by
  // comparing two empty texts.
  EXPECT_NE(styleOf(path, "A2"), "");
  EXPECT_EQ(styleOf(out, "A1"), styleOf(path, "A2"));
}

TEST(XlsxEditor, LibreOfficeReadsTheEditedWorkbook)
{
  TempDir dir;
  XlsxEditor editor;
  ASSERT_TRUE(editor.open(writeWorkbook(dir))) << editor.error();
  editor.setText(2, 1, "Festuca rubra");
  editor.deleteRow(1);
  ASSERT_TRUE(editor.save(dir.file("edited.xlsx")));
  const std::string csv = convertWithLibreOffice(dir.file("edited.xlsx"), "csv:Text - txt - csv (StarCalc):44,34,76", ".csv",
                                                 dir.path());
  ASSERT_FALSE(csv.empty());
  const std::string text = TempDir::read(csv);
  // Four columns, A to D: the merged range B1:C1 gives its text in B and nothing in C, and D is
  // empty too, hence the two commas at the end.
  EXPECT_EQ(text.substr(0, text.find('\n')), "Festuca rubra,Collected: [DATE],,");
}

TEST(XlsxEditor, GarbledWorkbooksAreRefusedWithAClearError)
{
  TempDir dir;
  const std::string bytes = TempDir::read(writeWorkbook(dir));
  const std::string path = dir.file("garbled.xlsx");
  // Two outcomes are accepted. Either open fails with a message that starts with the workbook's
  // path, and a later save fails as well and creates no file; or open succeeds, and then editing
  // and saving must work too.
  auto check = [&](const std::string& garbled) {
    dir.write("garbled.xlsx", garbled);
    XlsxEditor editor;
    if (!editor.open(path)) {
      EXPECT_TRUE(editor.error().starts_with("The workbook " + path + " ")) << editor.error();
      EXPECT_FALSE(editor.save(dir.file("never.xlsx")));
      EXPECT_FALSE(fs::exists(dir.file("never.xlsx")));
      return;
    }
    editor.setText(2, 1, "x");
    editor.deleteRow(1);
    EXPECT_TRUE(editor.save(dir.file("saved.xlsx"))) << editor.error();
  };
  // The step grows with the size: each length up to 64 is tried, while at 640 the step is 11. The
  // start of the file is covered densely without thousands of rounds.
  for (size_t size = 0; size < bytes.size(); size += 1 + size / 64) {
    SCOPED_TRACE("truncated to " + std::to_string(size));
    check(bytes.substr(0, size));
  }
  // The fixed seed gives the same sequence in each run, so the round number in a failure is enough
  // to repeat it.
  std::mt19937 random(20240517);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string flipped = bytes;
    for (int i = 0; i < 4; ++i)
      flipped[random() % flipped.size()] ^= static_cast<char>(1 + random() % 255);
    check(flipped);
  }
}
