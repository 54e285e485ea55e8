#include "fieldsync/transfer_flow.h"

#include "fieldsync/device_location.h"
#include "fieldsync/device_path.h"
#include "fieldsync/settings_model.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"

namespace {

const char kExportFile[] = "qdexportce.xml";

void say(const std::string& text)
{
  ui().info(text, TransferFlow::kMessageTitle);
}

} // namespace

TransferFlow::TransferFlow(CeDevice& device, std::string tempDir)
    : m_tempDir(std::move(tempDir)), CEFindFile(device), CEDeviceInfo(device), CEFileOperations(device)
{
  CEFindFile.TimeOut = 500;
  CEDeviceInfo.TimeOut = 5000;
  CEFileOperations.TimeOut = 5000;
}

void TransferFlow::Run(const std::vector<std::string>& arguments)
{
  if (!CEDeviceInfo.Open()) {
    say("No connected PocketPC found!\r\n" + device_location::whereSet());
    return;
  }
  CEDeviceInfo.Close();
  const std::string exportDirectory = ReadDeviceSetting("exportDirectory");
  if (exportDirectory.empty()) {
    say("Unable to locate the proper folder on the PocketPC");
    return;
  }
  if (arguments.empty()) {
    if (OnOpenSettings)
      OnOpenSettings(FSettingsFile);
  } else if (arguments.front() == "import") {
    runImport(exportDirectory);
  } else if (arguments.front() == "export") {
    runExport();
  }
}

void TransferFlow::runImport(const std::string& exportDirectory)
{
  ui().processEvents();
  CEFindFile.Filter = "releves_*.xml";
  CEFindFile.Attributes.clear();
  CEFindFile.Directory = exportDirectory;
  CEFindFile.IncludeDirectory = true;
  CEFindFile.Recurse = true;
  if (!CEFindFile.Execute()) {
    say("Unable to search for QuadrellCE XML files!");
    return;
  }
  for (const std::string& file : CEFindFile.Files()) {
    CEFileOperations.Operation = coCopyCEToDesktop;
    CEFileOperations.SourceFilename = file;
    CEFileOperations.TargetFilename = m_tempDir + codepage::ansiToUtf8(device_path::fileName(file));
    if (!CEFileOperations.Execute())
      say("Unable to copy '" + file + "'");
  }
}

// The file lands in the import folder whether or not its setting ends in a
// backslash; without the setting there is nowhere to put it, and the desktop
// file stays.
void TransferFlow::runExport()
{
  const std::string importDirectory = ReadDeviceSetting("importDirectory");
  if (importDirectory.empty()) {
    say("Unable to locate the proper folder on the PocketPC");
    return;
  }
  CEFileOperations.CreateDirectory(importDirectory);
  CEFileOperations.Operation = coMoveDesktopToCE;
  CEFileOperations.SourceFilename = paths::resolve(m_tempDir + kExportFile);
  CEFileOperations.TargetFilename = device_path::withBackslash(importDirectory) + kExportFile;
  if (!CEFileOperations.Execute())
    say(std::string("Unable to copy '") + kExportFile + "'");
}

std::string TransferFlow::findFirst(const std::string& name)
{
  CEFindFile.Filter = name;
  CEFindFile.Attributes.clear();
  CEFindFile.Directory = "\\";
  CEFindFile.IncludeDirectory = true;
  CEFindFile.Recurse = true;
  if (CEFindFile.Execute() && !CEFindFile.Files().empty())
    return CEFindFile.Files().front();
  return {};
}

void TransferFlow::LocateSettingsFile()
{
  if (!FSettingsFile.empty())
    return;
  ui().statusText("Locating file with settings...");
  ui().processEvents();
  FSettingsFile = findFirst("QuadrellCE.xml");
  if (FSettingsFile.empty())
    FSettingsFile = findFirst("_QuadrellCE.xml");
  ui().statusText("");
}

std::string TransferFlow::ReadDeviceSetting(const std::string& key)
{
  LocateSettingsFile();
  HandheldSettings settings;
  return SettingsModel::fetch(CEFileOperations, FSettingsFile, m_tempDir, settings) ? settings.exactValue(key)
                                                                                   : std::string();
}
