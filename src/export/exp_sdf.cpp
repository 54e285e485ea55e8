/*
 * Writes the header fields and remarks of the selected relevés while walking them, but holds the
 * species lines in memory until the walk ends. The wait is needed because the cover code column is
 * as wide as the widest scale met, which is known after the last relevé. That final width serves
 * both the species lines and the information text, so the description matches the data. The four
 * outputs are opened before the walk and committed after it, and a cancelled walk returns before
 * the first commit.
 */
#include "export/exp_sdf.h"

#include <algorithm>

#include "export/text_export.h"
#include "foundation/files/aside_file.h"
#include "foundation/files/option_slots.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/text/text_functions.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/table/work_area.h"
#include "releves/remarks.h"
#include "releves/selection_walker.h"

namespace {

using namespace text_export;

// The remarks field (position 36) has its own file.
constexpr size_t kRemarksPosition = 36;
// Counted from 1. Used as a zero-based index, the same number points at the field just after the
// cover code.
constexpr size_t kCoverCodePosition = 3;
// The code column is 2 wide unless a scale written has wider codes (the
// percentage scale's "100", a number scale's count of up to 5 digits).
constexpr int kCodeWidth = 2;
const char* const kEol = "\r\n";

// A field found by name, right-aligned in the cumulative length; blanks when the table lacks it.
std::string column(const WorkArea& area, const DbfField& field)
{
  // The width comes from the cumulative field, not from the open table, so lines from databases
  // with different structures stay aligned.
  const size_t width = static_cast<size_t>(field.length);
  return hasField(area, field.name) ? padLeft(area.getString(field.name), width) : std::string(width, ' ');
}

std::string headerLine(const WorkArea& hab, const std::vector<DbfField>& fields)
{
  std::string line;
  // The remarks field is left out by its position, index 35 here, whatever its name. The
  // information text skips the same position and must go on doing so.
  for (size_t i = 0; i < fields.size(); ++i)
    if (i + 1 != kRemarksPosition)
      line += column(hab, fields[i]);
  return line;
}

// One species line, its cover code kept apart until the code width is known.
struct SpeciesLine
{
  std::string head;
  std::string code;
  std::string tail;
};

// The length is passed apart from the field because the cover code column can be wider than its
// field says. Columns are 11, 2, 5 and 2 wide: a numeric field of length 6 without decimals reads
// "N 6    0 " after its name.
std::string fieldInfo(const DbfField& field, int length)
{
  return padRight(field.name, 11) + padRight(std::string(1, field.type), 2) + padRight(number(length), 5) +
         padRight(number(field.decimals), 2);
}

// Needs the final code width, so it is called after the walk.
std::string information(const std::vector<DbfField>& hab, const std::vector<DbfField>& abu, int codeWidth)
{
  std::string text = std::string("Information on header data") + kEol + kEol;
  for (size_t i = 0; i < hab.size(); ++i) {
    if (i + 1 == kRemarksPosition)
      continue;
    text += fieldInfo(hab[i], hab[i].length) + (i == 0 ? " <= key field" : "") + kEol;
  }
  text += std::string(kEol) + kEol + "Information on species data" + kEol + kEol;
  for (size_t i = 0; i < abu.size(); ++i)
    text += fieldInfo(abu[i], i + 1 == kCoverCodePosition ? codeWidth : abu[i].length) + kEol;
  // Spaced by hand to the columns of fieldInfo. It describes the percentage that speciesLine
  // appends with str(percentage, 6, 2), so a change to one needs a change to the other.
  text += std::string("COVER_PERC N 6    2") + kEol + kEol + kEol;
  text += std::string("Information on remarks") + kEol + kEol;
  text += std::string("RELEVE_NR  N 6    0 <= key field") + kEol;
  return text + "REMARKS    C 2000 0  (2000 is max. length)";
}

// Carries the state that lasts over the whole walk: the species lines so far and the widest code
// width. The field lists are held by reference and must outlive the writer.
class SdfWriter
{
public:
  SdfWriter(const std::vector<DbfField>& hab, const std::vector<DbfField>& abu)
      : m_habFields(hab), m_abuFields(abu), m_scale(coverScales())
  {
  }

  void releve(const SelectedReleve& row, std::ostream& header, std::ostream& remarks)
  {
    // A relevé that is not found leaves no line in the header, species or remarks file.
    if (!seekReleve(row.releveNr))
      return;
    const WorkArea& hab = *Workspace::instance().area("hab");
    // The scale has to be set before the species rows are read, because speciesLine converts codes
    // with m_scale and m_numberScale.
    m_scale.Set(scaleCode(hab));
    m_numberScale = m_scale.lNumb();
    // The width grows and never shrinks: scales of width 2, 3 and 2 give 3 for the whole file,
    // earlier relevés included.
    m_codeWidth = std::max(m_codeWidth, m_scale.nMaxWidth());
    header << headerLine(hab, m_habFields) << kEol;
    forEachSpeciesRow(row.releveNr, [&](WorkArea& abu) { m_species.push_back(speciesLine(row.releveNr, abu)); });
    const std::string text = TRANSFORMREMARKS(GETREMARKS());
    // Trimming serves the test alone; the text goes out untrimmed. Blank remarks give no line, so
    // this file can have fewer lines than the header file.
    if (!xbase_text::trim(text).empty())
      remarks << str(static_cast<double>(row.releveNr), 6) << text << kEol;
  }

  // To be called once the walk is over. With a final width of 3, the code "1" is written as "1"
  // and two blanks.
  void writeSpecies(std::ostream& out) const
  {
    for (const SpeciesLine& line : m_species)
      out << line.head << padRight(line.code, static_cast<size_t>(codeWidth())) << line.tail << kEol;
  }

  int codeWidth() const { return m_codeWidth; }

private:
  SpeciesLine speciesLine(long releveNr, const WorkArea& abu)
  {
    SpeciesLine line;
    // Without a field list the relevé number falls back to 6 characters.
    const int firstWidth = m_abuFields.empty() ? 6 : m_abuFields.front().length;
    line.head = str(static_cast<double>(releveNr), firstWidth);
    line.head += str(m_lookup.validNumber(static_cast<int>(abu.getDouble("SPECIES_NR"))), 5);
    const std::string stored = abu.getString("COVER_CODE");
    const std::string shown = m_scale.Code2Code(stored);
    // Codes are written whole: a number scale's count trimmed, others as shown.
    line.code = m_numberScale ? xbase_text::trim(shown) : shown;
    // Starts at index 3, the fourth field, because relevé number, species number and cover code
    // are already handled above.
    for (size_t i = kCoverCodePosition; i < m_abuFields.size(); ++i)
      line.tail += column(abu, m_abuFields[i]);
    const double percentage = m_scale.Code2Num(stored);
    line.tail += str(percentage, 6, 2);
    // Str fills the column with asterisks when a number does not fit: 999.99 takes the 6
    // characters, 1000.00 needs 7. The line is still written, and the log names the relevé.
    if (line.tail.back() == '*')
      m_log.write(releveNr, "Cover percentage (" + xbase_text::numberText(percentage, 2) +
                                ") too wide for its column of 6 characters");
    return line;
  }

  const std::vector<DbfField>& m_habFields;
  const std::vector<DbfField>& m_abuFields;
  TCOVER m_scale;
  SpeciesLookup m_lookup;
  RunLog m_log;
  // Gains one entry per species record written, so memory use grows with the selection.
  std::vector<SpeciesLine> m_species;
  bool m_numberScale = false;
  int m_codeWidth = kCodeWidth;
};

} // namespace

SdfOptions SdfOptions::fromInfo(const std::vector<XbValue>& info)
{
  SdfOptions o;
  o.folder = option_slots::text(info, 1);
  o.headerFile = xbase_text::trim(option_slots::text(info, 2, o.headerFile));
  o.speciesFile = xbase_text::trim(option_slots::text(info, 3, o.speciesFile));
  o.remarksFile = xbase_text::trim(option_slots::text(info, 4, o.remarksFile));
  o.infoFile = xbase_text::trim(option_slots::text(info, 5, o.infoFile));
  return o;
}

bool EXP_SDF(Meter& progress, const SdfOptions& options, const std::vector<DbfField>& aCumHabFlds,
             const std::vector<DbfField>& aCumAbuFlds)
{
  // The folder is made before the files are opened, since the outputs are created inside it.
  const std::string headerPath = outputPath(options.folder, options.headerFile);
  makeFolderOf(headerPath);
  AsideFile header(headerPath);
  AsideFile species(outputPath(options.folder, options.speciesFile));
  AsideFile remarks(outputPath(options.folder, options.remarksFile));
  AsideFile info(outputPath(options.folder, options.infoFile));
  // One file that fails to open ends the export before a relevé is read.
  if (!header.isOpen() || !species.isOpen() || !remarks.isOpen() || !info.isOpen())
    return false;
  progress.setText("Writing data...");
  SdfWriter writer(aCumHabFlds, aCumAbuFlds);
  SelectionWalker walker(&progress);
  const bool completed = walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) {
    writer.releve(row, header.stream(), remarks.stream());
  });
  if (!completed)
    return false;
  // The code width is final from here on, which both the species file and the information text
  // depend on.
  writer.writeSpecies(species.stream());
  info.stream() << information(aCumHabFlds, aCumAbuFlds, writer.codeWidth());
  // Commits run from left to right and stop at the first failure, so the files after it are not
  // committed.
  return header.commit() && species.commit() && remarks.commit() && info.commit();
}
