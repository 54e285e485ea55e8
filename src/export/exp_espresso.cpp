/*
 * Writes a text matrix with a line per species, or per species and layer, and a fixed-width column
 * per relevé. The work takes three steps in a fixed order: CHECK_COVER finds the widest cover
 * code, collect fills the matrix with cells padded to that width, and write prints the head and
 * the matrix. Columns are numbered 1 to m_count in walking order, and that number links the matrix
 * cells, the species counts and the head. The stored relevé numbers are used only for seeking and
 * for the log.
 */
#include "export/exp_espresso.h"

#include <algorithm>

#include "export/species_matrix.h"
#include "export/text_export.h"
#include "foundation/files/aside_file.h"
#include "foundation/files/option_slots.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/text/text_functions.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/layer_combination.h"
#include "releves/selection_walker.h"

namespace {

using namespace text_export;

const char* const kEol = "\r\n";
// Eleven characters, like the other labels of the head and the species lines, so that the relevé
// columns start at the same position.
const char* const kBlankLabel = "!         !";

// Keeps a reference to the options, which must outlive the writer.
class EspressoWriter
{
public:
  explicit EspressoWriter(const EspressoOptions& options) : m_options(options), m_scale(coverScales()) {}

  // The widest cover code of the relevés' scales, at least 1; false when cancelled.
  bool CHECK_COVER(Meter& progress)
  {
    progress.setText("Checking cover scales...");
    SelectionWalker walker(&progress);
    const bool completed = walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) {
      if (!seekReleve(row.releveNr))
        return;
      // The scale can differ per relevé, so each one is set before its width is compared.
      m_scale.Set(scaleCode(*Workspace::instance().area("hab")));
      m_codeWidth = std::max(m_codeWidth, m_scale.nMaxWidth());
    });
    // Collected cells depend on this width, so it must be final before collect runs.
    m_cellWidth = m_codeWidth + m_options.parameterWidth;
    return completed;
  }

  void collect(Meter& progress)
  {
    progress.setText("Collecting data...");
    RunLog log;
    SelectionWalker walker(&progress);
    walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) { collectReleve(row.releveNr, log); });
  }

  void write(std::ostream& out, Meter& progress)
  {
    writeHead(out);
    progress.setText("Writing data...");
    progress.setTotal(static_cast<long>(m_matrix.size()));
    long position = 0;
    for (const SpeciesMatrix::Row& row : m_matrix.rows()) {
      progress.set(++position);
      writeSpecies(out, row);
    }
    for (long n = 1; n <= m_count; ++n)
      out << " " << padRight(number(n), 4) << kEol;
  }

private:
  void collectReleve(long releveNr, RunLog& log)
  {
    if (!seekReleve(releveNr))
      return;
    // Counted only after a successful seek, so a relevé that is not found leaves no empty column.
    ++m_count;
    m_scale.Set(scaleCode(*Workspace::instance().area("hab")));
    const bool layers = m_lookup.hasLayers();
    const long rows = forEachSpeciesRow(releveNr, [&](WorkArea& abu) {
      // Replacing the number by its valid one first puts a synonym and its valid name in the same
      // row.
      const int species = m_lookup.validNumber(static_cast<int>(abu.getDouble("SPECIES_NR")));
      const int layer = static_cast<int>(abu.getDouble("LAYER"));
      // Without layers the key is cut to its first five characters and the layer passed as 0, so
      // all layers of a species share one row.
      const std::string key = layers ? workSpeciesKey(species, layer) : workSpeciesKey(species, 0).substr(0, 5);
      bool added = false;
      SpeciesMatrix::Row& row = m_matrix.row(key, species, layers ? layer : 0, &added);
      // The label code is set once, when the row is new. With layers, the sixth character of the
      // key follows the letter code to tell the rows of one species apart.
      if (added)
        if (const std::optional<ListTaxon> taxon = m_lookup.find(species))
          row.code = padRight(taxon->letterCode + (layers ? key.substr(5, 1) : std::string()), 8);
      std::string cell = padRight(codepage::ansiToOem(m_scale.RestCode(abu.getString("COVER_CODE"))),
                                  static_cast<size_t>(m_codeWidth));
      if (!m_options.parameterField.empty())
        cell += padRight(storedField(abu, m_options.parameterField), static_cast<size_t>(m_options.parameterWidth));
      SpeciesMatrix::set(row, m_count, cell);
    });
    // The count is always two characters, because the head prints them on two lines: 7 becomes
    // "07" and 23 becomes "2" above "3". From 100 on str returns asterisks, which is what the test
    // below looks for.
    std::string count = rows < 10 ? "0" + number(rows) : str(static_cast<double>(rows), 2);
    if (count.find('*') != std::string::npos)
      log.write(releveNr, "Number of species (" + number(rows) + ") too wide for its column of 2 characters");
    m_counts.push_back(count);
  }

  // One head line: a label, then one character of every relevé column right-aligned in the cell width.
  void headLine(std::ostream& out, const std::string& label, const std::function<std::string(long n)>& character) const
  {
    out << label;
    for (long n = 1; n <= m_count; ++n)
      out << padLeft(character(n), static_cast<size_t>(m_cellWidth));
    out << kEol;
  }

  static std::string charAt(const std::string& text, size_t i) { return i < text.size() ? text.substr(i, 1) : " "; }

  void writeHead(std::ostream& out) const
  {
    const long s = static_cast<long>(m_matrix.size());
    const int wp = m_options.parameterWidth;
    // The 7 counts the lines from "Datenzahl" to the relevé numbers: two for the counts, one blank
    // and the four that end with writeNumbers. With 40 species the first line reads 47.
    out << " " << number(7 + s) << kEol << " " << number(m_count) << kEol;
    out << number(m_cellWidth) << "," << number(wp) << kEol;
    // The three values add up to the cell width: a code width of 2 and a parameter of 3 give "5,3"
    // above and "1,1,3" here.
    out << number(m_codeWidth - 1) << ",1," << number(wp) << kEol;
    headLine(out, "Datenzahl !", [&](long n) { return m_counts[static_cast<size_t>(n - 1)].substr(0, 1); });
    headLine(out, kBlankLabel, [&](long n) { return m_counts[static_cast<size_t>(n - 1)].substr(1, 1); });
    out << kBlankLabel << kEol;
    writeNumbers(out);
  }

  // The relevé numbers 1 to n written downwards, one character per line.
  void writeNumbers(std::ostream& out) const
  {
    // Each branch writes four lines, which the line count in writeHead relies on. Numbers are
    // left-aligned before they are cut up, so in a table of 100 to 999 relevés 42 reads 4, 2 and
    // then underscores.
    const size_t cell = static_cast<size_t>(m_cellWidth);
    if (m_count > 999) {
      const char* labels[] = {kBlankLabel, "Aufnahme- !", "Nummer    !", "!_________!"};
      for (size_t line = 0; line < 4; ++line)
        headLine(out, labels[line], [&](long n) {
          const std::string c = charAt(padRight(number(n), 4), line);
          return line == 3 && c == " " ? std::string("_") : c;
        });
      return;
    }
    out << kBlankLabel << kEol;
    if (m_count >= 100) {
      const char* labels[] = {"Aufnahme- !", "Nummer    !", "!_________!"};
      for (size_t line = 0; line < 3; ++line)
        headLine(out, labels[line], [&](long n) {
          const std::string c = charAt(padRight(number(n), 3), line);
          return line == 2 && c == " " ? std::string(cell, '_') : c;
        });
      return;
    }
    headLine(out, "Aufnahme- !", [&](long n) { return charAt(padRight(number(n), 4), 0); });
    headLine(out, "Nummer    !", [&](long n) { return charAt(padRight(number(n), 4), 1); });
    out << "__________!" << std::string(static_cast<size_t>(m_count) * cell, '_') << kEol;
  }

  void writeSpecies(std::ostream& out, const SpeciesMatrix::Row& row) const
  {
    const std::string code = padRight(row.code, 8);
    // With layers "ABCDEFG1" becomes "ABCD.EFG1", without them "ABCDEFGH" becomes "ABCDE FGH";
    // both are nine characters wide.
    const std::string label = m_lookup.hasLayers() ? code.substr(0, 4) + "." + code.substr(4, 4)
                                                   : code.substr(0, 5) + " " + code.substr(5, 3);
    out << STRCAPFIRST(label) << " !";
    const size_t wc = static_cast<size_t>(m_codeWidth);
    for (long n = 1; n <= m_count; ++n) {
      const std::string* cell = SpeciesMatrix::cell(row, n);
      // An absent species gets a blank cell, shown as "." with blanks for the parameter. Codes are
      // stored left-aligned and turned to the right here, so with a code width of 2 "1 abc" is
      // printed as " 1abc".
      const std::string value = cell ? *cell : std::string(static_cast<size_t>(m_cellWidth), ' ');
      const std::string shown = xbase_text::trimRight(value.substr(0, wc));
      out << padLeft(shown.empty() ? "." : shown, wc) << value.substr(std::min(wc, value.size()));
    }
    out << kEol;
  }

  const EspressoOptions& m_options;
  TCOVER m_scale;
  mutable SpeciesLookup m_lookup;
  SpeciesMatrix m_matrix;
  std::vector<std::string> m_counts;
  int m_codeWidth = 1;
  int m_cellWidth = 1;
  long m_count = 0;
};

} // namespace

EspressoOptions EspressoOptions::fromInfo(const std::vector<XbValue>& info, const std::vector<DbfField>& aCumAbuFlds)
{
  EspressoOptions o;
  o.folder = option_slots::text(info, 1);
  o.file = xbase_text::trim(option_slots::text(info, 2, o.file));
  const XbValue& parameter = option_slots::at(info, 3);
  if (parameter.isArray() && parameter.asArray() && parameter.asArray()->size() >= 2) {
    const auto& pair = *parameter.asArray();
    const long position = static_cast<long>(pair[0].asNumber());
    // The position counts from 1, so {3, 5} takes the third field at width 5. A position outside
    // the list leaves the name empty and the width 0, which means no parameter.
    if (position >= 1 && static_cast<size_t>(position) <= aCumAbuFlds.size()) {
      o.parameterField = aCumAbuFlds[static_cast<size_t>(position - 1)].name;
      o.parameterWidth = static_cast<int>(pair[1].asNumber());
    }
  }
  return o;
}

std::string EXP_ESPRESSO(Meter& progress, const EspressoOptions& options)
{
  EspressoWriter writer(options);
  // Cancelling at this stage returns before any output is made.
  if (!writer.CHECK_COVER(progress))
    return {};
  return writeCollected(progress, writer, outputPath(options.folder, options.file));
}
