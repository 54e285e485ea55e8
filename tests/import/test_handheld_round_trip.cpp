/*
 * Runs the transfer in both directions with the built transfer tool and a folder that serves as
 * the device. Three selected relevés are exported to a project file that ends up on the device,
 * then a relevé file put in the device's export folder is imported into the open database.
 * Environment values point the program and the tool to the test's folders. After each direction
 * the transferred file must be gone from the hand-over folder, while another XML file there stays.
 */
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "databases/opendatabase.h"
#include "demo_installation.h"
#include "device_fixture.h"
#include "exchange/exp_xml_ce.h"
#include "foundation/settings/global.h"
#include "foundation/office/transfer_tool.h"
#include "foundation/tables/workspace.h"
#include "import/imp_xml_ce.h"
#include "platform/table/work_area.h"
#include "temp_dir.h"
#include "test_ui.h"
#include "environment_value.h"

namespace fs = std::filesystem;

namespace {

bool hasReleve(long number)
{
  // Leaves the area on the found record, or at the end when there is none.
  WorkArea* hab = Workspace::instance().area("hab");
  for (hab->goTop(); !hab->eof(); hab->skip())
    if (static_cast<long>(hab->getDouble("RELEVE_NR")) == number)
      return true;
  return false;
}

} // namespace

// The built transfer tool against a folder-backed device: the project file
// goes to the device, a relevé file placed there comes back into the database.
TEST(HandheldRoundTrip, ProjectFileGoesToTheDeviceAndRelevesComeBack)
{
  DeviceFixture device;
  TempDir desktop;
  fs::create_directories(desktop.path() + "tmp");
  // Set before the installation is made: the hand-over folder is built from TMP and the user name,
  // which gives "tmp/quadrell-tester/".
  const EnvironmentValue user("USER", "tester");
  const EnvironmentValue logname("LOGNAME", "tester");
  const EnvironmentValue tmp("TMP", desktop.path() + "tmp");
  const EnvironmentValue config("XDG_CONFIG_HOME", desktop.path() + "config");
  const EnvironmentValue deviceDir("QD_DEVICE_DIR", device.root);
  const EnvironmentValue unattended("QD_NONINTERACTIVE", "1");
  const EnvironmentValue platform("QT_QPA_PLATFORM", "offscreen");
  fs::create_directories(desktop.path() + "runtime");
  // The XDG rules require a runtime folder that only its owner can enter.
  fs::permissions(desktop.path() + "runtime", fs::perms::owner_all);
  const EnvironmentValue runtime("XDG_RUNTIME_DIR", desktop.path() + "runtime");
  TestUi ui;
  DemoInstallation demo(desktop.path() + "install/");
  ASSERT_TRUE(demo.ok) << demo.error;
  DbEntry entry = demo.demo();
  ASSERT_TRUE(OPENDATABASE_(entry));
  OGLOBAL()->aDbfSels = {entry};
  demo.select({1, 2, 3});
  transfer_tool::programPath() = binDir() + "fieldsync";
  const std::string handover = OGLOBAL()->cTempDir;
  ASSERT_EQ(handover, desktop.path() + "tmp/quadrell-tester/");
  // Other XML files of the hand-over folder are none of the export's business.
  const std::string notes = desktop.write("tmp/quadrell-tester/notes.xml", "<notes/>");

  XmlCeOptions options;
  options.copyToDevice = true;
  SilentMeter meter;
  EXPECT_EQ(EXP_XML_CE(meter, options), handover + kHandheldProjectFile);
  const std::string onDevice = TempDir::read(device.local(std::string(DeviceFixture::kImport) + kHandheldProjectFile));
  size_t releves = 0;
  // Counts opening tags by searching on from one past the last hit; three relevés were selected.
  for (size_t at = onDevice.find("<releve database="); at != std::string::npos; at = onDevice.find("<releve database=", at + 1))
    ++releves;
  EXPECT_EQ(releves, 3u);
  EXPECT_FALSE(fs::exists(handover + kHandheldProjectFile));
  EXPECT_TRUE(fs::exists(notes));
  EXPECT_EQ(ui.texts("alert"), std::vector<std::string>{});

  // The export front end opens the database again after an export.
  ASSERT_TRUE(OPENDATABASE_(entry));
  const std::string returned = std::string(DeviceFixture::kExport) + "\\releves_20250615.xml";
  device.write(returned, TempDir::read(testDataDir() + "import/imp_xml_ce/releves_demo.xml"));
  // Relevé 61 has to be absent first, or finding it later would prove nothing.
  ASSERT_FALSE(hasReleve(61));
  IMP_XML_CE();
  EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{});
  EXPECT_TRUE(hasReleve(61));
  // The copy that came over is removed from the hand-over folder, while the device keeps its own.
  EXPECT_TRUE(transfer_tool::filesMatching(handover, "releves_*.xml").empty());
  EXPECT_TRUE(fs::exists(notes));
  EXPECT_TRUE(fs::exists(device.local(returned)));
}
