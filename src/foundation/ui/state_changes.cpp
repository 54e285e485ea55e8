/*
 * Holds one listener and calls it directly, so an announcement returns after the listener has
 * finished.
 */
#include "foundation/ui/state_changes.h"

namespace {

std::function<void(StateChange)>& listener()
{
  // Built on first use, whatever the order of static initialisation.
  static std::function<void(StateChange)> installed;
  return installed;
}

} // namespace

void announceStateChange(StateChange change)
{
  if (listener())
    listener()(change);
}

void setStateChangeListener(std::function<void(StateChange)> installed) { listener() = std::move(installed); }
