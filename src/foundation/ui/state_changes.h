#pragma once
// Announcements of what changed in the run, for the frame whose menu and toolbar follow them.

#include <functional>

enum class StateChange
{
  Databases,       // a database was opened or closed
  Selection,       // the selected-relevé set changed
  BrowsePosition,  // the browse moved to another relevé
};

// Tells the installed listener; nothing happens without one.
void announceStateChange(StateChange change);
// Installs the one listener (the frame); an empty function removes it.
void setStateChangeListener(std::function<void(StateChange)> listener);
