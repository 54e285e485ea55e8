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

// The file header's free-page list head (4 bytes, little-endian) and change
// counter (4 bytes, big-endian): every handle compares both whenever it takes
// the index lock, and a writer raises the counter as it flushes.
constexpr size_t kStampOffset = 4;
constexpr size_t kStampLength = 8;
constexpr size_t kCounterOffset = 8;
// Pages are read from the file a block of this many bytes at a time.
constexpr uint32_t kReadBlock = 4096;
// The index lock region: a start byte and a pool of 0x10000 bytes after it.
constexpr off_t kLockStart = 0xFFFEFFFF;
constexpr off_t kLockPool = 0x10000;
// Attempts and pause of a lock that another handle holds (2 s in all).
constexpr int kLockAttempts = 4000;
constexpr auto kLockPause = std::chrono::microseconds(500);
// A reader that waits for the lock holds this byte shared meanwhile: just
// below the region, where no engine of the family locks. A writer between
// two holds of a run of writes waits up to kLetInAttempts pauses (5 ms)
// while it is held, so waiting readers get their turn.
constexpr off_t kReaderWaits = kLockStart - 1;
constexpr int kLetInAttempts = 10;
// A request that waits in the kernel is woken as the lock goes and takes
// it once its process runs: the writer looks every kHandOverPause, up to
// kHandOverAttempts times (20 ms), whether that happened.
constexpr int kHandOverAttempts = 1000;
constexpr auto kHandOverPause = std::chrono::microseconds(20);
// The mark of writes not yet brought into the index: four bytes at the end
// of the tag directory's expression pool (its second header page), which
// holds no expression. Engines of the family read the directory's empty
// texts at the start of the pool and keep data of their own in the free
// bytes of the first header page; no engine reads here.
constexpr uint32_t kMarkOffset = 2 * kCdxPageSize - 4;
constexpr uint8_t kMark[4] = {'Q', 'D', 'U', 'W'};
// The mark as earlier versions of this engine wrote it, into the free bytes
// of the file header where another engine keeps its own data: recognised,
// never written.
constexpr size_t kOldMarkOffset = 16;
constexpr uint8_t kOldMark[4] = {'Q', 'D', 'U', 'W'};

struct flock lockRegion(short type, off_t start, off_t length)
{
  struct flock fl = {};
  fl.l_whence = SEEK_SET;
  fl.l_type = type;
  fl.l_start = start;
  fl.l_len = length;
  return fl;
}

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
    s.used = true;
    ++m_cached;
    m_order.push_back(offset);
  }
  return s.page();
}

CdxPageFile::Slot* CdxPageFile::cachedSlot(uint32_t offset)
{
  const size_t i = offset / kCdxPageSize;
  if (i / kChunkSlots >= m_chunks.size())
    return nullptr;
  Slot& s = m_chunks[i / kChunkSlots]->slots()[i % kChunkSlots];
  return s.present ? &s : nullptr;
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
  // The pages beside it in its block come along in the same read: a walk
  // down a tree or along its leaves soon wants them, and a random change
  // of a large tag lands in a block read before more often than on a page
  // read before. Pages cached already keep what they hold.
  const uint32_t first = offset - offset % kReadBlock;
  const uint32_t length = std::min(kReadBlock, m_end - first);
  alignas(64) uint8_t bytes[kReadBlock];
  const ssize_t got = ::pread(m_fd, bytes, length, first);
  if (got < 0)
    throw CdxError(TableStatus::Io, ioMessage(m_path, "read"));
  if (static_cast<size_t>(got) < offset - first + kCdxPageSize)
    fail(offset, "file shorter than its pages");
  for (uint32_t at = first; at + kCdxPageSize <= first + static_cast<uint32_t>(got); at += kCdxPageSize) {
    if (at == offset || !cachedSlot(at)) {
      Page& p = slot(at);
      p.node.reset();
      p.dirty = false;
      std::memcpy(p.bytes, bytes + (at - first), kCdxPageSize);
      // A page nobody asked for yet is the first that trim() may drop.
      if (at != offset)
        cachedSlot(at)->used = false;
    }
  }
  return slot(offset);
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
  if (Slot* s = cachedSlot(offset))
    s->page().node.reset();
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

void CdxPageFile::flush(bool clearMark)
{
  m_markKnown = false;
  if (m_dirty.empty()) {
    if (clearMark)
      clearUnflushedMark();
    return;
  }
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
  const bool markWithHeader = from == 1 && clearMark && m_end >= kMarkOffset + sizeof kMark;
  if (markWithHeader) {
    // The page of the mark follows the header, in the same write: the
    // header's bytes reach the file before the cleared mark does.
    uint8_t* mark = fetch(kMarkOffset - kMarkOffset % kCdxPageSize).bytes + kMarkOffset % kCdxPageSize;
    std::memset(mark, 0, sizeof kMark);
    try {
      writeRun({0, kCdxPageSize}, 0, 2);
    } catch (...) {
      std::memcpy(mark, kMark, sizeof kMark);  // still on disk
      throw;
    }
    clearMark = false;
  } else if (from == 1) {
    writeRun(offsets, 0, 1);
  }
  for (uint32_t offset : offsets)
    fetch(offset).dirty = false;
  // The file now holds what was just written: the header with its stamp,
  // and pages up to the last one written at least.
  if (offsets.front() == 0 && m_diskSize >= 0) {
    m_diskSize = std::max<int64_t>({m_diskSize, int64_t{offsets.back()} + kCdxPageSize, int64_t{markWithHeader ? 2 * kCdxPageSize : 0}});
    std::memcpy(m_diskStamp, fetch(0).bytes + kStampOffset, kStampLength);
  } else {
    rememberDiskState();
  }
  if (clearMark)
    clearUnflushedMark();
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
  m_markKnown = false;
  if (m_lockDepth > 0 && m_end >= kMarkOffset + sizeof kMark) {
    // Under the lock the mark comes in the same read, for setUnflushedMark().
    uint8_t head[kMarkOffset + sizeof kMark - kStampOffset];
    const ssize_t got = ::pread(m_fd, head, sizeof head, kStampOffset);
    if (got < 0)
      throw CdxError(TableStatus::Io, ioMessage(m_path, "read"));
    std::memset(stamp, 0, kStampLength);
    std::memcpy(stamp, head, std::min<size_t>(kStampLength, static_cast<size_t>(got)));
    if (static_cast<size_t>(got) == sizeof head) {
      std::memcpy(m_markSeen, head + (kMarkOffset - kStampOffset), sizeof kMark);
      m_markKnown = true;
    }
  } else {
    readStamp(stamp);
  }
  return st.st_size != m_diskSize || std::memcmp(stamp, m_diskStamp, kStampLength) != 0;
}

bool CdxPageFile::tryLock(short type, off_t start, off_t length)
{
  struct flock fl = lockRegion(type, start, length);
  while (::fcntl(m_fd, F_OFD_SETLK, &fl) != 0) {
    if (errno == EAGAIN || errno == EACCES)
      return false;
    if (errno != EINTR)
      throw CdxError(TableStatus::Io, ioMessage(m_path, "lock"));
  }
  return true;
}

void CdxPageFile::release(off_t start, off_t length)
{
  struct flock fl = lockRegion(F_UNLCK, start, length);
  while (::fcntl(m_fd, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
  }
}

bool CdxPageFile::heldElsewhere(short type, off_t start, off_t length)
{
  struct flock fl = lockRegion(type, start, length);
  if (::fcntl(m_fd, F_OFD_GETLK, &fl) != 0)
    throw CdxError(TableStatus::Io, ioMessage(m_path, "examine the locks of"));
  return fl.l_type != F_UNLCK;
}

bool CdxPageFile::takeWriteLock()
{
  if (tryLock(F_WRLCK, kLockStart, kLockPool + 1))
    return true;
  // The start byte first, then the pool once the readers have left it.
  int attempt = 0;
  while (!tryLock(F_WRLCK, kLockStart, 1)) {
    if (++attempt >= kLockAttempts)
      return false;
    std::this_thread::sleep_for(kLockPause);
  }
  while (!tryLock(F_WRLCK, kLockStart + 1, kLockPool)) {
    if (++attempt >= kLockAttempts) {
      release(kLockStart, 1);
      return false;
    }
    std::this_thread::sleep_for(kLockPause);
  }
  return true;
}

bool CdxPageFile::takeReadLock(bool behindWriters)
{
  static std::minstd_rand pick(static_cast<unsigned>(::getpid()));
  const off_t byte = kLockStart + 1 + static_cast<off_t>(pick() % kLockPool);
  bool waiting = false;
  for (int attempt = 0;; ++attempt) {
    if (!(behindWriters && heldElsewhere(F_RDLCK, kLockStart, 1)) && tryLock(F_RDLCK, byte, 1))
      break;
    if (attempt + 1 >= kLockAttempts) {
      if (waiting)
        release(kReaderWaits, 1);
      return false;
    }
    if (!waiting)
      waiting = tryLock(F_RDLCK, kReaderWaits, 1);
    std::this_thread::sleep_for(kLockPause);
  }
  if (waiting)
    release(kReaderWaits, 1);
  return true;
}

bool CdxPageFile::lock(bool exclusive, bool behindWriters)
{
  if (m_lockDepth > 0 && (m_lockExclusive || !exclusive)) {
    ++m_lockDepth;
    return true;
  }
  if (!(exclusive ? takeWriteLock() : takeReadLock(behindWriters)))
    return false;
  m_lockExclusive = m_lockExclusive || exclusive;
  ++m_lockDepth;
  return true;
}

void CdxPageFile::unlock()
{
  if (m_lockDepth == 0 || --m_lockDepth > 0)
    return;
  release(kLockStart, kLockPool + 1);
  m_lockExclusive = false;
  m_markKnown = false;
}

LockWaiters CdxPageFile::waitersInKernel()
{
  return LockWaiters::of(m_fd, kLockStart, kLockPool + 1);
}

void CdxPageFile::letWaitersIn(const LockWaiters& kernelWaiters)
{
  for (int attempt = 0; attempt < kLetInAttempts && heldElsewhere(F_WRLCK, kReaderWaits, 1); ++attempt)
    std::this_thread::sleep_for(kLockPause);
  if (!kernelWaiters.any())
    return;
  for (int attempt = 0; attempt < kHandOverAttempts; ++attempt) {
    if (heldElsewhere(F_WRLCK, kLockStart, kLockPool + 1) || kernelWaiters.allRan())
      return;
    std::this_thread::sleep_for(kHandOverPause);
  }
}

bool CdxPageFile::readMark(const uint8_t* mark, size_t offset)
{
  uint8_t bytes[sizeof kMark] = {};
  if (m_end < offset + sizeof bytes)
    return false;
  if (offset == kMarkOffset && m_markKnown)
    return std::memcmp(m_markSeen, mark, sizeof bytes) == 0;
  if (::pread(m_fd, bytes, sizeof bytes, static_cast<off_t>(offset)) != static_cast<ssize_t>(sizeof bytes))
    throw CdxError(TableStatus::Io, ioMessage(m_path, "read"));
  return std::memcmp(bytes, mark, sizeof bytes) == 0;
}

void CdxPageFile::writeMark(bool on)
{
  if (m_readOnly)
    throw CdxError(TableStatus::ReadOnly, m_path + ": index file opened read-only");
  uint8_t bytes[sizeof kMark] = {};
  if (on)
    std::memcpy(bytes, kMark, sizeof kMark);
  if (tableIo().pwrite(m_fd, bytes, sizeof bytes, kMarkOffset) != static_cast<ssize_t>(sizeof bytes))
    throw CdxError(TableStatus::Io, ioMessage(m_path, "write"));
  if (m_markKnown)
    std::memcpy(m_markSeen, bytes, sizeof bytes);
  // A cached copy of the page follows the disk, so that a later flush of it writes the mark as it stands.
  if (Slot* s = cachedSlot(kMarkOffset - kMarkOffset % kCdxPageSize))
    std::memcpy(s->page().bytes + kMarkOffset % kCdxPageSize, bytes, sizeof bytes);
}

bool CdxPageFile::setUnflushedMark()
{
  if (m_end < kMarkOffset + sizeof kMark)
    return true;
  if (readMark(kMark, kMarkOffset))
    return false;
  writeMark(true);
  return true;
}

void CdxPageFile::clearUnflushedMark()
{
  if (m_end >= kMarkOffset + sizeof kMark)
    writeMark(false);
}

bool CdxPageFile::unflushedMark()
{
  return readMark(kMark, kMarkOffset) || readMark(kOldMark, kOldMarkOffset);
}

void CdxPageFile::dropCache()
{
  m_markKnown = false;
  m_chunks.clear();
  m_order.clear();
  m_cached = 0;
  m_dirty.clear();
  m_free.clear();
  rememberDiskState();
  if (m_diskSize % kCdxPageSize != 0 || m_diskSize > int64_t{0xFFFFFE00})
    throw CdxError(TableStatus::Corrupt, m_path + ": damaged index: file size " + std::to_string(m_diskSize) +
                                             " is not a whole number of 512-byte pages");
  m_end = static_cast<uint32_t>(m_diskSize);
}

size_t& CdxPageFile::cachedPageLimit()
{
  static size_t limit = kDefaultCachedPages;
  return limit;
}

void CdxPageFile::trim()
{
  const size_t limit = cachedPageLimit();
  if (m_cached <= limit)
    return;
  // Second chance: a page read since trim() last passed it goes to the back
  // of the line once more; a changed page waits for the flush. While fewer
  // than `keep` pages are changed, enough clean ones are there to drop.
  const size_t keep = limit - limit / 4;
  if (m_dirty.size() >= keep)
    flush();
  for (size_t passes = 2 * m_order.size(); m_cached > keep && passes > 0 && !m_order.empty(); --passes) {
    const uint32_t offset = m_order.front();
    m_order.pop_front();
    Slot* s = cachedSlot(offset);
    if (!s)
      continue;  // dropped already
    if (s->used || s->page().dirty) {
      s->used = false;
      m_order.push_back(offset);
      continue;
    }
    drop(*s);
  }
}
