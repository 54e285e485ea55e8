/*
 * Finds for each source relevé the four most similar others and keeps them as text in a temporary
 * results table. Dialog creates that table and must succeed before Calculate, which compares
 * either within the open database or against a second one. Both ways write a row with startRow,
 * offer candidates through consider and finish with storeRow; an index then puts the best rows
 * first. The cover scale m_cover is shared, so it is set anew before a relevé's species are read.
 * Close removes the results and puts the open tables back.
 */
#include "analysis/tcompare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

#include "analysis/compare_vector.h"
#include "releves/releve_species.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/settings/temp_folder.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "species/flora.h"

namespace {

// May be null: Dialog then only prepares the results table and shows nothing.
CompareView* g_view = nullptr;

const char* const kResultsAlias = "index";
const char* const kResultsTag = "index";
const char* const kNotCompared = "Not compared";
constexpr int kSlotWidth = 13;    // "nnnnnn (s.sss)"
constexpr int kResultWidth = 14;  // the INDEXn fields
// Comparisons between two polls of the Stop button and two meter updates.
constexpr long kPollEvery = 1024;

// Long enough for similarityOf to cut five blanks from it. Blanks sort below digits, so free slots
// fall behind every real result.
const std::string kEmptySlot(kSlotWidth, ' ');
const char* const kSecondAliases[] = {"_hab", "_abu", "_rem", "_admin01"};

// Relies on a key of six characters: the blank and the bracket take positions 6 and 7, so
// positions 8 to 12 hold a text such as "0.563". With this fixed width, comparing texts orders the
// numbers.
std::string similarityOf(const std::string& slot) { return slot.size() > 8 ? slot.substr(8, 5) : std::string(); }

} // namespace

CompareView* compareView() { return g_view; }

namespace {
// A table that is not open gives an empty vector, which the runs treat like a relevé without
// species.
CompareVector speciesData(const char* alias, TCOVER& cover, long releveNr, int method, bool layers)
{
  WorkArea* abu = Workspace::instance().area(alias);
  return abu ? CompareVector::read(*abu, releveNr, cover, method, layers) : CompareVector();
}
} // namespace

// The caller must have set oCover to the scale of this relevé, or its codes are read by the scale
// of another.
CompareVector GETSPECIESDATA(TCOVER& oCover, long releveNr, int method, bool layers)
{
  return speciesData("abu", oCover, releveNr, method, layers);
}

CompareVector GETSPECIESDATA_(TCOVER& oCover, long releveNr, int method, bool layers)
{
  return speciesData("_abu", oCover, releveNr, method, layers);
}
void setCompareView(CompareView* view) { g_view = view; }

TCOMPARE::TCOMPARE(const DbEntry& aDatabase, const CoverScaleList& scales) : aDbase(aDatabase), m_cover(scales)
{
  // The base name without extension; ".dbf" and ".cdx" are added where the files are used.
  cFile = paths::withSlash(workTempFolder()) + "index";
  const GLOBAL* g = OGLOBAL();
  if (g && !g->aDbfSels.empty()) {
    openName = g->aDbfSels.front().name;
    // Both folders get a closing slash first, so that the same folder written with and without one
    // is not taken for a second database.
    lDifferent = paths::withSlash(g->aDbfSels.front().folder) != paths::withSlash(aDatabase.folder);
  }
  // The positions at construction are the ones Calculate and Close go back to, not those at the
  // time of the call.
  if (WorkArea* hab = Workspace::instance().area("hab"))
    nRecHab = hab->recno();
  if (WorkArea* abu = Workspace::instance().area("abu"))
    nRecAbu = abu->recno();
  clearIndex();
}

TCOMPARE::~TCOMPARE() { closeSecond(); }

std::string TCOMPARE::resultText(const std::string& key, double similarity)
{
  char text[32];
  // Str() rounds halves away from zero: 0.5625 shows as 0.563.
  std::snprintf(text, sizeof text, "%5.3f", std::round(similarity * 1000) / 1000);
  return key + " (" + text + ")";
}

void TCOMPARE::clearIndex()
{
  // The slots hold the four best and, last, a work slot. The limit -1 lets even a similarity of 0
  // in while fewer than four results are held.
  aIndex.fill(kEmptySlot);
  m_fourth = -1;
}

bool TCOMPARE::beatsFourth(double similarity) const
{
  // Ties keep the earlier result.
  return std::round(similarity * 1000) / 1000 > m_fourth;
}

void TCOMPARE::consider(long target, double similarity)
{
  // Most comparisons do not beat the fourth best: the key text is not built for them.
  if (beatsFourth(similarity))
    Index(ReleveSpecies::key(target), similarity);
}

void TCOMPARE::Index(const std::string& cTargetKey, double similarity)
{
  if (!beatsFourth(similarity))
    return;
  // The newcomer overwrites the work slot, and the sort moves it up. With 0.900, 0.800, 0.700 and
  // 0.600 held, 0.750 comes third, 0.600 drops into the work slot and the limit becomes 0.700. The
  // stable sort keeps an earlier result ahead of an equal newcomer.
  aIndex[4] = resultText(cTargetKey, similarity);
  std::stable_sort(aIndex.begin(), aIndex.end(),
                   [](const std::string& a, const std::string& b) { return similarityOf(a) > similarityOf(b); });
  // Until four results are held the limit stays at -1; std::stod would throw on the blanks of a
  // free slot.
  if (aIndex[3] != kEmptySlot)
    m_fourth = std::stod(similarityOf(aIndex[3]));
}

bool TCOMPARE::openResults()
{
  // The table of an earlier dialog is closed and its index removed before the file is created
  // again under the same name.
  Workspace::instance().close(kResultsAlias);
  std::remove((cFile + ".cdx").c_str());
  std::vector<DbfField> fields{{"RELEVE", 'C', 6, 0}};
  for (int i = 1; i <= 4; ++i)
    fields.push_back({"INDEX" + std::to_string(i), 'C', kResultWidth, 0});
  TableStatus status;
  if (!WorkArea::create(cFile + ".dbf", fields) ||
      !Workspace::instance().open(cFile + ".dbf", kResultsAlias, {false, false}, status))
    return false;
  return true;
}

bool TCOMPARE::Dialog()
{
  if (!openResults()) {
    ui().alert("Unable to open " + codepage::upper(cFile));
    return false;
  }
  if (g_view)
    g_view->show(*this);
  return true;
}

// Leaves the table at its end; Calculate moves the header table back afterwards. Without a DATE
// field every year is blank, so the same-year condition then lets all pairs within that table
// pass.
std::vector<TCOMPARE::Releve> TCOMPARE::relevesOf(WorkArea& hab)
{
  std::vector<Releve> releves;
  const int dateField = hab.fieldIndex("DATE");
  const WorkArea::ReadRun run(hab);
  for (hab.goTop(); !hab.eof(); hab.skip()) {
    const std::string date = dateField < 0 ? std::string() : hab.getString(dateField);
    releves.push_back({static_cast<long>(hab.getDouble("RELEVE_NR")), ReleveSpecies::coverScaleOf(hab),
                       date.substr(0, 4)});
  }
  return releves;
}

bool TCOMPARE::qualifies(const Releve& source, const Releve& target) const
{
  return !lYear || target.year == source.year;
}

bool TCOMPARE::openSecond()
{
  closeSecond();
  std::string message;
  // A failed opening may have opened some of the tables, so the whole group is closed before the
  // alert.
  if (!OPENSECOND(aDbase.folder, true, true, message)) {
    closeSecond();
    ui().alert("Unable to open database " + codepage::upper(aDbase.name) + "\n" + message);
    return false;
  }
  m_secondOpen = true;
  return true;
}

void TCOMPARE::closeSecond()
{
  for (const char* alias : kSecondAliases)
    Workspace::instance().close(alias);
  m_secondOpen = false;
}

// One comparison done: the meter moves and Stop is polled now and then.
bool TCOMPARE::step(Meter* meter, long& done)
{
  // Between polls the answer is just the current stop flag. False ends only the inner loop of the
  // caller; the outer loop sees lEnd itself and ends the run.
  if (++done % kPollEvery != 0)
    return !lEnd;
  ui().processEvents();
  if (meter) {
    meter->set(done);
    lEnd = lEnd || meter->cancelled();
  }
  return !lEnd;
}

void TCOMPARE::storeRow(WorkArea& results)
{
  // Without any result the row keeps its "Not compared". A row cut short by Stop is stored with
  // the best found so far.
  if (aIndex[0] == kEmptySlot)
    return;
  for (int i = 0; i < 4; ++i)
    results.putString("INDEX" + std::to_string(i + 1), aIndex[i]);
  results.commit();
}

bool TCOMPARE::runOther(WorkArea& results, Meter* meter)
{
  // The tables are used unchecked: Calculate has to find the header table and open the second
  // database first.
  WorkArea& hab = *Workspace::instance().area("hab");
  WorkArea& targetHab = *Workspace::instance().area("_hab");
  const std::vector<Releve> sources = relevesOf(hab);
  targetHab.setOrder("");
  const std::vector<Releve> targets = relevesOf(targetHab);
  if (meter)
    meter->setTotal(static_cast<long>(sources.size() * targets.size()));
  // The species tables are read in runs; the targets' vectors once, packed together.
  std::optional<WorkArea::ReadRun> sourceRun, targetRun;
  if (WorkArea* abu = Workspace::instance().area("abu"))
    sourceRun.emplace(*abu);
  if (WorkArea* abu = Workspace::instance().area("_abu"))
    targetRun.emplace(*abu);
  CompareVectors vectors;
  // Every target is added, even an empty one, because position t in `vectors` must be position t
  // in `targets`.
  for (const Releve& r : targets) {
    m_cover.Set(r.scale);
    vectors.add(GETSPECIESDATA_(m_cover, r.number, nMethod, lLayers));
  }
  long done = 0;
  for (const Releve& source : sources) {
    if (lEnd || (meter && meter->cancelled()))
      break;
    startRow(results, source.number);
    // The scale still stands at the last target or the previous source.
    m_cover.Set(source.scale);
    const CompareVector a = GETSPECIESDATA(m_cover, source.number, nMethod, lLayers);
    vectors.setSource(a);
    for (size_t t = 0; t < targets.size() && !a.empty(); ++t) {
      if (!step(meter, done))
        break;
      if (qualifies(source, targets[t]) && !vectors.empty(t))
        consider(targets[t].number, vectors.similarityToSource(t));
    }
    // Comparisons skipped for an empty source still count, so that the meter can reach its total.
    if (a.empty())
      done += static_cast<long>(targets.size());
    storeRow(results);
  }
  return true;
}

// Compares each pair once, a relevé with those after it: four relevés make 3 + 2 + 1 = 6
// comparisons. A row therefore names only later relevés, and the last relevé gets no row of its
// own.
bool TCOMPARE::runWithin(WorkArea& results, Meter* meter)
{
  WorkArea& hab = *Workspace::instance().area("hab");
  const std::vector<Releve> releves = relevesOf(hab);
  const long n = static_cast<long>(releves.size());
  if (meter)
    meter->setTotal(Faculty(n));
  // The same vectors are held twice in the same order: `read` supplies the source, `vectors` the
  // targets.
  std::vector<CompareVector> read;
  CompareVectors vectors;
  {
    const WorkArea::ReadRun run(*Workspace::instance().area("abu"));
    for (const Releve& r : releves) {
      m_cover.Set(r.scale);
      read.push_back(GETSPECIESDATA(m_cover, r.number, nMethod, lLayers));
      vectors.add(read.back());
    }
  }
  long done = 0;
  for (long s = 0; s + 1 < n && !lEnd; ++s) {
    if (meter && meter->cancelled())
      break;
    startRow(results, releves[s].number);
    const bool empty = read[s].empty();
    vectors.setSource(read[s]);
    for (long t = s + 1; t < n && !empty; ++t) {
      if (!step(meter, done))
        break;
      if (qualifies(releves[s], releves[t]) && !vectors.empty(static_cast<size_t>(t)))
        consider(releves[t].number, vectors.similarityToSource(static_cast<size_t>(t)));
    }
    // With n = 5 and s = 1 the skipped comparisons are those with 2, 3 and 4: 5 - 1 - 1 = 3.
    if (empty)
      done += n - s - 1;
    storeRow(results);
  }
  return true;
}

// A new results row for a source relevé, "Not compared" until its comparisons are done.
void TCOMPARE::startRow(WorkArea& results, long source)
{
  // Without this the best results of the previous source would compete with those of the new one.
  clearIndex();
  results.appendBlank();
  results.putString("RELEVE", ReleveSpecies::key(source));
  results.putString("INDEX1", kNotCompared);
  results.commit();
}

// False means that a table is missing or the second database did not open. A stopped run returns
// true and leaves the rows made so far.
bool TCOMPARE::Calculate(Meter* oMeter)
{
  WorkArea* results = Workspace::instance().area(kResultsAlias);
  WorkArea* hab = Workspace::instance().area("hab");
  WorkArea* abu = Workspace::instance().area("abu");
  if (!results || !hab || !abu)
    return false;
  // A Stop in an earlier run would otherwise end this one at once.
  lEnd = false;
  results->closeIndexes();
  std::remove((cFile + ".cdx").c_str());
  results->zap();
  results->setOrder("");
  // The species table may be limited to the current relevé, as Close leaves it, which would hide
  // the species of all others.
  abu->clearScope();
  if (lDifferent && !openSecond())
    return false;
  if (lDifferent)
    runOther(*results, oMeter);
  else
    runWithin(*results, oMeter);
  // Afterwards (after Stop too): the records as they were, the best results first.
  hab->goTo(nRecHab);
  abu->goTo(nRecAbu);
  CdxTagDef def;
  def.name = kResultsTag;
  // All five characters of the similarity: four would leave 0.780 and 0.785 unordered.
  def.keyExpr = "substr(index->index1, 9, 5)";
  def.keyLength = 5;
  def.descending = true;
  // Rows still "Not compared" get a blank key, so they follow every compared row.
  results->createTag(cFile + ".cdx", def, [](WorkArea& a) {
    // Only the start is compared, so blanks that pad the field do not matter. Offset 8 here is
    // position 9 in the key expression, which counts from 1.
    const std::string first = a.getString("INDEX1");
    return cdxCharKey(first.rfind(kNotCompared, 0) == 0 ? std::string() : first.substr(8, 5), 5);
  });
  results->setOrder(kResultsTag);
  results->goTop();
  if (oMeter)
    oMeter->set(0);
  return true;
}

std::vector<std::string> TCOMPARE::resultLines()
{
  std::vector<std::string> lines;
  WorkArea* results = Workspace::instance().area(kResultsAlias);
  if (!results)
    return lines;
  // The current record is kept and restored, so listing the results does not move a browse over
  // them.
  const uint32_t at = results->recno();
  for (results->goTop(); !results->eof(); results->skip()) {
    std::string line = results->getString("RELEVE") + " -> ";
    for (int i = 1; i <= 4; ++i)
      line += results->getString("INDEX" + std::to_string(i)) + " ";
    lines.push_back(line);
  }
  results->goTo(at);
  return lines;
}

// Binary mode writes the line ends exactly as given. The stream is closed before it is tested, so
// a failure while flushing the last data also gives false.
bool TCOMPARE::Save(const std::string& path)
{
  WaitCursor wait;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const std::string& line : resultLines())
    out << line << "\r\n";
  out.close();
  return static_cast<bool>(out);
}

// The row counts from 0 in the displayed order, while key positions count from 1. The results
// table stays on the row found. A column outside 1 to 4 gives the source alone.
std::pair<std::string, std::string> TCOMPARE::cellReleves(long row, int column)
{
  WorkArea* results = Workspace::instance().area(kResultsAlias);
  if (!results || row < 0 || !results->goToKeyPosition(static_cast<uint32_t>(row) + 1) || results->eof())
    return {};
  const std::string source = xbase_text::trim(results->getString("RELEVE"));
  if (column < 1 || column > 4)
    return {source, {}};
  const std::string cell = results->getString("INDEX" + std::to_string(column));
  // "Not compared" names no relevé.
  const std::string target = xbase_text::trim(cell.substr(0, 6));
  // A free slot is blank, and "Not compared" cuts to "Not co", whose value is 0; both give the
  // source without a target.
  if (target.empty() || xbase_text::val(target) <= 0)
    return {source, {}};
  return {source, target};
}

std::vector<std::string> TCOMPARE::LoadReleve(long releveNr, bool target)
{
  std::vector<std::string> lines;
  // Targets come from the second database only while it is open; within one database both sides
  // use the same tables.
  const bool second = target && lDifferent && m_secondOpen;
  WorkArea* hab = Workspace::instance().area(second ? "_hab" : "hab");
  WorkArea* abu = Workspace::instance().area(second ? "_abu" : "abu");
  if (!hab || !abu)
    return lines;
  // The relevé's own scale shows its codes.
  const uint32_t at = hab->recno();
  const std::string order = hab->order();
  // The seek needs the order by relevé number. The former order and then the record are put back,
  // so the header table ends where it was.
  hab->setOrder("releve_nr");
  hab->seek(ReleveSpecies::key(releveNr));
  m_cover.Set(hab->found() ? ReleveSpecies::coverScaleOf(*hab) : std::string());
  hab->setOrder(order);
  hab->goTo(at);
  const uint32_t abuAt = abu->recno();
  // The scope could hide the wanted relevé. It is not set again here; Close does that.
  abu->clearScope();
  FLORA* flora = OFLORA();
  for (const SpeciesRecord& r : ReleveSpecies::read(*abu, releveNr, m_cover)) {
    std::string name = flora ? xbase_text::trim(flora->GetSpeciesName(r.species)) : std::string();
    // A name equal to the number counts as no name, so species 1234 then shows as "1234: code
    // unknown".
    if (name.empty() || name == std::to_string(r.species))
      name = std::to_string(r.species) + ": code unknown";
    lines.push_back(name + "\t" + xbase_text::trim(m_cover.RestCode(r.code)));
  }
  if (!second)
    abu->goTo(abuAt);
  return lines;
}

void TCOMPARE::Close()
{
  if (lDifferent)
    closeSecond();
  // The table is closed before its files are removed, since Windows refuses to delete a file that
  // is still open in the usual way.
  Workspace::instance().close(kResultsAlias);
  std::remove((cFile + ".dbf").c_str());
  std::remove((cFile + ".cdx").c_str());
  WorkArea* hab = Workspace::instance().area("hab");
  WorkArea* abu = Workspace::instance().area("abu");
  if (!hab || !abu)
    return;
  hab->goTo(nRecHab);
  abu->goTo(nRecAbu);
  // The species table follows the current relevé again.
  const std::string key = ReleveSpecies::key(static_cast<long>(hab->getDouble("RELEVE_NR")));
  abu->setScope(key, key);
}
