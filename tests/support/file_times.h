#pragma once
// Modification times of files in whole seconds, read and set by tests.

#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

inline time_t mtimeOf(const std::string& path)
{
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mtime : 0;
}

inline void setMtime(const std::string& path, time_t when)
{
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// A local time, as ZIP archives keep their members' times.
inline time_t localTime(int year, int month, int day, int hour, int minute, int second = 0)
{
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}
