#include "platform/table/table_io.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

int sysOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags | O_CLOEXEC, mode); }

const TableIo kSystem = {sysOpen, ::pread, ::pwrite, ::ftruncate, ::close, std::rename};

} // namespace

TableIo& tableIo()
{
  static TableIo io = kSystem;
  return io;
}

const TableIo& systemTableIo() { return kSystem; }
