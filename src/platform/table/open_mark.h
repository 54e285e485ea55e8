#pragma once
// The mark of an open file that every engine of the dBASE/FoxPro family takes on Linux: a lock on byte 0x7FFFFFFF.

#include <cstdint>
#include <string>

// Each engine of the family locks this byte of every file it opens (table,
// memo and index file), shared for a shared open and exclusive for an
// exclusive one, and refuses an open whose lock conflicts. The byte lies
// beyond the lock scheme 2 ranges and below the index lock region, so it
// meets no other lock. Ours are open-file-description locks, which
// conflict with the other engines' process locks and with each other, so
// two handles in one process see each other's opens too.
class OpenMark
{
public:
  static constexpr int64_t kByte = 0x7FFFFFFF;

  // Takes the mark on `fd`; false (errno EAGAIN or EACCES) when another
  // handle's mark conflicts. A descriptor opened read-only cannot take the
  // exclusive mark and takes the shared one, which still keeps every
  // exclusive open of others out.
  static bool take(int fd, bool exclusive);
  static void release(int fd);
  // Whether another handle has the file open: its mark conflicts with an
  // exclusive one. When that cannot be told, another handle is assumed.
  static bool heldElsewhere(int fd);
  // The same for the file at `path`; false when there is no such file.
  static bool heldElsewhere(const std::string& path);
};
