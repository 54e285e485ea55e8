// Speed of the table engine on a species table of 2,000,000 records for 100,000 relevés, and of updates that keep two tags, exclusive and shared.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench_target.h"
#include "foundation/tables/index_def.h"
#include "foundation/tables/opendbase.h"
#include "platform/table/work_area.h"

namespace {

constexpr uint32_t kRecords = 2000000;
constexpr uint32_t kReleves = 100000;
constexpr uint32_t kAppends = 1000000;

std::vector<DbfField> speciesFields()
{
  return {{"RELEVE_NR", 'N', 6, 0}, {"SPECIES_NR", 'N', 5, 0}, {"COVER_CODE", 'C', 2, 0}, {"LAYER", 'N', 1, 0}};
}

struct Folder
{
  Folder()
  {
    std::string t = (std::filesystem::temp_directory_path() / "qdbench-XXXXXX").string();
    path = std::string(mkdtemp(t.data())) + "/";
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::string path;
};

Folder& folder()
{
  static Folder f;
  return f;
}

// Appends `count` species records: 20 per relevé, in relevé order.
bool fillSpecies(WorkArea& area, uint32_t count)
{
  static const char* kCovers[] = {"r", "+", "1", "2m", "2a", "2b", "3", "4", "5"};
  std::mt19937 random(7);
  for (uint32_t i = 0; i < count; ++i) {
    if (!area.appendBlank())
      return false;
    area.putDouble(0, 1 + i / (kRecords / kReleves));
    area.putDouble(1, 1 + random() % 99999);
    area.putString(2, kCovers[random() % 9]);
    area.putDouble(3, random() % 10);
  }
  return area.commit().isOk();
}

// The species table, generated once.
const std::string& speciesTable()
{
  static std::string path = [] {
    const std::string p = folder().path + "qdabund.dbf";
    WorkArea::create(p, speciesFields());
    TableStatus st;
    auto area = WorkArea::open(p, "ABU", {false, false}, st);
    if (!area || !fillSpecies(*area, kRecords))
      std::abort();
    return p;
  }();
  return path;
}

std::unique_ptr<WorkArea> openSpecies()
{
  TableStatus st;
  auto area = WorkArea::open(speciesTable(), "ABU", {false, false}, st);
  if (!area)
    std::abort();
  return area;
}

// str(releve_nr, 6) + str(species_nr, 5) + str(layer, 1, 0): the N fields are
// stored right-aligned with those widths, so the key is their bytes.
std::string releveKey(WorkArea& a) { return a.getString(0) + a.getString(1) + a.getString(3); }
// str(species_nr, 5) + str(layer, 1)
std::string speciesKey(WorkArea& a) { return a.getString(1) + a.getString(3); }
bool notDeleted(WorkArea& a) { return !a.deleted(); }

CdxTagDef tagDef(const char* name, const char* expr, int length)
{
  CdxTagDef d;
  d.name = name;
  d.keyExpr = expr;
  d.forExpr = "! Deleted()";
  d.keyLength = length;
  return d;
}

// The targets of the figures this engine had (README) are kept: nothing
// here may get slower.
void BM_FullScan(benchmark::State& state)
{
  showTarget(state, "130 ms");
  auto area = openSpecies();
  double sum = 0;
  for (auto _ : state) {
    for (area->goTop(); !area->eof(); area->skip())
      sum += area->getDouble(0);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}
BENCHMARK(BM_FullScan)->Unit(benchmark::kMillisecond);

void BM_AppendExclusive(benchmark::State& state)
{
  showTarget(state, "270 ms");
  const std::string path = folder().path + "append.dbf";
  for (auto _ : state) {
    WorkArea::create(path, speciesFields());
    TableStatus st;
    auto area = WorkArea::open(path, "A", {false, false}, st);
    if (!area || !fillSpecies(*area, kAppends) || !area->close())
      state.SkipWithError("append failed");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kAppends);
}
BENCHMARK(BM_AppendExclusive)->Unit(benchmark::kMillisecond);

std::vector<TagRequest> bothTags()
{
  return {{tagDef("RELEVE_NR", "str(releve_nr, 6) + str(species_nr, 5) + str(layer, 1, 0)", 12), releveKey, notDeleted},
          {tagDef("SPECIES_NR", "str(species_nr, 5) + str(layer, 1)", 6), speciesKey, notDeleted}};
}

// Builds the tags into a fresh index file in each iteration.
template <class Build>
void buildTags(benchmark::State& state, Build build)
{
  auto area = openSpecies();
  const std::string cdx = folder().path + "qdabund.cdx";
  for (auto _ : state) {
    std::remove(cdx.c_str());
    area->closeIndexes();
    if (!build(*area, cdx) || !area->flush())
      state.SkipWithError("tag build failed");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords * 2);
}

// Both tags built one after the other, one pass over the records each.
void BM_BuildBothTags(benchmark::State& state)
{
  showNoTarget(state);
  buildTags(state, [](WorkArea& area, const std::string& cdx) {
    for (const TagRequest& t : bothTags())
      if (!area.createTag(cdx, t.def, t.key, t.forCondition))
        return false;
    return true;
  });
}
BENCHMARK(BM_BuildBothTags)->Unit(benchmark::kMillisecond);

// The same tags in one pass over the records.
void BM_BuildBothTagsOnePass(benchmark::State& state)
{
  showTarget(state, "1200 ms");
  buildTags(state, [](WorkArea& area, const std::string& cdx) { return area.createTags(cdx, bothTags()).isOk(); });
}
BENCHMARK(BM_BuildBothTagsOnePass)->Unit(benchmark::kMillisecond);

// The fields of the named tables: a 10-character code, a 60-character name
// of two words and a number, and a number.
std::string namedCode(std::mt19937& random)
{
  char code[16];
  std::snprintf(code, sizeof code, "C%08u", unsigned(random() % 10000000));
  return code;
}

std::string namedName(std::mt19937& random)
{
  static const char* kWords[] = {"achillea", "Millefolium", "Festuca", "rubra", "Poa", "Trivialis", "Urtica", "dioica"};
  return std::string(kWords[random() % 8]) + " " + kWords[random() % 8] + " " + std::to_string(random() % 1000);
}

bool fillNamed(WorkArea& area, uint32_t count, unsigned seed)
{
  std::mt19937 random(seed);
  for (uint32_t i = 0; i < count; ++i)
    if (!area.appendBlank() || !area.putString(0, namedCode(random)) || !area.putString(1, namedName(random)) ||
        !area.putDouble(2, double(random() % 100000000)))
      return false;
  return true;
}

const IndexDef kNamedDefs[] = {{"CODE", "CODE", "", ""}, {"NAMEN", "UPPER(NAME)+STR(N1,8)", "", ""}};

// The tags CODE and UPPER(NAME)+STR(N1,8) of a named table with their keys
// computed as the program computes them: compiled from the expression
// texts by bindTag.
std::vector<TagRequest> namedTags(WorkArea& area)
{
  std::vector<TagRequest> tags;
  for (const IndexDef& d : kNamedDefs) {
    TagBinding binding;
    TagRequest request;
    std::string error;
    if (!bindTag(area, d, binding, request.def.keyType, request.def.keyLength, error))
      std::abort();
    request.def.name = d.tag;
    request.def.keyExpr = d.key;
    request.key = binding.key;
    request.forCondition = binding.forCondition;
    tags.push_back(std::move(request));
  }
  return tags;
}

// A table of 2,000,000 records with a 10-character code, a 60-character
// name and a number, generated once.
const std::string& namedTable()
{
  static std::string path = [] {
    const std::string p = folder().path + "named.dbf";
    WorkArea::create(p, {{"CODE", 'C', 10, 0}, {"NAME", 'C', 60, 0}, {"N1", 'N', 8, 0}});
    TableStatus st;
    auto area = WorkArea::open(p, "NAMED", {false, false}, st);
    if (!area || !fillNamed(*area, kRecords, 5) || !area->close())
      std::abort();
    return p;
  }();
  return path;
}

// Tags CODE and UPPER(NAME)+STR(N1,8) with their keys computed as the
// program computes them: compiled from the expression texts by bindTag.
void BM_BuildRealKeys(benchmark::State& state)
{
  showTarget(state, "1400 ms");
  TableStatus st;
  auto area = WorkArea::open(namedTable(), "NAMED", {false, false}, st);
  if (!area)
    std::abort();
  const std::string cdx = folder().path + "named.cdx";
  for (auto _ : state) {
    state.PauseTiming();
    area->closeIndexes();
    std::remove(cdx.c_str());
    std::vector<TagRequest> tags = namedTags(*area);
    state.ResumeTiming();
    if (!area->createTags(cdx, std::move(tags)) || !area->flush())
      state.SkipWithError("tag build failed");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords * 2);
}
BENCHMARK(BM_BuildRealKeys)->Unit(benchmark::kMillisecond)->Iterations(3);

// An exclusive table of 1,000,000 records of the same shape with its tags
// CODE and UPPER(NAME)+STR(N1,8), generated once; each run works on a copy.
constexpr uint32_t kUpdateRecords = 1000000;
constexpr uint32_t kUpdates = 100000;
constexpr uint32_t kSharedUpdates = 20000;

const std::string& updateTable()
{
  static std::string path = [] {
    const std::string p = folder().path + "update.dbf";
    WorkArea::create(p, {{"CODE", 'C', 10, 0}, {"NAME", 'C', 60, 0}, {"N1", 'N', 8, 0}});
    TableStatus st;
    auto area = WorkArea::open(p, "UPD", {false, false}, st);
    if (!area || !fillNamed(*area, kUpdateRecords, 3) ||
        !area->createTags(folder().path + "update.cdx", namedTags(*area)) || !area->close())
      std::abort();
    return p;
  }();
  return path;
}

// `count` updates of random records of the table, each changing the keys of
// both tags (kept up to date at every commit). A shared table locks each
// record for its update and unlocks it after the commit, taking the index
// lock for each commit, as the program's edits do; each commit writes its
// record and pages, so its close, which writes nothing, is not timed. An
// exclusive table keeps its pages until the close writes them.
void updateRandom(benchmark::State& state, bool shared, uint32_t count)
{
  namespace fs = std::filesystem;
  const std::string table = updateTable();
  const std::string work = folder().path + "updwork.dbf";
  for (auto _ : state) {
    state.PauseTiming();
    fs::copy_file(table, work, fs::copy_options::overwrite_existing);
    fs::copy_file(folder().path + "update.cdx", folder().path + "updwork.cdx", fs::copy_options::overwrite_existing);
    TableStatus st;
    auto area = WorkArea::open(work, "UPD", {shared, false}, st);
    std::vector<TagBinding> bindings;
    for (TagRequest& t : area ? namedTags(*area) : std::vector<TagRequest>())
      bindings.push_back({t.def.name, t.key, t.forCondition, t.def.keyType});
    if (!area || !area->openIndex(folder().path + "updwork.cdx", bindings))
      std::abort();
    std::mt19937 random(17);
    state.ResumeTiming();
    for (uint32_t i = 0; i < count; ++i) {
      if (!area->goTo(1 + random() % kUpdateRecords) || (shared && !area->lockRecord()) ||
          !area->putString(0, namedCode(random)) || !area->putString(1, namedName(random)) ||
          !area->putDouble(2, double(random() % 100000000)) || !area->commit() || (shared && !area->unlock())) {
        state.SkipWithError("update failed");
        break;
      }
    }
    if (shared)
      state.PauseTiming();
    if (!area->close())
      state.SkipWithError("close failed");
    if (shared)
      state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

// 100,000 updates of the exclusive table, then the flush.
void BM_UpdateWithTags(benchmark::State& state)
{
  showTarget(state, "5000 ms");
  updateRandom(state, false, kUpdates);
}
BENCHMARK(BM_UpdateWithTags)->Unit(benchmark::kMillisecond)->Iterations(2);

// 20,000 updates of the shared table under record locks.
void BM_UpdateSharedWithTags(benchmark::State& state)
{
  showTarget(state, "1000 ms");
  updateRandom(state, true, kSharedUpdates);
}
BENCHMARK(BM_UpdateSharedWithTags)->Unit(benchmark::kMillisecond)->Iterations(3);

// The species table's tag RELEVE_NR in an index file of its own, built once.
const std::string& releveIndex()
{
  static std::string cdx = [] {
    const std::string path = folder().path + "seek.cdx";
    auto area = openSpecies();
    if (!area->createTag(path, tagDef("RELEVE_NR", "str(releve_nr, 6)", 12), releveKey, notDeleted))
      std::abort();
    return path;
  }();
  return cdx;
}

std::unique_ptr<WorkArea> openByReleve(bool shared)
{
  const std::string& cdx = releveIndex();
  TableStatus st;
  auto area = WorkArea::open(speciesTable(), "ABU", {shared, false}, st);
  if (!area || !area->openIndex(cdx, {{"RELEVE_NR", releveKey, notDeleted, 'C'}}) ||
      !area->setOrder("RELEVE_NR"))
    std::abort();
  return area;
}

// Seeks of random relevé numbers in steady state: every index page read and
// decoded once before timing, the keys made beforehand. A shared table takes
// the index lock of the file for every seek.
void seekRandom(benchmark::State& state, bool shared)
{
  auto area = openByReleve(shared);
  for (area->goTop(); !area->eof(); area->skip())
    benchmark::DoNotOptimize(area->recno());
  std::mt19937 random(11);
  std::vector<std::string> keys(65536);
  for (std::string& key : keys) {
    char text[8];
    std::snprintf(text, sizeof text, "%6u", 1 + unsigned(random() % kReleves));
    key = text;
  }
  size_t i = 0;
  int64_t found = 0;
  for (auto _ : state) {
    area->seek(keys[i++ & 65535]);
    found += area->found();
  }
  if (found != int64_t(state.iterations()))
    state.SkipWithError("a relevé was not found");
}
void BM_Seek(benchmark::State& state)
{
  showTarget(state, "1.9 us");
  seekRandom(state, false);
}
BENCHMARK(BM_Seek);
void BM_SeekShared(benchmark::State& state)
{
  showTarget(state, "4.5 us");
  seekRandom(state, true);
}
BENCHMARK(BM_SeekShared);

// A walk of the shared table in relevé order: move by move, each move
// taking the index lock and reading the record count; and in a run, which
// takes them once every few milliseconds.
void walkShared(benchmark::State& state, bool inRun)
{
  auto area = openByReleve(true);
  double sum = 0;
  for (auto _ : state) {
    std::optional<WorkArea::ReadRun> run;
    if (inRun)
      run.emplace(*area);
    for (area->goTop(); !area->eof(); area->skip())
      sum += area->getDouble(1);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
}
void BM_WalkSharedMoveByMove(benchmark::State& state)
{
  showNoTarget(state);
  walkShared(state, false);
}
BENCHMARK(BM_WalkSharedMoveByMove)->Unit(benchmark::kMillisecond);
void BM_WalkSharedInARun(benchmark::State& state)
{
  showNoTarget(state);
  walkShared(state, true);
}
BENCHMARK(BM_WalkSharedInARun)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
