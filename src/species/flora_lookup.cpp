#include "species/flora.h"

#include <algorithm>

#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "species/species_list_table.h"

namespace {

// Keeps the order of an area and puts it back when it ends; the record
// pointer is left where the look-up put it, as callers expect of these
// look-ups. Moving back would also drop the index pages read.
class KeepOrder
{
public:
  explicit KeepOrder(WorkArea& area) : m_area(area), m_order(area.order()) {}
  ~KeepOrder()
  {
    if (m_area.order() != m_order)
      m_area.setOrder(m_order);
  }
  KeepOrder(const KeepOrder&) = delete;
  KeepOrder& operator=(const KeepOrder&) = delete;

private:
  WorkArea& m_area;
  std::string m_order;
};

// Keeps the record as well, for the look-ups that start from the caller's row.
class KeepPosition : public KeepOrder
{
public:
  explicit KeepPosition(WorkArea& area) : KeepOrder(area), m_area(area), m_recno(area.recno()) {}
  ~KeepPosition()
  {
    if (m_area.recno() != m_recno)
      m_area.goTo(m_recno);
  }

private:
  WorkArea& m_area;
  uint32_t m_recno;
};

std::string padTo(std::string text, size_t width)
{
  text.resize(width, ' ');
  return text;
}

// From a synonym row, the row that names its taxon: past the run of synonyms
// of the same value in `field`, or back onto the last of them when the run
// leaves the value.
void skipSynonyms(WorkArea& area, const char* field)
{
  if (!area.getBool("SYNONYM"))
    return;
  const int value = intField(area, field);
  while (!area.eof() && intField(area, field) == value && area.getBool("SYNONYM"))
    area.skip();
  if (area.eof() || intField(area, field) != value)
    area.skip(-1);
}

std::string memoText(const WorkArea& area, const char* field)
{
  std::string text;
  if (area.fieldIndex(field) >= 0)
    area.getMemo(field, text);
  return trimRight(codepage::oemToAnsi(text));
}

} // namespace

int FLORA::currentLayer() const
{
  WorkArea* abu = Workspace::instance().area("abu");
  return abu ? intField(*abu, "LAYER") : 0;
}

std::string FLORA::nameOf(WorkArea& area, std::string_view alias) const
{
  return trimRight(codepage::oemToAnsi(DeCode(area.getString("ABBREVIAT"), alias)));
}

std::string FLORA::withLayer(std::string name, int nLayer, bool lPad) const
{
  if (nLayer < 0)
    nLayer = currentLayer();
  name += aExt[static_cast<size_t>(std::clamp(nLayer, 0, 9))];
  return lPad ? padTo(std::move(name), 40) : name;
}

std::string FLORA::layerText(int nLayer) const
{
  return nLayer >= 0 && nLayer < static_cast<int>(aExt.size()) ? aExt[static_cast<size_t>(nLayer)]
                                                                 : std::to_string(nLayer);
}

bool FLORA::seekNumber(WorkArea& area, const char* tag, int n)
{
  if (n <= 0 || !area.setOrder(tag).isOk())
    return false;
  area.seek(numberKey(n));
  return area.found();
}

std::string FLORA::ShortName()
{
  WorkArea* area = list();
  std::string name = area ? textField(*area, "SHORTNAME") + " " : std::string(" ");
  if (lIsLayer)
    name += aExt[static_cast<size_t>(std::clamp(currentLayer(), 0, 9))];
  return padTo(std::move(name), 25);
}

std::string FLORA::Abbreviat(int nLayer, bool lPad)
{
  WorkArea* area = list();
  if (!area)
    return withLayer({}, nLayer, lPad);
  KeepPosition keep(*area);
  skipSynonyms(*area, "SPECIES_NR");
  return withLayer(nameOf(*area, cAlias), nLayer, lPad);
}

std::pair<std::string, std::string> FLORA::ValidNameWithAuthor(int nLayer, bool lPad)
{
  WorkArea* area = list();
  if (!area)
    return {};
  if (!flags().lRespectSynonyms)
    return {Abbreviat(nLayer, lPad), memoText(*area, "AUTHOR")};
  KeepPosition keep(*area);
  const int valid = intField(*area, "VALID_NR");
  if (!seekNumber(*area, "validnr", valid)) {
    std::string number = std::to_string(valid);
    return {lPad ? padTo(number, 40) : number, {}};
  }
  skipSynonyms(*area, "VALID_NR");
  return {withLayer(nameOf(*area, cAlias), nLayer, lPad), memoText(*area, "AUTHOR")};
}

std::string FLORA::ValidName(int nLayer, bool lPad) { return ValidNameWithAuthor(nLayer, lPad).first; }

int FLORA::ValidNr(int n)
{
  WorkArea* area = list();
  if (!area || n <= 0)
    return n;
  if (SpeciesNameCache* cache = nameCache()) {
    const SpeciesNameCache::Entry* entry = cache->find(*area, n);
    return entry && entry->validNr > 0 ? entry->validNr : n;
  }
  KeepOrder keep(*area);
  if (!seekNumber(*area, "speciesnr", n))
    return n;
  const int valid = intField(*area, "VALID_NR");
  return valid > 0 ? valid : n;
}

int FLORA::GroupNr(int n)
{
  WorkArea* area = list();
  if (!area || n <= 0)
    return 0;
  KeepOrder keep(*area);
  return seekNumber(*area, "speciesnr", n) ? intField(*area, "GROUP") : 0;
}

int FLORA::Group(int n) { return flags().lGroups ? GroupNr(n) : 0; }

std::string FLORA::GetSpeciesName(int n)
{
  WorkArea* area = list();
  if (!area)
    return std::to_string(n);
  if (SpeciesNameCache* cache = nameCache()) {
    const SpeciesNameCache::Entry* entry = cache->find(*area, n);
    return entry ? entry->shortName : std::to_string(n);
  }
  KeepOrder keep(*area);
  return seekNumber(*area, "speciesnr", n) ? textField(*area, "SHORTNAME") : std::to_string(n);
}

std::string FLORA::GetFullSpeciesName(int n) { return fullSpeciesName(n, -1, true); }

std::string FLORA::GetFullSpeciesNameNoLayer(int n) { return fullSpeciesName(n, 0, false); }

std::string FLORA::fullSpeciesName(int n, int nLayer, bool lPad)
{
  WorkArea* area = list();
  if (!area)
    return std::to_string(n);
  KeepOrder keep(*area);
  if (!seekNumber(*area, "speciesnr", n))
    return std::to_string(n);
  return flags().lAuthor ? memoText(*area, "AUTHOR") : Abbreviat(nLayer, lPad);
}

bool FLORA::IsSynonym(int& n)
{
  WorkArea* area = list();
  if (!area)
    return false;
  KeepOrder keep(*area);
  if (!seekNumber(*area, "speciesnr", n))
    return false;
  if (area->fieldIndex("VALID_NR") >= 0)
    n = intField(*area, "VALID_NR");
  return area->getBool("SYNONYM");
}
