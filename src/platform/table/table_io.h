#pragma once
// The file calls of the table engine, swappable so that tests can make a chosen call fail.

#include <sys/types.h>

struct TableIo
{
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*pread)(int fd, void* buf, size_t count, off_t offset);
  ssize_t (*pwrite)(int fd, const void* buf, size_t count, off_t offset);
  int (*ftruncate)(int fd, off_t length);
  int (*close)(int fd);
  // Renames of whole files (the swap of a rebuilt table).
  int (*rename)(const char* from, const char* to);
};

// The hooks in use; the system calls unless a test replaced them.
TableIo& tableIo();
// The system calls themselves (for a test that wraps them).
const TableIo& systemTableIo();
