/*
 * Keeps the handler that ends the program and the flag that reports it.
 */
#include "foundation/ui/terminate.h"

namespace {
std::function<void()> g_handler;
bool g_terminating = false;
}

bool TERMINATE()
{
  // Set first, so code run by the handler already sees terminating() as true.
  g_terminating = true;
  if (g_handler)
    g_handler();
  return true;
}

void setTerminateHandler(std::function<void()> handler)
{
  g_handler = std::move(handler);
  g_terminating = false;
}

bool terminating() { return g_terminating; }
