#include "foundation/files/zip_archive.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <zip.h>

#include "platform/paths/paths.h"

namespace zip_archive {

namespace {

// Compression level of every member: the highest.
constexpr zip_uint32_t kLevel = 9;

void fail(std::string* error, const std::string& text)
{
  if (error)
    *error = text;
}

struct Closer
{
  void operator()(zip_t* z) const { zip_discard(z); }
};
using Archive = std::unique_ptr<zip_t, Closer>;

Archive openForReading(const std::string& path, std::string* error)
{
  int code = 0;
  zip_t* z = zip_open(paths::resolve(path).c_str(), ZIP_RDONLY, &code);
  if (!z) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    fail(error, path + ": " + zip_error_strerror(&e));
    zip_error_fini(&e);
  }
  return Archive(z);
}

// Writes member `index` to `target` through a temporary name; with
// `keepTime` the file takes the member's modification time.
bool copyMember(zip_t* z, zip_uint64_t index, const std::string& target, bool keepTime)
{
  zip_file_t* file = zip_fopen_index(z, index, 0);
  if (!file)
    return false;
  const std::string aside = target + ".tmp~";
  bool ok = true;
  {
    std::ofstream out(aside, std::ios::binary | std::ios::trunc);
    char buffer[1 << 16];
    zip_int64_t n = 0;
    while (out && (n = zip_fread(file, buffer, sizeof buffer)) > 0)
      out.write(buffer, n);
    ok = out && n == 0;
  }
  zip_fclose(file);
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (ok && keepTime && zip_stat_index(z, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_MTIME)) {
    const struct timespec times[2] = {{stat.mtime, 0}, {stat.mtime, 0}};
    ::utimensat(AT_FDCWD, aside.c_str(), times, 0);
  }
  if (!ok || std::rename(aside.c_str(), target.c_str()) != 0) {
    std::remove(aside.c_str());
    return false;
  }
  return true;
}

} // namespace

bool write(const std::string& zipPath, const std::vector<std::string>& files, const std::string& comment,
           std::string* error)
{
  std::vector<std::pair<std::string, std::string>> members;
  for (const std::string& file : files)
    members.emplace_back(file, paths::fileName(file));
  return write(zipPath, members, comment, error);
}

bool write(const std::string& zipPath, const std::vector<std::pair<std::string, std::string>>& members,
           const std::string& comment, std::string* error)
{
  const std::string aside = zipPath + ".tmp~";
  std::remove(aside.c_str());
  int code = 0;
  zip_t* z = zip_open(aside.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!z) {
    fail(error, "Unable to create " + zipPath);
    return false;
  }
  bool ok = zip_set_archive_comment(z, comment.data(), static_cast<zip_uint16_t>(comment.size())) == 0;
  for (const auto& [file, member] : members) {
    if (!ok)
      break;
    zip_source_t* source = zip_source_file(z, paths::resolve(file).c_str(), 0, -1);
    const zip_int64_t index = source ? zip_file_add(z, member.c_str(), source, ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
      if (source)
        zip_source_free(source);
      fail(error, "Unable to add " + file);
      ok = false;
      break;
    }
    ok = zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kLevel) == 0;
  }
  if (!ok) {
    zip_discard(z);
    std::remove(aside.c_str());
    return false;
  }
  if (zip_close(z) != 0) {
    fail(error, std::string("Unable to write ") + zipPath + ": " + zip_strerror(z));
    zip_discard(z);
    std::remove(aside.c_str());
    return false;
  }
  if (std::rename(aside.c_str(), zipPath.c_str()) != 0) {
    fail(error, "Unable to write " + zipPath);
    std::remove(aside.c_str());
    return false;
  }
  return true;
}

bool comment(const std::string& zipPath, std::string& out, std::string* error)
{
  Archive z = openForReading(zipPath, error);
  if (!z)
    return false;
  int length = 0;
  const char* text = zip_get_archive_comment(z.get(), &length, ZIP_FL_ENC_RAW);
  out = text && length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
  return true;
}

bool members(const std::string& zipPath, std::vector<std::string>& out, std::string* error)
{
  Archive z = openForReading(zipPath, error);
  if (!z)
    return false;
  out.clear();
  const zip_int64_t count = zip_get_num_entries(z.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i)
    if (const char* name = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW))
      out.push_back(name);
  return true;
}

bool plainName(const std::string& member)
{
  return !member.empty() && member != "." && member != ".." && member.find('/') == std::string::npos &&
         member.find('\\') == std::string::npos && member.find(':') == std::string::npos;
}

bool extract(const std::string& zipPath, const std::string& member, const std::string& folder, std::string* error)
{
  if (!plainName(member)) {
    fail(error, "Member name not allowed: " + member);
    return false;
  }
  Archive z = openForReading(zipPath, error);
  if (!z)
    return false;
  const zip_int64_t index = zip_name_locate(z.get(), member.c_str(), ZIP_FL_ENC_RAW);
  if (index < 0 || !copyMember(z.get(), static_cast<zip_uint64_t>(index), paths::withSlash(folder) + member, false)) {
    fail(error, "Unable to extract " + member + " in " + folder);
    return false;
  }
  return true;
}

bool safePath(const std::string& member)
{
  if (member.empty() || member.front() == '/' || member.find('\\') != std::string::npos ||
      member.find(':') != std::string::npos)
    return false;
  const std::string steps = member.back() == '/' ? member.substr(0, member.size() - 1) : member;
  size_t start = 0;
  while (start <= steps.size()) {
    const size_t end = std::min(steps.find('/', start), steps.size());
    const std::string step = steps.substr(start, end - start);
    if (step.empty() || step == "." || step == "..")
      return false;
    start = end + 1;
  }
  return true;
}

bool extractAll(const std::string& zipPath, const std::string& folder, std::vector<std::string>* written,
                std::string* error)
{
  std::vector<std::string> names;
  if (!members(zipPath, names, error))
    return false;
  for (const std::string& name : names)
    if (!safePath(name)) {
      fail(error, "Member name not allowed: " + name);
      return false;
    }
  Archive z = openForReading(zipPath, error);
  if (!z)
    return false;
  std::vector<std::string> files;
  bool ok = true;
  for (zip_uint64_t i = 0; ok && i < names.size(); ++i) {
    const std::string target = paths::withSlash(folder) + names[i];
    std::error_code ignored;
    if (names[i].back() == '/') {
      std::filesystem::create_directories(target, ignored);
      continue;
    }
    std::filesystem::create_directories(paths::folderOf(target), ignored);
    ok = copyMember(z.get(), i, target, true);
    if (ok)
      files.push_back(target);
    else
      fail(error, "Unable to extract " + names[i] + " in " + folder);
  }
  if (!ok)
    for (const std::string& file : files)
      std::remove(file.c_str());
  if (written)
    *written = ok ? files : std::vector<std::string>();
  return ok;
}

} // namespace zip_archive
