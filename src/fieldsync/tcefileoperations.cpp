#include "fieldsync/tcefileoperations.h"

#include <cmath>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fieldsync/ce_device.h"
#include "fieldsync/device_path.h"
#include "fieldsync/file_io.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"

namespace {

// The device name a copy to the device is written under: a device name of
// one byte a character may take up to three on the desktop's disk, so it is
// cut to a third of the longest name.
std::string deviceTemp(const std::string& target)
{
  const std::string disk = codepage::ansiToUtf8(target);
  if (file_io::tempBeside(disk, "\\") == disk + ".tmp~")
    return target + ".tmp~";
  const size_t cut = target.find_last_of('\\');
  const size_t start = cut == std::string::npos ? 0 : cut + 1;
  return target.substr(0, start + (NAME_MAX - 5) / 3) + ".tmp~";
}

int64_t desktopSize(const std::string& path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_size : -1;
}

} // namespace

TCEFileOperations::TCEFileOperations(CeDevice& device) : m_device(device) {}

bool TCEFileOperations::connect()
{
  if (m_device.connect(TimeOut))
    return true;
  m_device.disconnect();
  if (OnConnectError)
    OnConnectError();
  return false;
}

bool TCEFileOperations::Execute()
{
  const bool single = !SourceFilename.empty() && !TargetFilename.empty();
  switch (Operation) {
  case coCopyDesktopToCE: return single && copyToDeviceConnected(SourceFilename, TargetFilename, false);
  case coCopyCEToDesktop: return single && copyToDesktopConnected(SourceFilename, TargetFilename, false);
  case coMoveDesktopToCE:
    return single && desktopSize(SourceFilename) >= 0 &&
           copyToDeviceConnected(SourceFilename, TargetFilename, true);
  case coMoveCEToDesktop: return single && copyToDesktopConnected(SourceFilename, TargetFilename, true);
  case coMoveCE: return single && deviceSide(true);
  case coCopyCE: return single && deviceSide(false);
  case coDeleteCE: {
    if (SourceFilename.empty() || !connect())
      return false;
    const bool ok = m_device.deleteFile(SourceFilename);
    m_device.disconnect();
    return ok;
  }
  case coMultiDesktopToCE: return !FileNames.empty() && multiToDevice();
  case coMultiCEToDesktop: return !FileNames.empty() && multiToDesktop();
  }
  return false;
}

bool TCEFileOperations::CreateDirectory(const std::string& devicePath)
{
  if (!connect())
    return false;
  const bool ok = m_device.createDirectory(devicePath);
  m_device.disconnect();
  return ok;
}

bool TCEFileOperations::RemoveDirectory(const std::string& devicePath)
{
  if (!connect())
    return false;
  const bool ok = m_device.removeDirectory(devicePath);
  m_device.disconnect();
  return ok;
}

bool TCEFileOperations::withProgress(const std::string& name, const std::function<bool(Meter&)>& work)
{
  bool ok = false;
  if (!FormProperties.Visible) {
    SilentMeter meter;
    return work(meter);
  }
  ui().meter(FormProperties.LabelCaption + name, FormProperties.Caption, [&](Meter& meter) {
    meter.setTotal(100);
    ok = work(meter);
  });
  return ok;
}

// Reports one block; true when the copy is to stop.
bool TCEFileOperations::report(Meter& meter, const std::string& name, int64_t done, int64_t total)
{
  const int percent = total > 0 ? static_cast<int>(std::lround(done * 100.0 / total)) : 100;
  bool cancel = false;
  if (OnProgress)
    OnProgress(percent, done, total);
  if (OnProgressInfo)
    OnProgressInfo(percent, name, done, total);
  if (OnProgressCancel)
    OnProgressCancel(percent, cancel, done, total);
  if (FormProperties.Visible && FormProperties.Progress) {
    meter.setText(FormProperties.LabelCaption + name);
    meter.set(percent);
  }
  ui().processEvents();
  return cancel || meter.cancelled();
}

TCEFileOperations::Copy TCEFileOperations::copyToDesktop(const std::string& source, const std::string& target,
                                                         Meter& meter)
{
  const int handle = m_device.createFile(source, CeCreate::OpenForReading);
  if (handle == kCeInvalidHandle)
    return Copy::Failed;
  const int64_t size = m_device.getFileSize(handle);
  const std::string temp = file_io::tempBeside(target);
  const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = out >= 0 && size >= 0;
  bool cancelled = false;
  int64_t done = 0;
  std::vector<char> buffer(kBlockSize);
  while (ok && size > 0) {
    const long n = m_device.readFile(handle, buffer.data(), kBlockSize);
    ok = n >= 0 && file_io::writeFull(out, buffer.data(), n);
    done += std::max(n, 0L);
    cancelled = ok && report(meter, source, done, size);
    if (cancelled || n < kBlockSize)
      break;
  }
  ok = ok && !cancelled && done == size;
  if (out >= 0)
    ok = ::fsync(out) == 0 && ::close(out) == 0 && ok;
  m_device.closeHandle(handle);
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok)
    ::unlink(temp.c_str());
  return ok ? Copy::Done : cancelled ? Copy::Cancelled : Copy::Failed;
}

TCEFileOperations::Copy TCEFileOperations::copyToDevice(const std::string& source, const std::string& target,
                                                        Meter& meter)
{
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return Copy::Failed;
  const int64_t size = desktopSize(source);
  const std::string temp = deviceTemp(target);
  const int handle = m_device.createFile(temp, CeCreate::CreateAlways);
  bool ok = handle != kCeInvalidHandle && size >= 0;
  bool cancelled = false;
  int64_t done = 0;
  std::vector<char> buffer(kBlockSize);
  while (ok && size > 0) {
    const long n = file_io::readFull(in, buffer.data(), kBlockSize);
    ok = n >= 0 && m_device.writeFile(handle, buffer.data(), n);
    done += std::max(n, 0L);
    cancelled = ok && report(meter, codepage::utf8ToAnsi(source), done, size);
    if (cancelled || n < kBlockSize)
      break;
  }
  ::close(in);
  ok = ok && !cancelled && done == size;
  if (handle != kCeInvalidHandle)
    ok = m_device.closeHandle(handle) && ok;
  ok = ok && m_device.moveFile(temp, target);
  if (!ok)
    m_device.deleteFile(temp);
  return ok ? Copy::Done : cancelled ? Copy::Cancelled : Copy::Failed;
}

int64_t TCEFileOperations::deviceSize(const std::string& path)
{
  const int handle = m_device.createFile(path, CeCreate::OpenForReading);
  if (handle == kCeInvalidHandle)
    return -1;
  const int64_t size = m_device.getFileSize(handle);
  m_device.closeHandle(handle);
  return size;
}

bool TCEFileOperations::copyToDesktopConnected(const std::string& source, const std::string& target, bool move)
{
  return withProgress(source, [&](Meter& meter) {
    if (!connect())
      return false;
    bool ok = copyToDesktop(source, target, meter) == Copy::Done;
    if (ok && move)
      ok = desktopSize(target) == deviceSize(source) && m_device.deleteFile(source);
    m_device.disconnect();
    return ok;
  });
}

bool TCEFileOperations::copyToDeviceConnected(const std::string& source, const std::string& target, bool move)
{
  if (desktopSize(source) < 0)
    return false;
  return withProgress(codepage::utf8ToAnsi(source), [&](Meter& meter) {
    if (!connect())
      return false;
    bool ok = copyToDevice(source, target, meter) == Copy::Done;
    if (ok && move)
      ok = deviceSize(target) == desktopSize(source);
    m_device.disconnect();
    // The desktop file goes only once the device holds all of it.
    if (ok && move)
      ::unlink(source.c_str());
    return ok;
  });
}

bool TCEFileOperations::deviceSide(bool move)
{
  if (!connect())
    return false;
  bool ok = m_device.copyFile(SourceFilename, TargetFilename, !move);
  if (ok && move)
    ok = deviceSize(TargetFilename) == deviceSize(SourceFilename) && m_device.deleteFile(SourceFilename);
  m_device.disconnect();
  return ok;
}

// Every file that cannot be opened or copied is passed over and makes the
// result false; a cancel stops at once.
bool TCEFileOperations::multiToDevice()
{
  const std::string folder = device_path::withBackslash(TargetDirectory);
  return withProgress(codepage::utf8ToAnsi(FileNames.front()), [&](Meter& meter) {
    if (!connect())
      return false;
    bool ok = true;
    for (const std::string& name : FileNames) {
      const Copy result = copyToDevice(name, folder + codepage::utf8ToAnsi(paths::fileName(name)), meter);
      ok = ok && result == Copy::Done;
      if (result == Copy::Cancelled)
        break;
    }
    m_device.disconnect();
    return ok;
  });
}

bool TCEFileOperations::multiToDesktop()
{
  const std::string folder = paths::withSlash(TargetDirectory);
  return withProgress(FileNames.front(), [&](Meter& meter) {
    if (!connect())
      return false;
    bool ok = true;
    for (const std::string& name : FileNames) {
      const Copy result = copyToDesktop(name, folder + codepage::ansiToUtf8(device_path::fileName(name)), meter);
      ok = ok && result == Copy::Done;
      if (result == Copy::Cancelled)
        break;
    }
    m_device.disconnect();
    return ok;
  });
}
