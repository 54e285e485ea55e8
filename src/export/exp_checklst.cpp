/*
 * Builds a list of the species in the selected relevés, one entry per valid species number, and
 * writes it as a table or grouped by family. The walk over the selection looks each stored number
 * up in the species list of the open database, caches the answer and adds the relevé to the entry
 * of the valid number. Collecting has to be finished before writing, because writing sorts the
 * entries.
 */
#include "export/exp_checklst.h"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>

#include "export/text_export.h"
#include "foundation/files/option_slots.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/selection_walker.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

using namespace text_export;

const char* const kEol = "\r\n";
constexpr size_t kNameWidth = 60;
constexpr size_t kNumberWidth = 5;

// One line of the result, shared by all stored numbers that lead to the same valid number. Name,
// family and precision come from the first such row met; later ones add only their relevé.
struct Entry
{
  int validNr = 0;
  std::string precision;  // PRECIS_GEN + "-" + PRECIS_SPE as stored; empty without the fields
  std::string name;
  std::string family;
  std::vector<std::string> releves;
};

// What the species list says of one stored number.
struct ListRow
{
  int validNr = 0;
  std::string precision;
  std::string name;
  std::string family;
};

// Disconnects the species list's ecological table when the run ends.
class EcoConnection
{
public:
  ~EcoConnection()
  {
    // The flora object is fetched anew and may be gone by now; a connection that failed is not
    // closed.
    if (FLORA* flora = OFLORA(); flora && m_connected)
      flora->EcoDisConnect();
  }
  // Connects the table of the list now in use; whether it has FAMILY.
  bool connect()
  {
    FLORA* flora = OFLORA();
    m_connected = flora && flora->EcoConnect();
    // The test of m_connected also guards the pointer: it is true only when flora is not null.
    return m_connected && flora->EcoHasField("FAMILY");
  }

private:
  bool m_connected = false;
};

// Holds the options by reference, so they must outlive the writer.
class ChecklistWriter
{
public:
  explicit ChecklistWriter(const ChecklistOptions& options) : m_options(options) {}

  void collect(Meter& progress)
  {
    progress.setText("Collecting data...");
    SelectionWalker walker(&progress);
    walker.walk([&](const SelectedReleve& row, const DbEntry&, bool first) {
      // Has to run before the first relevé of a database, since its lookups depend on the list set
      // up here.
      if (first)
        databaseOpened();
      if (seekReleve(row.releveNr))
        addReleve(row.releveNr);
    });
  }

  void write(std::ostream& out, Meter& progress)
  {
    progress.setText("Writing data...");
    sortEntries();
    if (m_options.order == ChecklistOptions::ByFamily && m_familyField && !m_options.releveNumbers)
      writeFamilyList(out);
    else
      writeTable(out);
  }

private:
  void databaseOpened()
  {
    // The same stored number can mean another species in the next database's list, so cached rows
    // must not survive the change.
    m_rows.clear();
    const FLORA* flora = OFLORA();
    const WorkArea* list = flora ? Workspace::instance().area(flora->cAlias) : nullptr;
    m_precisionFlag = list && hasField(*list, "PRECIS_GEN") && hasField(*list, "PRECIS_SPE");
    // Once one database has both precision fields, the whole table gets the column; entries from
    // other lists leave it blank.
    m_anyPrecision = m_anyPrecision || m_precisionFlag;
    m_familyField = m_eco.connect();
  }

  // Misses are cached too, as an empty optional, so an unknown number is sought once per database.
  // The reference stays valid while further rows are added, but not after databaseOpened clears
  // the map.
  const std::optional<ListRow>& lookUp(int number)
  {
    if (const auto known = m_rows.find(number); known != m_rows.end())
      return known->second;
    std::optional<ListRow> found;
    FLORA* flora = OFLORA();
    WorkArea* list = flora ? Workspace::instance().area(flora->cAlias) : nullptr;
    if (list && number > 0 && list->setOrder(kNumberOrder).isOk()) {
      list->seek(numberKey(number));
      if (list->found())
        found = rowOf(*flora, *list, number);
    }
    return m_rows.emplace(number, std::move(found)).first->second;
  }

  // Expects the list to stand on the row of `number`, as lookUp leaves it after a successful seek.
  // Without a VALID_NR field the number counts as its own valid number.
  ListRow rowOf(FLORA& flora, const WorkArea& list, int number) const
  {
    ListRow row;
    row.validNr = hasField(list, "VALID_NR") ? static_cast<int>(list.getDouble("VALID_NR")) : number;
    if (m_precisionFlag)
      row.precision = codepage::oemToAnsi(list.getString("PRECIS_GEN") + "-" + list.getString("PRECIS_SPE"));
    // A filled AUTHOR field is used as the name; otherwise the name is decoded from ABBREVIAT.
    const std::string author = xbase_text::trim(memoOrText(list, "AUTHOR"));
    row.name = author.empty() ? xbase_text::trimRight(codepage::oemToAnsi(flora.DeCode(list.getString("ABBREVIAT"))))
                              : author;
    // The side table's row follows the list's row through the valid number.
    row.family = flora.EcoGetField("FAMILY");
    return row;
  }

  void addReleve(long releveNr)
  {
    std::set<int> met;
    const std::string number = xbase_text::trim(storedField(*Workspace::instance().area("hab"), "RELEVE_NR"));
    forEachSpeciesRow(releveNr, [&](WorkArea& abu) {
      const int species = static_cast<int>(abu.getDouble("SPECIES_NR"));
      const std::optional<ListRow>& row = lookUp(species);
      // Counts a species once per relevé, even when it occurs in several rows or under several
      // numbers. If 120 and 45 both have valid number 45, the second one met is skipped. Species
      // missing from the list are left out.
      if (!row || !met.insert(row->validNr).second)
        return;
      // The size before the push is the index of the new entry: with two entries present, the
      // third gets 2. For a known valid number emplace changes nothing and `at` points to the
      // existing index. Indexes are kept because pointers would break when the vector grows.
      auto [at, added] = m_index.emplace(row->validNr, m_entries.size());
      if (added)
        m_entries.push_back({row->validNr, row->precision, row->name, row->family, {}});
      m_entries[at->second].releves.push_back(number);
    });
  }

  // Reorders m_entries without renewing m_index, so no relevé may be added afterwards. The stable
  // sorts keep entries that compare equal in the order they were first met.
  void sortEntries()
  {
    auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    switch (m_options.order) {
    case ChecklistOptions::ByNumber:
      // Precision codes are compared as text; entries without one are empty and come first.
      if (m_anyPrecision)
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Entry& a, const Entry& b) { return a.precision < b.precision; });
      else
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Entry& a, const Entry& b) { return a.validNr < b.validNr; });
      break;
    case ChecklistOptions::ByFamily:
      std::stable_sort(m_entries.begin(), m_entries.end(), [&](const Entry& a, const Entry& b) {
        return a.family != b.family ? a.family < b.family : byName(a, b);
      });
      break;
    // Any other order value sorts by name.
    default:
      std::stable_sort(m_entries.begin(), m_entries.end(), byName);
    }
  }

  void writeFamilyList(std::ostream& out) const
  {
    for (size_t i = 0; i < m_entries.size(); ++i) {
      // A heading is written when the family changes, which gives one per family only because the
      // entries were sorted by family before.
      if (i == 0 || m_entries[i].family != m_entries[i - 1].family)
        out << codepage::upper(m_entries[i].family) << kEol;
      out << '\t' << m_entries[i].name << kEol;
    }
  }

  void writeTable(std::ostream& out) const
  {
    const bool fixed = m_options.format == ChecklistOptions::FixedLength;
    size_t codeWidth = 0;
    // The precision column is as wide as its longest code, so the names after it line up.
    for (const Entry& e : m_entries)
      codeWidth = std::max(codeWidth, e.precision.size());
    out << "Species no\t" << (m_anyPrecision ? "\t" : "") << "Species name\tFamily" << kEol;
    for (const Entry& e : m_entries) {
      if (fixed) {
        // Without precision codes the number fills columns 1 to 5, the name starts in column 7
        // and, for names up to 60 characters, the family in column 68.
        out << padLeft(number(e.validNr), kNumberWidth) << ' ';
        if (m_anyPrecision)
          out << padRight(e.precision, codeWidth) << ' ';
        out << padRight(e.name, kNameWidth) << ' ' << e.family;
      } else {
        out << e.validNr << '\t';
        if (m_anyPrecision)
          out << e.precision << '\t';
        out << e.name << '\t' << e.family;
      }
      if (m_options.releveNumbers) {
        out << (fixed ? ' ' : '\t');
        // Each number is followed by a semicolon, the last one too: "12;15;".
        for (const std::string& releve : e.releves)
          out << releve << ';';
      }
      out << kEol;
    }
  }

  const ChecklistOptions& m_options;
  EcoConnection m_eco;
  std::unordered_map<int, std::optional<ListRow>> m_rows;  // by stored number, for the list in use
  std::vector<Entry> m_entries;
  std::unordered_map<int, size_t> m_index;  // entry by valid number
  bool m_precisionFlag = false;
  bool m_anyPrecision = false;
  bool m_familyField = false;
};

} // namespace

ChecklistOptions ChecklistOptions::fromInfo(const std::vector<XbValue>& info)
{
  ChecklistOptions o;
  o.folder = option_slots::text(info, 1);
  o.file = xbase_text::trim(option_slots::text(info, 2, o.file));
  o.order = option_slots::number(info, 3, o.order);
  o.format = option_slots::number(info, 4, o.format);
  o.releveNumbers = option_slots::flag(info, 5, o.releveNumbers);
  return o;
}

std::string EXP_CHECKLST(Meter& progress, const ChecklistOptions& options)
{
  ChecklistWriter writer(options);
  writer.collect(progress);
  // Checked before the output is created, so a cancelled run writes no file. An empty result
  // stands for a cancelled run as well as for a file that could not be created or committed.
  if (progress.cancelled())
    return {};
  const std::string path = outputPath(options.folder, options.file);
  const std::unique_ptr<AsideFile> out = createOutput(path);
  if (!out)
    return {};
  writer.write(out->stream(), progress);
  return out->commit() ? path : std::string();
}
