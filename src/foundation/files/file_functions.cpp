#include "foundation/files/file_functions.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"

namespace {

constexpr int kFindDepth = 4;
constexpr const char* kProbeName = "temp.$$$";
// DOS error code of a target that already exists.
constexpr int kAccessDenied = 5;

int g_lastError = 0;

int fail(int errnoValue)
{
  g_lastError = dosErrorCode(errnoValue);
  return -1;
}

// A create that fails with ENOENT misses a folder of the path.
int createErrno(int errnoValue) { return errnoValue == ENOENT ? ENOTDIR : errnoValue; }

std::string onDisk(const std::string& file) { return paths::resolve(paths::fromDos(file)); }

// Collapses doubled separators; a leading "//" (a network path) stays.
std::string collapseSlashes(const std::string& path)
{
  std::string out;
  for (size_t i = 0; i < path.size(); ++i)
    if (!(path[i] == '/' && i > 1 && out.back() == '/'))
      out += path[i];
  return out;
}

bool statOf(const std::string& file, struct stat& st) { return ::stat(onDisk(file).c_str(), &st) == 0; }

// Folder of VALIDDIR: trimmed, "/" separators, a drive taken as the root,
// no trailing separator.
std::string validDirFolder(const std::string& folder)
{
  std::string dir = paths::fromDos(xbase_text::trim(folder));
  if (dir.size() >= 2 && std::isalpha(static_cast<unsigned char>(dir[0])) && dir[1] == ':')
    dir = "/" + dir.substr(dir.size() > 2 && dir[2] == '/' ? 3 : 2);
  return paths::withoutSlash(dir);
}

// Creates each missing level of `dir` in turn; the result of the last mkdir.
bool createLevels(const std::string& dir)
{
  const std::string root = dir.starts_with('/') ? "/" : ".";
  if (!paths::isDir(root))
    return false;
  bool ok = false;
  size_t pos = dir.starts_with('/') ? 1 : 0;
  while (pos <= dir.size()) {
    const size_t slash = dir.find('/', pos);
    const std::string level = paths::resolve(dir.substr(0, slash));
    ok = paths::isDir(level) || ::mkdir(level.c_str(), 0777) == 0;
    if (slash == std::string::npos)
      break;
    pos = slash + 1;
  }
  return ok;
}

void findIn(const std::string& upperName, const std::string& folder, int depth, std::vector<std::string>& found)
{
  DIR* d = ::opendir(folder.c_str());
  if (!d)
    return;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    ui().processEvents();
    const std::string full = folder + name;
    if (paths::isDir(full)) {
      if (depth < kFindDepth)
        findIn(upperName, full + "/", depth + 1, found);
    } else if (codepage::upper(name) == upperName) {
      found.push_back(paths::fromDisk(full));
    }
  }
}

} // namespace

std::string PROPERDIR(const std::string& folder)
{
  std::string dir = paths::fromDos(xbase_text::trimRight(folder));
  std::replace(dir.begin(), dir.end(), '^', '%');
  if (!dir.ends_with('/'))
    dir += '/';
  const size_t open = dir.find('%');
  const size_t close = open == std::string::npos ? open : dir.find('%', open + 1);
  if (close == std::string::npos || close == open + 1)
    return dir;
  const char* value = std::getenv(dir.substr(open + 1, close - open - 1).c_str());
  if (!value)
    return dir;
  dir.erase(open, close - open + 1);
  return collapseSlashes(paths::fromDos(value) + "/" + dir);
}

bool VALIDDIR(const std::string& folder, bool ask)
{
  const std::string dir = validDirFolder(folder);
  if (!dir.empty() && paths::isDir(dir))
    return true;
  const std::string shown = paths::asOnDisk(dir);
  if (ask && !ui().yesNo("Directory " + shown + " does not exist. Create?"))
    return false;
  const bool made = !dir.empty() && createLevels(dir);
  if (!made && ask)
    ui().alert("Can not create directory " + shown);
  return made;
}

bool LRMDIR(const std::string& folder)
{
  if (::rmdir(paths::withoutSlash(onDisk(folder)).c_str()) == 0)
    return true;
  fail(errno);
  return false;
}

bool FILEEXISTS(const std::string& file, const std::string& folder, bool mustExist)
{
  const std::string dir = folder.empty() ? std::string() : paths::withSlash(paths::fromDos(folder));
  const std::string shown = dir + file;
  if (!file.empty() && paths::isFile(shown)) {
    if (!ui().yesNo("File '" + shown + "' exists. Overwrite ?"))
      return false;
    FERASE_(shown);
  } else if (mustExist && xbase_text::trim(file).empty()) {
    ui().alert("Empty file name");
    return false;
  }
  const std::string probe = paths::resolve(dir.empty() ? "./" : dir) + kProbeName;
  const int fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) {
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
  }
  // A probe left by someone else is not ours to erase; the folder must still be writable.
  if (errno == EEXIST && ::access(paths::resolve(dir.empty() ? "." : dir).c_str(), W_OK) == 0)
    return true;
  const int code = dosErrorCode(errno == EEXIST ? EACCES : createErrno(errno));
  ui().info("Unable to create file '" + shown + " (Error code: " + std::to_string(code) + ")");
  return false;
}

int64_t FILESIZE(const std::string& file)
{
  struct stat st;
  return statOf(file, st) && S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
}

XDate FILEDATE(const std::string& file)
{
  struct stat st;
  if (!statOf(file, st))
    return {};
  std::tm local{};
  ::localtime_r(&st.st_mtime, &local);
  return XDate::fromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string FILETIME(const std::string& file)
{
  struct stat st;
  if (!statOf(file, st))
    return {};
  std::tm local{};
  ::localtime_r(&st.st_mtime, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

bool MEMOWRITE(const std::string& file, const std::string& text)
{
  const int fd = FCREATE_(file);
  if (fd < 0)
    return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put <= 0)
      break;
    done += static_cast<size_t>(put);
  }
  const bool whole = done == text.size();
  if (::close(fd) != 0 || !whole) {
    fail(whole ? errno : ENOSPC);
    return false;
  }
  return true;
}

int FCREATE_(const std::string& file)
{
  const int fd = ::open(onDisk(file).c_str(), O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC, 0666);
  g_lastError = fd < 0 ? dosErrorCode(createErrno(errno)) : 0;
  return fd;
}

int FRENAME_(const std::string& oldName, const std::string& newName)
{
  const std::string from = onDisk(oldName);
  const std::string to = onDisk(newName);
  int result = 0;
  if (paths::exists(to) && to != from)
    result = fail(EEXIST);
  else if (::rename(from.c_str(), to.c_str()) != 0)
    result = fail(errno);
  else
    g_lastError = 0;
  if (result != 0 && g_lastError > 0)
    ui().alert("Unable to rename the file " + paths::asOnDisk(oldName) + "\r\nError description: " +
               CDDOSMSG(g_lastError));
  return result;
}

int FERASE_(const std::string& file)
{
  if (::unlink(onDisk(file).c_str()) == 0) {
    g_lastError = 0;
    return 0;
  }
  fail(errno);
  ui().alert("Unable to delete the file " + paths::asOnDisk(file) + "\r\nError description: " +
             CDDOSMSG(g_lastError));
  return -1;
}

std::string CDDOSMSG(int code)
{
  switch (code) {
  case 0: return "Successful";
  case 2: return "File not found";
  case 3: return "Path not found";
  case 4: return "Too many files open";
  case 5: return "Access denied";
  case 6: return "Invalid handle";
  case 8: return "Insufficient memory";
  case 15: return "Invalid drive specified";
  case 19: return "Attempted to write to a write-protected disk";
  case 21: return "Drive not ready";
  case 23: return "Data CRC error";
  case 29: return "Write fault";
  case 30: return "Read fault";
  case 32: return "Sharing violation";
  case 33: return "Lock Violation";
  default: return "??";
  }
}

int FERROR() { return g_lastError; }

int dosErrorCode(int errnoValue)
{
  switch (errnoValue) {
  case 0: return 0;
  case ENOENT: return 2;
  case ENOTDIR:
  case ENAMETOOLONG:
  case ELOOP: return 3;
  case EMFILE:
  case ENFILE: return 4;
  case EACCES:
  case EPERM:
  case EEXIST:
  case EISDIR:
  case ENOTEMPTY:
  case EXDEV: return kAccessDenied;
  case EBADF: return 6;
  case ENOMEM: return 8;
  case ENODEV:
  case ENXIO: return 15;
  case EROFS: return 19;
  case ENOMEDIUM: return 21;
  case ENOSPC:
  case EFBIG:
  case EDQUOT: return 29;
  case EIO: return 30;
  case EBUSY:
  case ETXTBSY: return 32;
  case ENOLCK:
  case EDEADLK: return 33;
  default: return 31;
  }
}

std::vector<std::string> AFINDFILE(const std::string& name, const std::string& folder)
{
  std::vector<std::string> found;
  findIn(codepage::upper(name), paths::withSlash(onDisk(folder)), 0, found);
  return found;
}
