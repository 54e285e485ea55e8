/*
 * Takes a species occurrence list from its text file to the point where it can be written.
 * ScanFile collects the distinct names, layer codes and cover codes, TransSpecies finds a species
 * number for the names it can, and the installed dialog then lets the user settle the mappings.
 * The steps share the tables tmpspec, aLayer and aCover, so each needs the one before it to have
 * run. The handle nHandle stays open through the dialog, because writing reads the same file a
 * second time.
 */
#include "import/speciesdb.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>
#include <unordered_map>

#include "foundation/ui/get_file.h"
#include "foundation/settings/global.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/text/text_files.h"
#include "foundation/text/text_functions.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/import_session.h"
#include "import/species_matcher.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "species/flora.h"
#include "species/species.h"

namespace {

// The percentage scale and the two count scales take numbers, the others codes.
bool numberScale(const std::string& code) { return code == "00" || code == "98" || code == "99"; }

// A cell that is missing or holds something other than text gives an empty string, so short scale
// rows need no check by the caller.
std::string scaleField(const CoverScaleRow& row, size_t at)
{
  const auto* text = at < row.size() ? std::get_if<std::string>(&row[at]) : nullptr;
  return text ? xbase_text::trim(*text) : std::string();
}

// Without a GLOBAL object the static empty list is returned, so callers can loop over the result
// without a test.
const CoverScaleList& coverScales()
{
  static const CoverScaleList kNone;
  const GLOBAL* g = OGLOBAL();
  return g ? g->aCoverScales : kNone;
}

// Words between blanks with the blanks kept, so a name is put back as it stood.
std::string mapWords(const std::string& name, const std::function<std::string(const std::string&)>& word)
{
  std::string out;
  size_t at = 0;
  while (at < name.size()) {
    // After the last blank find gives npos, which min turns into the end of the text. Two blanks
    // in a row give an empty word between them, so both are kept.
    const size_t end = std::min(name.find(' ', at), name.size());
    out += word(name.substr(at, end - at));
    if (end < name.size())
      out += ' ';
    at = end + 1;
  }
  return out;
}

} // namespace

namespace speciesdb {

// The result is a reference to the one static slot, so a dialog is installed by assigning to it.
std::function<bool(SpeciesDB&)>& dialog()
{
  static std::function<bool(SpeciesDB&)> installed;
  return installed;
}

const std::vector<std::string>& layerTexts() { return SPECIES::layerLabels(); }

} // namespace speciesdb

// Returns the object itself so that Import can be chained. nHandle is overwritten and not closed
// here, so call Close before reusing an object whose file is still open.
SpeciesDB& SpeciesDB::New(const std::string& file)
{
  cFile = file;
  cDelim = ";";
  nHandle = -1;
  aShadow.clear();
  aLayer.clear();
  aCover.clear();
  tmpspec.clear();
  cScale.clear();
  return *this;
}

SpeciesDB::~SpeciesDB() { Close(); }

// The value -1 marks the closed state, so a second call, such as the destructor's after Import,
// does nothing.
void SpeciesDB::Close()
{
  if (nHandle >= 0)
    FCLOSE_(nHandle);
  nHandle = -1;
}

std::vector<std::string> SpeciesDB::CleanArray(const std::vector<std::string>& cells)
{
  std::vector<std::string> clean;
  clean.reserve(cells.size());
  for (const std::string& cell : cells) {
    std::string text = xbase_text::trim(cell);
    // Quotes are removed only as a matching pair, so a lone quote character stays. The inner text
    // is trimmed again, and '" Poa "' becomes 'Poa'.
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
      text = xbase_text::trim(text.substr(1, text.size() - 2));
    clean.push_back(std::move(text));
  }
  return clean;
}

// This tests characters, not number syntax: "1-2" passes as well. When the text is refused,
// decimals keeps its old value.
bool SpeciesDB::IsNum(const std::string& text, int* decimals)
{
  if (text.empty() || text.find_first_not_of("0123456789-+.") != std::string::npos)
    return false;
  if (decimals) {
    const size_t point = text.find('.');
    *decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
  }
  return true;
}

// Mode 1 replaces word by word and leaves the blanks alone. Mode 2 joins the remaining words anew,
// so "Poa annua v. reptans" becomes "Poa annua reptans". With another mode the name comes back
// unchanged.
std::string SpeciesDB::TransName(const std::string& name, int mode)
{
  if (mode == 1)
    return mapWords(name, [](const std::string& word) -> std::string {
      if (word == "ssp.")
        return "s.";
      if (word == "var" || word == "var.")
        return "v.";
      if (word == "sp.")
        return "species";
      if (word == "agg.")
        return "ag.";
      return word;
    });
  if (mode == 2) {
    std::string out;
    for (const std::string& word : xbase_text::splitWords(name))
      if (word != "s." && word != "v.")
        out += (out.empty() ? "" : " ") + word;
    return out;
  }
  return name;
}

std::vector<std::string> SpeciesDB::scaleChoices()
{
  std::vector<std::string> items;
  for (const CoverScaleRow& row : coverScales())
    items.push_back(scaleField(row, 0) + " - " + scaleField(row, 1));
  return items;
}

// Lines with fewer than four cells are skipped here, which is what allows the callers to use
// cells[0] to cells[3] unchecked. Both the scan and the later writing read through this method, so
// they split lines alike.
bool SpeciesDB::readLine(std::vector<std::string>& cells)
{
  while (!FEOF(nHandle)) {
    cells = CleanArray(CDADELIMIT(FREADLINE(nHandle), cDelim));
    if (cells.size() >= 4)
      return true;
  }
  return false;
}

bool SpeciesDB::ScanFile()
{
  Close();
  nHandle = FOPEN_(cFile);
  if (nHandle < 0) {
    ui().alert("Unable to open '" + cFile + "'");
    return false;
  }
  tmpspec.clear();
  std::unordered_map<std::string, size_t> names;
  std::set<std::string> layers, covers;
  std::vector<std::string> cells;
  while (readLine(cells)) {
    // A zero byte in the first two cells is taken as a sign that the file is not text, and the
    // whole scan is given up.
    if (cells[0].find('\0') != std::string::npos || cells[1].find('\0') != std::string::npos) {
      ui().alert("'" + cFile + "' is not a species occurrence list");
      return false;
    }
    // The map only detects repeats; tmpspec keeps the names in order of first appearance, with
    // number 0 for not matched.
    if (names.emplace(cells[1], tmpspec.size()).second)
      tmpspec.push_back({0, cells[1], {}});
    layers.insert(cells[2]);
    covers.insert(cells[3]);
  }
  if (tmpspec.empty()) {
    ui().alert("No species occurrences found in '" + cFile + "'\r\nEach line must hold releve number; species; layer; cover");
    return false;
  }
  // The sets deliver each code once and sorted. Layers start on the first layer text and covers on
  // two blanks, which InputOke treats as empty for a code scale.
  aLayer.clear();
  for (const std::string& code : layers)
    aLayer.push_back({code, speciesdb::layerTexts().front()});
  aCover.clear();
  for (const std::string& code : covers)
    aCover.push_back({code, "  "});
  return true;
}

// The name memory is asked before the species list, so a choice once made by hand wins over a
// match by text. A name found in neither keeps number 0.
void SpeciesDB::TransSpecies()
{
  const auto memory = spectable::readShadowMemory();
  FLORA* flora = OFLORA();
  std::vector<std::pair<size_t, long>> remembered;
  {
    SpeciesMatcher matcher;
    for (size_t i = 0; i < tmpspec.size(); ++i) {
      TmpSpecRow& row = tmpspec[i];
      const std::string name = TransName(xbase_text::trimRight(row.nameSource), 1);
      if (name.empty())
        continue;
      // The memory is keyed by normalised names, so the raw source name is normalised the same
      // way. Its stored layer is not used, since the layer here comes from each line's own cell.
      if (const auto known = memory.find(spectable::normalisedName(row.nameSource, true)); known != memory.end()) {
        remembered.emplace_back(i, known->second.first);
        continue;
      }
      // The six-letter key only narrows the search. The lambda compares whole names and returns
      // true to stop at the first entry that fits.
      matcher.visitKey(name, [&](WorkArea& list) {
        const std::string shortName = xbase_text::trimRight(codepage::oemToAnsi(list.getString("SHORTNAME")));
        const std::string full = xbase_text::trimRight(
            codepage::oemToAnsi(flora ? flora->DeCode(list.getString("ABBREVIAT"), list.alias()) : list.getString("ABBREVIAT")));
        // A list name "Poa annua v. reptans" fits the source names "Poa annua var. reptans" and
        // "Poa annua reptans", the second through mode 2. Upper and lower case must agree.
        for (const std::string& candidate : {shortName, full})
          if (!candidate.empty() && (name == candidate || name == TransName(candidate, 2))) {
            row.speciesNr = static_cast<long>(list.getDouble("SPECIES_NR"));
            row.nameQd = candidate;
            return true;
          }
        return false;
      });
    }
  }
  // Names of remembered numbers are read once the list is back on its own order.
  for (const auto& [i, number] : remembered) {
    tmpspec[i].speciesNr = number;
    tmpspec[i].nameQd = flora ? flora->GetSpeciesName(static_cast<int>(number)) : std::to_string(number);
  }
}

// Every target is worked out again from its source code, so changing the scale discards earlier
// targets.
void SpeciesDB::SelectScale(const std::string& code)
{
  cScale = code;
  TCOVER scale(coverScales());
  scale.Set(code);
  for (CodeMapping& cover : aCover) {
    if (!numberScale(code)) {
      const auto& codes = scale.aCode();
      // CleanArray has already trimmed the source codes, so the scale's codes are trimmed too
      // before comparing. A code the scale lacks becomes two blanks, left for the user to fill in.
      const bool known = std::any_of(codes.begin(), codes.end(),
                                     [&](const std::string& c) { return xbase_text::trim(c) == cover.source; });
      cover.target = known ? cover.source : "  ";
      continue;
    }
    const double value = xbase_text::val(xbase_text::replaceAll(cover.source, ",", "."));
    // One decimal below 1; a value that rounds up to 1 (0.95 on) is 1.
    const double tenths = xbase_text::round(value, 1);
    // For scale "00", 0.34 has tenths 0.3 and gives ".3", while 0.97 has tenths 1 and is rounded
    // as a whole number to "1". The other number scales go straight to whole numbers.
    if (code == "00" && value > 0 && tenths < 1)
      cover.target = "." + std::to_string(std::lround(tenths * 10));
    else
      cover.target = xbase_text::numberText(xbase_text::round(value, 0), 0);
  }
}

bool SpeciesDB::PickSpecies(size_t row)
{
  if (row >= tmpspec.size())
    return false;
  TmpSpecRow& r = tmpspec[row];
  SPECIES species;
  std::optional<std::pair<long, int>> start;
  // A row that already has a species passes it to the picker as the start; an unmatched row passes
  // none.
  if (r.speciesNr > 0)
    start = std::make_pair(r.speciesNr, 0);
  const auto picked = species.Pick({}, start);
  if (!picked)
    return false;
  r.speciesNr = picked->number;
  r.nameQd = picked->name;
  // One entry is kept per source name, so picking again replaces the earlier choice.
  const auto same = std::find_if(aShadow.begin(), aShadow.end(), [&](const ShadowRow& s) { return s.cell == r.nameSource; });
  if (same != aShadow.end())
    *same = {r.nameSource, picked->name, picked->number, 0};
  else
    aShadow.push_back({r.nameSource, picked->name, picked->number, 0});
  return true;
}

bool SpeciesDB::InputOke() const
{
  if (cScale.empty()) {
    ui().alert("No cover scale selected");
    return false;
  }
  if (numberScale(cScale)) {
    // A zero may be meant, so the user can accept it. An empty code, tested further down for the
    // other scales, is refused outright.
    const bool zero = std::any_of(aCover.begin(), aCover.end(),
                                  [](const CodeMapping& c) { return xbase_text::val(c.target) == 0; });
    return !zero || ui().yesNo("Zero values for cover found. Accept?");
  }
  const bool empty = std::any_of(aCover.begin(), aCover.end(),
                                 [](const CodeMapping& c) { return xbase_text::trim(c.target).empty(); });
  if (empty)
    ui().alert("Empty cover values found");
  return !empty;
}

// The flag collapses double blanks, as the lookup in TransSpecies does. With differing flags a
// saved name might not be found again.
void SpeciesDB::SaveShadow() const { spectable::SaveShadow(aShadow, true); }

bool SpeciesDB::Dialog()
{
  // Calling an empty std::function would throw, so the slot is tested first and a missing dialog
  // counts as cancelled.
  return speciesdb::dialog() && speciesdb::dialog()(*this);
}

bool SpeciesDB::Import()
{
  bool scanned = false;
  ui().waitMessage("Scanning file...", "", [&](WaitMessage&) { scanned = ScanFile(); });
  if (!scanned)
    return false;
  ui().waitMessage("Translating species...", "", [&](WaitMessage&) { TransSpecies(); });
  const bool done = Dialog();
  Close();
  return done;
}

void IMP_SPECIESDB()
{
  WorkArea* hab = Workspace::instance().area("hab");
  if (!hab)
    return;
  hab->goTop();
  // After goTop an empty table stands at its end, so eof shows whether there is a relevé.
  if (!hab->eof()) {
    ui().stop("The database must be empty!\r\nYou may delete all releves or simply create a new one");
    return;
  }
  const std::string file = GETFILE("All files (*.*) |*.*|");
  if (file.empty())
    return;
  SpeciesDB db;
  try {
    db.New(file).Import();
  } catch (const std::exception& error) {
    ui().alert(std::string("Something went wrong while importing the species occurrence list\n") + error.what());
  }
  ImportSession::showReleve();
}
