#include "platform/table/cdx_page_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/table/cdx_error.h"
#include "platform/table/table_io.h"

namespace {

// Clean pages kept before trim() drops them (32 MB of page bytes).
constexpr size_t kMaxCachedPages = 65536;
// The file header's free-page list head (4 bytes, little-endian) and change
// counter (4 bytes, big-endian): every handle compares both whenever it takes
// the index lock, and a writer raises the counter as it flushes.
constexpr size_t kStampOffset = 4;
constexpr size_t kStampLength = 8;
constexpr size_t kCounterOffset = 8;
// The index lock region: a start byte and a pool of 0x10000 bytes after it.
constexpr off_t kLockStart = 0xFFFEFFFF;
constexpr off_t kLockPool = 0x10000;
// Attempts and pause of a lock that another handle holds (2 s in all).
constexpr int kLockAttempts = 4000;
constexpr auto kLockPause = std::chrono::microseconds(500);
// The byte of the file beside the index that marks it as behind its table;
// a file that lacks it (left empty by a writer that died before it wrote
// the byte, before it changed anything) marks nothing.
constexpr uint8_t kMark = '1';
// The mark of unflushed writes as earlier versions of this engine wrote it
// into the file header, where other engines keep data of their own; it is
// recognised, never written.
constexpr size_t kOldMarkOffset = 16;
constexpr uint8_t kOldMark[4] = {'Q', 'D', 'U', 'W'};

std::string ioMessage(const std::string& path, const char* what)
{
  return path + ": cannot " + what + " the index file (" + std::strerror(errno) + ")";
}

}  // namespace

CdxPageFile::~CdxPageFile()
{
  if (m_fd >= 0)
    ::close(m_fd);
}

std::unique_ptr<CdxPageFile> CdxPageFile::open(const std::string& path, bool readOnly, bool create)
{
  std::unique_ptr<CdxPageFile> f(new CdxPageFile());
  f->m_path = path;
  f->m_readOnly = readOnly && !create;
  const int flags = create ? (O_RDWR | O_CREAT | O_TRUNC) : (f->m_readOnly ? O_RDONLY : O_RDWR);
  f->m_fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (f->m_fd < 0) {
    if (errno == ENOENT)
      throw CdxError(TableStatus::NotFound, path + ": index file not found");
    throw CdxError(TableStatus::Io, ioMessage(path, "open"));
  }
  f->rememberDiskState();
  if (f->m_diskSize % kCdxPageSize != 0 || f->m_diskSize > int64_t{0xFFFFFE00})
    throw CdxError(TableStatus::Corrupt, path + ": damaged index: file size " + std::to_string(f->m_diskSize) +
                                             " is not a whole number of 512-byte pages");
  f->m_end = static_cast<uint32_t>(f->m_diskSize);
  return f;
}

void CdxPageFile::fail(uint32_t offset, const std::string& fault) const
{
  throw CdxError(TableStatus::Corrupt, m_path + ": damaged index: page at " + std::to_string(offset) + ": " + fault);
}

// The first chunk stays in small pages, so that a small file costs little
// memory; the chunks of a large file ask for huge pages, which spare a
// page-table walk on nearly every step of a seek.
CdxPageFile::Chunk::Chunk(bool hugePages)
{
  m_mapped = hugePages ? 2 * kChunkBytes : kChunkBytes;
  m_base = ::mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m_base == MAP_FAILED)
    throw std::bad_alloc();
  auto at = reinterpret_cast<uintptr_t>(m_base);
  if (hugePages) {
    at = (at + kChunkBytes - 1) & ~uintptr_t{kChunkBytes - 1};
    ::madvise(reinterpret_cast<void*>(at), kChunkBytes, MADV_HUGEPAGE);
  }
  m_slots = reinterpret_cast<Slot*>(at);
}

CdxPageFile::Chunk::~Chunk()
{
  for (size_t i = 0; i < kChunkSlots; ++i)
    if (m_slots[i].present)
      m_slots[i].page().~Page();
  ::munmap(m_base, m_mapped);
}

CdxPageFile::Page& CdxPageFile::slot(uint32_t offset)
{
  const size_t i = offset / kCdxPageSize;
  while (m_chunks.size() <= i / kChunkSlots)
    m_chunks.push_back(std::make_unique<Chunk>(!m_chunks.empty()));
  Slot& s = m_chunks[i / kChunkSlots]->slots()[i % kChunkSlots];
  if (!s.present) {
    new (s.raw) Page();
    s.present = true;
    ++m_cached;
  }
  return s.page();
}

void CdxPageFile::drop(Slot& s)
{
  s.page().~Page();
  s.present = false;
  --m_cached;
}

CdxPageFile::Page& CdxPageFile::load(uint32_t offset)
{
  if (offset % kCdxPageSize != 0 || offset > m_end || m_end - offset < kCdxPageSize)
    fail(offset, "pointer outside the file");
  uint8_t bytes[kCdxPageSize];
  const ssize_t got = ::pread(m_fd, bytes, kCdxPageSize, offset);
  if (got < 0)
    throw CdxError(TableStatus::Io, ioMessage(m_path, "read"));
  if (got != static_cast<ssize_t>(kCdxPageSize))
    fail(offset, "file shorter than its pages");
  Page& p = slot(offset);
  p.node.reset();
  p.dirty = false;
  std::memcpy(p.bytes, bytes, kCdxPageSize);
  return p;
}

void CdxPageFile::markDirty(uint32_t offset, Page& page)
{
  if (!page.dirty)
    m_dirty.push_back(offset);
  page.dirty = true;
  page.node.reset();
}

CdxPageFile::Page& CdxPageFile::fresh(uint32_t offset)
{
  Page& p = slot(offset);
  std::memset(p.bytes, 0, kCdxPageSize);
  markDirty(offset, p);
  return p;
}

const uint8_t* CdxPageFile::read(uint32_t offset)
{
  return fetch(offset).bytes;
}

uint8_t* CdxPageFile::write(uint32_t offset)
{
  if (m_readOnly)
    throw CdxError(TableStatus::ReadOnly, m_path + ": index file opened read-only");
  Page& p = fetch(offset);
  markDirty(offset, p);
  return p.bytes;
}

std::shared_ptr<const CdxNode> CdxPageFile::node(uint32_t offset, int keyLength, int trail)
{
  Page& p = fetch(offset);
  if (p.node && p.keyLength == keyLength && p.trail == trail)
    return p.node;
  auto decoded = std::make_shared<CdxNode>();
  std::string fault;
  if (!CdxNodeCodec::decode(p.bytes, keyLength, trail, *decoded, fault))
    fail(offset, fault);
  keep(p, decoded, trail);
  return decoded;
}

bool CdxPageFile::store(uint32_t offset, const CdxNode& node, int trail, bool keepDecoded)
{
  uint8_t buffer[kCdxPageSize];
  if (!CdxNodeCodec::encode(node, trail, buffer))
    return false;
  std::memcpy(write(offset), buffer, kCdxPageSize);
  if (keepDecoded)
    keep(fetch(offset), std::make_shared<CdxNode>(node), trail);
  return true;
}

void CdxPageFile::keep(Page& p, std::shared_ptr<const CdxNode> node, int trail)
{
  p.trail = trail;
  p.keyLength = static_cast<int16_t>(node->keyLength);
  p.leaf = node->isLeaf();
  p.keyData = node->keys.data();
  p.keyBytes = node->keys.size();
  p.recnoData = node->recnos.data();
  p.node = std::move(node);
}

bool CdxPageFile::store(uint32_t offset, CdxNode&& node, int trail)
{
  uint8_t buffer[kCdxPageSize];
  if (!CdxNodeCodec::encode(node, trail, buffer))
    return false;
  std::memcpy(write(offset), buffer, kCdxPageSize);
  keep(fetch(offset), std::make_shared<CdxNode>(std::move(node)), trail);
  return true;
}

uint32_t CdxPageFile::allocate(int count)
{
  if (m_readOnly)
    throw CdxError(TableStatus::ReadOnly, m_path + ": index file opened read-only");
  if (count == 1 && !m_free.empty()) {
    const uint32_t offset = m_free.back();
    m_free.pop_back();
    fresh(offset);
    return offset;
  }
  const uint64_t size = uint64_t{kCdxPageSize} * static_cast<uint64_t>(count);
  if (uint64_t{m_end} + size > 0xFFFFFE00u)
    throw CdxError(TableStatus::Io, m_path + ": index file would grow past 4 GB");
  const uint32_t offset = m_end;
  m_end += static_cast<uint32_t>(size);
  for (int i = 0; i < count; ++i)
    fresh(offset + static_cast<uint32_t>(i) * kCdxPageSize);
  return offset;
}

void CdxPageFile::release(uint32_t offset)
{
  const size_t i = offset / kCdxPageSize;
  if (i / kChunkSlots < m_chunks.size()) {
    Slot& s = m_chunks[i / kChunkSlots]->slots()[i % kChunkSlots];
    if (s.present)
      s.page().node.reset();
  }
  m_free.push_back(offset);
}

void CdxPageFile::writeRun(const std::vector<uint32_t>& offsets, size_t from, size_t to)
{
  std::vector<uint8_t> buffer((to - from) * kCdxPageSize);
  for (size_t i = from; i < to; ++i)
    std::memcpy(buffer.data() + (i - from) * kCdxPageSize, fetch(offsets[i]).bytes, kCdxPageSize);
  size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n = tableIo().pwrite(m_fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offsets[from]) + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      throw CdxError(TableStatus::Io, ioMessage(m_path, "write"));
    done += static_cast<size_t>(n);
  }
}

void CdxPageFile::flush()
{
  if (m_dirty.empty())
    return;
  std::vector<uint32_t> offsets;
  offsets.swap(m_dirty);
  std::sort(offsets.begin(), offsets.end());
  // The header goes last: a handle that sees its new counter finds every
  // page it stands for already written.
  if (m_end >= 2 * kCdxPageSize) {
    if (offsets.front() != 0) {
      offsets.insert(offsets.begin(), 0);
      fetch(0).dirty = true;
    }
    uint8_t* head = fetch(0).bytes;
    for (size_t i = kCounterOffset + 4; i-- > kCounterOffset;)
      if (++head[i] != 0)
        break;
  }
  const size_t from = offsets.front() == 0 ? 1 : 0;
  size_t run = from;
  for (size_t i = from + 1; i <= offsets.size(); ++i) {
    if (i == offsets.size() || offsets[i] != offsets[i - 1] + kCdxPageSize) {
      writeRun(offsets, run, i);
      run = i;
    }
  }
  if (from == 1)
    writeRun(offsets, 0, 1);
  for (uint32_t offset : offsets)
    fetch(offset).dirty = false;
  rememberDiskState();
}

void CdxPageFile::readStamp(uint8_t* stamp)
{
  std::memset(stamp, 0, kStampLength);
  if (::pread(m_fd, stamp, kStampLength, kStampOffset) < 0)
    throw CdxError(TableStatus::Io, ioMessage(m_path, "read"));
}

void CdxPageFile::rememberDiskState()
{
  struct stat st;
  if (::fstat(m_fd, &st) != 0)
    throw CdxError(TableStatus::Io, ioMessage(m_path, "examine"));
  m_diskSize = st.st_size;
  readStamp(m_diskStamp);
}

bool CdxPageFile::changedOnDisk()
{
  struct stat st;
  if (::fstat(m_fd, &st) != 0)
    throw CdxError(TableStatus::Io, ioMessage(m_path, "examine"));
  uint8_t stamp[kStampLength];
  readStamp(stamp);
  return st.st_size != m_diskSize || std::memcmp(stamp, m_diskStamp, kStampLength) != 0;
}

bool CdxPageFile::lock(bool exclusive)
{
  if (m_lockDepth > 0 && (m_lockExclusive || !exclusive)) {
    ++m_lockDepth;
    return true;
  }
  static std::minstd_rand pick(static_cast<unsigned>(::getpid()));
  struct flock fl = {};
  fl.l_whence = SEEK_SET;
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_start = exclusive ? kLockStart : kLockStart + 1 + static_cast<off_t>(pick() % kLockPool);
  fl.l_len = exclusive ? kLockPool + 1 : 1;
  for (int attempt = 0;; ++attempt) {
    if (::fcntl(m_fd, F_OFD_SETLK, &fl) == 0)
      break;
    if (errno == EINTR)
      continue;
    if (errno != EAGAIN && errno != EACCES)
      throw CdxError(TableStatus::Io, ioMessage(m_path, "lock"));
    if (attempt + 1 >= kLockAttempts)
      return false;
    std::this_thread::sleep_for(kLockPause);
  }
  m_lockExclusive = m_lockExclusive || exclusive;
  ++m_lockDepth;
  return true;
}

void CdxPageFile::unlock()
{
  if (m_lockDepth == 0 || --m_lockDepth > 0)
    return;
  struct flock fl = {};
  fl.l_whence = SEEK_SET;
  fl.l_type = F_UNLCK;
  fl.l_start = kLockStart;
  fl.l_len = kLockPool + 1;
  while (::fcntl(m_fd, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
  }
  m_lockExclusive = false;
}

std::string CdxPageFile::markPath() const
{
  return m_path.substr(0, m_path.size() - 1) + "$";
}

bool CdxPageFile::setUnflushedMark()
{
  if (m_readOnly)
    throw CdxError(TableStatus::ReadOnly, m_path + ": index file opened read-only");
  const std::string mark = markPath();
  const int fd = tableIo().open(mark.c_str(), O_RDWR | O_CREAT, 0666);
  if (fd < 0)
    throw CdxError(TableStatus::Io, mark + ": cannot mark the index as behind its table (" + std::strerror(errno) + ")");
  uint8_t byte = 0;
  bool set = tableIo().pread(fd, &byte, 1, 0) == 1 && byte == kMark;
  const bool fresh = !set;
  if (fresh)
    set = tableIo().pwrite(fd, &kMark, 1, 0) == 1;
  const int error = errno;
  tableIo().close(fd);
  if (!set)
    throw CdxError(TableStatus::Io, mark + ": cannot mark the index as behind its table (" + std::strerror(error) + ")");
  return fresh;
}

void CdxPageFile::clearUnflushedMark()
{
  if (::unlink(markPath().c_str()) != 0 && errno != ENOENT)
    throw CdxError(TableStatus::Io, markPath() + ": cannot remove the mark of unflushed writes (" + std::strerror(errno) + ")");
}

bool CdxPageFile::unflushedMark()
{
  const int fd = tableIo().open(markPath().c_str(), O_RDONLY, 0);
  if (fd >= 0) {
    uint8_t byte = 0;
    const bool set = tableIo().pread(fd, &byte, 1, 0) == 1 && byte == kMark;
    tableIo().close(fd);
    if (set)
      return true;
  }
  // Earlier versions kept the mark in the file header itself.
  return m_end >= kCdxPageSize && std::memcmp(read(0) + kOldMarkOffset, kOldMark, sizeof kOldMark) == 0;
}

void CdxPageFile::dropCache()
{
  m_chunks.clear();
  m_cached = 0;
  m_dirty.clear();
  m_free.clear();
  rememberDiskState();
  if (m_diskSize % kCdxPageSize != 0 || m_diskSize > int64_t{0xFFFFFE00})
    throw CdxError(TableStatus::Corrupt, m_path + ": damaged index: file size " + std::to_string(m_diskSize) +
                                             " is not a whole number of 512-byte pages");
  m_end = static_cast<uint32_t>(m_diskSize);
}

void CdxPageFile::trim()
{
  if (m_cached <= kMaxCachedPages)
    return;
  for (const std::unique_ptr<Chunk>& chunk : m_chunks)
    for (size_t i = 0; i < kChunkSlots; ++i) {
      Slot& s = chunk->slots()[i];
      if (s.present && !s.page().dirty)
        drop(s);
    }
}
