#pragma once
// An allocator whose containers leave new elements of plain types unset: for blocks that are written in full right after they grow, on several threads, which then also take the fresh memory's first touch.

#include <memory>
#include <new>
#include <utility>

template <class T>
struct UninitialisedAllocator : std::allocator<T>
{
  using value_type = T;
  template <class U>
  struct rebind
  {
    using other = UninitialisedAllocator<U>;
  };

  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept
  {
  }

  template <class U>
  void construct(U* p) noexcept
  {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args)
  {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
