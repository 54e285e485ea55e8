#include "species/flora.h"

#include <cstdio>

#include "foundation/settings/access.h"
#include "foundation/tables/area_place.h"
#include "foundation/tables/opendbase.h"
#include "foundation/settings/temp_folder.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "species/eco_dialogs.h"
#include "species/eco_editor.h"
#include "species/species_list_table.h"

namespace {

class NoEcoDialogs : public EcoDialogs
{
public:
  bool configure(EcoConfiguration&, const std::function<bool(const EcoConfiguration&)>&) override { return false; }
  void edit(EcoEditor&) override {}
};

EcoDialogs* g_ecoDialogs = nullptr;

const char* const kReadKeyTag = "key";

// The number in the key field, numeric or text: Str(Val(Alltrim(cValToChar(field))), 5).
std::string ecoReadKey(const WorkArea& area, int field)
{
  return cdxCharKey(numberKey(static_cast<int>(xbase_text::val(xbase_text::trim(area.getString(field))))), 5);
}

bool isManager()
{
  const ACCESS* access = OACCESS();
  return access && access->nLevel == 0;
}

} // namespace

EcoDialogs& ecoDialogs()
{
  static NoEcoDialogs none;
  return g_ecoDialogs ? *g_ecoDialogs : none;
}

void setEcoDialogs(EcoDialogs* dialogs) { g_ecoDialogs = dialogs; }

WorkArea* FLORA::ecoArea() const
{
  return cEcoAlias.empty() ? nullptr : Workspace::instance().area(cEcoAlias);
}

bool FLORA::ecoTableMatches(const std::string& dbf)
{
  TableStatus status;
  std::unique_ptr<WorkArea> area = WorkArea::open(dbf, kEcoAlias, {true, true}, status);
  if (!area || !ecoStructureChanged(aEco, area->fields()))
    return true;
  area->close();
  const std::string manager =
      "From the menu choose Manage | Species lists | <Select the desired list> | Configure (eco database)";
  ui().alert(std::string("The ecological database has been changed, and must therefor be re-configured.") + "\r\n" +
             (isManager() ? manager : "Ask the Manager to do the work"));
  return false;
}

bool FLORA::openEcoForReading(const EcoEntry& keyEntry)
{
  TableStatus status;
  WorkArea* area = Workspace::instance().open(cEcoFile + ".dbf", kEcoAlias, {true, true}, status);
  const int field = area ? area->fieldIndex(keyEntry.name) : -1;
  if (field < 0) {
    Workspace::instance().close(kEcoAlias);
    return false;
  }
  CdxTagDef def;
  def.name = kReadKeyTag;
  def.keyExpr = "Str(Val(Alltrim(cValToChar(" + keyEntry.name + "))), 5)";
  def.keyLength = 5;
  if (!area->createTempTag(workTempFolder(), def, [field](WorkArea& a) { return ecoReadKey(a, field); }) ||
      !area->setOrder(kReadKeyTag)) {
    Workspace::instance().close(kEcoAlias);
    return false;
  }
  return true;
}

bool FLORA::EcoOpen()
{
  EcoClose();
  if (cAlias.empty())
    return false;
  cEcoFile = listFolder(cAlias) + kEcoTable;
  const std::string dbf = paths::resolve(cEcoFile + ".dbf");
  const std::string set = paths::resolve(cEcoFile + ".set");
  if (!paths::isFile(dbf) || !paths::isFile(set)) {
    cEcoFile.clear();
    return false;
  }
  WaitCursor wait;
  aEco = readEcoConfig(set);
  if (RECENTER(dbf, set) && !ecoTableMatches(dbf)) {
    EcoClose();
    return false;
  }
  // A configuration without key field cannot relate the table to the list.
  const auto keyEntry = std::find_if(aEco.begin(), aEco.end(), [](const EcoEntry& e) { return e.key; });
  if (keyEntry == aEco.end() || !openEcoForReading(*keyEntry)) {
    EcoClose();
    return false;
  }
  cEcoAlias = kEcoAlias;
  return true;
}

void FLORA::EcoClose()
{
  if (WorkArea* eco = ecoArea()) {
    if (WorkArea* area = list())
      area->clearRelationsTo(*eco);
    Workspace::instance().close(cEcoAlias);
  }
  cEcoFile.clear();
  cEcoAlias.clear();
  aEco.clear();
  aEcoSub.clear();
}

bool FLORA::EcoConnect()
{
  aEcoSub.clear();
  WorkArea* area = list();
  if (!area || !EcoOpen())
    return false;
  // The side row of the valid taxon: Str(<list>->valid_nr, 5, 0).
  const char* validField = area->fieldIndex("VALID_NR") >= 0 ? "VALID_NR" : "SPECIES_NR";
  area->setRelation(*ecoArea(), [validField](WorkArea& a) { return cdxCharKey(numberKey(intField(a, validField)), 5); });
  for (const EcoEntry& e : aEco) {
    if (!e.calculate)
      continue;
    aEcoSub.push_back(e);
    aEcoSub.back().shortAlias = xbase_text::trim(e.shortAlias);
  }
  return true;
}

void FLORA::EcoDisConnect() { EcoClose(); }

bool FLORA::EcoHasField(const std::string& cField) const
{
  const WorkArea* eco = ecoArea();
  return eco && eco->fieldIndex(cField) >= 0;
}

std::string FLORA::EcoGetField(const std::string& cField) const
{
  const WorkArea* eco = ecoArea();
  const int field = eco ? eco->fieldIndex(cField) : -1;
  if (field < 0 || eco->eof())
    return {};
  const DbfField& def = eco->fields()[field];
  if (def.type == 'N' || def.type == 'F') {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", def.decimals > 8 ? 8 : def.decimals, eco->getDouble(field));
    return xbase_text::trim(eco->getString(field)).empty() ? std::string() : std::string(text);
  }
  if (def.type == 'L')
    return eco->getBool(field) ? "T" : "F";
  return xbase_text::trim(codepage::oemToAnsi(eco->getString(field)));
}

bool FLORA::aEcoOke(const EcoConfiguration& aConfig) const
{
  const std::string fault = ecoConfigFault(aConfig);
  if (!fault.empty())
    ui().alert(fault);
  return fault.empty();
}

void FLORA::EcoConfig()
{
  if (cAlias.empty())
    return;
  const std::string file = listFolder(cAlias) + kEcoTable;
  EcoConfiguration config;
  {
    WaitCursor wait;
    TableStatus status;
    std::unique_ptr<WorkArea> eco = WorkArea::open(file + ".dbf", kEcoAlias, {true, true}, status);
    if (!eco)
      return;
    config = alignEcoConfig(readEcoConfig(file + ".set"), eco->fields());
  }
  if (ecoDialogs().configure(config, [this](const EcoConfiguration& c) { return aEcoOke(c); })) {
    for (size_t i = 0; i < config.size(); ++i)
      config[i].position = static_cast<int>(i) + 1;
    if (!writeEcoConfig(paths::resolve(file + ".set"), config))
      ui().alert("Unable to write " + codepage::upper(file) + ".SET");
    aEco = config;
  }
  EcoClose();
}

long FLORA::Synchronize(Meter* oMeter)
{
  WorkArea* area = list();
  WorkArea* eco = Workspace::instance().area(kEcoAlias);
  if (!area || !eco)
    return 0;
  AreaPlace keep(*area);
  if (oMeter)
    oMeter->setTotal(static_cast<long>(area->recCount()));
  const bool ownNumbers = area->fieldIndex("VALID_NR") >= 0;
  long added = 0;
  long done = 0;
  area->setOrder(kNumberOrder);
  for (area->goTop(); !area->eof(); area->skip()) {
    if (oMeter) {
      if (oMeter->cancelled())
        return -1;
      oMeter->set(++done);
    }
    if (area->getBool("SYNONYM"))
      continue;
    const int valid = intField(*area, ownNumbers ? "VALID_NR" : "SPECIES_NR");
    const int number = valid > 0 ? valid : intField(*area, "SPECIES_NR");
    eco->seek(numberKey(number));
    if (eco->found())
      continue;
    if (!eco->appendBlank() || !eco->putDouble(kEcoKeyField, number) || !eco->commit())
      break;
    ++added;
  }
  return added;
}

bool FLORA::EcoEdit()
{
  EcoEditor editor(*this);
  if (!editor.open())
    return false;
  ecoDialogs().edit(editor);
  editor.close();
  // Opening for reading reports a structure that no longer matches the configuration.
  EcoOpen();
  EcoClose();
  return editor.structureChanged();
}
