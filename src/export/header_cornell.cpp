/*
 * Writes a table of header values in condensed form: each record becomes lines of couples, a label
 * number and a value, followed by the lists of labels and relevé numbers. Field 0 of the table
 * holds the relevé number, so definition i belongs to field i + 1, and collectValues() uses the
 * same offset. NODOUBLE() turns the definitions into the label list, and a label's place in that
 * list is the number written in the couples. write() therefore needs the labels made from the very
 * definitions it is given.
 */
#include "export/header_cornell.h"

#include <algorithm>
#include <set>

#include "export/export_rows.h"
#include "foundation/files/aside_file.h"
#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"

namespace {

constexpr const char* kEol = "\r\n";
// Line widths of the file's head, and the room of a data line.
constexpr size_t kTitleWidth = 70;
constexpr size_t kFormatWidth = 68;
// The room for couples only: with the record number of 5 characters in front, a line reaches at
// most 80 unless a single couple is wider than the room.
constexpr int kLineRoom = 75;
constexpr int kCodeWidth = 4;
constexpr size_t kNumberWidth = 5;
constexpr size_t kLabelWidth = 8;
constexpr size_t kPerLine = 10;

// A local static is built on first use, so the dialog can be installed at any moment of start-up.
// Until then it is empty, and runHeaderVariablesDialog() returns nothing.
HeaderVariablesAsk& installedDialog()
{
  static HeaderVariablesAsk dialog;
  return dialog;
}

bool numericField(const DbfField& f) { return f.type == 'N' || f.type == 'F'; }

// Width and decimals of the values: from the numerical variables' fields;
// a nominal variable writes the presence 1.
struct ValueShape
{
  int width = 1;
  int decimals = 0;
  int perLine = 1;
};

// One shape serves all couples, so the longest field and the most decimals decide. A numerical
// field of length 5 with 1 decimal gives a width of 5 + 1 + 1 + 1 = 8 and 75 / (4 + 8) = 6 couples
// per line, or fewer when fewer variables are defined. The lower bound of 1 matters because
// write() divides by perLine.
ValueShape shapeOf(const WorkArea& table, const std::vector<HeaderVariable>& definitions)
{
  ValueShape shape;
  int length = 0, count = 0;
  for (size_t i = 0; i < definitions.size(); ++i) {
    if (!definitions[i].defined())
      continue;
    ++count;
    const DbfField& f = table.fields()[i + 1];
    const bool numerical = definitions[i].kind == HeaderVariable::Kind::Numerical;
    shape.decimals = std::max(shape.decimals, numerical ? f.decimals : 0);
    length = std::max(length, numerical ? f.length : 1);
  }
  shape.width = length + shape.decimals + 1 + (shape.decimals > 0 ? 1 : 0);
  shape.perLine = std::max(1, std::min(kLineRoom / (kCodeWidth + shape.width), count));
  return shape;
}

// Counts from 1; 0 means that the label is not in the list.
int positionOf(const std::vector<std::string>& labels, const std::string& label)
{
  const auto it = std::find(labels.begin(), labels.end(), label);
  return it == labels.end() ? 0 : static_cast<int>(it - labels.begin()) + 1;
}

// The couple of one defined field for the current record; empty when the value has no label.
std::string couple(const WorkArea& table, int field, const HeaderVariable& definition,
                   const std::vector<std::string>& labels, const ValueShape& shape)
{
  using export_rows::fixed;
  // Made by the same function that collectValues() uses, so the text can be compared exactly with
  // the values in the definition.
  const std::string value = header_cornell::valueText(table, field);
  if (definition.kind == HeaderVariable::Kind::Nominal) {
    const auto it = std::find(definition.values.begin(), definition.values.end(), value);
    const size_t index = static_cast<size_t>(it - definition.values.begin());
    // Values and labels are parallel lists. A value that is unknown, or has no label at its index,
    // gives no couple, and write() skips it.
    if (it == definition.values.end() || index >= definition.labels.size())
      return {};
    // Each label acts as a variable of its own with the value 1: the third label with a width of 2
    // gives "   3 1".
    return fixed(positionOf(labels, definition.labels[index]), kCodeWidth, 0) + fixed(1, shape.width, shape.decimals);
  }
  const std::string code = fixed(positionOf(labels, definition.name), kCodeWidth, 0);
  const DbfField& f = table.fields()[static_cast<size_t>(field)];
  const double number = numericField(f) ? table.getDouble(field) : xbase_text::val(value);
  // Number fields are compared as numbers, so a missing value typed as "-1" also matches -1.0. For
  // other fields an empty text is what counts as missing, and definition.missing is not consulted.
  const bool missing = definition.missingFlag && (numericField(f) ? number == xbase_text::val(definition.missing)
                                                                  : value.empty());
  return code + (missing ? export_rows::padLeft("*", static_cast<size_t>(shape.width))
                         : fixed(number, shape.width, shape.decimals));
}

// Items padded to `width`, ten per line; a line end closes a line that is not full.
void writeBlock(std::ostream& out, const std::vector<std::string>& items, size_t width, bool alignRight)
{
  for (size_t i = 0; i < items.size(); ++i) {
    out << (alignRight ? export_rows::padLeft(items[i], width) : xbase_text::padRight(items[i], static_cast<int>(width)));
    if ((i + 1) % kPerLine == 0)
      out << kEol;
  }
  // Without the test a count that is a multiple of ten would add an empty line: 20 items take two
  // lines, 23 take three.
  if (items.size() % kPerLine != 0)
    out << kEol;
}

} // namespace

void setHeaderVariablesDialog(HeaderVariablesAsk dialog) { installedDialog() = std::move(dialog); }

std::optional<std::vector<HeaderVariable>> runHeaderVariablesDialog(const std::vector<HeaderVariableField>& fields)
{
  if (!installedDialog())
    return std::nullopt;
  return installedDialog()(fields);
}

// The list follows the order of the definitions, which fixes the label numbers. The first
// duplicate is reported and ends the search with no list; numerical names and nominal labels share
// one set of names.
std::optional<std::vector<std::string>> NODOUBLE(const std::vector<HeaderVariable>& definitions)
{
  std::vector<std::string> list;
  const auto add = [&list](const std::string& label) {
    if (std::find(list.begin(), list.end(), label) != list.end()) {
      ui().alert("Label '" + label + "' exists more than once");
      return false;
    }
    list.push_back(label);
    return true;
  };
  for (const HeaderVariable& d : definitions) {
    if (d.kind == HeaderVariable::Kind::Numerical && !add(d.name))
      return std::nullopt;
    if (d.kind != HeaderVariable::Kind::Nominal)
      continue;
    for (size_t i = 0; i < d.labels.size(); ++i) {
      // Equal neighbours put several values under one label: "wet", "wet", "dry" gives two labels.
      // "wet", "dry", "wet" is refused, because the repeat is not adjacent.
      if (i > 0 && d.labels[i] == d.labels[i - 1])
        continue;
      if (!add(d.labels[i]))
        return std::nullopt;
    }
  }
  return list;
}

std::vector<std::string> fillLabels(std::vector<std::string> labels)
{
  // Goes forward, so a label carries on through a run of blanks: "wet", "", "", "dry" becomes
  // "wet", "wet", "wet", "dry", which NODOUBLE() accepts as two labels. A blank first label has
  // nothing before it and stays blank.
  for (size_t i = 1; i < labels.size(); ++i)
    if (xbase_text::trim(labels[i]).empty())
      labels[i] = labels[i - 1];
  return labels;
}

namespace header_cornell {

// Numbers keep the leading blanks of their field length, while texts are trimmed and converted to
// ANSI.
std::string valueText(const WorkArea& table, int field)
{
  const DbfField& f = table.fields()[static_cast<size_t>(field)];
  if (numericField(f))
    return export_rows::fixed(table.getDouble(field), f.length, f.decimals);
  return codepage::oemToAnsi(xbase_text::trim(table.getString(field)));
}

std::vector<std::vector<std::string>> collectValues(WorkArea& table, Meter& progress)
{
  progress.setText("Scanning data...");
  progress.setTotal(static_cast<long>(table.recCount()));
  const size_t fields = table.fields().size();
  // The test keeps fields - 1 from wrapping round when there are no fields. The sets remove
  // duplicates and sort as text, which puts non-negative numbers of one field in numerical order,
  // as they are right-aligned.
  std::vector<std::set<std::string>> found(fields > 0 ? fields - 1 : 0);
  for (table.goTop(); !table.eof(); table.skip()) {
    progress.set(static_cast<long>(table.recno()));
    if (progress.cancelled())
      return {};
    for (size_t i = 1; i < fields; ++i)
      found[i - 1].insert(valueText(table, static_cast<int>(i)));
  }
  std::vector<std::vector<std::string>> values;
  for (const std::set<std::string>& set : found)
    values.emplace_back(set.begin(), set.end());
  return values;
}

bool write(const std::string& path, WorkArea& table, const std::vector<HeaderVariable>& definitions,
           const std::vector<std::string>& labels, Meter& progress)
{
  AsideFile file(path);
  if (!file.isOpen())
    return false;
  std::ostream& out = file.stream();
  const ValueShape shape = shapeOf(table, definitions);
  const std::string perLine = std::to_string(shape.perLine);
  out << xbase_text::padRight("Selection: " + std::to_string(table.recCount()) + " releves", kTitleWidth) << kEol;
  // The format that describes the data lines: width 8, 1 decimal and 6 couples give
  // "(I5,6(I4,F8.1))". I5 and I4 are written out here, so they must change together with
  // kNumberWidth and kCodeWidth.
  out << xbase_text::padRight("(I5," + perLine + "(I4,F" + std::to_string(shape.width) + "." +
                                  std::to_string(shape.decimals) + "))",
                              kFormatWidth)
      << kEol;
  out << export_rows::fixed(shape.perLine, 2, 0) << kEol;
  std::vector<std::string> releves;
  progress.setTotal(static_cast<long>(table.recCount()));
  for (table.goTop(); !table.eof(); table.skip()) {
    progress.set(static_cast<long>(table.recno()));
    if (progress.cancelled())
      return false;
    // The data lines carry the record number, not the relevé number; this list, written last,
    // gives the relevé numbers in the order the records were visited.
    releves.push_back(export_rows::fixed(table.getDouble(0), 6, 0));
    const std::string start = export_rows::fixed(table.recno(), kNumberWidth, 0);
    std::string line = start;
    int couples = 0;
    for (size_t i = 0; i < definitions.size(); ++i) {
      if (!definitions[i].defined())
        continue;
      const std::string pair = couple(table, static_cast<int>(i + 1), definitions[i], labels, shape);
      if (pair.empty())
        continue;
      line += pair;
      // Counts the couples written, not the definitions, so skipped ones leave no gap. A full line
      // goes out at once and the next one starts with the same record number.
      if (++couples % shape.perLine == 0) {
        out << line << kEol;
        line = start;
      }
    }
    // A line that holds only the record number is not written, either after an exactly full line
    // or for a record without couples.
    if (line != start)
      out << line << kEol;
  }
  out << "0000" << kEol;
  // Ten items of 8 characters make lines of 80. The labels must go out in list order, because the
  // couples refer to them by position.
  writeBlock(out, labels, kLabelWidth, false);
  writeBlock(out, releves, kLabelWidth, true);
  return file.commit();
}

} // namespace header_cornell
