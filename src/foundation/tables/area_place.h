#pragma once
// AreaPlace: keeps a work area's order and current record over a walk or a seek, and restores them at the end.

#include <cstdint>
#include <string>

#include "platform/table/work_area.h"

class AreaPlace
{
public:
  explicit AreaPlace(WorkArea& area) : m_area(area), m_order(area.order()), m_recno(area.recno()) {}
  ~AreaPlace()
  {
    if (m_area.order() != m_order)
      m_area.setOrder(m_order);
    m_area.goTo(m_recno);
  }
  AreaPlace(const AreaPlace&) = delete;
  AreaPlace& operator=(const AreaPlace&) = delete;

private:
  WorkArea& m_area;
  std::string m_order;
  uint32_t m_recno;
};
