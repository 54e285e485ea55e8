// Puts the analyses' hooks back after each test.
#include "analysis/checklmf.h"
#include "analysis/spectra.h"
#include "test_hooks.h"

namespace {

const bool kRegistered = TestHooks::addReset(7, [] {
  spectraDialog() = nullptr;
  lmfGridCode() = nullptr;
});

} // namespace
