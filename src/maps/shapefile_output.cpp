#include "maps/shapefile_output.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "foundation/tables/opendbase.h"
#include "foundation/ui/ui.h"
#include "maps/map_output.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"

namespace fs = std::filesystem;

namespace {

// The files of a shapefile, in the order they are moved into place.
const char* const kParts[] = {".shp", ".shx", ".dbf", ".cpg"};
// The code page file: the number of the code page the attribute texts are
// written in, as the .dbf's language driver byte declares it too.
constexpr const char* kCodePage = ".cpg";
constexpr const char* kProjection = ".prj";
// Index files of the table engine that an earlier table of the name may have left.
constexpr const char* kIndex = ".cdx";

// A file that exists and could not be replaced: its folder or the file
// itself is not writable, or the table engine has it open.
bool inUse(const std::string& path)
{
  if (!paths::isFile(path))
    return false;
  const std::string onDisk = paths::resolve(path);
  if (::access(paths::folderOf(onDisk).c_str(), W_OK) != 0 || ::access(onDisk.c_str(), W_OK) != 0)
    return true;
  return paths::extension(onDisk) == ".dbf" && TABLEINUSE(onDisk);
}

void removeQuietly(const std::string& path)
{
  std::error_code error;
  fs::remove(paths::resolve(path), error);
}

} // namespace

ShapefileOutput::ShapefileOutput(const std::string& folder, const std::string& file)
    : m_folder(map_output::folderOnDisk(folder)), m_name(map_output::baseName(map_output::fileOnDisk(file))),
      m_aside(m_folder + "." + m_name + ".shapefile.part/")
{
}

ShapefileOutput::~ShapefileOutput()
{
  if (m_table)
    m_table->close();
  std::error_code error;
  fs::remove_all(m_aside, error);
}

std::vector<std::string> ShapefileOutput::existingFiles(const std::string& folder, const std::string& file)
{
  const std::string base = map_output::folderOnDisk(folder) + map_output::baseName(map_output::fileOnDisk(file));
  std::vector<std::string> found;
  for (const char* part : {".shp", ".shx", ".dbf", kCodePage, kProjection})
    if (paths::isFile(base + part))
      found.push_back(paths::resolve(base + part));
  return found;
}

bool ShapefileOutput::replacesReleveTable(const std::string& folder, const std::string& file)
{
  // The attribute table of an earlier shapefile of the name goes with its main file.
  return map_output::replacesReleveTable(folder, file, [](const std::string& table) {
    return paths::isFile(paths::replaceExtension(table, ".shp"));
  });
}

std::string ShapefileOutput::refusal(const std::string& folder, const std::string& file)
{
  const std::string name = map_output::baseName(map_output::fileOnDisk(file));
  const std::string base = map_output::folderOnDisk(folder) + name;
  for (const char* part : kParts)
    if (inUse(base + part))
      return "Shapefile '" + paths::fromDisk(name) + "' is currently in use!";
  if (replacesReleveTable(folder, file))
    return map_output::releveTableRefusal("Shapefile", file);
  return {};
}

bool ShapefileOutput::checkTarget() const
{
  const std::string why = refusal(m_folder, m_name);
  if (!why.empty())
    ui().stop(why);
  return why.empty();
}

bool ShapefileOutput::createTable(const std::vector<DbfField>& fields)
{
  std::error_code error;
  fs::remove_all(m_aside, error);
  fs::create_directories(m_aside, error);
  TableStatus status;
  if (!error)
    status = WorkArea::create(asidePath() + ".dbf", fields);
  if (!error && status.isOk())
    m_table = WorkArea::open(asidePath() + ".dbf", "shpexport", {false, false}, status);
  if (m_table && m_table->codePage() > 0) {
    std::ofstream cpg(asidePath() + kCodePage, std::ios::binary);
    cpg << m_table->codePage();
    if (!cpg.good())
      m_table.reset();
  }
  if (!m_table) {
    ui().stop("Unable to create Shapefile!");
    return false;
  }
  return true;
}

bool ShapefileOutput::commit(bool projection)
{
  if (m_table) {
    m_table->close();
    m_table.reset();
  }
  std::vector<std::string> parts(std::begin(kParts), std::end(kParts));
  if (!paths::isFile(asidePath() + kCodePage)) {
    std::erase(parts, std::string(kCodePage));
    removeQuietly(target() + kCodePage);
  }
  if (projection)
    parts.push_back(kProjection);
  else
    removeQuietly(target() + kProjection);
  removeQuietly(target() + kIndex);
  for (const std::string& part : parts) {
    std::error_code error;
    const std::string goal = paths::resolve(target() + part);
    fs::rename(asidePath() + part, goal, error);
    if (error) {
      ui().stop("Unable to create Shapefile!");
      for (const std::string& moved : parts)
        if (moved == part)
          break;
        else
          removeQuietly(target() + moved);
      return false;
    }
  }
  return true;
}
