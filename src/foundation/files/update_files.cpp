#include "foundation/files/update_files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "foundation/files/run_log.h"
#include "foundation/files/zip_archive.h"
#include "foundation/ui/shared_dialogs.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"

namespace fs = std::filesystem;

std::vector<std::string> filesDirectlyIn(const std::string& folder)
{
  std::vector<std::string> files;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(paths::toDisk(folder), error)) {
    std::error_code kind;
    if (entry.is_regular_file(kind) && !entry.is_symlink(kind))
      files.push_back(entry.path().string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool DECOMPRESSFILE(const std::string& folder, const std::string& archive, std::string* error)
{
  const std::string path = paths::withSlash(folder) + archive;
  bool ok = false;
  MSGRUN("Decompressing file...", "", [&](WaitMessage&) {
    std::string why;
    ok = zip_archive::extractAll(path, folder, nullptr, &why);
    if (!ok)
      runLog("Unable to decompress " + path + ": " + why);
    if (!ok && error)
      *error = why;
  });
  std::remove(paths::toDisk(path).c_str());
  return ok;
}

void CLEARDIR(const std::string& folder)
{
  for (const std::string& file : filesDirectlyIn(folder)) {
    std::error_code ignored;
    fs::remove(file, ignored);
  }
}

std::vector<std::string> FINDFILES(const std::string& folder)
{
  std::vector<fs::path> folders;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(paths::toDisk(folder), error)) {
    std::error_code kind;
    if (entry.is_directory(kind) && !entry.is_symlink(kind))
      folders.push_back(entry.path());
  }
  std::sort(folders.begin(), folders.end());
  std::vector<std::string> found;
  for (const fs::path& sub : folders)
    for (const std::string& file : filesDirectlyIn(paths::fromDisk(sub.string())))
      found.push_back(codepage::upper(paths::fromDisk(file)));
  return found;
}
