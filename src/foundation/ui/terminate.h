#pragma once
// TERMINATE: ends the program from any layer, through the handler the shell installs.

#include <functional>

// Ends the main window (running its close sequence) and closes every open
// table. Returns true. Without an installed handler it only marks the run
// as ending.
bool TERMINATE();
// Installs the handler and starts a new run: terminating() is false again.
void setTerminateHandler(std::function<void()> handler);
// True once TERMINATE was called: the close sequence runs even while the
// program is still loading, and the loading stops at its next step.
bool terminating();
