/*
 * Turns the species names in one column of a source table into species numbers and layers.
 * CheckSpecies looks up rows without a number in a remembered list first and then tries the
 * matcher; a row that stays at 0 is left to PickSpecies. Hand choices are collected in aShadow,
 * and SaveShadow writes such rows to tbshadow.dbf, from which readShadowMemory fills the list at a
 * later check. Saving and lookup both go through normalisedName, so they need the same
 * removeDoubleSpaces setting to meet.
 */
#include "import/spectable.h"

#include <map>

#include "foundation/settings/access.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/species_matcher.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "species/species.h"

namespace {

constexpr const char* kShadowAlias = "shad";
// Width of SPECIESNAM. Creating the table, cutting a name and padding the seek key must agree on
// it.
constexpr int kShadowNameLength = 56;
// Position plus one is the layer number: "t1" gives 1, "hl" gives 6, "ml" gives 9.
const char* const kLayerCodes[] = {"t1", "t2", "t3", "s1", "s2", "hl", "jl", "sl", "ml"};

// Empty when there is no local data folder.
std::string shadowTable()
{
  const ACCESS* access = OACCESS();
  if (!access || access->cLocQdDir.empty())
    return {};
  return paths::withSlash(paths::fromDos(access->cLocQdDir)) + "tbshadow.dbf";
}

// The part of a species cell before a chosen name shown after " -> ".
std::string sourcePart(const std::string& cell)
{
  // The first arrow counts, so a second pick on "Abies alba -> ABIES ALBA" starts from "Abies
  // alba" again and does not chain names.
  const size_t arrow = cell.find(" -> ");
  return xbase_text::trim(arrow == std::string::npos ? cell : cell.substr(0, arrow));
}

} // namespace

namespace spectable {

std::string normalisedName(const std::string& cell, bool removeDoubleSpaces)
{
  std::string name = codepage::upper(xbase_text::trim(cell));
  if (removeDoubleSpaces) {
    std::string collapsed;
    for (const char c : name)
      if (c != ' ' || collapsed.empty() || collapsed.back() != ' ')
        collapsed += c;
    name = collapsed;
  }
  if (name.empty())
    return name;
  // A single word is taken as a bare genus: "Carex" becomes "CAREX SPECIES". "Carex spec." has a
  // blank, skips this step and reaches the same form through the replacements below.
  if (name.find(' ') == std::string::npos)
    name += " SPECIES";
  for (const auto& [from, to] : {std::pair{"SUBSP.", "S."}, {"SSP.", "S."}, {"VAR.", "V."}, {"SPEC.", "SPECIES"},
                                 {"SPE.", "SPECIES"}})
    name = xbase_text::replaceAll(name, from, to);
  return name;
}

// Ignores brackets and case: "(HL)" gives 6 and "(3)" gives 3. Empty or unknown text gives 0.
int layerOfText(const std::string& text)
{
  std::string code;
  for (const char c : xbase_text::trim(text))
    if (c != '(' && c != ')')
      code += codepage::lower(c);
  for (int i = 0; i < 9; ++i)
    if (code == kLayerCodes[i])
      return i + 1;
  const bool digits = !code.empty() && code.find_first_not_of("0123456789") == std::string::npos;
  // At most two digits reach stoi, so a long number cannot overflow it. "07" gives 7; "12" is
  // converted but fails the range test.
  const int number = digits && code.size() < 3 ? std::stoi(code) : 0;
  return number >= 1 && number <= 9 ? number : 0;
}

// Creates the table when it is missing. After true the area stays open under the alias until
// CloseShadow; after false there is nothing to close.
bool OpenShadow()
{
  const std::string table = shadowTable();
  if (table.empty())
    return false;
  if (!paths::isFile(table) &&
      !WorkArea::create(table, {{"SPECIESNAM", 'C', kShadowNameLength, 0}, {"SPECIES_NR", 'N', 5, 0}, {"LAYER", 'N', 1, 0}})
           .isOk()) {
    ui().alert("Unable to open " + codepage::upper(table));
    return false;
  }
  const std::string bag = table.substr(0, table.size() - 4);
  if (!OPENDBASE(table, kShadowAlias, true, true, false, false, {{"speciesnam", "speciesnam", bag}})) {
    ui().alert("Unable to open " + codepage::upper(table));
    return false;
  }
  return true;
}

void CloseShadow() { Workspace::instance().close(kShadowAlias); }

std::map<std::string, std::pair<long, int>> readShadowMemory()
{
  std::map<std::string, std::pair<long, int>> memory;
  if (!OpenShadow())
    return memory;
  WorkArea* shad = Workspace::instance().area(kShadowAlias);
  // Stored names are OEM and padded, so they are converted and trimmed to compare with normalised
  // cells. If a name occurs twice, emplace keeps the first record.
  for (shad->goTop(); !shad->eof(); shad->skip())
    memory.emplace(xbase_text::trim(codepage::oemToAnsi(shad->getString("SPECIESNAM"))),
                   std::make_pair(static_cast<long>(shad->getDouble("SPECIES_NR")),
                                  static_cast<int>(shad->getDouble("LAYER"))));
  CloseShadow();
  return memory;
}

// The hand-matched names go into the memory under the form they are looked up
// by; a name already there takes the new choice.
void SaveShadow(const std::vector<ShadowRow>& rows, bool removeDoubleSpaces)
{
  if (rows.empty() || !OpenShadow())
    return;
  WorkArea* shad = Workspace::instance().area(kShadowAlias);
  for (const ShadowRow& s : rows) {
    const std::string name = normalisedName(s.cell, removeDoubleSpaces);
    // Cut after the conversion, because the field holds OEM text; the seek key is then padded to
    // the full field width.
    const std::string stored = codepage::ansiToOem(name).substr(0, kShadowNameLength);
    shad->seek(xbase_text::padRight(stored, kShadowNameLength));
    const bool found = shad->found();
    // An existing record is locked and overwritten, a new name gets a blank record. If either
    // fails, this row is skipped and the rest are still saved.
    if (!(found ? shad->lockRecord() : shad->appendBlank()).isOk())
      continue;
    shad->putString("SPECIESNAM", stored);
    shad->putDouble("SPECIES_NR", static_cast<double>(s.number));
    shad->putDouble("LAYER", static_cast<double>(s.layer));
    shad->commit();
    shad->unlock();
  }
  CloseShadow();
}

} // namespace spectable

// Returns the number of matcher hits; remembered rows are filled in but not counted. Rows that
// already have a number are left alone, so the check can be repeated after hand picks.
int SPECTABLE::CheckSpecies()
{
  const auto memory = spectable::readShadowMemory();
  int matches = 0;
  {
    SpeciesMatcher matcher;
    for (size_t row = 0; row < source.rows().size(); ++row) {
      if (speciesNr[row] != 0)
        continue;
      const std::string name = spectable::normalisedName(source.cell(row, nColSpec - 1), lRemoveDoubleSpaces);
      if (name.empty())
        continue;
      if (const auto known = memory.find(name); known != memory.end()) {
        // The remembered layer is used as it is; the layer column is consulted only in matchRow.
        speciesNr[row] = known->second.first;
        layer[row] = known->second.second;
        continue;
      }
      if (matchRow(row, matcher))
        ++matches;
    }
  }
  ui().info(std::to_string(matches) + " species have been translated\r\nConvert all other species, indicated by 0, by hand");
  return matches;
}

bool SPECTABLE::matchRow(size_t row, SpeciesMatcher& matcher)
{
  const std::string cell = source.cell(row, nColSpec - 1);
  const std::string sourceName = codepage::upper(xbase_text::trim(cell));
  const auto match = matcher.find(spectable::normalisedName(cell, lRemoveDoubleSpaces), sourceName);
  if (!match)
    return false;
  speciesNr[row] = match->number;
  layer[row] = match->layer;
  // A filled cell in a separate layer column overrules the matcher's layer: with 6 from the
  // matcher, "t1" gives 1, unknown text gives 0 and a blank cell keeps 6.
  if (nColLayer > 0 && nColLayer != nColSpec) {
    const std::string code = source.cell(row, nColLayer - 1);
    if (!xbase_text::trim(code).empty())
      layer[row] = spectable::layerOfText(code);
  }
  return true;
}

bool SPECTABLE::PickSpecies(size_t row)
{
  if (row >= speciesNr.size() || nColSpec <= 0)
    return false;
  SPECIES species;
  std::optional<std::pair<long, int>> start;
  if (speciesNr[row] > 0)
    start = std::make_pair(speciesNr[row], layer[row]);
  const auto picked = species.Pick({}, start);
  if (!picked)
    return false;
  const std::string cell = sourcePart(source.cell(row, nColSpec - 1));
  ShadowRow* shadow = nullptr;
  // One entry per source text: picking again for the same text replaces the earlier choice.
  for (ShadowRow& s : aShadow)
    if (s.cell == cell)
      shadow = &s;
  if (!shadow) {
    aShadow.push_back({cell, {}, 0, 0});
    // Taken after push_back, which may move the elements.
    shadow = &aShadow.back();
  }
  *shadow = {cell, picked->name, picked->number, picked->layer};
  speciesNr[row] = picked->number;
  layer[row] = picked->layer;
  source.setCell(row, nColSpec - 1, cell + " -> " + picked->name);
  return true;
}
