/*
 * Writes the cover matrix of the selected relevés together with label files for its species and
 * relevés, in the layout of one of two programs. EXP_SYNTAX collects the data once into a
 * CoverMatrix, and the matrix and both label lists are made from that object, so their order and
 * counts agree. The format option decides where the counts go: into the matrix and label files
 * themselves, or into a separate information file. Commits come last, after everything has been
 * written.
 */
#include "export/exp_syntax.h"

#include "export/text_export.h"
#include "foundation/files/aside_file.h"
#include "foundation/files/option_slots.h"
#include "foundation/text/xbase_text.h"
#include "platform/table/xdate.h"

namespace {

using namespace text_export;

const char* const kEol = "\r\n";
// At three characters a value, a full line is 78 characters long.
constexpr long kValuesPerLine = 26;
// Ten labels of eight characters make a line of 80.
constexpr size_t kLabelsPerLine = 10;
constexpr size_t kLabelWidth = 8;

// Any format other than 2 counts as SYNTAX 5.
bool syntax5(const SyntaxOptions& o) { return o.format != 2; }

// Writes relevé by relevé, with the species as the values within one. A relevé starts on a new
// line: with 60 species it takes three lines of 26, 26 and 8 values.
void writeMatrix(std::ostream& out, const CoverMatrix& data, const SyntaxOptions& options)
{
  const auto& rows = data.matrix().rows();
  if (!syntax5(options)) {
    out << "Export from Quadrell created on " << XDate::today().text() << kEol;
    // Relevés come first, then species.
    out << number(data.columns()) << " " << number(static_cast<long>(rows.size())) << kEol;
  }
  for (long column = 1; column <= data.columns(); ++column) {
    long onLine = 0;
    for (const SpeciesMatrix::Row& row : rows) {
      // Values have no separator, so a three-digit value touches the one before it.
      out << str(static_cast<double>(CoverMatrix::value(row, column, options.values)), 3);
      if (++onLine == kValuesPerLine) {
        out << kEol;
        onLine = 0;
      }
    }
    // Ends a line that is partly filled. With 52 species the second line was just closed and the
    // counter is 0, so no blank line appears.
    if (onLine > 0)
      out << kEol;
  }
}

// Labels one per line after a count line (SYN-TAX 2000), or run on ten to a
// line (SYNTAX 5); either file ends with one more line end.
void writeLabels(std::ostream& out, const std::vector<std::string>& labels, const SyntaxOptions& options)
{
  if (!syntax5(options)) {
    out << number(static_cast<long>(labels.size())) << kEol;
    for (const std::string& label : labels)
      out << label << kEol;
    out << kEol;
    return;
  }
  // Labels run on without a separator, so the reader can split them by width alone; callers pad
  // them to 8 characters first.
  for (size_t i = 0; i < labels.size(); ++i) {
    // The break comes before the 11th and 21st label, not after the 10th. With exactly 20 labels
    // the closing line end below finishes the second line and no empty one is added.
    if (i > 0 && i % kLabelsPerLine == 0)
      out << kEol;
    out << labels[i];
  }
  out << kEol;
}

// Gives one label per matrix row in row order, which ties a label to its values.
std::vector<std::string> speciesLabels(const CoverMatrix& data)
{
  SpeciesLookup lookup;
  std::vector<std::string> labels;
  for (const SpeciesMatrix::Row& row : data.matrix().rows()) {
    const std::optional<ListTaxon> taxon = lookup.find(row.species);
    // The layer is the sixth character of the row key. The key must have at least 5 characters, or
    // substr throws.
    const std::string digit = lookup.hasLayers() ? row.key.substr(5, 1) : std::string();
    if (taxon) {
      labels.push_back(padRight(taxon->letterCode + digit, kLabelWidth));
    } else {
      const std::string n = str(row.species, 5);
      // A species not in the list shows its number instead, centred: 5 characters in 8 leave one
      // blank before and two after.
      const size_t left = (kLabelWidth - n.size()) / 2;
      labels.push_back(std::string(left, ' ') + n + std::string(kLabelWidth - n.size() - left, ' '));
    }
  }
  return labels;
}

std::string coverValuesText(CoverValues values)
{
  switch (values) {
  case CoverValues::Ordinal:
    return "Ordinal";
  case CoverValues::Presence:
    return "Boolean (Absence/Presence)";
  case CoverValues::Percentages:
    break;
  }
  return "Percentages";
}

} // namespace

SyntaxOptions SyntaxOptions::fromInfo(const std::vector<XbValue>& info)
{
  SyntaxOptions o;
  o.folder = option_slots::text(info, 1);
  o.matrixFile = xbase_text::trim(option_slots::text(info, 2, o.matrixFile));
  o.speciesFile = xbase_text::trim(option_slots::text(info, 3, o.speciesFile));
  o.releveFile = xbase_text::trim(option_slots::text(info, 4, o.releveFile));
  o.infoFile = xbase_text::trim(option_slots::text(info, 5, o.infoFile));
  // Clamped before the cast, so 0 becomes 1 and 9 becomes 3.
  o.values = static_cast<CoverValues>(std::clamp(option_slots::number(info, 6, 1), 1, 3));
  o.format = option_slots::number(info, 7, o.format) == 2 ? 2 : 1;
  return o;
}

bool EXP_SYNTAX(Meter& progress, const SyntaxOptions& options)
{
  // Checked before an output is created, so a refusal touches no file.
  if (!checkMatrixSize("SYNTAX"))
    return false;
  const std::string matrixPath = outputPath(options.folder, options.matrixFile);
  const std::unique_ptr<AsideFile> matrix = createOutput(matrixPath);
  if (!matrix)
    return false;
  CoverMatrix data;
  if (!data.collect(progress))
    return false;
  AsideFile species(outputPath(options.folder, options.speciesFile));
  AsideFile releves(outputPath(options.folder, options.releveFile));
  if (!species.isOpen() || !releves.isOpen())
    return false;
  progress.setText("Writing table...");
  writeMatrix(matrix->stream(), data, options);
  progress.setText("Writing species codes...");
  writeLabels(species.stream(), speciesLabels(data), options);
  progress.setText("Writing releve numbers...");
  std::vector<std::string> numbers;
  // Six characters for the number plus two blanks give the label width of 8: relevé 123 becomes "
  // 123  ".
  for (long n : data.releves())
    numbers.push_back(padRight(str(static_cast<double>(n), 6), 8));
  writeLabels(releves.stream(), numbers, options);
  if (!syntax5(options))
    return matrix->commit() && species.commit() && releves.commit();
  // Opened last, yet still before the first commit, so a failure here leaves the other three
  // uncommitted.
  AsideFile info(outputPath(options.folder, options.infoFile));
  if (!info.isOpen())
    return false;
  // Species are the columns here and relevés the rows, the reverse of CoverMatrix, because
  // writeMatrix puts out a relevé as one run of values.
  const long s = static_cast<long>(data.matrix().size());
  info.stream() << "Numbers of columns : " << padRight(number(s), 5) << "(Species)" << kEol;
  info.stream() << "Numbers of rows    : " << padRight(number(data.columns()), 5) << "(Releves)" << kEol << kEol;
  info.stream() << "Cover values: " << coverValuesText(options.values) << kEol;
  return matrix->commit() && species.commit() && releves.commit() && info.commit();
}
