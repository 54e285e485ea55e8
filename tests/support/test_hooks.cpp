#include "test_hooks.h"

#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "foundation/settings/access.h"
#include "foundation/ui/command_registry.h"
#include "foundation/log/errors.h"
#include "foundation/files/fcopy.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/settings/password_hash.h"
#include "foundation/dictionary/popup_dialogs.h"
#include "foundation/files/program_ini.h"
#include "foundation/ui/terminate.h"
#include "foundation/text/text_files.h"
#include "foundation/office/ftp_download.h"
#include "foundation/office/transfer_tool.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "platform/table/cdx_page_file.h"
#include "platform/table/table_clock.h"
#include "platform/table/table_io.h"
#include "platform/table/table_log.h"

namespace {

TestHooks* g_current = nullptr;

// Password hashes made in tests take little work; stored hashes of any work still verify.
constexpr int kTestHashIterations = 1000;

// The resets of the layers above foundation, highest layer first.
std::multimap<int, std::function<void()>, std::greater<int>>& layerResets()
{
  static std::multimap<int, std::function<void()>, std::greater<int>> resets;
  return resets;
}

// The hooks of the platform and foundation, as the program starts.
void resetFoundation()
{
  Workspace::instance().closeAll();
  Workspace::instance().hideDeleted = true;
  tableIo() = systemTableIo();
  tableLog() = nullptr;
  tableClock() = systemTableClock;
  CdxPageFile::cachedPageLimit() = CdxPageFile::kDefaultCachedPages;
  setUi(nullptr);
  setProgramClock(nullptr);
  setOGLOBAL(nullptr);
  setOACCESS(nullptr);
  setOERRORS(nullptr);
  setPopupDialogs(nullptr);
  setDiskProbe({});
  setTerminateHandler({});
  setProgramIniPath({});
  retryTiming() = {};
  setPasswordHashIterations(0);
  FLINELEN(0);
  transfer_tool::programPath().clear();
  FtpDialogs::progressBar = nullptr;
  CommandRegistry::instance() = CommandRegistry();
}

class HookListener : public ::testing::EmptyTestEventListener
{
  void OnTestStart(const ::testing::TestInfo&) override { m_hooks = std::make_unique<TestHooks>(); }
  void OnTestEnd(const ::testing::TestInfo&) override { m_hooks.reset(); }

  std::unique_ptr<TestHooks> m_hooks;
};

} // namespace

TestHooks::TestHooks()
{
  g_current = this;
  setProgramClock(&m_clock);
  setPasswordHashIterations(kTestHashIterations);
}

TestHooks::~TestHooks()
{
  // Higher layers first: their resets may still reach foundation objects.
  for (const auto& [layer, reset] : layerResets())
    reset();
  resetFoundation();
  if (g_current == this)
    g_current = nullptr;
}

TestHooks& TestHooks::current()
{
  if (!g_current)
    std::abort();
  return *g_current;
}

bool TestHooks::addReset(int layer, std::function<void()> reset)
{
  layerResets().emplace(layer, std::move(reset));
  return true;
}

void installTestHooks()
{
  ::testing::UnitTest::GetInstance()->listeners().Append(new HookListener);
}
