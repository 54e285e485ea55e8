#include "import/imp_kavlo.h"

#include <algorithm>
#include <map>
#include <optional>

#include "databases/table_rebuild.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/extenddbase.h"
#include "import/import_session.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/remarks.h"
#include "species/flora.h"
#include "species/species.h"
#include "species/species_list_table.h"

namespace {

constexpr const char* kLiteHeader = "kvhabita";
constexpr const char* kLiteSpecies = "kvabund";
// The lite edition numbers its own unknown species from here.
constexpr long kFirstUnknown = 10001;
// Fields of kvhabita that are never added (1-based): the lite edition's own bookkeeping.
constexpr size_t kSkippedFields[] = {18, 23};
constexpr size_t kRemarksWidth = 56;

struct LiteSpecies
{
  long number = 0;
  std::string cover;  // as stored
};

std::string tablePath(const std::string& folder, const char* table)
{
  return paths::resolve(paths::withSlash(paths::fromDos(folder)) + table + ".dbf");
}

std::unique_ptr<WorkArea> openSource(const std::string& folder, const char* table, const char* alias)
{
  TableStatus status;
  auto area = WorkArea::open(tablePath(folder, table), alias, {true, true}, status);
  if (!area)
    ui().alert("Unable to open " + codepage::upper(paths::withSlash(folder) + table) + ".DBF");
  return area;
}

// The header fields the lite table brings: from its second on, bar the skipped ones.
std::vector<DbfField> liteFields(const WorkArea& kvhab)
{
  std::vector<DbfField> fields;
  for (size_t i = 1; i < kvhab.fields().size(); ++i)
    if (std::find(std::begin(kSkippedFields), std::end(kSkippedFields), i + 1) == std::end(kSkippedFields))
      fields.push_back(kvhab.fields()[i]);
  return fields;
}

// Every species row of the lite database by relevé, in table order.
std::map<long, std::vector<LiteSpecies>> liteSpecies(WorkArea& kvabu)
{
  std::map<long, std::vector<LiteSpecies>> rows;
  for (kvabu.goTop(); !kvabu.eof(); kvabu.skip())
    rows[static_cast<long>(kvabu.getDouble("RELEVE_NR"))].push_back(
        {static_cast<long>(kvabu.getDouble("SPECIES_NR")), kvabu.getString("COVER_CODE")});
  return rows;
}

// The lite relevé numbers, lowest and highest; nothing for an empty table.
std::optional<std::pair<long, long>> numberSpan(WorkArea& kvhab)
{
  std::optional<std::pair<long, long>> span;
  for (kvhab.goTop(); !kvhab.eof(); kvhab.skip()) {
    const long n = static_cast<long>(kvhab.getDouble(0));
    span = span ? std::make_pair(std::min(span->first, n), std::max(span->second, n)) : std::make_pair(n, n);
  }
  return span;
}

class LiteImport
{
public:
  LiteImport(WorkArea& kvhab, WorkArea& list, long offset) : m_kvhab(kvhab), m_list(list), m_offset(offset) {}
  void releve(const std::vector<LiteSpecies>& species);

private:
  std::optional<PickedSpecies> speciesOf(long liteNumber);
  void copyHeader(long number);

  WorkArea& m_kvhab;
  WorkArea& m_list;
  long m_offset;
  std::map<long, std::optional<PickedSpecies>> m_replacements;
};

std::optional<PickedSpecies> LiteImport::speciesOf(long liteNumber)
{
  if (liteNumber >= kFirstUnknown) {
    auto known = m_replacements.find(liteNumber);
    if (known == m_replacements.end()) {
      SPECIES picker;
      known = m_replacements.emplace(liteNumber, picker.Pick("Replace unknown species code " + std::to_string(liteNumber))).first;
    }
    return known->second;
  }
  // The picker may have left the list in another order.
  m_list.setOrder(kOldNumberOrder);
  m_list.seek(numberKey(static_cast<int>(liteNumber)));
  if (!m_list.found())
    return std::nullopt;
  return PickedSpecies{static_cast<long>(m_list.getDouble("SPECIES_NR")),
                       m_list.fieldIndex("LAYER") >= 0 ? static_cast<int>(m_list.getDouble("LAYER")) : 0, {}};
}

void LiteImport::copyHeader(long number)
{
  ImportSession::appendReleve(number);
  WorkArea& hab = *Workspace::instance().area("hab");
  for (size_t i = 2; i < m_kvhab.fields().size(); ++i) {
    const int to = hab.fieldIndex(m_kvhab.fields()[i].name);
    if (to > 0)
      table_rebuild::copyValue(m_kvhab, static_cast<int>(i), hab, to);
  }
  hab.commit();
}

void LiteImport::releve(const std::vector<LiteSpecies>& species)
{
  const long number = m_offset + static_cast<long>(m_kvhab.getDouble(0));
  copyHeader(number);
  WorkArea& abu = *Workspace::instance().area("abu");
  const bool layers = abu.fieldIndex("LAYER") >= 0;
  std::vector<std::string> notes;
  for (const LiteSpecies& s : species) {
    const std::optional<PickedSpecies> found = speciesOf(s.number);
    if (!found || found->number <= 0) {
      const std::string digits = std::to_string(s.number % 100);
      notes.push_back("Onbekende soort " + std::string(2 - digits.size(), '0') + digits);
      continue;
    }
    ImportSession::appendSpecies(number, found->number, s.cover, found->layer, layers);
  }
  if (notes.empty())
    return;
  std::string remarks = m_kvhab.fieldIndex("REMARKS") >= 0
                            ? xbase_text::trimRight(codepage::oemToAnsi(m_kvhab.getString("REMARKS"))) : std::string();
  remarks += remarks.empty() ? "" : "/ ";
  for (size_t i = 0; i < notes.size(); ++i)
    remarks += (i ? ", " : "") + notes[i];
  WorkArea& hab = *Workspace::instance().area("hab");
  hab.putString("REMARKS", codepage::ansiToOem(remarks.substr(0, kRemarksWidth)));
  hab.commit();
  SAVEREMARKS(number, codepage::OemText::fromAnsi(remarks));
}

// The species list of the run when it maps old species numbers; nullptr,
// after the message, for a list without them.
WorkArea* oldNumberList()
{
  FLORA* flora = OFLORA();
  WorkArea* list = flora ? Workspace::instance().area(flora->cAlias) : nullptr;
  if (list && flora->flags().lOldCode)
    return list;
  ui().alert("The species list " + codepage::upper(flora ? flora->cAlias : std::string()) +
             " holds no old species numbers\r\nThe lite database cannot be imported");
  return nullptr;
}

// The new relevé numbers the lite ones take after `offset`; false, after the message, when they do not fit.
bool numbersFit(WorkArea& kvhab, long offset)
{
  const auto span = numberSpan(kvhab);
  return span && ImportSession::newRelevesFit(offset + span->first, offset + span->second);
}

bool writeReleves(WorkArea& kvhab, const std::map<long, std::vector<LiteSpecies>>& species, Meter& meter)
{
  ImportSession session;
  if (!session.locked()) {
    ui().alert("Unable to lock the database");
    return false;
  }
  const long offset = session.highestReleveNr();
  WorkArea* list = oldNumberList();
  if (!list || !numbersFit(kvhab, offset))
    return false;
  const std::string order = list->order();
  LiteImport lite(kvhab, *list, offset);
  static const std::vector<LiteSpecies> kNone;
  meter.setTotal(static_cast<long>(kvhab.recCount()));
  long done = 0;
  for (kvhab.goTop(); !kvhab.eof() && !meter.cancelled(); kvhab.skip()) {
    const auto rows = species.find(static_cast<long>(kvhab.getDouble(0)));
    lite.releve(rows == species.end() ? kNone : rows->second);
    meter.set(++done);
  }
  list->setOrder(order);
  return true;
}

} // namespace

namespace kavlo {

std::function<void()>& dialog()
{
  static std::function<void()> installed;
  return installed;
}

bool sourceComplete(const std::string& folder)
{
  const std::string shown = codepage::upper(paths::withSlash(folder));
  if (!paths::isFile(tablePath(folder, kLiteHeader))) {
    ui().alert(shown + "KVHABITA.DBF not found");
    return false;
  }
  if (!paths::isFile(tablePath(folder, kLiteSpecies))) {
    ui().alert(shown + "KVABUND.DBF not found");
    return false;
  }
  return true;
}

bool importFrom(const std::string& folder, Meter& meter)
{
  // Both tables are read, and what would refuse the import is checked,
  // before anything changes; the species rows are held from here on.
  std::vector<DbfField> fields;
  std::map<long, std::vector<LiteSpecies>> species;
  {
    auto kvhab = openSource(folder, kLiteHeader, "kvhab");
    auto kvabu = kvhab ? openSource(folder, kLiteSpecies, "kvabu") : nullptr;
    if (!kvabu || !oldNumberList() || !numbersFit(*kvhab, ImportSession::highestInDatabase()))
      return false;
    fields = liteFields(*kvhab);
    species = liteSpecies(*kvabu);
  }
  // Fields are added while no source table is open and before any lock is taken.
  if (!addMissingFields(fields))
    return false;
  auto kvhab = openSource(folder, kLiteHeader, "kvhab");
  if (!kvhab)
    return false;
  const bool written = writeReleves(*kvhab, species, meter);
  ImportSession::showReleve();
  return written;
}

} // namespace kavlo

void IMP_KAVLO()
{
  if (kavlo::dialog())
    kavlo::dialog()();
}
