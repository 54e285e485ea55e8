#include "species/species.h"

#include "foundation/settings/access.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "species/flora.h"
#include "species/species_list_table.h"

std::function<void(SPECIES&, const std::string&, bool)> SPECIES::editDialog;
std::function<bool(SPECIES&, int, SpeciesFormValues&, bool)> SPECIES::formDialog;

namespace {

constexpr size_t kMemoWidth = 300;

bool userIsManager()
{
  const ACCESS* access = OACCESS();
  return access && access->nLevel == 0;
}

void putMemoOrText(WorkArea& a, const char* field, const std::string& ansi)
{
  if (a.fieldIndex(field) < 0)
    return;
  const std::string oem = codepage::ansiToOem(trimRight(ansi));
  if (a.fields()[static_cast<size_t>(a.fieldIndex(field))].type == 'M')
    a.putMemo(field, oem);
  else
    a.putString(field, oem);
}

// Keeps the list's order and record across a look-up.
struct KeepPlace
{
  explicit KeepPlace(WorkArea& a) : area(a), order(a.order()), recno(a.recno()) {}
  ~KeepPlace()
  {
    area.setOrder(order);
    area.goTo(recno);
  }
  WorkArea& area;
  std::string order;
  uint32_t recno;
};

} // namespace

void SPECIES::Edit(const std::string& cList)
{
  FLORA* flora = OFLORA();
  if (!flora)
    return;
  const bool manager = userIsManager();
  lEdit = true;
  nDeleted = 0;
  if (manager) {
    flora->Close(cList);
    flora->Open(cList, false);
  }
  New();
  lEdit = true;
  if (editDialog)
    editDialog(*this, cList, manager);
  if (nDeleted > 0) {
    flora->Close(cList);
    if (flora->Open(cList, false, false)) {
      ui().waitMessage("Packing species list...", {}, [&](WaitMessage&) {
        if (WorkArea* a = Workspace::instance().area(cList))
          a->pack();
      });
      flora->Close(cList);
    }
    flora->Open(cList);
  } else if (manager) {
    flora->Close(cList);
    flora->Open(cList);
  }
  New();
  ResetFlora();
}

bool SPECIES::formReadOnly(int nMode) const
{
  WorkArea* a = Workspace::instance().area(cAlias);
  const FLORA* flora = OFLORA();
  if (!a || !flora || !flora->flags(cAlias).lIsProtected || nMode == 2 || a->eof())
    return false;
  const bool synonym = a->fieldIndex("SYNONYM") >= 0 && a->getBool("SYNONYM");
  return synonym || (nMode == 1 && intField(*a, "SPECIES_NR") < kFirstUserNr);
}

std::string SPECIES::formTitle(int nMode) const
{
  std::string title = nMode == 1 ? "Edit " + Decode() : nMode == 2 ? "Add a new species" : "Add a synonym";
  if (formReadOnly(nMode))
    title += " (ReadOnly permission)";
  return title;
}

SpeciesFormValues SPECIES::formValues(int nMode) const
{
  SpeciesFormValues v;
  WorkArea* a = Workspace::instance().area(cAlias);
  const FLORA* flora = OFLORA();
  if (!a || !flora)
    return v;
  const ListFlags& flags = flora->flags(cAlias);
  if (nMode != 2 && !a->eof()) {
    v.number = intField(*a, "SPECIES_NR");
    v.validNr = flags.lRespectSynonyms ? intField(*a, "VALID_NR") : v.number;
    v.letterCode = textField(*a, "LETTERCODE");
    v.name = Decode();
    v.shortName = textField(*a, "SHORTNAME");
    v.nativeName = memoOrText(*a, "NATIVENAME");
    v.author = a->fieldIndex("AUTHOR") >= 0 ? memoOrText(*a, "AUTHOR") : memoOrText(*a, "REMARKS");
    v.precisGen = a->fieldIndex("PRECIS_GEN") >= 0 ? textField(*a, "PRECIS_GEN") : std::string();
    v.precisSpe = a->fieldIndex("PRECIS_SPE") >= 0 ? textField(*a, "PRECIS_SPE") : std::string();
    v.synonym = nMode == 3 || (a->fieldIndex("SYNONYM") >= 0 && a->getBool("SYNONYM"));
  }
  if (nMode == 1)
    return v;
  // A new row takes the highest number + 1, from 90000 on in a protected list.
  long highest = 0;
  {
    KeepPlace keep(*a);
    a->setOrder(kNumberOrder);
    a->clearScope();
    a->goBottom();
    highest = a->eof() ? 0 : intField(*a, "SPECIES_NR");
  }
  long next = highest + 1;
  if (flags.lIsProtected && next < kFirstUserNr)
    next = kFirstUserNr;
  if (nMode == 2) {
    v = SpeciesFormValues();
    v.number = next;
    v.validNr = next;
  } else if (flags.lRespectSynonyms) {
    v.number = next;
  }
  v.name.clear();
  v.nativeName.clear();
  return v;
}

bool SPECIES::ValidCode(const std::string& xNew, const std::string& xOld, bool isNumber)
{
  WorkArea* a = Workspace::instance().area(cAlias);
  const FLORA* flora = OFLORA();
  if (!a)
    return false;
  const std::string typed = xbase_text::trim(xNew);
  if (isNumber) {
    const long number = static_cast<long>(xbase_text::val(typed));
    if (number == static_cast<long>(xbase_text::val(xOld)) && !typed.empty())
      return true;
    if (flora && flora->flags(cAlias).lIsProtected && number < kFirstUserNr) {
      ui().alert("You are not allowed to use numbers < 90000");
      return false;
    }
  }
  if (typed.empty()) {
    ui().alert("Empty argument");
    return false;
  }
  if (!isNumber && codepage::upper(typed) == codepage::upper(xbase_text::trim(xOld)))
    return true;
  bool used = false;
  {
    KeepPlace keep(*a);
    a->clearScope();
    a->setOrder(isNumber ? kNumberOrder : "lettercode");
    a->seek(isNumber ? numberKey(static_cast<int>(xbase_text::val(typed))) : codepage::ansiToOem(codepage::upper(typed)));
    used = a->found();
  }
  if (used)
    ui().alert(std::string(isNumber ? "Number" : "Letter") + " code already in use");
  return !used;
}

bool SPECIES::writeForm(int nMode, const SpeciesFormValues& v)
{
  WorkArea* a = Workspace::instance().area(cAlias);
  FLORA* flora = OFLORA();
  if (!a || !flora)
    return false;
  const ListFlags& flags = flora->flags(cAlias);
  Workspace& ws = Workspace::instance();
  WorkArea* previous = ws.current();
  const std::string previousAlias = previous ? previous->alias() : std::string();
  ws.select(cAlias);
  ui().setWaitCursor(true);
  const bool locked = NETLOCK(2);
  if (locked) {
    if (nMode != 1)
      a->appendBlank();
    a->putDouble("SPECIES_NR", static_cast<double>(v.number));
    a->putString("LETTERCODE", codepage::ansiToOem(codepage::upper(v.letterCode)));
    // The scrambler works on the whole field: the name is padded before it.
    const int width = a->fields()[static_cast<size_t>(a->fieldIndex("ABBREVIAT"))].length;
    a->putString("ABBREVIAT", flora->EnCode(codepage::ansiToOem(xbase_text::padRight(v.name, width)), cAlias));
    a->putString("SHORTNAME", codepage::ansiToOem(v.shortName));
    putMemoOrText(*a, "NATIVENAME", v.nativeName);
    putMemoOrText(*a, a->fieldIndex("AUTHOR") >= 0 ? "AUTHOR" : "REMARKS", v.author);
    if (a->fieldIndex("PRECIS_GEN") >= 0)
      a->putString("PRECIS_GEN", v.precisGen);
    if (a->fieldIndex("PRECIS_SPE") >= 0)
      a->putString("PRECIS_SPE", v.precisSpe);
    if (flags.lOldCode) {
      if (intField(*a, "OLDSPECNR") == 0)
        a->putDouble("OLDSPECNR", static_cast<double>(v.number));
      const std::string code = xbase_text::padRight(codepage::upper(v.letterCode), 7);
      if (trimRight(a->getString("OLDLETCODE")).empty())
        a->putString("OLDLETCODE", code.substr(0, 4) + "_" + code.substr(4, 3));
    }
    if (flags.lRespectSynonyms)
      a->putDouble("VALID_NR", static_cast<double>(v.validNr));
    if (a->fieldIndex("SYNONYM") >= 0)
      a->putString("SYNONYM", v.synonym ? "T" : "F");
    a->commit();
    a->unlock();
  }
  ui().setWaitCursor(false);
  if (!previousAlias.empty())
    ws.select(previousAlias);
  return locked;
}

bool SPECIES::EditForm(int nMode)
{
  WorkArea* a = Workspace::instance().area(cAlias);
  if (!a || (nMode != 2 && a->eof()))
    return false;
  // A pending search counts as finished.
  if (!cKey.empty())
    IncrSearch(kEnter);
  const bool readOnly = formReadOnly(nMode);
  SpeciesFormValues values = formValues(nMode);
  if (!formDialog || !formDialog(*this, nMode, values, readOnly))
    return false;
  if (readOnly && !values.synonym)
    return false;
  const bool written = writeForm(nMode, values);
  a->setOrder(orderOf(nTag));
  return written;
}

bool SPECIES::deleteSelected()
{
  WorkArea* a = Workspace::instance().area(cAlias);
  const FLORA* flora = OFLORA();
  if (!a || a->eof() || !flora)
    return false;
  const bool synonym = a->fieldIndex("SYNONYM") >= 0 && a->getBool("SYNONYM");
  if (flora->flags(cAlias).lIsProtected && intField(*a, "SPECIES_NR") < kFirstUserNr && !synonym) {
    ui().alert("You have NO permission to delete this species");
    return false;
  }
  if (!ui().yesNo("Delete " + codepage::upper(Decode()) + " ?   ", Preset::No))
    return false;
  Workspace& ws = Workspace::instance();
  WorkArea* previous = ws.current();
  const std::string previousAlias = previous ? previous->alias() : std::string();
  ws.select(cAlias);
  const bool locked = NETLOCK(2);
  if (locked) {
    a->deleteRecord();
    a->commit();
    a->unlock();
    ++nDeleted;
  }
  if (!previousAlias.empty())
    ws.select(previousAlias);
  return locked;
}
