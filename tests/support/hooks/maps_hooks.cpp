// Puts the map layer's hooks back after each test: the XY import's dialog and the desktop's opener.
#include "maps/google_earth.h"
#include "maps/imp_shape.h"
#include "test_hooks.h"

namespace {

const bool kRegistered = TestHooks::addReset(7, [] {
  importShapeDialog() = nullptr;
  google_earth::resetDesktopOpener();
});

} // namespace
