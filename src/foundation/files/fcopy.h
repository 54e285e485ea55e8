#pragma once
// File copy under the progress meter: plain, split into numbered parts over removable media, or appended.

#include <cstdint>
#include <functional>
#include <string>

// What FCOPY asks of the file system of a folder; tests install their own.
struct DiskProbe
{
  // Bytes free for the user in the file system of `folder`.
  std::function<int64_t(const std::string& folder)> freeBytes;
  // True when `folder` lies on a removable medium (the user swaps media between parts).
  std::function<bool(const std::string& folder)> removable;
};

// Installs `probe`; a probe with empty functions restores the system's.
void setDiskProbe(DiskProbe probe);
// The mount point of the file system holding `folder`.
std::string mountPointOf(const std::string& folder);

// Copies `source` to `target`; true when the whole file was copied. Mode 0:
// plain copy; 1: numbered parts target + "." + extension + "01", "02" ...,
// a new part when the free space drops below one block; above 1: appended
// to the end of `target`. An incomplete target is erased (in mode 1 the
// unfinished part; when appending, the target is cut back to its length
// before). A complete copy keeps the source's date and time.
bool FCOPY(const std::string& source, const std::string& target, int mode = 0, const std::string& extension = "0");
