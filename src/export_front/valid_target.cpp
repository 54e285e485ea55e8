#include "export_front/valid_target.h"

#include <filesystem>

#include "foundation/settings/access.h"
#include "foundation/ui/name_checks.h"
#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"

namespace {

// The folder as the file system names it: case found on disk, links and ".." resolved, upper case for the compare.
std::string comparable(const std::string& folder)
{
  std::error_code error;
  const std::string disk = paths::toDisk(paths::resolve(paths::withoutSlash(paths::fromDos(folder))));
  std::filesystem::path canonical = std::filesystem::weakly_canonical(disk, error);
  if (error)
    canonical = std::filesystem::path(disk).lexically_normal();
  std::string text = canonical.generic_string();
  while (text.size() > 1 && text.back() == '/')
    text.pop_back();
  return codepage::upper(text);
}

} // namespace

std::string targetParent(const std::string& area, const std::string& folder)
{
  const ACCESS* access = OACCESS();
  std::string path = access ? (area == "C" ? access->cRemQdDir : access->cLocQdDir) : std::string();
  path = paths::withSlash(paths::fromDos(path));
  if (!xbase_text::trim(folder).empty())
    path += xbase_text::trim(folder) + "/";
  return path;
}

std::string targetPath(const std::string& name, const std::string& area, const std::string& folder)
{
  return targetParent(area, folder) + xbase_text::trim(name) + "/";
}

bool ValidTarget(const std::string& name, const std::string& area, const std::string& folder,
                 const std::vector<std::string>& selected)
{
  const std::string upper = codepage::upper(xbase_text::trimRight(name));
  if (!VALIDDBFNAME(upper))
    return false;
  const std::string target = comparable(targetPath(xbase_text::trimRight(name), area, folder));
  for (const std::string& source : selected)
    if (comparable(source) == target) {
      ui().alert("Target database is (one of) the source databases");
      return false;
    }
  return true;
}
