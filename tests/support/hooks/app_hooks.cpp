// Puts the application's hooks back after each test: the objects start-up made and the main window.
#include "app/frame_window.h"
#include "app/main_module.h"
#include "app/online_update.h"
#include "test_hooks.h"

namespace {

const bool kRegistered = TestHooks::addReset(9, [] {
  shutDown();
  setOWNDMAIN(nullptr);
  OnlineUpdate::startLoader = nullptr;
});

} // namespace
