#pragma once
// BothLocked: file locks on "hab" and "abu" for the life of the object, both or none.

#include <string>

class BothLocked
{
public:
  // Takes the lock of "hab", then of "abu" (NETLOCK, with its retry
  // question); a refused second lock gives the first back.
  BothLocked();
  // Gives both locks back and selects the area that was selected before.
  ~BothLocked();
  BothLocked(const BothLocked&) = delete;
  BothLocked& operator=(const BothLocked&) = delete;
  bool locked() const { return m_locked; }

private:
  bool m_locked = false;
  std::string m_previous;
};
