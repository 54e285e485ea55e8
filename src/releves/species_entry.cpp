/*
 * Holds the species list of one relevé in memory while it is edited. Releve must run first: it
 * takes the number and cover scale from the current "hab" record and sets the layer labels and
 * extra fields that the other methods read, then loads the rows from "abu". AddButton and remove
 * change only that list and raise m_changed; result hands the rows back. Remarks take a separate
 * path, since RemarksSave writes them straight to the header table under a lock.
 */
#include "releves/species_entry.h"

#include <algorithm>
#include <sstream>

#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/log/errors.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/dbf_value.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "releves/remarks.h"
#include "species/flora.h"
#include "species/species.h"
#include "releves/header_field.h"

namespace {

// Field positions count from 1, so positions 5 to 19 fill 15 slots, and position k sits at index k
// - 5 of extraFields and of a row's extra values.
constexpr int kFirstExtraField = 5;
constexpr int kLastExtraField = 19;
constexpr size_t kRemarksWidth = 1000;

const CoverScaleList& coverScales()
{
  // The static empty list gives the returned reference something lasting to point at when there is
  // no GLOBAL.
  static const CoverScaleList none;
  const GLOBAL* g = OGLOBAL();
  return g ? g->aCoverScales : none;
}

// Reading word by word drops outer blanks and shrinks inner ones: "  Carex   nigra " gives "Carex
// nigra", and a blank text gives an empty one.
std::string collapse(const std::string& text)
{
  std::istringstream in(text);
  std::string word, out;
  while (in >> word)
    out += (out.empty() ? "" : " ") + word;
  return out;
}

WorkArea* area(std::string_view alias) { return Workspace::instance().area(alias); }

} // namespace

// `k` counts from 1 and is not range-checked, so the caller must keep it between 1 and the table's
// field count.
XbValue speciesFieldValue(const WorkArea& abu, int k)
{
  const DbfField& f = abu.fields()[static_cast<size_t>(k - 1)];
  // An empty number or date holds no value: nil, never 0.
  if (abu.holdsNoValue(f.name))
    return {};
  switch (f.type) {
  case 'N':
  case 'F': return XbValue::number(abu.getDouble(f.name), f.length, f.decimals);
  case 'D': return XbValue::date(abu.getDate(f.name));
  case 'L': return XbValue::logical(abu.getBool(f.name));
  default: return XbValue::text(xbase_text::trimRight(codepage::oemToAnsi(abu.getString(f.name))));
  }
}

// HeaderField does the parsing from type and width; AddButton later checks a number against width
// and decimals.
XbValue SpeciesEntry::ExtraField::parse(const std::string& text) const
{
  HeaderField field;
  field.type = type;
  field.length = width;
  return field.parse(text);
}

XbValue SpeciesEntry::ExtraField::blank() const
{
  if (type == 'N' || type == 'F')
    return XbValue::number(0);
  // A negative width is raised to 0 first, because the cast to size_t would turn it into a huge
  // length.
  return XbValue::text(std::string(static_cast<size_t>(std::max(width, 0)), ' '));
}

SpeciesEntry::SpeciesEntry() : oCover(coverScales()) {}

// Returns false when there is no current header record or its cover scale is unknown. With `isNew`
// the list stays empty.
bool SpeciesEntry::Releve(bool isNew)
{
  WorkArea* h = area("hab");
  if (!h || h->eof())
    return false;
  m_releveNr = static_cast<long>(h->getDouble("RELEVE_NR"));
  const std::string scale = xbase_text::trim(h->getString("COVERSCALE"));
  // The scale has to be set before loadRows, which translates each stored cover code through
  // oCover.
  if (!oCover.Set(scale)) {
    ui().alert("Unknow cover scale [" + scale + "]");
    return false;
  }
  m_scaleName = xbase_text::trim(oCover.cName());
  const FLORA* flora = OFLORA();
  lIsLayer = flora && flora->lIsLayer;
  lLmfVersion = LMFVERSION();
  lWAVersion = flora && codepage::lower(flora->cAlias) == "western australia";
  m_layers = lLmfVersion ? SPECIES::monitoringLayerLabels() : SPECIES::layerLabels();
  // The extra fields as far as the species table and its dictionary have them.
  extraFields.assign(kLastExtraField - kFirstExtraField + 1, ExtraField());
  const WorkArea* abu = area("abu");
  const GLOBAL* g = OGLOBAL();
  // Without a species table the count is 0 and the loop is skipped. A table of 8 fields fills
  // slots 0 to 3, and the other 11 keep their defaults.
  const int count = abu ? std::min(kLastExtraField, static_cast<int>(abu->fields().size())) : 0;
  for (int k = kFirstExtraField; k <= count; ++k) {
    ExtraField& e = extraFields[static_cast<size_t>(k - kFirstExtraField)];
    const DbfField& f = abu->fields()[static_cast<size_t>(k - 1)];
    e.type = f.type;
    e.width = f.length;
    e.decimals = f.decimals;
    e.name = f.name;
    e.label = f.name;
    // The dictionary may be shorter than the table; a field beyond its end keeps its own name as
    // label and is not marked present here.
    if (g && k <= static_cast<int>(g->aDictAbu.size())) {
      const DictEntry& d = g->aDictAbu[static_cast<size_t>(k - 1)];
      e.picture = xbase_text::trimRight(dict::at(d, dict::kPicture).asText());
      if (const std::string label = xbase_text::trimRight(dict::at(d, dict::kCaption).asText()); !label.empty())
        e.label = label;
      e.present = true;
    }
  }
  aSpecies.clear();
  m_changed = false;
  if (!isNew)
    loadRows();
  return true;
}

void SpeciesEntry::loadRows()
{
  WorkArea* abu = area("abu");
  if (!abu)
    return;
  ui().setWaitCursor(true);
  std::string key;
  xbnum::appendFixed(key, static_cast<double>(m_releveNr), 6, 0);
  const std::string order = abu->order();
  abu->setOrder("releve_nr");
  // The scope set at the end of an earlier load would confine the seek to that relevé, so it is
  // lifted first.
  abu->clearScope();
  const int count = std::min(kLastExtraField, static_cast<int>(abu->fields().size()));
  // The index keeps the rows of a relevé together, so the walk ends at the first row with another
  // number.
  for (abu->seek(key); abu->found() && !abu->eof() && static_cast<long>(abu->getDouble("RELEVE_NR")) == m_releveNr;
       abu->skip()) {
    const long number = static_cast<long>(abu->getDouble("SPECIES_NR"));
    if (number <= 0)
      continue;
    SpeciesRow row;
    row.number = number;
    row.name = readableName(number);
    row.layer = lIsLayer ? std::to_string(static_cast<int>(abu->getDouble("LAYER"))) : std::string();
    row.cover = oCover.Code2Code(abu->getString("COVER_CODE"));
    for (int k = kFirstExtraField; k <= count; ++k)
      row.extra.push_back(speciesFieldValue(*abu, k));
    aSpecies.push_back(std::move(row));
  }
  // The order is put back, but the table stays limited to this relevé's key and stands on its
  // first row.
  abu->setOrder(order);
  abu->setScope(key, key);
  abu->goTop();
  // Rows are sorted by name; the stable sort keeps rows with equal names, such as one species in
  // several layers, in the order they were read. Empty names come first.
  std::stable_sort(aSpecies.begin(), aSpecies.end(), [](const SpeciesRow& a, const SpeciesRow& b) { return a.name < b.name; });
  ui().setWaitCursor(false);
}

std::string SpeciesEntry::readableName(long number) const
{
  FLORA* flora = OFLORA();
  WorkArea* list = flora ? area(flora->cAlias) : nullptr;
  if (!list)
    return {};
  // The species list is a shared work area, so its order and record are remembered here and
  // restored after the seek.
  const std::string order = list->order();
  const uint32_t recno = list->recno();
  std::string key;
  xbnum::appendFixed(key, static_cast<double>(number), 5, 0);
  list->setOrder("speciesnr");
  list->seek(key);
  // A species number missing from the list still gives a row, with an empty name.
  std::string name = list->found() ? xbase_text::trimRight(codepage::oemToAnsi(flora->DeCode(list->getString("ABBREVIAT"))))
                                   : std::string();
  list->setOrder(order);
  list->goTo(recno);
  return name;
}

std::string SpeciesEntry::caption() const
{
  return "Edit species data releve " + std::to_string(m_releveNr) + "     [Cover scale = " + m_scaleName + "]";
}

// Turns a choice into the layer text a row stores: the first character of the label in the
// monitoring version, otherwise the index itself, so 3 gives "3". An index out of range counts as
// 0, and m_layers must already be filled by Releve.
std::string SpeciesEntry::layerOf(int index) const
{
  if (index < 0 || index >= static_cast<int>(m_layers.size()))
    index = 0;
  if (!lIsLayer && !lLmfVersion)
    return {};
  return lLmfVersion ? m_layers[static_cast<size_t>(index)].substr(0, 1) : std::to_string(index);
}

// The reverse of layerOf, comparing with the first character of each label; an empty or unmatched
// layer gives choice 0.
int SpeciesEntry::choiceOf(const std::string& layer) const
{
  for (size_t i = 0; i < m_layers.size(); ++i)
    if (!layer.empty() && m_layers[i].substr(0, 1) == layer)
      return static_cast<int>(i);
  return 0;
}

bool SpeciesEntry::duplicate(long number, const std::string& layer, int replacing) const
{
  std::vector<std::pair<long, int>> rows;
  for (const SpeciesRow& row : aSpecies)
    rows.emplace_back(row.number, static_cast<int>(xbase_text::val(row.layer)));
  SPECIES species;
  // CheckSpecies answers true for an acceptable entry, hence the negation. `replacing` is the
  // index of the row being edited.
  return !species.CheckSpecies(number, static_cast<int>(xbase_text::val(layer)), rows, replacing);
}

// The checks all come before aSpecies is touched, so a false return leaves the list as it was.
bool SpeciesEntry::AddButton(long number, const std::string& name, int layerChoice, std::string cover,
                             const std::vector<XbValue>& extra, int replacing, const std::string& dummyName)
{
  if (xbase_text::trim(cover).empty()) {
    ui().alert("Empty cover value");
    return false;
  }
  if (lLmfVersion && layerChoice <= 0) {
    ui().alert("A vegetation layer is mandatory");
    return false;
  }
  std::string rowName = name;
  // A dummy name overrides the number and name passed in; the row then takes its name from the
  // species list under the new number.
  if (!collapse(dummyName).empty()) {
    if (!ValidDummySpecies(dummyName))
      return false;
    number = CheckDummySpecies(dummyName);
    if (number == 0)
      return false;
    rowName = readableName(number);
  }
  if (number <= 0)
    return false;
  const std::string layer = layerOf(layerChoice);
  if (duplicate(number, layer, replacing))
    return false;
  // A number its field cannot hold is refused with the field and the value.
  for (size_t i = 0; i < extra.size() && i < extraFields.size(); ++i) {
    const ExtraField& f = extraFields[i];
    if ((f.type == 'N' || f.type == 'F') && extra[i].isNumber() &&
        !dbfvalue::numberFits(extra[i].asNumber(), f.width, f.decimals)) {
      ui().alert(dbfvalue::numberTooWide(f.name, f.type, f.width, f.decimals, extra[i].asNumber()));
      return false;
    }
  }
  // No '=' reaches a stored cover. ValidCover only converts one that stands alone.
  std::replace(cover.begin(), cover.end(), '=', '+');
  SpeciesRow row{number, rowName, layer, cover, extra};
  // An index outside the list, such as -1, appends the row at the end; the list is not sorted
  // again.
  if (replacing >= 0 && replacing < static_cast<int>(aSpecies.size()))
    aSpecies[static_cast<size_t>(replacing)] = std::move(row);
  else
    aSpecies.push_back(std::move(row));
  m_changed = true;
  return true;
}

// May change `cover` in place. An invalid value is either cleared and replaced through
// SelectCover, whose answer is returned, or refused with the text left as typed.
bool SpeciesEntry::ValidCover(std::string& cover) const
{
  if (xbase_text::trim(cover) == "=")
    cover = "+ ";
  if (oCover.Valid(cover))
    return true;
  if (oCover.lPerc() || !oCover.lNumb()) {
    cover.clear();
    return oCover.SelectCover(cover);
  }
  if (oCover.cScale() == "98")
    ui().alert("Number must be <= 65024");
  else if (oCover.cScale() == "99")
    ui().alert("Number must be <= 24.000");
  return false;
}

// An empty name passes, as it means no dummy species. "Carex sp" fails because its second part has
// two characters; "Carex sp1" passes. Words after the second are not checked.
bool SpeciesEntry::ValidDummySpecies(const std::string& name)
{
  const std::string text = collapse(name);
  if (text.empty())
    return true;
  std::istringstream in(text);
  std::string genus, epithet;
  in >> genus >> epithet;
  if (epithet.empty()) {
    ui().alert("The name of the dummy species must have at least two parts (genus & epitheton)");
    return false;
  }
  if (genus.size() < 3) {
    ui().alert("The 'genus' name must have at least 3 characters");
    return false;
  }
  if (epithet.size() < 3) {
    ui().alert("The second part of the dummy species name must have at least 3 characters");
    return false;
  }
  return true;
}

long SpeciesEntry::CheckDummySpecies(const std::string& name)
{
  FLORA* flora = OFLORA();
  // 0 stands for failure, which AddButton takes as a refusal.
  return flora ? flora->addDummySpecies(name) : 0;
}

void SpeciesEntry::remove(int row)
{
  if (row < 0 || row >= static_cast<int>(aSpecies.size()))
    return;
  // Later rows move down by one, so row indexes held by a caller are out of date after this.
  aSpecies.erase(aSpecies.begin() + row);
  m_changed = true;
}

std::vector<SpeciesRow> SpeciesEntry::result() const
{
  // The result is never empty: a list without rows is returned as one default SpeciesRow.
  return aSpecies.empty() ? std::vector<SpeciesRow>{SpeciesRow()} : aSpecies;
}

std::string SpeciesEntry::Remarks() const
{
  return xbase_text::padRight(codepage::oemToAnsi(GETREMARKS()), kRemarksWidth);
}

bool SpeciesEntry::RemarksSave(const std::string& text)
{
  // Both sides are trimmed because Remarks pads its text. Unchanged remarks count as saved and
  // need no lock.
  if (xbase_text::trimRight(text) == xbase_text::trimRight(Remarks()))
    return true;
  Workspace& ws = Workspace::instance();
  WorkArea* h = area("hab");
  WorkArea* previous = ws.current();
  const std::string previousAlias = previous ? previous->alias() : std::string();
  // NETLOCK is given no table, so "hab" is made the current area first; the earlier one is
  // selected again by alias below.
  ws.select("hab");
  bool saved = false;
  if (h && NETLOCK(2)) {
    const std::string oem = codepage::ansiToOem(xbase_text::trimRight(text));
    // The REMARKS field is written only after SAVEREMARKS succeeds, while commit and unlock run
    // either way so that the lock is released.
    saved = SAVEREMARKS(m_releveNr, codepage::OemText::stored(oem));
    if (saved)
      h->putString("REMARKS", oem);
    h->commit();
    h->unlock();
  }
  if (!previousAlias.empty())
    ws.select(previousAlias);
  return saved;
}
