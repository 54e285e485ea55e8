/*
 * Builds a matrix file with a record per relevé and a one-character cell per species, in lines
 * that a Fortran format printed in the head describes. EXP_MULVA first has MulvaWriter settle
 * whether the covers go out as the scale's own codes or as ordinal classes, because collect
 * already stores finished cells. collect then fills the matrix and the list of relevé numbers, and
 * write prints from them. Records and species list run through the matrix rows in the same order,
 * so the nth cell of a record belongs to the nth species listed.
 */
#include "export/exp_mulva.h"

#include <algorithm>

#include "export/species_matrix.h"
#include "export/text_export.h"
#include "foundation/files/aside_file.h"
#include "foundation/settings/global.h"
#include "foundation/files/option_slots.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/table/work_area.h"
#include "releves/layer_combination.h"
#include "releves/releve_species.h"
#include "releves/selection_walker.h"

namespace {

using namespace text_export;

// Cells per line of a record and the widest scale the one-character cells hold.
constexpr size_t kCellsPerLine = 72;
// Nine codes and the leading '.' for an absent species fill the ten columns that writeHead gives
// the codes.
constexpr size_t kMaxCodes = 9;
const char* const kEol = "\r\n";
const char* const kPercentScale = "00";
// Same layout as the line writeHead builds for a scale's own codes: ten columns of codes, then the
// indices 0 to 9 in five columns each.
const char* const kOrdinalCodes = ".123456789    0    1    2    3    4    5    6    7    8    9";

std::string valueText(const CoverScaleValue& v)
{
  const std::string* text = std::get_if<std::string>(&v);
  return text ? *text : std::string();
}

// The codes of a scale's row, in row order, stepping over its layout: code
// and decimal value, or code, mean, minimum and maximum.
std::vector<std::string> rowCodes(const CoverScaleRow& row)
{
  // The first code stands at index 3. With two fields per code, index 5 holds the next code, a
  // string; a number there is the minimum of a four-field row, so the step becomes 4 and the codes
  // come from 3, 7, 11.
  const bool fourFields = row.size() >= 6 && std::holds_alternative<double>(row[5]);
  const size_t step = fourFields ? 4 : 2;
  std::vector<std::string> codes;
  for (size_t i = 3; i < row.size(); i += step) {
    const std::string code = xbase_text::trimRight(valueText(row[i]));
    if (xbase_text::trim(code).empty())
      break;
    codes.push_back(code);
  }
  return codes;
}

const CoverScaleRow* scaleRow(const std::string& code)
{
  const CoverScaleList& scales = coverScales();
  const auto it = std::find_if(scales.begin(), scales.end(),
                               [&](const CoverScaleRow& r) { return !r.empty() && valueText(r.front()) == code; });
  return it != scales.end() ? &*it : nullptr;
}

// Why the covers cannot go out as the scale's own codes; empty when they can.
std::string coverProblem(const std::optional<std::string>& common)
{
  if (!common)
    return "Different cover scales have been used";
  const CoverScaleRow* row = scaleRow(*common);
  if (!row)
    return "Cover scale (" + *common + ") NOT found";
  TCOVER scale(coverScales());
  scale.Set(*common);
  const std::vector<std::string> codes = rowCodes(*row);
  size_t widest = 0;
  for (const std::string& c : codes)
    widest = std::max(widest, c.size());
  // Percentages and counts are wider than one character whatever the row holds.
  if (widest > 1 || scale.lPerc() || scale.lNumb())
    return "Maximum width of cover codes is greater then 1";
  if (codes.size() > kMaxCodes)
    return "The cover scale consist of more then 9 items";
  return {};
}

class MulvaWriter
{
public:
  explicit MulvaWriter(const MulvaOptions& options) : m_options(options), m_scale(coverScales()) {}

  // Returns false when the user cancelled the check.
  bool CHECK_COVER(Meter& progress)
  {
    progress.setText("Checking cover scales...");
    StoppableMeter meter(progress);
    bool any = false, differ = false;
    SelectionWalker walker(&meter);
    walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) {
      if (!seekReleve(row.releveNr))
        return;
      const std::string code = scaleCode(*Workspace::instance().area("hab"));
      if (!any) {
        m_common = code;
        any = true;
      } else if (code != m_common) {
        differ = true;
        // One differing scale settles the matter, so the walk ends here; userCancelled below still
        // tells this stop from the user's own.
        meter.stop();
      }
    });
    if (meter.userCancelled())
      return false;
    if (!any)
      return true;
    const std::string problem = coverProblem(differ ? std::nullopt : std::optional<std::string>(m_common));
    if (!problem.empty()) {
      // The classes are edited here, before collect, since collect turns each cover into its class
      // at once.
      ui().alert(problem + "\r\nCover values will be transformed to ordinal values (1 - 9)");
      if (GLOBAL* g = OGLOBAL())
        g->EditPerc2Ord();
      m_transform = true;
      m_common.clear();
    }
    return true;
  }

  void collect(Meter& progress)
  {
    progress.setText("Collecting data...");
    SelectionWalker walker(&progress);
    walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) { collectReleve(row.releveNr); });
  }

  void write(std::ostream& out, Meter& progress)
  {
    progress.setText("Writing to file...");
    progress.setTotal(m_count);
    writeHead(out);
    for (long n = 1; n <= m_count; ++n) {
      progress.set(n);
      writeRecord(out, n);
    }
    progress.setText("Writing species...");
    progress.setTotal(static_cast<long>(m_matrix.size()));
    long position = 0;
    for (const SpeciesMatrix::Row& row : m_matrix.rows()) {
      progress.set(++position);
      out << str(static_cast<double>(position), 5) << padRight(speciesLabel(row), 45) << str(row.species, 5)
          << kEol;
    }
  }

private:
  // Relevés without species rows get no number, so m_count and m_numbers grow together and column
  // n of the matrix belongs to m_numbers[n - 1].
  void collectReleve(long releveNr)
  {
    if (!seekReleve(releveNr) || forEachSpeciesRow(releveNr) == 0)
      return;
    ++m_count;
    m_numbers.push_back(ReleveSpecies::key(releveNr));
    // seekReleve has put hab on this relevé; its scale must be set before Code2Num and Code2Code
    // read the covers.
    m_scale.Set(scaleCode(*Workspace::instance().area("hab")));
    const bool layers = m_lookup.hasLayers();
    forEachSpeciesRow(releveNr, [&](WorkArea& abu) {
      const int species = m_lookup.validNumber(static_cast<int>(abu.getDouble("SPECIES_NR")));
      const int layer = static_cast<int>(abu.getDouble("LAYER"));
      // Without layers the key is cut to its first five characters and the layer set to 0, so a
      // species recorded in several layers takes one matrix row.
      const std::string key = layers ? workSpeciesKey(species, layer) : workSpeciesKey(species, 0).substr(0, 5);
      SpeciesMatrix::Row& row = m_matrix.row(key, species, layers ? layer : 0);
      const std::string code = abu.getString("COVER_CODE");
      const std::string cell = m_transform ? number(ordinalClass(m_scale.Code2Num(code)))
                                           : m_scale.Code2Code(code).substr(0, 1);
      SpeciesMatrix::set(row, m_count, cell);
    });
  }

  void writeHead(std::ostream& out) const
  {
    const size_t s = m_matrix.size();
    out << str(1, 5) << str(static_cast<double>(m_count), 5) << str(static_cast<double>(s), 5) << kEol;
    out << "N" << title() << kEol << kEol;
    if (m_transform || m_common == kPercentScale) {
      out << kOrdinalCodes << kEol;
    } else {
      std::string codes = ".";
      if (const CoverScaleRow* row = scaleRow(m_common))
        for (const std::string& c : rowCodes(*row))
          codes += c;
      // With the codes r, + and 1 this gives '.r+1' padded to ten columns, then 0, 1, 2 and 3 in
      // five columns each.
      std::string line = padRight(codes, 10);
      for (size_t k = 0; k < codes.size(); ++k)
        line += str(static_cast<double>(k), 5);
      out << line << kEol;
    }
    out << formatLine(s) << kEol;
  }

  // For 150 species this gives (I5,72A1/5X,72A1/5X,6A1): the number and 72 cells, then
  // continuation lines that skip five columns. writeRecord must break its lines at the same
  // places.
  static std::string formatLine(size_t s)
  {
    std::string line = "(I5," + number(static_cast<long>(std::min(s, kCellsPerLine))) + "A1";
    for (size_t done = kCellsPerLine; done < s; done += kCellsPerLine)
      line += "/5X," + number(static_cast<long>(std::min(kCellsPerLine, s - done))) + "A1";
    return line + ")";
  }

  void writeRecord(std::ostream& out, long n) const
  {
    // Numbering 1 takes the relevé key without its first two characters, other values the sequence
    // number; both are padded to the five columns of I5.
    const std::string label = m_options.numbering == 1 ? m_numbers[static_cast<size_t>(n - 1)].substr(2) : number(n);
    out << padLeft(label, 5);
    size_t written = 0;
    for (const SpeciesMatrix::Row& row : m_matrix.rows()) {
      // The break comes before the next cell, not after the 72nd, so a relevé with exactly 72
      // cells gets no empty continuation line.
      if (written > 0 && written % kCellsPerLine == 0)
        out << kEol << "     ";
      // A species absent from the relevé, or with a blank cell, is written as '.', which keeps the
      // columns aligned.
      const std::string* cell = SpeciesMatrix::cell(row, n);
      out << (cell && !xbase_text::trim(*cell).empty() ? *cell : ".");
      ++written;
    }
    out << kEol;
  }

  std::string title() const
  {
    // The default title counts the selected relevés, which can be more than the m_count that were
    // collected.
    const std::string given = xbase_text::trim(m_options.title);
    return given.empty() ? "Selection: " + number(selectedCount()) + " releves" : given;
  }

  std::string speciesLabel(const SpeciesMatrix::Row& row)
  {
    const std::optional<ListTaxon> taxon = m_lookup.find(row.species);
    if (!taxon)
      return str(row.species, 5);
    return taxon->shortName + (m_lookup.hasLayers() ? m_lookup.extension(row.layer) : std::string());
  }

  const MulvaOptions& m_options;
  TCOVER m_scale;
  SpeciesLookup m_lookup;
  SpeciesMatrix m_matrix;
  std::vector<std::string> m_numbers;
  std::string m_common;
  bool m_transform = false;
  long m_count = 0;
};

} // namespace

MulvaOptions MulvaOptions::fromInfo(const std::vector<XbValue>& info)
{
  MulvaOptions o;
  o.folder = option_slots::text(info, 1);
  o.file = xbase_text::trim(option_slots::text(info, 2, o.file));
  o.title = xbase_text::trimRight(option_slots::text(info, 3));
  o.numbering = option_slots::number(info, 4, o.numbering);
  return o;
}

std::string EXP_MULVA(Meter& progress, const MulvaOptions& options)
{
  if (!checkMatrixSize("MULVA"))
    return {};
  MulvaWriter writer(options);
  if (!writer.CHECK_COVER(progress))
    return {};
  return writeCollected(progress, writer, outputPath(options.folder, options.file));
}
