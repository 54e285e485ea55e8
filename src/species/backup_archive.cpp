#include "species/backup_archive.h"

#include "foundation/files/zip_archive.h"

bool zipFiles(const std::string& zipPath, const std::vector<std::string>& files)
{
  return files.empty() || zip_archive::write(zipPath, files, "");
}
