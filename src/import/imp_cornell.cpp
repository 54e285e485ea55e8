/*
 * Reads a Cornell condensed file into two work tables, one for species codes and one for relevé
 * labels, plus a list that translates its values into cover codes. IMP_CORNELL calls Start, then
 * Load for a new import, then the wizard, and Close in every case. The work can be kept between
 * runs: Close saves the translation to cover.mem beside the tables, and resume() picks it up at
 * the next Start. oSpecies and the table ccspecies mirror each other, row n being record n + 1.
 * The flags lImported and m_discard tell Close to erase instead of save.
 */
#include "import/imp_cornell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "foundation/files/array_file.h"
#include "foundation/ui/get_file.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/cornell_shadow.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/browse.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

constexpr const char* kSpecTable = "tempspec";
constexpr const char* kRelTable = "temprel";
constexpr const char* kCoverFile = "cover.mem";
constexpr const char* kSpeciesAlias = "ccspecies";
constexpr const char* kRelAlias = "rel";
constexpr size_t kCodeWidth = 8;
// Ten codes of eight characters make 80 columns; readCodes() and readLabels() ignore what stands
// beyond them.
constexpr size_t kCodesPerLine = 10;
constexpr size_t kNameWidth = 25;
// Values above this are percentages; up to it, ordinal classes.
constexpr double kHighestOrdinal = 9;
// The end-of-file mark some editors leave after the last line.
constexpr char kEndOfFile = 26;

// Also cuts: a text longer than the width loses its end.
std::string padded(std::string text, size_t width)
{
  text.resize(width, ' ');
  return text;
}

// A value as the text of a percentage code: whole numbers from 1 up, else up to two decimals.
std::string valueText(double value)
{
  // 12.6 gives "13". Below 1 the trailing zeros go first and then a bare point, so 0.50 becomes
  // 0.5 and 0.00 becomes 0; the point keeps the first loop from eating the leading zero.
  if (value >= 1)
    return std::to_string(std::lround(value));
  std::string text = xbase_text::numberText(value, 2);
  while (!text.empty() && text.back() == '0')
    text.pop_back();
  if (!text.empty() && text.back() == '.')
    text.pop_back();
  return xbase_text::trim(text);
}

WorkArea* speciesList()
{
  FLORA* flora = OFLORA();
  return flora ? Workspace::instance().area(flora->cAlias) : nullptr;
}

// Seeks `key` and steps over synonyms of it; false when no accepted row holds the key.
bool seekAccepted(WorkArea& list, const std::string& tag, const std::string& key)
{
  if (key.empty() || !list.setOrder(tag).isOk())
    return false;
  list.seek(key);
  if (!list.found())
    return false;
  const bool synonyms = list.fieldIndex("SYNONYM") >= 0;
  const std::string field = tag == "oldletcode" ? "OLDLETCODE" : "LETTERCODE";
  // Rows with the same key stand together in the tag's order, so the walk ends at the first row
  // that no longer begins with the key. On success the list stays on the accepted row, which
  // resolve() then reads. A list without a SYNONYM field accepts its first hit.
  for (; !list.eof(); list.skip()) {
    if (codepage::upper(list.getString(field)).rfind(key, 0) != 0)
      return false;
    if (!synonyms || !list.getBool("SYNONYM"))
      return true;
  }
  return false;
}

// The letter-code key of a code: its first seven characters when the list records layers.
std::string letterKey(const std::string& code, bool layers)
{
  // With layers the eighth character is the layer digit and no part of the species: "ABCDEFG4" is
  // sought as "ABCDEFG".
  return xbase_text::trimRight(layers ? code.substr(0, std::min(code.size(), kCodeWidth - 1)) : code);
}

using imp_cornell::kOrdinalScale;
using imp_cornell::kPercentageScale;
using imp_cornell::ordinalText;
using imp_cornell::scaleList;

} // namespace

namespace imp_cornell {

const CoverScaleList& scaleList()
{
  static const CoverScaleList none;
  const GLOBAL* g = OGLOBAL();
  return g ? g->aCoverScales : none;
}

// Cuts where valueText() rounds: 3.7 gives "3" and 0.5 gives "1".
std::string ordinalText(double value) { return std::to_string(std::max(1L, static_cast<long>(value))); }

std::function<void(CORNELL&)>& wizard()
{
  static std::function<void(CORNELL&)> show;
  return show;
}

std::vector<std::pair<std::string, std::string>> coverScales()
{
  std::vector<std::pair<std::string, std::string>> scales;
  for (const CoverScaleRow& row : scaleList()) {
    const auto text = [&](size_t i) {
      return i < row.size() && std::holds_alternative<std::string>(row[i]) ? std::get<std::string>(row[i]) : std::string();
    };
    if (!row.empty())
      scales.emplace_back(xbase_text::trim(text(0)), xbase_text::trim(text(1)));
  }
  return scales;
}

} // namespace imp_cornell

CORNELL::CORNELL() : oCoverScale(scaleList()), m_shadow(std::make_unique<CornellShadow>()) { New(); }

// Defined here because the header merely declares CornellShadow, and unique_ptr needs the complete
// type to delete it.
CORNELL::~CORNELL() = default;

CORNELL& CORNELL::New()
{
  aCover.clear();
  lOrdinal = false;
  lImported = false;
  lNew = true;
  return *this;
}

// Empty when no database is selected; eraseKept() and Close() then leave the disk alone.
std::string CORNELL::folder() const
{
  const GLOBAL* g = OGLOBAL();
  return g && !g->aDbfSels.empty() ? paths::withSlash(g->aDbfSels.front().folder) : std::string();
}

// All three files must exist, otherwise the import counts as new. lNew is cleared at the very end,
// so a failed attempt leaves it set.
bool CORNELL::resume()
{
  const std::string dir = folder();
  for (const std::string& name : {std::string(kSpecTable) + ".dbf", std::string(kRelTable) + ".dbf", std::string(kCoverFile)})
    if (!paths::isFile(paths::resolve(dir + name)))
      return false;
  const XbValue stored = CDARESTORE(paths::resolve(dir + kCoverFile));
  if (!stored.isArray())
    return false;
  const auto& a = *stored.asArray();
  // Entries are read in the order Close() writes them: label field, scale, ordinal flag, value
  // pairs, file name. A missing entry reads as an empty value and takes its default, so change
  // both places together.
  const auto at = [&](size_t i) { return i < a.size() ? a[i] : XbValue(); };
  cField1 = at(0).isNumber() ? static_cast<int>(at(0).asNumber()) : kRemarksLabelField;
  cScale = at(1).isText() ? at(1).asText() : std::string(kPercentageScale);
  lOrdinal = at(2).isLogical() && at(2).asLogical();
  aCover.clear();
  if (at(3).isArray())
    for (const XbValue& pair : *at(3).asArray())
      if (pair.isArray() && pair.asArray()->size() >= 2 && (*pair.asArray())[0].isNumber())
        aCover.push_back({(*pair.asArray())[0].asNumber(),
                          (*pair.asArray())[1].isText() ? (*pair.asArray())[1].asText() : std::string()});
  if (at(4).isText() && !at(4).asText().empty())
    cFile = at(4).asText();
  oCoverScale.Set(cScale);
  lNew = false;
  return true;
}

bool CORNELL::Start()
{
  const FLORA* flora = OFLORA();
  lLayers = flora && flora->lIsLayer && Workspace::instance().area("abu") &&
            Workspace::instance().area("abu")->fieldIndex("LAYER") >= 0;
  // The result is not needed here: a resumed import shows in lNew and in the cFile it restored,
  // which also skips the file question below.
  resume();
  if (cFile.empty())
    cFile = GETFILE("All files (*.*) |*.*|", "Select a Cornell condensed file");
  if (cFile.empty())
    return false;
  m_file = std::make_unique<CornellLines>(cFile);
  if (!m_file->isOpen()) {
    ui().alert("Unable to open " + codepage::upper(cFile));
    // A kept import whose file is gone would stop every later import: the
    // user keeps it (to bring the file back) or lets it go.
    if (!lNew && !ui().yesNo("Would you like to finish this import another time"))
      eraseKept();
    return false;
  }
  oFormat.New();
  oFormat.Scan(m_file.get());
  if (oFormat.IsWrong) {
    ui().alert(codepage::upper(cFile) + " is not a proper Cornell condensed file");
    return false;
  }
  if (!m_shadow->open()) {
    ui().stop("Unable to open " + codepage::upper(CornellShadow::path()));
    return false;
  }
  return openTables();
}

bool CORNELL::openTables()
{
  const std::string dir = folder();
  std::vector<DbfField> codes = {{"SPECCODE", 'C', 8, 0}, {"SPECNAME", 'C', 25, 0}, {"SPECNR", 'N', 5, 0}};
  if (lLayers)
    codes.push_back({"LAYER", 'N', 1, 0});
  const std::vector<DbfField> rel = {{"RELEVE_NR", 'C', 8, 0}};
  // A new import creates each table before opening it; a resumed one opens what is there, since
  // creating would wipe the kept rows.
  for (const auto& [name, alias, fields] : {std::tuple{kSpecTable, kSpeciesAlias, codes}, std::tuple{kRelTable, kRelAlias, rel}}) {
    const std::string path = dir + name + ".dbf";
    const bool made = !lNew || WorkArea::create(path, fields).isOk();
    if (!made || !OPENDBASE(lNew ? path : paths::resolve(path), alias, true, false)) {
      ui().alert("Unable to open " + codepage::upper(dir + name) + ".dbf");
      m_discard = lNew;
      return false;
    }
  }
  // Rebuilds the lists in memory from the kept tables, which is why a resumed import does without
  // Load(). Names are stored in the OEM code page and held in ANSI.
  if (!lNew) {
    WorkArea* s = Workspace::instance().area(kSpeciesAlias);
    for (s->goTop(); !s->eof(); s->skip())
      oSpecies.push_back({xbase_text::trimRight(s->getString("SPECCODE")),
                          xbase_text::trimRight(codepage::oemToAnsi(s->getString("SPECNAME"))),
                          static_cast<int>(s->getDouble("SPECNR")),
                          s->fieldIndex("LAYER") >= 0 ? static_cast<int>(s->getDouble("LAYER")) : 0});
    WorkArea* r = Workspace::instance().area(kRelAlias);
    for (r->goTop(); !r->eof(); r->skip())
      aLabels.push_back(r->getString("RELEVE_NR"));
  }
  // Set once both tables are open. Until then Close() neither saves nor erases, so a kept import
  // survives a Start() that fails earlier.
  m_tablesOpen = true;
  return true;
}

bool CORNELL::readData(long& highestReleve, int& highestSpecies, std::vector<double>& values)
{
  // The set drops duplicates and sorts upwards; translate() relies on the last value being the
  // highest.
  std::set<double> distinct;
  std::string line;
  while (m_file->next(line)) {
    long releve = 0;
    if (!oFormat.releveNumber(line, releve))
      return false;
    // Relevé number 0 closes the data part. A file that simply ends also leaves the loop, but then
    // fails in readCodes() for want of code lines.
    if (releve == 0)
      break;
    highestReleve = std::max(highestReleve, releve);
    for (const CornellField& f : oFormat.couplets(line)) {
      double species = 0, value = 0;
      bool speciesOk = true, valueOk = true;
      const bool hasSpecies = cornellNumber(f.species, species, speciesOk);
      const bool hasValue = cornellNumber(f.value, value, valueOk);
      // A number that cannot be read, or a species that is negative, fractional or above 99999,
      // rejects the whole file. A couplet with one half empty is merely skipped.
      if (!speciesOk || !valueOk || (hasSpecies && (species < 0 || species != std::floor(species) || species > 99999)))
        return false;
      if (hasSpecies && hasValue) {
        highestSpecies = std::max(highestSpecies, static_cast<int>(species));
        distinct.insert(value);
      }
    }
  }
  values.assign(distinct.begin(), distinct.end());
  return highestReleve > 0 && highestSpecies > 0;
}

// A code's position is its species number, so the highest number found in the data tells how many
// codes to read: for 23 species, full lines give 10, 10 and 3. A blank slot within a line still
// adds a row, or later codes would shift to the wrong species.
bool CORNELL::readCodes(int highestSpecies)
{
  std::string line;
  while (oSpecies.size() < static_cast<size_t>(highestSpecies)) {
    if (!m_file->next(line) || line.find(kEndOfFile) != std::string::npos)
      return false;
    for (size_t at = 0; at < line.size() && at < kCodesPerLine * kCodeWidth && oSpecies.size() < static_cast<size_t>(highestSpecies);
         at += kCodeWidth) {
      CornellSpeciesRow row;
      row.code = xbase_text::trimRight(codepage::upper(padded(line.substr(at, kCodeWidth), kCodeWidth)));
      resolve(row);
      oSpecies.push_back(row);
    }
  }
  return true;
}

bool CORNELL::readLabels(long highestReleve)
{
  std::string line;
  while (aLabels.size() < static_cast<size_t>(highestReleve) && m_file->next(line)) {
    if (line.find(kEndOfFile) != std::string::npos)
      break;
    for (size_t at = 0; at < line.size() && at < kCodesPerLine * kCodeWidth && aLabels.size() < static_cast<size_t>(highestReleve);
         at += kCodeWidth)
      aLabels.push_back(padded(line.substr(at, kCodeWidth), kCodeWidth));
  }
  // Labels name the relevés; a file cut short in them is not whole.
  return aLabels.size() >= static_cast<size_t>(highestReleve);
}

// Tries the letter code, then the old letter code if the flora allows it, then the shadow list,
// and stops at the first hit. Without a hit number stays 0, meaning not matched. The list's order
// is put back afterwards, but not its record position.
void CORNELL::resolve(CornellSpeciesRow& row)
{
  FLORA* flora = OFLORA();
  WorkArea* list = speciesList();
  if (!flora || !list)
    return;
  const std::string code = padded(row.code, kCodeWidth);
  const std::string order = list->order();
  int remembered = -1;
  bool found = seekAccepted(*list, "lettercode", letterKey(code, lLayers));
  if (!found && flora->flags().lOldCode && seekAccepted(*list, "oldletcode", xbase_text::trimRight(code))) {
    // An old code brings its own layer from the list row, which takes precedence over a digit in
    // the code.
    remembered = static_cast<int>(list->getDouble("LAYER"));
    found = true;
  }
  if (!found)
    if (const std::optional<int> number = m_shadow->find(code); number && list->setOrder(kNumberOrder).isOk()) {
      list->seek(numberKey(*number));
      found = list->found();
    }
  if (found) {
    row.number = intField(*list, "SPECIES_NR");
    row.name = textField(*list, "SHORTNAME");
    // The padded code has eight characters, so the last index is valid for short codes too.
    // "ABCDEFG4" gives layer 4; a last character that is no digit gives 0.
    if (lLayers)
      row.layer = remembered >= 0 ? remembered
                                  : (std::isdigit(static_cast<unsigned char>(code[kCodeWidth - 1])) ? code[kCodeWidth - 1] - '0' : 0);
  }
  list->setOrder(order);
}

// The highest value decides for the whole file: 1, 3 and 9 are ordinal classes, while 1, 3 and 10
// are percentages because 10 exceeds the limit of 9.
void CORNELL::translate(const std::vector<double>& values)
{
  aCover.clear();
  lOrdinal = !values.empty() && values.back() <= kHighestOrdinal;
  cScale = lOrdinal ? kOrdinalScale : kPercentageScale;
  for (const double v : values)
    aCover.push_back({v, lOrdinal ? ordinalText(v) : valueText(v)});
  oCoverScale.Set(cScale);
}

bool CORNELL::Load()
{
  long highestReleve = 0;
  int highestSpecies = 0;
  std::vector<double> values;
  // The file is read forward, so data, codes and labels must come in this order, and the first two
  // yield the counts the later ones need. The && stops at the first part that fails.
  const bool whole = readData(highestReleve, highestSpecies, values) && readCodes(highestSpecies) && readLabels(highestReleve);
  if (!whole) {
    ui().alert(codepage::upper(cFile) + " is not a proper Cornell condensed file");
    oSpecies.clear();
    aLabels.clear();
    // Makes Close() erase the tables Start() created, so that the next run does not resume a
    // broken import.
    m_discard = true;
    return false;
  }
  translate(values);
  storeRows();
  storeLabels();
  if (WorkArea* list = speciesList())
    list->setOrder(kNumberOrder);
  return true;
}

// Empties the table and writes it anew in row order; setSpecies() finds its record by that
// position.
void CORNELL::storeRows()
{
  WorkArea* s = Workspace::instance().area(kSpeciesAlias);
  if (!s)
    return;
  s->zap();
  for (const CornellSpeciesRow& row : oSpecies) {
    s->appendBlank();
    s->putString("SPECCODE", row.code);
    s->putString("SPECNAME", codepage::ansiToOem(row.name.substr(0, std::min(row.name.size(), kNameWidth))));
    s->putDouble("SPECNR", row.number);
    if (s->fieldIndex("LAYER") >= 0)
      s->putDouble("LAYER", row.layer);
  }
  s->commit();
}

void CORNELL::storeLabels()
{
  WorkArea* r = Workspace::instance().area(kRelAlias);
  if (!r)
    return;
  r->zap();
  for (const std::string& label : aLabels) {
    r->appendBlank();
    r->putString("RELEVE_NR", label);
  }
  r->commit();
}

void CORNELL::setSpecies(size_t row, int number, int layer)
{
  if (row >= oSpecies.size())
    return;
  CornellSpeciesRow& r = oSpecies[row];
  r.number = number;
  r.layer = lLayers ? layer : 0;
  // Cleared before the lookup, so a number the list does not hold leaves no name of the former
  // species.
  r.name.clear();
  if (WorkArea* list = speciesList()) {
    const std::string order = list->order();
    if (list->setOrder(kNumberOrder).isOk()) {
      list->seek(numberKey(number));
      if (list->found())
        r.name = textField(*list, "SHORTNAME");
    }
    list->setOrder(order);
  }
  // Records count from 1 and rows from 0. The change is committed at once, so the table keeps in
  // step with oSpecies for a later resume.
  if (WorkArea* s = Workspace::instance().area(kSpeciesAlias); s && s->goTo(static_cast<uint32_t>(row + 1)).isOk()) {
    s->putDouble("SPECNR", r.number);
    s->putString("SPECNAME", codepage::ansiToOem(r.name.substr(0, std::min(r.name.size(), kNameWidth))));
    if (s->fieldIndex("LAYER") >= 0)
      s->putDouble("LAYER", r.layer);
    s->commit();
  }
}

bool CORNELL::EXPORT_LIST(const std::string& file) const
{
  // Binary mode keeps the line ends written below as they are; text mode on Windows would add a
  // second carriage return.
  std::ofstream out(paths::fromDos(file), std::ios::binary | std::ios::trunc);
  if (!out) {
    ui().alert("Unable to create " + codepage::upper(file));
    return false;
  }
  for (const CornellSpeciesRow& row : oSpecies) {
    char number[8];
    std::snprintf(number, sizeof number, "%5d", row.number);
    // Fixed columns: the code takes 1 to 8, the name 11 to 35 and a number of up to five digits 38
    // to 42, with the layer at 45.
    out << padded(row.code, kCodeWidth) << "  " << padded(row.name, kNameWidth) << "  " << number << "  ";
    // The clamp keeps the layer a single digit, so the column width holds.
    if (lLayers)
      out << static_cast<char>('0' + std::clamp(row.layer, 0, 9)) << "  ";
    out << "\r\n";
  }
  // Closing flushes the buffer, so the test after it also catches a write that fails at the end,
  // such as on a full disk.
  out.close();
  return static_cast<bool>(out);
}

// Discarding borrows lImported, the flag on which Close() erases the kept files; it does not mean
// that relevés were written.
void CORNELL::finishLater(bool keep)
{
  if (!keep)
    lImported = true;
}

void CORNELL::Wizard()
{
  if (imp_cornell::wizard())
    imp_cornell::wizard()(*this);
}

// Needs the work tables closed. The error_code form of remove() does not throw, so absent files,
// such as an index that was never made, do no harm. An empty folder returns early, as the bare
// names would otherwise point into the current directory.
void CORNELL::eraseKept() const
{
  const std::string dir = folder();
  if (dir.empty())
    return;
  std::error_code error;
  for (const std::string& name : {std::string(kSpecTable) + ".dbf", std::string(kSpecTable) + ".cdx",
                                  std::string(kRelTable) + ".dbf", std::string(kRelTable) + ".cdx", std::string(kCoverFile)})
    std::filesystem::remove(paths::resolve(dir + name), error);
}

// The tables are closed first because their files may be erased below. With neither flag set the
// work is kept, which is also the outcome when no wizard is installed.
void CORNELL::Close()
{
  Workspace::instance().close(kSpeciesAlias);
  Workspace::instance().close(kRelAlias);
  m_shadow->close();
  m_file.reset();
  const std::string dir = folder();
  if (dir.empty() || !m_tablesOpen)
    return;
  if (lImported || m_discard) {
    eraseKept();
    return;
  }
  XbValue table = XbValue::newArray();
  for (const CornellValue& v : aCover) {
    XbValue pair = XbValue::newArray();
    pair.asArray()->push_back(XbValue::number(v.value, 0, 2));
    pair.asArray()->push_back(XbValue::text(v.code));
    table.asArray()->push_back(pair);
  }
  XbValue state = XbValue::newArray();
  state.asArray()->push_back(XbValue::number(cField1));
  state.asArray()->push_back(XbValue::text(cScale));
  state.asArray()->push_back(XbValue::logical(lOrdinal));
  state.asArray()->push_back(table);
  state.asArray()->push_back(XbValue::text(cFile));
  CDASAVE(dir + kCoverFile, state);
}

void IMP_CORNELL()
{
  CORNELL cornell;
  if (cornell.Start()) {
    // Stays true for a resumed import, whose rows Start() has already loaded.
    bool loaded = true;
    if (cornell.lNew)
      ui().waitMessage("Loading Cornell condensed file...", "", [&](WaitMessage&) { loaded = cornell.Load(); });
    if (loaded)
      cornell.Wizard();
  }
  // Runs after a failed Start() or Load() too, to release the tables and either keep or erase the
  // work.
  cornell.Close();
  if (WorkArea* hab = Workspace::instance().area("hab"))
    hab->goTop();
  if (BROWSE* browse = OBROWSE())
    browse->Reset();
}
