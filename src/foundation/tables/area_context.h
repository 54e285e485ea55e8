#pragma once
// The record an expression sees: the fields of a home work area and of other areas named by alias.

#include <string>
#include <vector>

#include "platform/xbase/xb_context.h"

class WorkArea;

// Fields of the home area (no alias, or its own alias) are read from that
// area directly; fields of other areas are found by alias in the workspace
// at each evaluation, so a closed area reads as nil rather than dangling.
class AreaContext : public XbContext
{
public:
  // `home` nullptr: the workspace's selected area at each evaluation.
  explicit AreaContext(WorkArea* home = nullptr);

  int fieldSlot(std::string_view alias, std::string_view name) override;
  bool hasAlias(std::string_view alias) override;
  void fieldValue(int slot, XbValue& out) override;
  bool deleted() override;
  long recNo() override;
  // The area the expression reads its own fields from (nullptr when none).
  WorkArea* area() const { return homeArea(); }

private:
  struct Slot
  {
    std::string alias;  // empty: the home area
    int field;
  };
  WorkArea* homeArea() const;
  WorkArea* areaOf(const Slot& slot) const;

  WorkArea* m_home;
  std::vector<Slot> m_slots;
};

// The value of field `field` (0-based) of the area's current record as an
// expression value: N and F numbers with their width, D dates, L logicals,
// memo and other fields as their stored text.
void readFieldValue(const WorkArea& area, int field, XbValue& out);
