#include "foundation/tables/opendbase.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include <sys/stat.h>

#include "foundation/files/run_log.h"
#include "foundation/settings/access.h"
#include "foundation/tables/area_context.h"
#include "foundation/ui/program_clock.h"
#include "platform/table/table_swap.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "platform/paths/paths.h"
#include "platform/table/open_mark.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_expression.h"
#include "platform/xbase/xb_key_shape.h"

namespace {

void pause(int ms) { programClock().pause(std::chrono::milliseconds(ms)); }

// A tag's compiled key and condition with the context they read the record through.
struct CompiledTag
{
  std::unique_ptr<AreaContext> context;
  XbExpression key;
  XbExpression condition;
  char type = 'C';
  int length = 0;
};

std::string keyBytes(const XbValue& v, char type, int length)
{
  if (type == 'N')
    return cdxNumberKey(v.isNumber() ? v.asNumber() : 0.0);
  if (type == 'D')
    return cdxDateKey(v.isDate() ? v.asDate() : XDate());
  if (v.isLogical())
    return cdxCharKey(v.asLogical() ? "T" : "F", length);
  return cdxCharKey(v.isText() ? v.asText() : std::string(), length);
}

std::string cdxPathOf(const std::string& table, const IndexDef& def)
{
  const std::string bag = def.bag.empty() ? paths::replaceExtension(table, "") : paths::fromDos(def.bag);
  return paths::resolve(bag + ".cdx");
}

bool isReadOnlyFile(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) == 0;
}

// A restricted user on a network never rebuilds a read-only table's index.
bool restrictedReadOnly(const std::string& file)
{
  const ACCESS* access = OACCESS();
  return access && access->lIsNetwork && access->nLevel > 0 && isReadOnlyFile(file);
}

long long fileSize(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

bool makeWritable(const std::string& path)
{
  struct stat st;
  if (::stat(path.c_str(), &st) != 0)
    return true;
  return ::chmod(path.c_str(), st.st_mode | S_IWUSR) == 0;
}

// Builds one tag into the index file `cdx` of `area`, under `meter` when given.
bool buildTag(WorkArea& area, const IndexDef& def, const std::string& cdx, Meter* meter)
{
  TagBinding binding;
  CdxTagDef tagDef;
  std::string error;
  if (!bindTag(area, def, binding, tagDef.keyType, tagDef.keyLength, error))
    return false;
  tagDef.name = def.tag;
  tagDef.keyExpr = def.key;
  tagDef.forExpr = def.condition;
  tagDef.unique = def.unique;
  tagDef.descending = def.descending;
  AreaProgress progress;
  if (meter) {
    const uint32_t total = area.recCount();
    meter->setTotal(static_cast<long>(total));
    const uint32_t every = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(std::sqrt(double(total)))));
    progress = [meter, every](uint32_t done, uint32_t) {
      if (done % every == 0)
        meter->set(static_cast<long>(done));
      return !meter->cancelled();
    };
  }
  const TableStatus status = area.createTag(cdx, tagDef, binding.key, binding.forCondition, progress);
  area.commit();
  ui().processEvents();
  return status.isOk();
}

enum class IndexBuild
{
  Built,
  InUse,   // another handle has the table or the index open
  Failed,
};

// Builds every definition into a file beside the index and renames it over
// the index, holding the table exclusively from before the build until
// after the rename: nobody else has the table, nor so its index, open, and
// nobody keeps writing keys into a file that the rename takes away. A
// build that fails (or is cancelled) leaves the index as it was.
IndexBuild buildIndexAside(const std::string& path, const std::string& cdx, const std::string& alias,
                           const std::vector<IndexDef>& defs)
{
  Workspace& ws = Workspace::instance();
  if (!OPENDBASE_(path, alias, true, false, false))
    return TABLEINUSE(path) ? IndexBuild::InUse : IndexBuild::Failed;
  if (OpenMark::heldElsewhere(cdx)) {
    ws.close(alias);
    return IndexBuild::InUse;
  }
  const std::string aside = cdx + ".new";
  std::remove(aside.c_str());
  WorkArea* area = ws.area(alias);
  const bool empty = area->recCount() == 0;
  bool built = true;
  for (size_t i = 0; i < defs.size() && built; ++i) {
    if (empty) {
      built = buildTag(*area, defs[i], aside, nullptr);
      continue;
    }
    std::string text = "Creating index";
    if (defs.size() > 1)
      text += " (" + std::to_string(i + 1) + ")";
    text += "...";
    ui().meter(text, "Please, wait", [&](Meter& meter) { built = buildTag(*area, defs[i], aside, &meter); });
  }
  area->closeIndexes();
  built = built && std::rename(aside.c_str(), cdx.c_str()) == 0;
  if (!built)
    std::remove(aside.c_str());
  ws.close(alias);
  return built ? IndexBuild::Built : IndexBuild::Failed;
}

} // namespace

RetryTiming& retryTiming()
{
  static RetryTiming timing;
  return timing;
}

bool bindTag(WorkArea& area, const IndexDef& def, TagBinding& binding, char& keyType, int& keyLength,
             std::string& error)
{
  auto tag = std::make_shared<CompiledTag>();
  tag->context = std::make_unique<AreaContext>(&area);
  XbCompileOptions options;
  options.context = tag->context.get();
  tag->key = XbExpression::compile(def.key, options);
  if (!tag->key.isValid()) {
    error = tag->key.error();
    return false;
  }
  if (!def.condition.empty()) {
    tag->condition = XbExpression::compile(def.condition, options);
    if (!tag->condition.isValid()) {
      error = tag->condition.error();
      return false;
    }
  }
  // The key's type and length come from its value on the current (or blank) record.
  const XbValue sample = tag->key.value();
  tag->type = sample.isNumber() ? 'N' : sample.isDate() ? 'D' : 'C';
  tag->length = tag->type == 'C' ? static_cast<int>(sample.isText() ? sample.asText().size() : 1) : 8;
  if (tag->length < 1)
    tag->length = 1;
  keyType = tag->type;
  keyLength = tag->length;
  binding.tag = def.tag;
  binding.keyType = tag->type;
  // Keys of the common shapes skip the evaluator; the evaluator above still
  // checked the text and gave type and length.
  std::shared_ptr<const XbKeyShape> shape = XbKeyShape::compile(def.key, area);
  if (shape && tag->type == 'C' && shape->length() == static_cast<size_t>(tag->length))
    binding.key = RecordKey::bind(shape);
  else
    binding.key = [tag](WorkArea&) { return keyBytes(tag->key.value(), tag->type, tag->length); };
  if (tag->condition.isValid() && XbKeyShape::isNotDeleted(def.condition))
    binding.forCondition = RecordKey::notDeleted();
  else if (tag->condition.isValid())
    binding.forCondition = [tag](WorkArea&) {
      const XbValue v = tag->condition.value();
      return v.isLogical() && v.asLogical();
    };
  return true;
}

bool BUILDINDEX(const IndexDef& def, Meter* meter)
{
  WorkArea* area = Workspace::instance().current();
  return area && buildTag(*area, def, cdxPathOf(area->path(), def), meter);
}

bool RECENTER(const std::string& file1, const std::string& file2)
{
  const std::string f1 = paths::resolve(file1);
  if (restrictedReadOnly(f1))
    return false;
  const std::string f2 = paths::resolve(file2);
  if (!paths::isFile(f1) || !paths::isFile(f2))
    return false;
  return WorkArea::modifiedNs(f1) > WorkArea::modifiedNs(f2);
}

bool OPENDBASE_(const std::string& file, const std::string& alias, bool newArea, bool shared, bool readOnly)
{
  (void)newArea;
  const RetryTiming& timing = retryTiming();
  int retries = 0;
  bool repaired = false;
  for (;;) {
    TableStatus status;
    if (Workspace::instance().open(file, alias, {shared, readOnly}, status))
      return true;
    const bool inUse = status.code() == TableStatus::InUse || status.code() == TableStatus::Locked;
    if (inUse) {
      // A shared open waits and tries again; an exclusive one tries once more.
      if (++retries > (shared ? timing.openRetries : 1))
        return false;
      ui().processEvents();
      if (shared)
        pause(timing.openDelayMs);
      continue;
    }
    const std::string path = paths::resolve(file);
    if (readOnly || repaired || !isReadOnlyFile(path))
      return false;
    // A table whose files lost their write permission is made writable once.
    repaired = true;
    const std::string base = paths::replaceExtension(path, "");
    if (!makeWritable(path) || !makeWritable(paths::resolve(base + ".cdx")) ||
        !makeWritable(paths::resolve(base + ".fpt"))) {
      ui().alert("Unable to change the file attributes of '" + base + ".dbf'\r\nPlease contact the system manager!");
      return false;
    }
  }
}

bool TABLEINUSE(const std::string& file)
{
  const std::string path = paths::resolve(paths::fromDos(file));
  if (!paths::isFile(path))
    return false;
  TableStatus status;
  std::unique_ptr<WorkArea> probe = WorkArea::open(path, "__inuse", {false, true}, status);
  if (probe) {
    probe->close();
    return false;
  }
  return status.code() == TableStatus::InUse || status.code() == TableStatus::Locked;
}

namespace {

// The run log's line for an index that is due for a build while others
// have its table open: the build waits for an open that has the table alone.
void logWaiting(const std::string& fault, const std::string& table, bool usedAsItIs)
{
  runLog(fault +
         (usedAsItIs ? "; used as it is, since others have " + table + " open"
                     : "; " + table + " is not opened, since others have it open") +
         " (the index is built anew at an open while nobody else has the table open)");
}

enum class Attach
{
  Attached,
  Rebuild,  // damaged or behind its table, and nobody else has it open
  Failed,
};

// Attaches the index to the area just opened and makes tag 1 active. An
// index that the engine's own checks refuse (damaged, or behind its table
// since a writer stopped between a record and its keys) is built anew only
// by a handle that has the table to itself, and only once (`mayRebuild`).
// While others have the table or the index open, an index that is only
// behind its table is used as it is; the run log tells either way.
Attach attachIndex(WorkArea& area, const std::string& cdx, const std::vector<IndexDef>& defs, bool mayRebuild)
{
  std::vector<TagBinding> bindings;
  for (const IndexDef& def : defs) {
    TagBinding binding;
    char type = 0;
    int length = 0;
    std::string error;
    if (!bindTag(area, def, binding, type, length, error)) {
      runLog(cdx + ": tag " + def.tag + ": " + error);
      return Attach::Failed;
    }
    bindings.push_back(std::move(binding));
  }
  const TableStatus opened = area.openIndex(cdx, bindings);
  if (!opened.isOk()) {
    area.closeIndexes();
    if (opened.code() != TableStatus::Corrupt)
      return Attach::Failed;
    if (!area.openElsewhere() && !OpenMark::heldElsewhere(cdx)) {
      if (mayRebuild)
        return Attach::Rebuild;
      runLog(opened.message() + "; found so again after it was built anew");
      return Attach::Failed;
    }
    if (!area.openIndex(cdx, bindings, true).isOk()) {
      area.closeIndexes();
      logWaiting(opened.message(), area.path(), false);
      return Attach::Failed;
    }
    logWaiting(opened.message(), area.path(), true);
  }
  area.setOrder(defs.front().tag);
  area.goTop();
  return Attach::Attached;
}

} // namespace

bool OPENDBASE(const std::string& file, const std::string& alias, bool newArea, bool shared, bool unused,
               bool readOnly, const std::vector<IndexDef>& defs, bool skipIndexCheck)
{
  (void)unused;
  // File times never prove an index stale: a write that changes no key
  // writes the table only. So there is no time check left to skip.
  (void)skipIndexCheck;
  if (file.empty())
    return false;
  std::string path = paths::fromDos(file);
  if (path.size() < 4 || path[path.size() - 4] != '.')
    path += ".dbf";
  path = paths::resolve(path);
  Workspace& ws = Workspace::instance();
  ws.close(alias);
  recoverTableSwap(path);
  if (!paths::isFile(path))
    return false;
  const std::string cdx = defs.empty() ? std::string() : cdxPathOf(path, defs.front());
  // A missing or empty index is built first, by a handle that has the table to itself.
  if (!defs.empty() && (!paths::isFile(cdx) || fileSize(cdx) == 0)) {
    const char* what = paths::isFile(cdx) ? "is empty" : "is missing";
    const IndexBuild built = buildIndexAside(path, cdx, alias, defs);
    if (built == IndexBuild::InUse)
      logWaiting(cdx + " " + what, path, false);
    if (built != IndexBuild::Built)
      return false;
  }
  for (bool rebuilt = false;; rebuilt = true) {
    if (!OPENDBASE_(path, alias, newArea, shared, readOnly))
      return false;
    // Held exclusively, nobody can be packing the table: a packed copy
    // beside it is what a crash during a pack left.
    if (!shared)
      std::remove(paths::replaceExtension(path, ".pk$").c_str());
    if (defs.empty())
      return true;
    switch (attachIndex(*ws.area(alias), cdx, defs, !rebuilt)) {
    case Attach::Attached: return true;
    case Attach::Failed: ws.close(alias); return false;
    case Attach::Rebuild: break;
    }
    ws.close(alias);
    const IndexBuild built = buildIndexAside(path, cdx, alias, defs);
    if (built == IndexBuild::InUse)
      logWaiting(cdx + " is to be built anew", path, false);
    if (built != IndexBuild::Built)
      return false;
  }
}

bool netlockArea(const std::string& alias, int mode)
{
  Workspace& ws = Workspace::instance();
  WorkArea* previous = ws.current();
  if (!ws.select(alias))
    return false;
  const bool locked = NETLOCK(mode);
  if (previous)
    ws.select(previous->alias());
  return locked;
}

bool NETLOCK(int mode, bool release)
{
  WorkArea* area = Workspace::instance().current();
  if (!area)
    return false;
  auto attempt = [&] {
    switch (mode) {
    case 1: return area->lockRecord(release).isOk();
    case 2: return area->lockFile().isOk();
    default: return area->appendBlank().isOk();
    }
  };
  // Locks make one silent attempt first; an append never does, so one call
  // appends at most one record.
  if (mode != 3 && attempt())
    return true;
  const char* what = mode == 1 ? "lock record" : mode == 2 ? "lock file" : "append record";
  const RetryTiming& timing = retryTiming();
  for (;;) {
    for (int i = 0; i < timing.lockAttempts; ++i) {
      if (attempt())
        return true;
      pause(timing.lockDelayMs);
    }
    if (!ui().yesNo(std::string("Can not ") + what + ". Retry ?", "Network error"))
      return false;
  }
}

bool OPENSECOND(const std::string& folder, bool shared, bool readOnly, std::string& message,
                const std::string& adminTable, const std::string& adminAlias)
{
  const std::string dir = paths::withSlash(paths::withoutSlash(paths::fromDos(folder)));
  const struct
  {
    const char* table;
    const char* alias;
  } tables[] = {{"qdhabita", "_hab"}, {"qdabund", "_abu"}, {"remarks", "_rem"}};
  for (const auto& t : tables) {
    if (!OPENDBASE(dir + t.table, t.alias, true, shared, false, readOnly, releveIndexDefs(t.table, dir + t.table)))
      return false;
  }
  const std::string alias = "_" + adminAlias;
  Workspace::instance().close(alias);
  if (!OPENDBASE(dir + adminTable, alias, true, shared, false, readOnly,
                 releveIndexDefs("qdadmin", dir + adminTable))) {
    message = "Unable to open Admin table";
    return false;
  }
  return true;
}

bool OPENASSOCIA(const std::string& folder)
{
  CLOSEASSOCIA();
  const std::string base = paths::join(paths::fromDos(folder), "associa");
  OPENDBASE(base, "ass", true, true, false, true, releveIndexDefs("associa", base));
  return Workspace::instance().used("ass");
}

void CLOSEASSOCIA() { Workspace::instance().close("ass"); }
