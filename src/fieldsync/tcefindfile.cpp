#include "fieldsync/tcefindfile.h"

#include <deque>

#include "fieldsync/ce_device.h"
#include "fieldsync/device_path.h"
#include "foundation/ui/ui.h"

TCEFindFile::TCEFindFile(CeDevice& device) : m_device(device) {}

uint32_t TCEFindFile::attributeMask() const
{
  static constexpr uint32_t kBits[] = {kCeAttrReadOnly, kCeAttrHidden, kCeAttrDirectory, kCeAttrArchive};
  uint32_t mask = 0;
  for (TAttrOption option : Attributes)
    mask |= kBits[option];
  return mask;
}

bool TCEFindFile::Execute()
{
  if (!m_device.connect(TimeOut)) {
    m_device.disconnect();
    if (OnConnectError)
      OnConnectError();
    return false;
  }
  const uint32_t mask = attributeMask();
  m_files.clear();
  m_fileList.clear();
  Abort = false;
  if (BeforeExecute)
    BeforeExecute();
  if (!Directory.empty()) {
    if (Recurse)
      searchTree(Directory, mask);
    else
      searchFolder(Directory, mask);
  }
  if (AfterExecute)
    AfterExecute();
  m_device.disconnect();
  return true;
}

void TCEFindFile::searchFolder(std::string folder, uint32_t mask)
{
  folder = device_path::withBackslash(std::move(folder));
  if (OnNewPath)
    OnNewPath(folder, Abort);
  if (Abort)
    return;
  ui().processEvents();
  std::vector<CeFindData> entries;
  if (!m_device.findFiles(folder + Filter, entries))
    return;
  for (const CeFindData& entry : entries) {
    if ((entry.attributes & mask) != mask)
      continue;
    TCEFileInfo info;
    info.FileName = IncludeDirectory ? folder + entry.name : entry.name;
    info.Attributes = entry.attributes;
    if (entry.attributes & kCeAttrArchive) {
      info.FileSize = static_cast<uint32_t>(entry.size);
      info.CreationTime = entry.creationTime;
      info.LastAccessTime = entry.lastAccessTime;
      info.LastWriteTime = entry.lastWriteTime;
    }
    m_files.push_back(info.FileName);
    m_fileList.push_back(info);
    if (OnNewFile)
      OnNewFile(entry.name, Abort);
    if (Abort)
      return;
  }
}

// Breadth first: the files of a folder come before those of its sub-folders,
// which are visited level by level in the device's listing order.
void TCEFindFile::searchTree(const std::string& start, uint32_t mask)
{
  std::deque<std::string> queue{device_path::withBackslash(start)};
  while (!queue.empty() && !Abort) {
    const std::string folder = queue.front();
    std::vector<CeFindData> entries;
    m_device.findFiles(folder + "*.*", entries);
    for (const CeFindData& entry : entries) {
      if (entry.attributes & kCeAttrDirectory)
        queue.push_back(folder + entry.name + "\\");
    }
    searchFolder(folder, mask);
    queue.pop_front();
  }
}
