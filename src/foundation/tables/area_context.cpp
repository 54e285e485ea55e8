#include "foundation/tables/area_context.h"

#include "foundation/tables/workspace.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_value.h"

AreaContext::AreaContext(WorkArea* home) : m_home(home) {}

WorkArea* AreaContext::homeArea() const { return m_home ? m_home : Workspace::instance().current(); }

WorkArea* AreaContext::areaOf(const Slot& slot) const
{
  return slot.alias.empty() ? homeArea() : Workspace::instance().area(slot.alias);
}

int AreaContext::fieldSlot(std::string_view alias, std::string_view name)
{
  WorkArea* home = homeArea();
  std::string key;
  WorkArea* area = home;
  if (!alias.empty() && !(home && codepage::upper(home->alias()) == alias)) {
    key = std::string(alias);
    area = Workspace::instance().area(alias);
  }
  if (!area)
    return -1;
  const int field = area->fieldIndex(name);
  if (field < 0)
    return -1;
  m_slots.push_back({key, field});
  return static_cast<int>(m_slots.size()) - 1;
}

bool AreaContext::hasAlias(std::string_view alias) { return Workspace::instance().used(alias); }

void AreaContext::fieldValue(int slot, XbValue& out)
{
  const Slot& s = m_slots[static_cast<size_t>(slot)];
  WorkArea* area = areaOf(s);
  if (!area || s.field >= static_cast<int>(area->fields().size())) {
    out = XbValue();
    return;
  }
  readFieldValue(*area, s.field, out);
}

void readFieldValue(const WorkArea& area, int field, XbValue& out)
{
  const DbfField& f = area.fields()[static_cast<size_t>(field)];
  switch (f.type) {
  case 'N':
  case 'F':
    out.setNumber(area.getDouble(field), f.length, f.decimals);
    break;
  case 'D':
    out.setDate(area.getDate(field));
    break;
  case 'L':
    out = XbValue::logical(area.getBool(field));
    break;
  case 'M': {
    std::string text;
    area.getMemo(field, text);
    out = XbValue::text(std::move(text));
    break;
  }
  default:
    out = XbValue::text(area.getString(field));
  }
}

bool AreaContext::deleted()
{
  WorkArea* area = homeArea();
  return area && area->deleted();
}

long AreaContext::recNo()
{
  WorkArea* area = homeArea();
  return area ? static_cast<long>(area->recno()) : 0;
}
