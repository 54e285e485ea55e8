/*
 * Exports the selected relevés as a Cornell condensed species file and converts the export's
 * options to and from the option array. EXP_CORNELL walks the selection and hands each row to a
 * CornellMatrix, which reads header and species records, numbers the species as they appear and
 * keeps the couplets in memory. Only after the walk are the column widths known, so header, data,
 * species codes and relevé labels are put together then and written in one go. The two closing
 * blocks are matched to the data by position alone: the n-th code belongs to species number n, the
 * n-th label to relevé number n.
 */
#include "exchange/exp_cornell.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>

#include "foundation/files/aside_file.h"
#include "foundation/log/errors.h"
#include "foundation/files/file_functions.h"
#include "foundation/settings/global.h"
#include "foundation/files/option_slots.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "releves/releve_species.h"
#include "releves/selection.h"
#include "releves/selection_walker.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

// Option slots (1-based) of the condensed file.
constexpr size_t kFolderSlot = 1;
constexpr size_t kFileSlot = 2;
constexpr size_t kVariantSlot = 3;
constexpr size_t kTransformationSlot = 4;
constexpr size_t kLabelSlot = 5;
constexpr size_t kTitleSlot = 6;
constexpr size_t kCombineSlot = 7;
constexpr size_t kSkipEmptySlot = 8;
constexpr size_t kParameterSlot = 9;
constexpr size_t kFieldsSlot = 10;
constexpr size_t kCodeLengthSlot = 11;
constexpr size_t kExclusionSlot = 12;
constexpr size_t kDummySlot = 13;

constexpr int kStandardise = 5;
// Species fields of the cumulative list are counted from here for the species parameter.
constexpr int kParameterOffset = 3;
// The dummy species of an emptied relevé: its key, its code and its value.
constexpr int kDummySpecies = 99999;
// This must stay the key that workSpeciesKey() gives kDummySpecies in layer 0, since codes()
// recognises the dummy by comparing keys: 99999 followed by 0.
constexpr const char* kDummyKey = "999990";
constexpr const char* kDummyCode = "DUMMYSPE";
constexpr double kDummyValue = 0.1;

XbValue textArray(const std::vector<std::string>& texts)
{
  XbValue array = XbValue::newArray();
  for (const std::string& t : texts)
    array.asArray()->push_back(XbValue::text(t));
  return array;
}

// Counts from 1 like the option slots. A value that is no array, or is too short, gives nullptr,
// so callers can test and read in one condition. The pointer leads into the array and is good only
// as long as that array is unchanged.
const XbValue* element(const XbValue& array, size_t n)
{
  return array.isArray() && array.asArray()->size() >= n ? &(*array.asArray())[n - 1] : nullptr;
}

// Missing or non-logical elements leave the defaults of LayerCombination in place, so a short or
// nil slot is valid input.
LayerCombination combinationOf(const XbValue& slot)
{
  LayerCombination c;
  if (const XbValue* flag = element(slot, 1); flag && flag->isLogical())
    c.combine = flag->asLogical();
  if (const XbValue* flags = element(slot, 2))
    for (size_t i = 0; i < c.layers.size(); ++i)
      if (const XbValue* f = element(*flags, i + 1); f && f->isLogical())
        c.layers[i] = f->asLogical();
  return c;
}

XbValue combinationValue(const LayerCombination& c)
{
  XbValue flags = XbValue::newArray();
  for (const bool f : c.layers)
    flags.asArray()->push_back(XbValue::logical(f));
  XbValue array = XbValue::newArray();
  array.asArray()->push_back(XbValue::logical(c.combine));
  array.asArray()->push_back(flags);
  return array;
}

// An exclusion needs both a numeric field and an array of values; with either absent the default,
// unset exclusion is returned. Numbers among the values are turned into text so that one list
// holds both kinds, and toInfo() later writes them back as text.
SpeciesExclusion exclusionOf(const XbValue& slot)
{
  SpeciesExclusion e;
  const XbValue* field = element(slot, 1);
  const XbValue* values = element(slot, 2);
  if (!field || !field->isNumber() || !values || !values->isArray())
    return e;
  e.field = static_cast<int>(field->asNumber());
  for (const XbValue& v : *values->asArray())
    if (v.isText())
      e.values.push_back(v.asText());
    else if (v.isNumber())
      e.values.push_back(xbase_text::numberText(v.asNumber(), 8));
  const XbValue* numeric = element(slot, 3);
  e.numeric = numeric && numeric->isLogical() ? numeric->asLogical() : false;
  return e;
}

// The program's lookups: the species list that OFLORA has current.
class FloraNames : public CornellSpeciesNames
{
public:
  std::optional<std::string> letterCode(int species) override
  {
    WorkArea* area = seek(species);
    return area ? std::optional<std::string>(textField(*area, "LETTERCODE")) : std::nullopt;
  }
  std::optional<std::string> shortName(int species) override
  {
    WorkArea* area = seek(species);
    return area ? std::optional<std::string>(textField(*area, "SHORTNAME")) : std::nullopt;
  }
  bool oldCodes() override { return OFLORA() && OFLORA()->flags().lOldCode; }
  bool layers() override { return OFLORA() && OFLORA()->lIsLayer; }

private:
  // Finds the species by number and leaves the table on its record, which the callers read at
  // once. The order has to be set before the seek, because the key is a species number. Both the
  // active order and the record position of the species list are changed by a lookup.
  static WorkArea* seek(int species)
  {
    FLORA* flora = OFLORA();
    WorkArea* area = flora ? Workspace::instance().area(flora->cAlias) : nullptr;
    if (!area || species <= 0 || !area->setOrder(kNumberOrder).isOk())
      return nullptr;
    area->seek(numberKey(species));
    return area->found() ? area : nullptr;
  }
};

// A borrowed pointer: whoever sets it keeps the object alive until it is replaced or reset.
CornellSpeciesNames* g_names = nullptr;

// Disconnects the ecological table of the species list on every way out of the export.
class EcoTableGuard
{
public:
  explicit EcoTableGuard(bool needed)
  {
    // Without an exclusion the table is disconnected at the start too, so a connection left from
    // earlier work does not last into the export.
    if (FLORA* flora = OFLORA()) {
      if (needed)
        flora->EcoConnect();
      else
        flora->EcoDisConnect();
    }
  }
  ~EcoTableGuard()
  {
    if (FLORA* flora = OFLORA())
      flora->EcoDisConnect();
  }
  EcoTableGuard(const EcoTableGuard&) = delete;
  EcoTableGuard& operator=(const EcoTableGuard&) = delete;
};

// Opens the message log for the export unless a batch around it has, and closes what it opened.
class LogGuard
{
public:
  LogGuard()
  {
    if (ERRORS* log = OERRORS(); log && !log->lOpen) {
      log->Open();
      // The state is read back after Open(), so a log that failed to open is not closed later.
      m_opened = log->lOpen;
    }
  }
  ~LogGuard()
  {
    if (ERRORS* log = OERRORS(); log && m_opened)
      log->Close();
  }
  LogGuard(const LogGuard&) = delete;
  LogGuard& operator=(const LogGuard&) = delete;

private:
  bool m_opened = false;
};

void logLine(const std::string& key, const std::string& message)
{
  if (ERRORS* log = OERRORS(); log && log->lOpen)
    log->Write(key, message);
}

// The walk's result: relevé labels, the species keys in order of first
// appearance and each exported relevé's couplets.
class CornellMatrix
{
public:
  // The options and the names are held by reference and must outlive the matrix. The cover scale
  // object is shared by the relevés and set anew for each one in addReleve().
  CornellMatrix(const CornellExportOptions& options, CornellSpeciesNames& names)
      : m_options(options), m_names(names), m_scale(scales())
  {
  }

  void addReleve(const SelectedReleve& row);
  CornellLayout layout(long rows) const;
  std::string codes(Meter& progress);
  const std::vector<std::string>& labels() const { return m_labels; }
  const std::vector<std::vector<CornellCouplet>>& releves() const { return m_releves; }

private:
  static const CoverScaleList& scales()
  {
    // Static because a reference is returned: the empty list has to exist after the call when
    // there are no global settings.
    static const CoverScaleList none;
    const GLOBAL* g = OGLOBAL();
    return g ? g->aCoverScales : none;
  }
  std::string labelOf(const WorkArea& hab, long releveNr) const;
  WorkSpeciesList workList(WorkArea& abu, long releveNr, const std::string& key);
  double valueOf(const WorkArea& abu) const;
  int sequence(const std::string& key);
  void keep(const std::string& label, std::vector<CornellCouplet> couplets);
  void withoutSpecies(const std::string& label, const std::string& key);

  const CornellExportOptions& m_options;
  CornellSpeciesNames& m_names;
  TCOVER m_scale;
  // m_keys and m_sequence are two views of one numbering: the key at index i has sequence number i
  // + 1. sequence() is the one place that extends them.
  std::vector<std::string> m_keys;
  std::unordered_map<std::string, int> m_sequence;
  // m_labels and m_releves run in parallel, one entry per exported relevé; keep() adds to both
  // together.
  std::vector<std::string> m_labels;
  std::vector<std::vector<CornellCouplet>> m_releves;
};

// Turns the chosen header field into an eight-character label according to its type. A memo field,
// an unknown field name, an empty date and a blank text end up with no label, and the relevé's key
// takes its place.
std::string CornellMatrix::labelOf(const WorkArea& hab, long releveNr) const
{
  const int field = m_options.labelField.empty() ? -1 : hab.fieldIndex(codepage::upper(m_options.labelField));
  std::string label;
  if (field >= 0) {
    const DbfField& def = hab.fields()[static_cast<size_t>(field)];
    if (def.type == 'N' || def.type == 'F') {
      xbnum::appendFixed(label, hab.getDouble(field), 8, def.decimals);
    } else if (def.type == 'D') {
      label = hab.getDate(field).isEmpty() ? std::string() : hab.getDate(field).text();
    } else if (def.type == 'L') {
      label = hab.getBool(field) ? "T" : "F";
    } else if (def.type != 'M') {
      label = codepage::oemToAnsi(hab.getString(field));
    }
  }
  if (xbase_text::trim(label).empty())
    label = ReleveSpecies::key(releveNr);
  return cornellLabel(label);
}

// Reads the species parameter from the current record. Parameter 2 means position 5 of the
// option's field list, counted from 1; the name found there is then looked up in the table at
// hand, whose own field order may differ. A field the table lacks counts as 0, and so does text
// that does not start with a number.
double CornellMatrix::valueOf(const WorkArea& abu) const
{
  const size_t position = static_cast<size_t>(m_options.parameter + kParameterOffset);
  if (position > m_options.speciesFields.size())
    return 0;
  const DbfField& def = m_options.speciesFields[position - 1];
  const int field = abu.fieldIndex(def.name);
  if (field < 0)
    return 0;
  const char type = abu.fields()[static_cast<size_t>(field)].type;
  return type == 'N' || type == 'F' ? abu.getDouble(field) : std::atof(abu.getString(field).c_str());
}

// Collects the species of one relevé from the current record onwards. The caller must have set the
// relevé order and done the seek, because the loop stops at the first record of another relevé.
// The table is left behind the relevé's records.
WorkSpeciesList CornellMatrix::workList(WorkArea& abu, long releveNr, const std::string& key)
{
  FLORA* flora = OFLORA();
  SpeciesCodeSource& codes = currentSpeciesCodes();
  WorkSpeciesList list;
  const bool hasLayer = abu.fieldIndex("LAYER") >= 0;
  for (; !abu.eof() && static_cast<long>(abu.getDouble("RELEVE_NR")) == releveNr; abu.skip()) {
    const int recorded = static_cast<int>(abu.getDouble("SPECIES_NR"));
    // Duplicates are judged by the number ValidNr() returns, so two records with different
    // recorded numbers can still meet in one key.
    const int number = flora ? flora->ValidNr(recorded) : recorded;
    if (number <= 0 || EXCLSPECIES(number, m_options.exclusion, codes))
      continue;
    const int layer = hasLayer ? static_cast<int>(abu.getDouble("LAYER")) : 0;
    const std::string entryKey = workSpeciesKey(number, layer);
    // Number and layer together make the key: a species may occur once per layer, and only a
    // repeat within the same layer is dropped and logged.
    if (std::any_of(list.begin(), list.end(), [&](const WorkSpecies& e) { return e.key == entryKey; })) {
      const std::optional<std::string> name = m_names.shortName(number);
      logLine(key, (name ? *name : std::to_string(number)) + " found more than once (first occurence is exported)");
      continue;
    }
    WorkSpecies entry = makeWorkSpecies(number, layer, abu.getString("COVER_CODE"));
    // For parameter 1 the entry keeps what makeWorkSpecies() made of the cover code; other
    // parameters replace the value by that of the chosen field.
    if (m_options.parameter != 1)
      entry.value = valueOf(abu);
    list.push_back(std::move(entry));
  }
  return list;
}

int CornellMatrix::sequence(const std::string& key)
{
  // emplace leaves a known key alone and returns its old number, so the new number counts only for
  // a first appearance. Keys A, B, A give 1, 2, 1.
  const auto [at, added] = m_sequence.emplace(key, static_cast<int>(m_keys.size()) + 1);
  if (added)
    m_keys.push_back(key);
  return at->second;
}

void CornellMatrix::keep(const std::string& label, std::vector<CornellCouplet> couplets)
{
  m_labels.push_back(label);
  m_releves.push_back(std::move(couplets));
}

// An empty relevé is either logged and dropped or kept with an empty list. A kept one still takes
// a number and a label.
void CornellMatrix::withoutSpecies(const std::string& label, const std::string& key)
{
  if (m_options.skipEmpty)
    logLine(key, "No species found, releve not exported");
  else
    keep(label, {});
}

// Adds one selected relevé, or leaves it out when its header record is missing, its cover scale is
// refused or it is empty and to be skipped. A relevé left out touches neither labels nor couplets,
// so the numbers in the file have no gaps.
void CornellMatrix::addReleve(const SelectedReleve& row)
{
  Workspace& ws = Workspace::instance();
  WorkArea* hab = ws.area("hab");
  WorkArea* abu = ws.area("abu");
  if (!hab || !abu)
    return;
  const std::string key = ReleveSpecies::key(row.releveNr);
  hab->setOrder("releve_nr");
  hab->seek(key);
  if (!hab->found())
    return;
  const std::string label = labelOf(*hab, row.releveNr);
  // A scope left on the table could hide records of this relevé, so it is cleared before the seek.
  abu->clearScope();
  abu->setOrder("releve_nr");
  // The species records of the relevé are read in one run of the table.
  const WorkArea::ReadRun run(*abu);
  abu->seek(key);
  // This comes before the cover scale check, so a relevé without species records is treated as
  // empty whatever its scale. With the dummy option the work goes on and the list below comes out
  // empty.
  if (!abu->found() && !m_options.dummySpecies) {
    withoutSpecies(label, key);
    return;
  }
  const std::string scale = ReleveSpecies::coverScaleOf(*hab);
  // Set() must come before COMBINELAYERS, which is handed m_scale to work with.
  if (!m_scale.Set(scale)) {
    logLine(key, "Wrong coverscale, " + scale);
    return;
  }
  WorkSpeciesList list = COMBINELAYERS(workList(*abu, row.releveNr, key), m_scale, m_options.combine, false,
                                       m_options.parameter, key);
  if (!list.empty()) {
    if (m_options.eightCharacterCodes)
      list = LETTERCODE8_(std::move(list), currentSpeciesCodes());
    // Standardising relates values to the relevé total, so it has to follow the exclusion, the
    // layer combination and the eight-character step, which settle the list.
    if (m_options.transformation == kStandardise)
      list = STANDARDIZE(std::move(list));
  } else if (m_options.dummySpecies) {
    // Reached when there were no records and also when the exclusion removed them all. The dummy
    // skips the standardising but is still transformed and numbered like other species.
    list = {makeWorkSpecies(kDummySpecies, 0, {}, kDummyValue)};
  }
  if (list.empty()) {
    withoutSpecies(label, key);
    return;
  }
  std::vector<CornellCouplet> couplets;
  couplets.reserve(list.size());
  for (const WorkSpecies& e : list)
    couplets.push_back({sequence(e.key), TRANSPERC(e.value, m_options.transformation)});
  // Sequence numbers follow first appearance in the whole file, so a later relevé may yield 7, 2,
  // 9; its couplets are written as 2, 7, 9.
  std::sort(couplets.begin(), couplets.end(),
            [](const CornellCouplet& a, const CornellCouplet& b) { return a.species < b.species; });
  keep(label, std::move(couplets));
}

// Derives the column widths for the collected data and must therefore run after the last
// addReleve(). The relevé width comes from the size of the selection, even if fewer relevés were
// exported.
CornellLayout CornellMatrix::layout(long rows) const
{
  CornellLayout layout;
  layout.releveWidth = CornellLayout::releveWidthFor(rows);
  const size_t position = static_cast<size_t>(m_options.parameter + kParameterOffset);
  if (m_options.parameter != 1 && position <= m_options.speciesFields.size()) {
    const DbfField& def = m_options.speciesFields[position - 1];
    // One column more than the field keeps a blank between species number and value. A field of
    // length 5 with 1 decimal gives F6.1 and 75 / 12 = 6 couplets to a line.
    layout.valueWidth = def.length + 1;
    layout.decimals = def.type == 'N' || def.type == 'F' ? def.decimals : 0;
  }
  // A value wider than its columns widens the format rather than turning into asterisks.
  for (const auto& couplets : m_releves)
    for (const CornellCouplet& c : couplets)
      layout.fit(c.value);
  return layout;
}

// Gives one code per key, in the order of m_keys. Each branch has to add exactly one entry, even
// for an unknown species, because a missing one would shift the codes after it to the wrong
// sequence numbers.
std::string CornellMatrix::codes(Meter& progress)
{
  progress.setText("Writing species codes...");
  progress.setTotal(static_cast<long>(m_keys.size()));
  std::vector<std::string> codes;
  codes.reserve(m_keys.size());
  const bool old = m_options.eightCharacterCodes && m_names.oldCodes();
  long position = 0;
  for (const std::string& key : m_keys) {
    progress.set(++position);
    // The first five characters of a key are the species number, the sixth is the layer.
    const int number = std::atoi(key.substr(0, 5).c_str());
    if (key == kDummyKey) {
      codes.push_back(kDummyCode);
      continue;
    }
    if (old) {
      codes.push_back(LETTERCODE(key, currentSpeciesCodes()));
      continue;
    }
    const std::optional<std::string> code = m_names.letterCode(number);
    if (!code) {
      codes.push_back(starredNumber(number));
      logLine("------", "Unknown species number " + std::to_string(number));
    } else if (!m_options.eightCharacterCodes && m_names.layers()) {
      std::string seven = *code;
      // Cutting or padding to seven puts the layer in column eight: "ABCDE" in layer 3 becomes
      // "ABCDE  3".
      seven.resize(7, ' ');
      codes.push_back(seven + key.substr(5, 1));
    } else {
      codes.push_back(*code);
    }
  }
  return cornellBlock(codes);
}

long selectionRows()
{
  const SELECTION* selection = OSELECT();
  return selection ? selection->count() : 0;
}

} // namespace

CornellExportOptions CornellExportOptions::fromInfo(const std::vector<XbValue>& info)
{
  using namespace option_slots;
  CornellExportOptions o;
  o.folder = xbase_text::trim(text(info, kFolderSlot));
  o.file = xbase_text::trim(text(info, kFileSlot, o.file));
  // Clamped before the cast, so a number outside 1 to 3 still gives a named variant: 0 becomes
  // Classic, 9 becomes Vespan.
  o.variant = static_cast<CornellVariant>(std::clamp(number(info, kVariantSlot, 1), 1, 3));
  o.transformation = number(info, kTransformationSlot, o.transformation);
  o.labelField = xbase_text::trim(text(info, kLabelSlot));
  o.title = xbase_text::trim(text(info, kTitleSlot));
  o.combine = combinationOf(at(info, kCombineSlot));
  o.skipEmpty = flag(info, kSkipEmptySlot, o.skipEmpty);
  o.parameter = number(info, kParameterSlot, o.parameter);
  if (const XbValue& fields = at(info, kFieldsSlot); fields.isArray())
    for (const XbValue& f : *fields.asArray())
      if (const XbValue* name = element(f, 1); name && name->isText()) {
        const XbValue* type = element(f, 2);
        const XbValue* length = element(f, 3);
        const XbValue* decimals = element(f, 4);
        // Only the name is required of a field entry; a missing type counts as 'C', a missing
        // length or decimals as 0.
        o.speciesFields.push_back({name->asText(), type && type->isText() && !type->asText().empty() ? type->asText()[0] : 'C',
                                   length && length->isNumber() ? static_cast<int>(length->asNumber()) : 0,
                                   decimals && decimals->isNumber() ? static_cast<int>(decimals->asNumber()) : 0});
      }
  o.eightCharacterCodes = number(info, kCodeLengthSlot, 1) == 2;
  o.exclusion = exclusionOf(at(info, kExclusionSlot));
  o.dummySpecies = flag(info, kDummySlot, o.dummySpecies);
  return o;
}

void CornellExportOptions::toInfo(std::vector<XbValue>& info) const
{
  using option_slots::put;
  put(info, kFolderSlot, XbValue::text(folder));
  put(info, kFileSlot, XbValue::text(file));
  put(info, kVariantSlot, XbValue::number(static_cast<int>(variant)));
  put(info, kTransformationSlot, XbValue::number(transformation));
  put(info, kLabelSlot, XbValue::text(labelField));
  put(info, kTitleSlot, XbValue::text(title));
  put(info, kCombineSlot, combinationValue(combine));
  put(info, kSkipEmptySlot, XbValue::logical(skipEmpty));
  put(info, kParameterSlot, XbValue::number(parameter));
  XbValue fields = XbValue::newArray();
  for (const DbfField& f : speciesFields) {
    XbValue entry = XbValue::newArray();
    entry.asArray()->push_back(XbValue::text(f.name));
    entry.asArray()->push_back(XbValue::text(std::string(1, f.type)));
    entry.asArray()->push_back(XbValue::number(f.length));
    entry.asArray()->push_back(XbValue::number(f.decimals));
    fields.asArray()->push_back(entry);
  }
  put(info, kFieldsSlot, fields);
  put(info, kCodeLengthSlot, XbValue::number(eightCharacterCodes ? 2 : 1));
  if (exclusion.empty()) {
    // exclusionOf() reads nil back as no exclusion, so the round trip holds.
    put(info, kExclusionSlot, XbValue());
  } else {
    XbValue pair = XbValue::newArray();
    pair.asArray()->push_back(XbValue::number(exclusion.field));
    pair.asArray()->push_back(textArray(exclusion.values));
    pair.asArray()->push_back(XbValue::logical(exclusion.numeric));
    put(info, kExclusionSlot, pair);
  }
  put(info, kDummySlot, XbValue::logical(dummySpecies));
}

std::string CornellExportOptions::outputPath() const
{
  return paths::withSlash(paths::fromDos(PROPERDIR(folder))) + xbase_text::trim(file);
}

CornellSpeciesNames& currentCornellNames()
{
  static FloraNames flora;
  return g_names ? *g_names : flora;
}

void setCornellNames(CornellSpeciesNames* names) { g_names = names; }

std::string EXP_CORNELL(Meter& progress, const CornellExportOptions& options)
{
  const std::string path = options.outputPath();
  std::error_code error;
  // The error is not looked at here: a folder that could not be made shows up when the file is
  // opened.
  std::filesystem::create_directories(paths::folderOf(path), error);
  AsideFile out(path, "Unable to create ");
  if (!out.isOpen())
    return {};
  // Both guards live to the end of the function, because codes() still writes to the log after the
  // walk.
  const EcoTableGuard eco(!options.exclusion.empty());
  const LogGuard log;
  const long rows = selectionRows();
  CornellMatrix matrix(options, currentCornellNames());
  progress.setText("Writing cover data...");
  SelectionWalker walker(&progress);
  const bool completed = walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) {
    ui().processEvents();
    matrix.addReleve(row);
  });
  if (!completed)
    return {};
  const CornellLayout layout = matrix.layout(rows);
  // The default title names the number of selected relevés, not of exported ones.
  const std::string title =
      options.title.empty() ? "Selection: " + std::to_string(rows) + " releves" : options.title;
  std::string text = layout.header(options.variant, title);
  // Relevés are numbered 1, 2, 3 in export order; their own numbers or chosen labels appear only
  // in the last block.
  for (size_t i = 0; i < matrix.releves().size(); ++i)
    layout.appendReleve(text, static_cast<long>(i + 1), matrix.releves()[i]);
  text += std::string(kCornellDataEnd) + "\r\n";
  text += matrix.codes(progress);
  progress.setText("Writing releve numbers...");
  text += cornellBlock(matrix.labels());
  out.stream() << text;
  if (!out.commit())
    return {};
  return path;
}
