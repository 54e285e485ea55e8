/*
 * Writes the selected relevés to one text file in two walks over the selection. The first walk
 * collects the plot numbers and the project name, because the head that holds them stands before
 * the relevé data. The second writes, for each relevé, its filled header slots and then its
 * species lines by layer group. One cover scale object serves the whole run and is set to each
 * relevé's own scale before covers are converted. The file is committed only when the second walk
 * has run to its end.
 */
#include "export/exp_evvegeta.h"

#include <algorithm>
#include <array>

#include "export/text_export.h"
#include "foundation/files/aside_file.h"
#include "foundation/settings/global.h"
#include "foundation/files/option_slots.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/header_field.h"
#include "releves/layer_combination.h"
#include "releves/remarks.h"
#include "releves/selection_walker.h"

namespace {

using namespace text_export;

const char* const kEol = "\r\n";
constexpr size_t kSlots = 118;
// Remarks take slots 111 to 118, 8 pieces of 40 characters, so text past character 320 is not
// written.
constexpr size_t kFirstRemarksSlot = 111;
constexpr size_t kRemarksPiece = 40;
constexpr size_t kValueWidth = 20;
const std::string kSeparator(11, '$');

using Slots = std::array<std::string, kSlots + 1>;  // 1-based

std::string fieldText(const WorkArea& hab, const char* name) { return xbase_text::trim(storedField(hab, name)); }

std::string rounded(double value) { return number(static_cast<long>(xbase_text::round(value, 0))); }

// Covers of 95 % and more are "X", others in tens.
std::string coverTens(const WorkArea& hab, const char* name)
{
  const double cover = hab.getDouble(name);
  // A cover of 94 gives 9.4 and so "9"; from 95 on the rounded tens would be the two characters
  // "10".
  return cover >= 95 ? "X" : rounded(cover / 10);
}

// The third column of the author's row in the authors' list (the list the
// dictionary gives AUTHOR); empty without such a row.
std::string authorName(const std::string& author)
{
  const GLOBAL* g = OGLOBAL();
  const size_t list = static_cast<size_t>(HeaderField::listOf("AUTHOR"));
  // Lists are numbered from 1. A list number of 0 fails the second test, and a negative one
  // becomes huge as size_t and fails the third, so the index below stays in range.
  if (!g || list < 1 || list > g->aHelpLst.size())
    return {};
  for (const PopupRow& row : g->aHelpLst[list - 1]) {
    if (row.size() >= 3 && row[0].isText() && xbase_text::trim(row[0].asText()) == author)
      return row[2].isText() ? xbase_text::trim(row[2].asText()) : std::string();
  }
  return {};
}

// Expects hab to stand on the relevé and the slots to be empty: a field the database lacks leaves
// its slot untouched, and writeReleve then leaves out that slot from number 3 on.
void fillSlots(const WorkArea& hab, Slots& slots)
{
  auto optional = [&](size_t slot, const char* name) {
    if (hasField(hab, name))
      slots[slot] = fieldText(hab, name);
  };
  auto aligned = [&](size_t slot, const char* name) {
    if (hasField(hab, name))
      slots[slot] = padLeft(fieldText(hab, name), 4);
  };
  aligned(1, "OPNAMENR");
  aligned(2, "FOTONUMMER");
  slots[3] = authorName(fieldText(hab, "AUTHOR"));
  slots[4] = rounded(hab.getDouble("LENGTH")) + "x" + rounded(hab.getDouble("WIDTH"));
  // Padding to 8 keeps the substr calls in range when the date is short or blank. A stored
  // 19870605 becomes 05-06-87.
  const std::string date = padRight(storedField(hab, "DATE"), 8);
  slots[5] = date.substr(6, 2) + "-" + date.substr(4, 2) + "-" + date.substr(2, 2);
  optional(6, "V_FOTO_I_E");
  if (hasField(hab, "FOTO_EL_NR")) {
    const std::string n = fieldText(hab, "FOTO_EL_NR");
    // Short numbers get leading zeros up to 4 characters: 37 becomes 0037, and an empty field
    // becomes 0000.
    slots[7] = std::string(n.size() < 4 ? 4 - n.size() : 0, '0') + n;
  }
  const std::pair<size_t, const char*> present[] = {
      {9, "LANDVORM"},    {21, "LANDV_SITU"}, {22, "HELLINGTYP"}, {24, "HELLINGLEN"}, {26, "MICRMESREL"},
      {27, "MOEDERMATE"}, {29, "PROCESSEN"},  {44, "LANDGEBRUI"}, {45, "LANDBEHEER"}, {46, "MATE_V_GEB"},
      {47, "TYPE_GEBRU"}};
  for (const auto& [slot, name] : present)
    optional(slot, name);
  // The field is converted from its stored text and given in tens, so 30 becomes 3.
  slots[23] = rounded(xbase_text::val(storedField(hab, "INCLINATIO")) / 10);
  slots[25] = fieldText(hab, "EXPOSITION");
  const std::pair<size_t, const char*> covers[] = {{66, "COV_TOTAL"}, {68, "COV_TREES"},  {77, "COV_SHRUBS"},
                                                   {89, "COV_HERBS"}, {104, "COV_MOSSES"}, {107, "COV_LITTER"}};
  for (const auto& [slot, name] : covers)
    slots[slot] = coverTens(hab, name);
  slots[67] = rounded(hab.getDouble("TREE_HIGH"));
  slots[73] = rounded(hab.getDouble("TREE_LOW"));
  // Shrub heights go out in tenths, unlike the tree heights above: 1.5 becomes 15.
  slots[76] = rounded(hab.getDouble("SHRUB_HIGH") * 10);
  slots[82] = rounded(hab.getDouble("SHRUB_LOW") * 10);
  slots[88] = fieldText(hab, "HERB_HIGH");
  slots[91] = fieldText(hab, "HERB_LOW");
  aligned(110, "VEGTYPE_NR");
  const std::string remarks = GETREMARKS();
  // A text of 90 characters fills slots 111 and 112 with 40 each and slot 113 with the last 10;
  // the first empty piece ends the loop.
  for (size_t slot = kFirstRemarksSlot, at = 0; slot <= kSlots; ++slot, at += kRemarksPiece) {
    const std::string piece = at < remarks.size() ? remarks.substr(at, kRemarksPiece) : std::string();
    if (piece.empty())
      break;
    slots[slot] = piece;
  }
}

// The results are also the sort keys of writeSpecies: 10 puts layer 0 and layers from 6 up behind
// the other two groups.
int layerGroup(int layer)
{
  if (layer >= 1 && layer <= 3)
    return 1;
  if (layer == 4 || layer == 5)
    return 2;
  return 10;
}

class EvvegetaWriter
{
public:
  EvvegetaWriter() : m_scale(coverScales()) {}

  void scan(Meter& progress)
  {
    progress.setText("Scanning data...");
    SelectionWalker walker(&progress);
    walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) {
      if (!seekReleve(row.releveNr))
        return;
      const WorkArea& hab = *Workspace::instance().area("hab");
      if (hasField(hab, "OPNAMENR")) {
        m_plots.push_back(padLeft(fieldText(hab, "OPNAMENR"), 4));
        m_lowest = std::min(m_lowest, static_cast<long>(hab.getDouble("OPNAMENR")));
      } else {
        // A placeholder keeps one plot line for each relevé found.
        m_plots.push_back("????");
      }
      // Overwritten at each relevé, so the head shows the project of the last one found.
      m_project = hasField(hab, "PROJECT_MD") ? xbase_text::trimRight(hab.getString("PROJECT_MD")) : "Project?";
    });
  }

  void writeHead(std::ostream& out) const
  {
    out << "   0" << kEol << str(static_cast<double>(selectedCount()), 4) << kEol << m_project << kEol << "1" << kEol;
    out << str(static_cast<double>(m_lowest), 3) << kEol << "X" << kEol;
    for (const std::string& plot : m_plots)
      out << plot << kEol;
    out << "zwarte zegge     zostera noltii  852" << kEol;
  }

  bool write(std::ostream& out, Meter& progress)
  {
    progress.setText("Writing to file...");
    SelectionWalker walker(&progress);
    // The walk's result decides in EXP_EVVEGETA whether the file is committed.
    return walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) {
      if (seekReleve(row.releveNr))
        writeReleve(out, row.releveNr);
    });
  }

private:
  void writeReleve(std::ostream& out, long releveNr)
  {
    const WorkArea& hab = *Workspace::instance().area("hab");
    // Must come before writeSpecies, which converts its cover codes with this scale.
    m_scale.Set(scaleCode(hab));
    Slots slots;
    fillSlots(hab, slots);
    // The first two slots are written without a slot number and even when empty, so they are known
    // by their place alone.
    out << slots[1] << kEol << slots[2] << kEol;
    for (size_t k = 3; k <= kSlots; ++k) {
      // Values below slot 111 are cut to 20 characters; remarks pieces keep their full 40. A value
      // of blanks only is skipped together with its number line.
      std::string value = k >= kFirstRemarksSlot ? slots[k] : xbase_text::trimRight(xbase_text::left(slots[k], kValueWidth));
      if (xbase_text::trim(value).empty())
        continue;
      out << str(static_cast<double>(k), 4) << kEol << value << kEol;
    }
    // A slot number of 0 closes the list of numbered slots, whose length differs from relevé to
    // relevé.
    out << "   0" << kEol;
    writeSpecies(out, releveNr);
  }

  void writeSpecies(std::ostream& out, long releveNr)
  {
    std::vector<std::pair<int, std::string>> lines;
    forEachSpeciesRow(releveNr, [&](WorkArea& abu) {
      const int valid = m_lookup.validNumber(static_cast<int>(abu.getDouble("SPECIES_NR")));
      // A species without an old letter code gets no line at all.
      const std::optional<std::string> code = currentSpeciesCodes().oldLetterCode(valid, 0);
      if (!code)
        return;
      const std::string oem = codepage::ansiToOem(*code);
      // The split is made on the OEM bytes that are written: a code abcdefg becomes "abcde fg",
      // while one of 5 characters or fewer stays whole.
      const std::string spaced = oem.size() > 5 ? oem.substr(0, 5) + " " + oem.substr(5) : oem;
      const std::string cover = xbase_text::trimRight(m_scale.Code2Code(abu.getString("COVER_CODE")));
      lines.emplace_back(layerGroup(static_cast<int>(abu.getDouble("LAYER"))),
                         codepage::lower(spaced) + codepage::upper(cover));
    });
    // The stable sort keeps the table's row order within a group.
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Each group ends with separator lines: one after layers 1-3, two after 4-5, three after the rest.
    size_t at = 0;
    // One index runs through all three groups, which works only because the lines are sorted and
    // this list names each layerGroup result in rising order. Separators are written for an empty
    // group too, so a relevé always ends up with 1 + 2 + 3 = 6 of them.
    for (const int group : {1, 2, 10}) {
      for (; at < lines.size() && lines[at].first == group; ++at)
        out << lines[at].second << kEol;
      const int separators = group == 1 ? 1 : group == 2 ? 2 : 3;
      for (int i = 0; i < separators; ++i)
        out << kSeparator << kEol;
    }
  }

  TCOVER m_scale;
  SpeciesLookup m_lookup;
  std::vector<std::string> m_plots;
  std::string m_project = "Project?";
  long m_lowest = 0;
};

} // namespace

EvvegetaOptions EvvegetaOptions::fromInfo(const std::vector<XbValue>& info)
{
  EvvegetaOptions o;
  o.folder = option_slots::text(info, 1);
  o.file = xbase_text::trim(option_slots::text(info, 2, o.file));
  return o;
}

std::string EXP_EVVEGETA(Meter& progress, const EvvegetaOptions& options)
{
  const std::string path = outputPath(options.folder, options.file);
  const std::unique_ptr<AsideFile> out = createOutput(path);
  if (!out)
    return {};
  EvvegetaWriter writer;
  writer.scan(progress);
  if (progress.cancelled())
    return {};
  writer.writeHead(out->stream());
  // Leaving before the commit drops what was written so far.
  if (!writer.write(out->stream(), progress) || !out->commit())
    return {};
  return path;
}
