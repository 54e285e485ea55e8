/*
 * Runs the batch check over the header table hab and the species table abu. CHECKLMF_ makes sure
 * that the log, both tables and the layout are there; then an LmfRun walks the headers and checks
 * one relevé at a time. For each relevé the species are read before the header, because the header
 * checks compare fields with the layers, groups and cover sum found there. Copies of the headers
 * are kept for the distance and quadrat passes, which follow a finished walk. Relevés corrected on
 * the way are gathered in m_corrected and handed to TADMIN at the end.
 */
#include "analysis/checklmf.h"

#include <algorithm>
#include <cstdio>

#include "analysis/checklmf_run.h"
#include "analysis/list_names.h"
#include "databases/tadmin.h"
#include "foundation/settings/access.h"
#include "foundation/dictionary/dictionary_validators.h"
#include "foundation/log/errors.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/browse.h"
#include "releves/header_field.h"
#include "releves/header_walk.h"
#include "releves/releve_species.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

const CoverScaleList& coverScales()
{
  // The empty fallback is static because the function returns a reference, which must outlive the
  // call.
  static const CoverScaleList kNone;
  const GLOBAL* g = OGLOBAL();
  return g ? g->aCoverScales : kNone;
}

// A reference table of the default dictionary's folder, read-only; nullptr when missing.
std::unique_ptr<WorkArea> openReference(const std::string& name)
{
  const GLOBAL* g = OGLOBAL();
  if (!g)
    return nullptr;
  const std::string path = g->DictFolder() + name + ".dbf";
  if (!paths::exists(path))
    return nullptr;
  TableStatus status;
  return WorkArea::open(path, "lmf_" + name, {true, true}, status);
}

struct SpeciesRecordAt
{
  uint32_t recno;
  int species;
  int layer;
  std::string code;
};

} // namespace

std::function<std::string(double x, double y)>& lmfGridCode()
{
  // Created on the first call; the returned reference lets the start-up code assign the function
  // and the geography check test whether one is there.
  static std::function<std::string(double, double)> code;
  return code;
}

std::optional<std::pair<double, double>> plotSizeRange(const std::string& plotType)
{
  static const std::map<std::string, std::pair<double, double>> kRanges = {
      {"OG", {4, 100}}, {"DU", {4, 100}}, {"MR", {5, 100}},  {"HD", {5, 100}},
      {"KW", {5, 100}}, {"LB", {50, 625}}, {"NB", {50, 625}}, {"AG", {5, 250}}};
  // The code is compared without its padding, but upper and lower case count: "og" finds no range.
  const auto it = kRanges.find(xbase_text::trim(plotType));
  return it == kRanges.end() ? std::nullopt : std::optional<std::pair<double, double>>(it->second);
}

bool CHECKOPP(double area, const std::string& plotType)
{
  const auto range = plotSizeRange(plotType);
  // Both ends belong to the range: for OG an area of 4 or 100 fits and 3.99 does not.
  return !range || (area >= range->first && area <= range->second);
}

int DAYINYEAR(const std::string& date)
{
  // The test comes first because the month is used as an index into kBefore below.
  if (!VALIDDATE(date))
    return 0;
  static const int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const int year = std::atoi(date.substr(0, 4).c_str());
  const int month = std::atoi(date.substr(4, 2).c_str());
  const int day = std::atoi(date.substr(6, 2).c_str());
  // For 20000301 this is 59 + 1 + 1 = 61, the last 1 being the leap day.
  return kBefore[month - 1] + day + (month > 2 && LEAPYEAR(year) ? 1 : 0);
}

std::vector<XbValue> GETHABDATA()
{
  // Element 0 is there from the start, so that an index equals a field number; without hab it is
  // the whole result.
  std::vector<XbValue> values(1);
  WorkArea* hab = Workspace::instance().area("hab");
  if (!hab)
    return values;
  for (int n = 1; n <= static_cast<int>(hab->fields().size()); ++n)
    values.push_back(HeaderField::of(*hab, n).value(*hab));
  return values;
}

bool CHECKLMF_(Meter& progress, const LmfCheckOptions& options)
{
  ERRORS* log = OERRORS();
  // LmfRun uses both work areas without testing them, so they must be open before it is built.
  if (!log || !Workspace::instance().area("hab") || !Workspace::instance().area("abu") || !LMFVERSION())
    return false;
  LmfRun run(options, *log);
  return run.run(progress);
}

LmfRun::LmfRun(const LmfCheckOptions& options, ERRORS& log)
    : m_options(options), m_log(log), m_flora(OFLORA()), m_scale(coverScales())
{
  Workspace& ws = Workspace::instance();
  m_hab = ws.area("hab");
  m_abu = ws.area("abu");
  const ACCESS* access = OACCESS();
  const GLOBAL* g = OGLOBAL();
  // The right is judged by the first entry of aDbfSels; without access object, settings or entries
  // there is none, and findings are reported instead of corrected.
  m_editRight = access && g && !g->aDbfSels.empty() && access->AllowEdit(g->aDbfSels.front().name, g->aDbfSels.front().area);
}

bool LmfRun::run(Meter& progress)
{
  if (m_options.geography)
    loadGeography();
  if (m_options.header)
    loadPlotTypes();
  m_abu->clearScope();
  m_log.Open();
  // Remembered so that hab stands on the same record again when the check is over.
  const uint32_t current = m_hab->recno();
  const bool finished = walkHeader(*m_hab, progress, [this] {
    // Years are compared as text, which orders years of four digits correctly. An empty DATE sorts
    // below a given first year, so such a relevé is left out.
    if (m_options.firstYear.empty() || text("DATE").substr(0, 4) >= m_options.firstYear)
      checkReleve();
  });
  // Both passes compare relevés from the whole walk, so a stopped walk skips them; corrections
  // made until then are still passed on below.
  if (finished) {
    if (m_options.distances)
      distancePass();
    if (m_options.quadrats)
      quadratPass();
  }
  if (TADMIN* admin = OADMIN(); admin && admin->lOpen && !m_corrected.empty())
    admin->UpdateMany(std::vector<long>(m_corrected.begin(), m_corrected.end()));
  m_hab->goTo(current);
  m_log.Close();
  if (BROWSE* browse = OBROWSE())
    browse->RefreshAbu();
  return finished;
}

// Reads the grid keys and their region codes into memory. m_geography is set only after a table
// with both fields has been read, and the region checks depend on it.
void LmfRun::loadGeography()
{
  // The table of 6-character grid keys when there is one, else that of 4.
  std::unique_ptr<WorkArea> table = openReference("geocont_");
  if (!table)
    table = openReference("geocontr");
  if (!table || table->fieldIndex("BLOK") < 0 || table->fieldIndex("FGR") < 0)
    return;
  // Lookups cut their key to this length, so that they work with either table.
  m_gridKeyLength = static_cast<size_t>(table->fields()[static_cast<size_t>(table->fieldIndex("BLOK"))].length);
  for (table->goTop(); !table->eof(); table->skip())
    m_regions.emplace(xbase_text::trim(table->getString("BLOK")), xbase_text::trim(table->getString("FGR")));
  table->close();
  m_geography = true;
}

void LmfRun::loadPlotTypes()
{
  std::unique_ptr<WorkArea> table = openReference("ipi_bt");
  if (!table || table->fieldIndex("IPI_CODE") < 0 || table->fieldIndex("BEGR_TYPE") < 0)
    return;
  for (table->goTop(); !table->eof(); table->skip())
    m_plotTypes.insert(xbase_text::trim(table->getString("IPI_CODE")) + "|" +
                       xbase_text::trim(table->getString("BEGR_TYPE")));
  table->close();
  m_plotTypeTable = true;
}

void LmfRun::checkReleve()
{
  // The key, the ended flag and the cover scale are state that the checks below and write() read,
  // so they are set first for each relevé.
  m_releveKey = ReleveSpecies::key(static_cast<long>(m_hab->getDouble("RELEVE_NR")));
  m_ended = number("EINDE") > 0;
  m_scale.Set(ReleveSpecies::coverScaleOf(*m_hab));
  LmfSpeciesFacts facts;
  // The species are read for the header option as well, because headerPass needs the facts.
  if (m_options.species || m_options.header)
    facts = speciesPass();
  if (m_options.header)
    headerPass(facts);
  if (m_options.geography && m_geography)
    geographyCheck();
  // Kept last, so that the copy holds the fields as headerPass and geographyCheck may have
  // corrected them.
  if (m_options.distances || m_options.quadrats)
    keepWorkRecord();
}

LmfSpeciesFacts LmfRun::speciesPass()
{
  LmfSpeciesFacts facts;
  const long releve = static_cast<long>(m_hab->getDouble("RELEVE_NR"));
  // The records are collected before any is changed, so that edits and jumps to single records do
  // not disturb the walk along the order.
  std::vector<SpeciesRecordAt> records;
  m_abu->setOrder("releve_nr");
  for (m_abu->seek(ReleveSpecies::key(releve)); m_abu->found() && !m_abu->eof(); m_abu->skip()) {
    // The order groups the records by relevé, so the first other number ends the run.
    if (static_cast<long>(m_abu->getDouble("RELEVE_NR")) != releve)
      break;
    records.push_back({m_abu->recno(), static_cast<int>(m_abu->getDouble("SPECIES_NR")),
                       static_cast<int>(m_abu->getDouble("LAYER")), m_abu->getString("COVER_CODE")});
  }
  const bool ordinaryScale = !m_scale.lNumb();
  std::string previousKey;
  for (SpeciesRecordAt& r : records) {
    // Leading blanks of a code are dropped; the bytes of a count scale may start with one.
    if (m_options.species && ordinaryScale && !r.code.empty() && r.code[0] == ' ' && !xbase_text::trim(r.code).empty() &&
        mayCorrect()) {
      m_abu->goTo(r.recno);
      // NETLOCK is given no area, so abu is selected before the lock.
      Workspace::instance().select("abu");
      if (NETLOCK(1)) {
        // The collected copy changes too, so that the checks below judge the corrected code.
        r.code = xbase_text::trimLeft(r.code);
        m_abu->putString("COVER_CODE", r.code);
        m_abu->commit();
        m_abu->unlock();
        m_corrected.insert(releve);
      }
    }
    ++facts.records;
    facts.distinct.insert(r.species);
    // A layer outside 0 to 9 sets the flag at the nearer end, 12 that of layer 9, which keeps the
    // index in range.
    facts.layers[static_cast<size_t>(std::clamp(r.layer, 0, 9))] = true;
    const int group = m_flora ? m_flora->GroupNr(r.species) : 0;
    if (group >= 1 && group <= 10)
      facts.groups[static_cast<size_t>(group)] = true;
    const std::string code = xbase_text::trim(r.code);
    // Codes of a count scale are not tested, and Code2Num gets them untrimmed, since a blank there
    // may be data.
    const bool validCode = ordinaryScale ? m_scale.Valid(code) : true;
    if (validCode)
      facts.coverSum += m_scale.Code2Num(ordinaryScale ? code : r.code);
    const std::string name = speciesName(r.species);
    // The key is compared with the previous record's only, so this relies on equal combinations
    // standing next to each other.
    const std::string key = numberKey(r.species) + std::to_string(r.layer);
    if (m_options.species && key == previousKey)
      write(1, 'F', "Fout: Combinatie '" + name + "' met laag '" + std::to_string(r.layer) + "' is niet uniek");
    previousKey = key;
    if (r.layer == 2 || r.layer == 3 || r.layer == 5 || r.layer == 7 || r.layer == 8)
      write(2, 'F', "Fout: Vegetatielaag " + std::to_string(r.layer) + " bij '" + name + "' niet geldig");
    if (r.layer == 0)
      write(3, 'F', "Fout: Vegetatielaag bij '" + name + "' niet ingevuld");
    if (m_options.species && !speciesKnown(r.species))
      write(4, 'F', "Fout: Onbekend soortnummer '" + std::to_string(r.species) + "'");
    if (m_options.species && !validCode)
      write(5, 'F', "Fout: Onbekende bedekkingscode '" + codepage::oemToAnsi(code) + "' bij '" + name + "'");
  }
  if (m_ended && facts.records > 0)
    write(6, 'F', "Fout: Opname is beeindigd en mag dus geen soorten bevatten");
  // Synonyms are replaced after the loop, so the messages above and the facts refer to the species
  // as recorded.
  std::vector<uint32_t> recnos;
  for (const SpeciesRecordAt& r : records)
    recnos.push_back(r.recno);
  replaceSynonyms(recnos);
  if (m_options.species && !m_ended && facts.records == 0)
    write(7, 'W', "Waarschuwing: Opname bevat geen soorten");
  return facts;
}

// Every synonym among the relevé's records becomes its valid species, unless
// the relevé already has that species in the same layer: then the record
// stays and the doubled combination is reported.
void LmfRun::replaceSynonyms(const std::vector<uint32_t>& records)
{
  if (!m_flora || !mayCorrect())
    return;
  // All combinations are known before the first replacement, so a valid species that comes later
  // among the records is noticed too.
  std::set<std::string> keys;
  for (uint32_t recno : records) {
    m_abu->goTo(recno);
    keys.insert(numberKey(static_cast<int>(m_abu->getDouble("SPECIES_NR"))) + std::to_string(static_cast<int>(m_abu->getDouble("LAYER"))));
  }
  for (uint32_t recno : records) {
    m_abu->goTo(recno);
    const int species = static_cast<int>(m_abu->getDouble("SPECIES_NR"));
    const int layer = static_cast<int>(m_abu->getDouble("LAYER"));
    int valid = species;
    // IsSynonym is handed the copy to change; a record is left alone when no other, positive
    // number comes back.
    if (!m_flora->IsSynonym(valid) || valid <= 0 || valid == species)
      continue;
    const std::string key = numberKey(valid) + std::to_string(layer);
    if (keys.count(key)) {
      write(1, 'F', "Fout: Combinatie '" + speciesName(valid) + "' met laag '" + std::to_string(layer) + "' is niet uniek");
      continue;
    }
    Workspace::instance().select("abu");
    m_abu->goTo(recno);
    if (!NETLOCK(1))
      continue;
    m_abu->putDouble("SPECIES_NR", valid);
    m_abu->commit();
    m_abu->unlock();
    // Of two synonyms of one species in the same layer the first is replaced; the second then
    // finds this key and is reported.
    keys.insert(key);
    m_corrected.insert(static_cast<long>(m_hab->getDouble("RELEVE_NR")));
  }
}

bool LmfRun::wanted(char level) const
{
  // Level A is written whatever the options say.
  return level == 'A' || (level == 'F' && m_options.errors) || (level == 'W' && m_options.warnings);
}

void LmfRun::write(int number, char level, const std::string& message)
{
  if (wanted(level))
    m_log.Write(m_releveKey, codepage::ansiToOem(message), text("PQ_NR"), text("DATE"), number);
}

void LmfRun::writeFor(const LmfWorkRecord& r, int number, char level, const std::string& message)
{
  // Work records hold ANSI text, so the quadrat number goes back to OEM here, whereas write()
  // passes it as stored in hab.
  if (wanted(level))
    m_log.Write(ReleveSpecies::key(r.releveNr), codepage::ansiToOem(message), codepage::ansiToOem(r.pq), r.date, number);
}

std::string LmfRun::text(const char* field) const
{
  // A field the table lacks reads as empty, so callers need no test of their own.
  return m_hab->fieldIndex(field) >= 0 ? xbase_text::trim(m_hab->getString(field)) : std::string();
}

double LmfRun::number(const char* field) const
{
  const int index = m_hab->fieldIndex(field);
  if (index < 0)
    return 0;
  const char type = m_hab->fields()[static_cast<size_t>(index)].type;
  // A field that is not numeric is read through the number in its text; a missing one has already
  // counted as 0.
  return type == 'N' || type == 'F' ? m_hab->getDouble(index) : xbase_text::val(m_hab->getString(index));
}

bool LmfRun::correct(const char* field, const std::string& value)
{
  // False means that nothing was written, be it for want of the right, the field or the lock, so
  // that a caller can report the finding instead.
  if (!mayCorrect() || m_hab->fieldIndex(field) < 0)
    return false;
  Workspace::instance().select("hab");
  if (!NETLOCK(1))
    return false;
  m_hab->putString(field, value);
  m_hab->commit();
  m_hab->unlock();
  m_corrected.insert(static_cast<long>(m_hab->getDouble("RELEVE_NR")));
  return true;
}

bool LmfRun::speciesKnown(int species) const { return m_flora && inList(*m_flora, species); }

// The list's name, or the number for a species the list lacks.
std::string LmfRun::speciesName(int species) const
{
  const std::string name = m_flora ? listName(*m_flora, species) : std::string();
  return name.empty() ? std::to_string(species) : name;
}
