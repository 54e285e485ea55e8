#include "species/species.h"

#include <algorithm>
#include <sstream>

#include "foundation/settings/access.h"
#include "foundation/log/errors.h"
#include "foundation/settings/global.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "species/flora.h"
#include "species/species_list_table.h"

std::function<void()> SPECIES::beepHook;
std::function<bool(std::array<bool, 10>&, bool&, bool)> SPECIES::filterDialog;
std::function<std::optional<PickedSpecies>(SPECIES&, const std::string&, std::optional<std::pair<long, int>>)>
    SPECIES::pickDialog;

namespace {


std::string iniFile()
{
  const ACCESS* access = OACCESS();
  return access ? access->cIniFile : std::string();
}

int keyWidth()
{
  const GLOBAL* g = OGLOBAL();
  return g && g->lVhVersion ? 8 : 6;
}

} // namespace

SPECIES::SPECIES() { New(); }

void SPECIES::New()
{
  const FLORA* flora = OFLORA();
  cAlias = flora ? flora->cAlias : std::string();
  if (flora)
    aExt = flora->aExt;
  nTag = 3;
  lResetLayer = IniFile::read(iniFile(), "Format", "Static layer", ".F.") == ".T.";
  aLayer = layerLabels();
  lLmfVersion = LMFVERSION();
  lWAVersion = codepage::lower(cAlias) == "western australia";
}

WorkArea* SPECIES::list() const { return cAlias.empty() ? nullptr : Workspace::instance().area(cAlias); }

void SPECIES::beep()
{
  ++nBeeps;
  const GLOBAL* g = OGLOBAL();
  if (beepHook && (!g || g->lBeep))
    beepHook();
}

void SPECIES::SetFlora()
{
  WorkArea* a = list();
  if (!a)
    return;
  FilterDlg(false);
  a->setOrder(SPECIES::orderOf(nTag));
  a->goTop();
}

void SPECIES::ClearScope()
{
  if (WorkArea* a = list())
    a->clearScope();
}

void SPECIES::ResetFlora()
{
  WorkArea* a = list();
  if (!a)
    return;
  a->setFilter({});
  a->clearScope();
  a->setOrder(kNumberOrder);
}

std::string SPECIES::Decode() const
{
  WorkArea* a = list();
  const FLORA* flora = OFLORA();
  if (!a || a->eof() || !flora)
    return {};
  return trimRight(codepage::oemToAnsi(flora->DeCode(a->getString("ABBREVIAT"), cAlias)));
}

std::string SPECIES::SayAuthor() const
{
  WorkArea* a = list();
  if (!a || a->eof())
    return {};
  std::string text;
  if (a->fieldIndex("AUTHOR") >= 0)
    return a->getMemo("AUTHOR", text).isOk() ? trimRight(codepage::oemToAnsi(text)) : std::string();
  if (a->fieldIndex("NATIVENAME") >= 0)
    return a->getMemo("NATIVENAME", text).isOk() ? trimRight(codepage::oemToAnsi(text)) : textField(*a, "NATIVENAME");
  return a->fieldIndex("REMARKS") >= 0 ? textField(*a, "REMARKS") : std::string();
}

bool SPECIES::keyFound(const std::string& key)
{
  WorkArea* a = list();
  a->clearScope();
  a->seek(codepage::ansiToOem(key));
  return a->found();
}

void SPECIES::dropGenusFilter()
{
  if (cFilter1.empty())
    return;
  cFilter1.clear();
  m_genusWord.clear();
  Filter();
}

void SPECIES::setGenusFilter()
{
  const std::string name = Decode();
  std::istringstream words(name);
  std::string word;
  words >> word;
  if (word.empty())
    return;
  if (cKey.size() < 3)
    cKey = codepage::upper(word.substr(0, 3));
  m_genusWord = word + " ";
  cFilter1 = "'" + m_genusWord + "' $ field->abbreviat";
  Filter();
}

bool SPECIES::finishSearch()
{
  WorkArea* a = list();
  if (lNumKey) {
    const uint32_t before = a->recno();
    const std::string order = a->order();
    std::string key;
    xbnum::appendFixed(key, xbase_text::val(cKey), 5, 0);
    a->clearScope();
    a->seek(key);
    if (!a->found()) {
      a->goTo(before);
      ui().alert("Number code unknown");
      cKey.clear();
      lNumKey = false;
      showKey();
      return false;
    }
    lNumKey = false;
  }
  a->clearScope();
  m_sayKey = std::to_string(static_cast<long>(a->getDouble("SPECIES_NR"))) + " - " + Decode();
  dropGenusFilter();
  cKey.clear();
  return true;
}

int SPECIES::IncrSearch(int nKey, int column)
{
  WorkArea* a = list();
  if (!a)
    return 0;
  const bool printable = nKey > kSpace && nKey < 256;
  if (cKey.empty() && !lNumKey && printable) {
    lNumKey = nKey >= '0' && nKey <= '9';
    nTag = lNumKey ? 1 : (lEdit ? 3 : column + 2);
    a->setOrder(SPECIES::orderOf(nTag));
    m_column = column;
  } else if (!lNumKey && !lEdit && column != m_column) {
    // The user moved to the other name column: its order, a fresh key.
    m_column = column;
    nTag = column + 2;
    a->setOrder(SPECIES::orderOf(nTag));
    cKey.clear();
    a->clearScope();
  }
  switch (nKey) {
  case kEnter: return finishSearch() ? 1 : 0;
  case kBackspace:
    if (!cKey.empty())
      cKey.pop_back();
    if (cKey.size() < 3)
      dropGenusFilter();
    break;
  case kSpace:
    if (cFilter1.empty() && !lNumKey)
      setGenusFilter();
    break;
  case kEscape:
    dropGenusFilter();
    cKey.clear();
    lNumKey = false;
    break;
  default:
    if (!printable)
      return 0;
    if (lNumKey) {
      cKey += static_cast<char>(nKey);
    } else if (static_cast<int>(cKey.size()) < keyWidth()) {
      const std::string wanted = cKey + static_cast<char>(codepage::upper(static_cast<char>(nKey)));
      const uint32_t before = a->recno();
      if (keyFound(wanted)) {
        cKey = wanted;
      } else {
        a->goTo(before);
        a->skip(-1);
        beep();
      }
    } else {
      beep();
    }
  }
  showKey();
  return 0;
}

void SPECIES::showKey()
{
  WorkArea* a = list();
  if (lNumKey) {
    m_sayKey = cKey + std::string(7 - std::min<size_t>(7, cKey.size()), '.');
    return;
  }
  const size_t width = static_cast<size_t>(keyWidth());
  const std::string shown = cKey + std::string(width - std::min(width, cKey.size()), '.');
  m_sayKey = shown.substr(0, 3) + "-" + shown.substr(3);
  if (cKey.empty()) {
    a->clearScope();
    return;
  }
  const std::string key = codepage::ansiToOem(cKey);
  a->setScope(key, key);
  a->goTop();
  if (cKey.size() == 6 && a->keyCount() > 1)
    beep();
}

bool SPECIES::CheckSpecies(long number, int layer, const std::vector<std::pair<long, int>>& rows, int replacing)
{
  const FLORA* flora = OFLORA();
  const bool layers = flora && flora->lIsLayer;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (static_cast<int>(i) == replacing || rows[i].first != number || (layers && rows[i].second != layer))
      continue;
    beep();
    ui().alert("Species already selected");
    return false;
  }
  return true;
}

void SPECIES::FilterDlg(bool show)
{
  WorkArea* a = list();
  const bool groups = a && a->fieldIndex("GROUP") >= 0;
  const std::string ini = iniFile();
  const std::string stored =
      IniFile::read(ini, "SpeciesGroups", "Groups", groups ? "1,1,1,1,0,0,0,0,0,0" : "1,1,1,1,1,1,1,1,1,1");
  std::istringstream flags(stored);
  std::string flag;
  for (size_t i = 0; i < m_groups.size(); ++i)
    m_groups[i] = std::getline(flags, flag, ',') ? flag == "1" : false;
  m_synonyms = IniFile::read(ini, "SpeciesGroups", "Synonyms", "1") == "1";
  if (show && filterDialog) {
    if (!filterDialog(m_groups, m_synonyms, groups))
      return;
    if (std::none_of(m_groups.begin(), m_groups.end(), [](bool b) { return b; }))
      m_groups[0] = true;
    std::string text;
    for (bool b : m_groups)
      text += std::string(text.empty() ? "" : ",") + (b ? "1" : "0");
    IniFile::write(ini, "SpeciesGroups", "Groups", text);
    IniFile::write(ini, "SpeciesGroups", "Synonyms", m_synonyms ? "1" : "0");
  }
  m_groupFilter = groups;
  cFilter1.clear();
  m_genusWord.clear();
  if (groups) {
    std::string ticked;
    for (size_t i = 0; i < m_groups.size(); ++i)
      if (m_groups[i])
        ticked += std::to_string(i + 1);
    cFilter2 = "Str(" + cAlias + "->group,1,0)$'0" + ticked + "'";
    if (!m_synonyms)
      cFilter2 += " .and. field->synonym=.f.";
  } else {
    cFilter2 = m_synonyms ? std::string() : "field->synonym=.f.";
  }
  Filter();
}

void SPECIES::Filter()
{
  WorkArea* a = list();
  if (!a)
    return;
  const bool hide = a->fieldIndex("HIDE") >= 0;
  const bool groupTest = m_groupFilter && a->fieldIndex("GROUP") >= 0;
  const bool synonymTest = !m_synonyms && a->fieldIndex("SYNONYM") >= 0;
  std::string ticked = "0";
  for (size_t i = 0; i < m_groups.size(); ++i)
    if (m_groups[i])
      ticked += std::to_string(i + 1);
  const std::string word = m_genusWord;
  const FLORA* flora = OFLORA();
  const std::string alias = cAlias;
  const long limit = nMaxNumber;
  if (!hide && word.empty() && !groupTest && !synonymTest && limit <= 0) {
    a->setFilter({});
    return;
  }
  // The genus filter takes the place of the hidden-rows filter; the group filter joins either.
  a->setFilter([=](WorkArea& row) {
    if (limit > 0 && row.getDouble("SPECIES_NR") > static_cast<double>(limit))
      return false;
    if (!word.empty()) {
      const std::string name = flora ? codepage::oemToAnsi(flora->DeCode(row.getString("ABBREVIAT"), alias))
                                     : codepage::oemToAnsi(row.getString("ABBREVIAT"));
      if (name.find(word) == std::string::npos)
        return false;
    } else if (hide && row.getBool("HIDE")) {
      return false;
    }
    if (groupTest) {
      const int group = static_cast<int>(row.getDouble("GROUP"));
      if (group < 0 || group > 9 || ticked.find(static_cast<char>('0' + group)) == std::string::npos)
        return false;
    }
    return !(synonymTest && row.getBool("SYNONYM"));
  });
}

void SPECIES::toggleBeep()
{
  GLOBAL* g = OGLOBAL();
  if (!g)
    return;
  g->lBeep = !g->lBeep;
  IniFile::write(iniFile(), "Format", "Beep", g->lBeep ? ".T." : ".F.");
}

void SPECIES::toggleResetLayer()
{
  lResetLayer = !lResetLayer;
  IniFile::write(iniFile(), "Format", "Static layer", lResetLayer ? ".T." : ".F.");
}

int SPECIES::layerOfLabel(const std::string& label)
{
  return !label.empty() && label[0] >= '0' && label[0] <= '9' ? label[0] - '0' : 0;
}

std::optional<PickedSpecies> SPECIES::Pick(const std::string& title, std::optional<std::pair<long, int>> start)
{
  if (!list() || !pickDialog)
    return std::nullopt;
  SetFlora();
  if (start) {
    WorkArea* a = list();
    std::string key;
    xbnum::appendFixed(key, static_cast<double>(start->first), 5, 0);
    a->setOrder(kNumberOrder);
    a->seek(key);
    const uint32_t recno = a->eof() ? 0 : a->recno();
    a->setOrder(SPECIES::orderOf(nTag));
    if (recno)
      a->goTo(recno);
  }
  std::optional<PickedSpecies> picked = pickDialog(*this, title, start);
  ResetFlora();
  return picked;
}

const std::vector<std::string>& SPECIES::layerLabels()
{
  static const std::vector<std::string> labels = {
      "0 - No layer",           "1 - Tree layer (high) (t1)",    "2 - Tree layer -middle- (t2)",
      "3 - Tree layer -low- (t3)", "4 - Shrub layer (high) (s1)", "5 - Shrub layer -low- (s2)",
      "6 - Herb layer (hl)",    "7 - Juvenile (jl)",             "8 - Seedling (< 1 year) (sl)",
      "9 - Moss layer (ml)"};
  return labels;
}

const std::vector<std::string>& SPECIES::monitoringLayerLabels()
{
  static const std::vector<std::string> labels = {"0 - Geen laag", "1 - Boomlaag (bl)", "4 - Struiklaag (sl)",
                                                  "6 - Kruidlaag (kl)", "9 - Moslaag"};
  return labels;
}

const char* SPECIES::orderOf(int order)
{
  switch (order) {
  case 2: return "lettercode";
  case 3: return kNameOrder;
  case 4: return "commonname";
  default: return kNumberOrder;
  }
}
