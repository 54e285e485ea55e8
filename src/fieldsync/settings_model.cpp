#include "fieldsync/settings_model.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "fieldsync/tcefileoperations.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"

namespace {

const char kDefaultCard[] = "My documents";
const char kMessageTitle[] = "fieldsync";

// Takes the value of `key` as the file holds it, also one that is no entry of
// the list (the handheld's own "NO GRID"), or the list's first entry after
// adding `def` when the key is missing.
std::string listValue(HandheldSettings& settings, const char* key, const std::vector<std::string>& list,
                      const char* def)
{
  if (settings.has(key))
    return settings.value(key);
  settings.add(key, def);
  return list.front();
}

std::string readFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool SaveTextToFile(const std::string& path, const std::string& text)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

} // namespace

SettingsModel::SettingsModel(CeDevice& device, std::string tempDir) : m_device(device), m_tempDir(std::move(tempDir))
{
}

const std::vector<std::string>& SettingsModel::backupIntervals()
{
  static const std::vector<std::string> list = {"10", "20", "30", "40",  "50",  "60",
                                                "70", "80", "90", "100", "110", "120"};
  return list;
}

const std::vector<std::string>& SettingsModel::gridSystems()
{
  static const std::vector<std::string> list = {"NO_GRID/WGS84", "BELGIUM", "BRITAIN",
                                                "GERMANY",       "IRELAND", "NETHERLANDS"};
  return list;
}

const std::vector<std::string>& SettingsModel::baudRates()
{
  static const std::vector<std::string> list = {"4800", "9600", "14400", "19200", "38400", "57600"};
  return list;
}

const std::vector<std::string>& SettingsModel::comPorts()
{
  static const std::vector<std::string> list = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  return list;
}

SettingsFormValues SettingsModel::valuesOf(HandheldSettings& settings, const std::string& windowsUserName)
{
  SettingsFormValues v;
  v.userName = windowsUserName;
  if (settings.has("userName"))
    v.userName = settings.value("userName");
  else
    settings.add("username", windowsUserName);
  v.memoryCard = kDefaultCard;
  if (settings.has("dbBackupDirectory")) {
    const std::string folder = settings.value("dbBackupDirectory");
    v.memoryCard = folder.substr(0, folder.find('\\'));
  } else {
    settings.add("dbBackupDirectory", kDefaultCard);
  }
  v.backup = codepage::lower(settings.value("backup")) == "true";
  v.backupInterval = listValue(settings, "backupInterval", backupIntervals(), "10");
  v.gisGridSystem = listValue(settings, "gisGridSystem", gridSystems(), "NO GRID");
  v.baudRate = listValue(settings, "gpsBaudRate", baudRates(), "4800");
  v.comPort = listValue(settings, "gpsCOMPort", comPorts(), "1");
  if (settings.has("isCEversion"))
    v.windowsCE = codepage::lower(settings.value("isCEversion")) == "true";
  else
    settings.add("isCEversion", "False");
  return v;
}

std::vector<std::string> SettingsModel::apply(HandheldSettings& settings, const SettingsFormValues& values)
{
  std::vector<std::string> folders{values.memoryCard + "\\QuadrellCE"};
  // Every folder setting moves onto the memory card: its part before the
  // first backslash (all of it when it has none) is the card's folder. A
  // folder from the device's root (\My Documents\...) already names its
  // location and stays as it is.
  for (auto& [key, value] : settings.entries()) {
    if (key.find("Directory") == std::string::npos || values.memoryCard.empty())
      continue;
    const size_t slash = value.find('\\');
    if (slash != 0)
      value = values.memoryCard + (slash == std::string::npos ? std::string() : value.substr(slash));
    folders.push_back(value);
  }
  settings.set("userName", values.userName);
  settings.set("backup", values.backup ? "True" : "False");
  settings.set("backupInterval", values.backupInterval);
  settings.set("gisGridSystem", values.gisGridSystem);
  settings.set("gpsBaudRate", values.baudRate);
  settings.set("gpsCOMPort", values.comPort);
  settings.set("isCEversion", values.windowsCE ? "True" : "False");
  return folders;
}

std::string SettingsModel::targetOf(const std::string& settingsFile)
{
  std::string target = settingsFile;
  target.erase(std::remove(target.begin(), target.end(), '_'), target.end());
  return target;
}

bool SettingsModel::fetch(TCEFileOperations& operations, const std::string& settingsFile, const std::string& tempDir,
                          HandheldSettings& settings)
{
  const std::string copy = tempDir + "QuadrellCE.xml";
  operations.Operation = coCopyCEToDesktop;
  operations.SourceFilename = settingsFile;
  operations.TargetFilename = copy;
  if (!operations.Execute())
    return false;
  const bool read = settings.parse(readFile(copy));
  std::remove(copy.c_str());
  return read;
}

bool SettingsModel::LoadData(const std::string& settingsFile, const std::string& windowsUserName)
{
  FSettingsFile = settingsFile;
  TCEFileOperations operations(m_device);
  const bool read = fetch(operations, settingsFile, m_tempDir, m_settings);
  if (!read)
    m_settings = HandheldSettings();
  m_values = valuesOf(m_settings, windowsUserName);
  return read;
}

bool SettingsModel::Save(const SettingsFormValues& values)
{
  TCEFileOperations operations(m_device);
  for (const std::string& folder : apply(m_settings, values))
    operations.CreateDirectory(folder);
  m_values = values;
  const std::string copy = m_tempDir + "QuadrellCE.xml";
  const std::string target = targetOf(FSettingsFile);
  operations.Operation = coCopyDesktopToCE;
  operations.SourceFilename = copy;
  operations.TargetFilename = target;
  const bool saved = SaveTextToFile(copy, m_settings.text()) && operations.Execute();
  std::remove(copy.c_str());
  if (saved)
    ui().info("Settings saved to '" + target + "' on the PDA", kMessageTitle);
  else
    ui().info("Unable to copy '" + target + "'", kMessageTitle);
  return saved;
}
