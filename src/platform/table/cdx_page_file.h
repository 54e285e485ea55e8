#pragma once
// The pages of one index file: read through a cache, changed in the cache, written back by flush().

#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/table/cdx_node.h"
#include "platform/table/lock_waiters.h"

class CdxPageFile
{
public:
  ~CdxPageFile();
  CdxPageFile(const CdxPageFile&) = delete;
  CdxPageFile& operator=(const CdxPageFile&) = delete;

  // Opens (or, with `create`, creates empty) the file. Throws CdxError.
  static std::unique_ptr<CdxPageFile> open(const std::string& path, bool readOnly, bool create);

  const std::string& path() const { return m_path; }
  int fd() const { return m_fd; }
  bool readOnly() const { return m_readOnly; }
  // Offset just past the last page, pages not yet written included.
  uint32_t end() const { return m_end; }

  // The bytes of a page; valid until the next trim(). Throws CdxError.
  const uint8_t* read(uint32_t offset);
  // The bytes of a page for changing; the page is written by the next flush().
  uint8_t* write(uint32_t offset);
  // The decoded node on a page, decoded once and kept with the page.
  std::shared_ptr<const CdxNode> node(uint32_t offset, int keyLength, int trail);
  // The bytes of a page whose node has been checked (decoded once), and
  // whether it is a leaf: what a descent needs without touching the node.
  const uint8_t* checked(uint32_t offset, int keyLength, int trail, bool& leaf)
  {
    Page& p = fetch(offset);
    // Header and bytes are asked for together: a descent then waits for
    // memory once per level instead of twice.
    const auto* whole = reinterpret_cast<const char*>(&p);
    for (size_t i = 0; i < sizeof(Page); i += 64)
      __builtin_prefetch(whole + i);
    __builtin_prefetch(whole + sizeof(Page) - 1);
    if (!p.node || p.keyLength != keyLength || p.trail != trail)
      node(offset, keyLength, trail);
    leaf = p.leaf;
    if (leaf) {
      // A seek goes on to search the keys and read one record number:
      // ask for those lines now, alongside the node itself.
      for (size_t i = 0; i < p.keyBytes; i += 64)
        __builtin_prefetch(p.keyData + i);
      __builtin_prefetch(p.recnoData);
    }
    return p.bytes;
  }
  // Encodes a node onto its page; false when it does not fit. The decoded
  // form is kept with the page unless `keepDecoded` is false (bulk writes).
  bool store(uint32_t offset, const CdxNode& node, int trail, bool keepDecoded = true);
  // The same, keeping `node` itself as the decoded form; `node` is left
  // untouched when it does not fit.
  bool store(uint32_t offset, CdxNode&& node, int trail);
  // A fresh zeroed page (or `count` adjacent ones at the end of the file).
  uint32_t allocate(int count = 1);
  // A page no tree uses any more; handed out again by allocate().
  void release(uint32_t offset);

  // Writes the changed pages, the first one (the file header) last, with
  // its change counter raised. With `clearMark`, the mark of unflushed
  // writes (see below) goes as well, in the write of the header, after it.
  void flush(bool clearMark = false);
  bool hasChanges() const { return !m_dirty.empty(); }
  // Whether another handle changed the file since this one last read or
  // wrote it: the free-page list head or the change counter of the header
  // differ from what this handle saw, or the size does.
  bool changedOnDisk();

  // The index lock that engines of the FoxPro family take on the file
  // itself: a reader holds one byte of the pool shared (chosen at random,
  // so readers never meet), a writer the start byte and the whole pool.
  // Retried for up to two seconds; false when another handle holds it.
  // Nested calls count; a write lock asked under a read lock converts it.
  // A writer that has to wait takes the start byte first, so that a reader
  // that holds the lock for a run of moves (`behindWriters`) lets it go
  // first when the reader takes the lock again; a reader that has to wait
  // shows it on a byte below the region, for writers that hold the lock
  // for a run of writes (see letWaitersIn).
  bool lock(bool exclusive, bool behindWriters = false);
  void unlock();
  bool locked() const { return m_lockDepth > 0; }
  // The handles that wait in the kernel for the lock, as other engines of
  // the family wait. Asked while the lock is still held: once it is given
  // back, a request the kernel woke shows nowhere until it holds the lock.
  LockWaiters waitersInKernel();
  // Called between two holds of a run of writes, with the lock given
  // back, so that whoever waits gets it before the run asks again: waits
  // while readers of ours wait for it (5 ms at most), and while the
  // processes of `kernelWaiters` have not yet run to take it and no other
  // handle holds it (20 ms at most).
  void letWaitersIn(const LockWaiters& kernelWaiters);

  // The mark of writes not yet brought into the index: set (straight on
  // disk) before the table changes, cleared once table and index agree
  // again. An index that still has it was left by a writer that died.
  // Setting it gives false when it was there already.
  bool setUnflushedMark();
  void clearUnflushedMark();
  bool unflushedMark();
  // Forgets every cached page (changes not flushed are lost) and rereads the size.
  void dropCache();
  // Drops clean pages when the cache grew large, those read least lately
  // first, at a cost in proportion to what it drops; first writes the
  // changed pages when they are most of the cache (an exclusive table keeps
  // its pages changed until it settles, under its mark). Call between
  // operations only.
  void trim();
  // Pages kept before trim() drops some: 64 MB of page bytes, so that the
  // tags of a table of a million records stay whole in memory while its
  // records change. Tests make it small.
  static constexpr size_t kDefaultCachedPages = 131072;
  static size_t& cachedPageLimit();

  [[noreturn]] void fail(uint32_t offset, const std::string& fault) const;

private:
  // What a seek reads first shares one cache line with the node header.
  struct Page
  {
    std::shared_ptr<const CdxNode> node;
    int trail = 0;  // the trail and key length `node` was decoded with
    int16_t keyLength = 0;
    bool leaf = false;
    bool dirty = false;
    const uint8_t* keyData = nullptr;  // within `node`
    const uint32_t* recnoData = nullptr;
    size_t keyBytes = 0;
    uint8_t bytes[kCdxPageSize];
  };

  // Pages sit in chunks of address space, each at the place its number
  // gives, so finding a cached page reads no pointer of its own. A slot of
  // fresh (zeroed) memory holds no page.
  struct Slot
  {
    bool present;
    bool used;  // read since trim() last passed it
    alignas(Page) unsigned char raw[sizeof(Page)];
    Page& page() { return *std::launder(reinterpret_cast<Page*>(raw)); }
  };
  static constexpr size_t kChunkBytes = size_t{1} << 21;
  static constexpr size_t kChunkSlots = kChunkBytes / sizeof(Slot);
  class Chunk
  {
  public:
    explicit Chunk(bool hugePages);
    ~Chunk();
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;
    Slot* slots() const { return m_slots; }

  private:
    void* m_base = nullptr;
    size_t m_mapped = 0;
    Slot* m_slots = nullptr;
  };

  CdxPageFile() = default;
  Page& fetch(uint32_t offset)
  {
    const size_t i = offset / kCdxPageSize;
    const size_t c = i / kChunkSlots;
    if (offset % kCdxPageSize == 0 && c < m_chunks.size()) {
      Slot& s = m_chunks[c]->slots()[i % kChunkSlots];
      if (s.present) {
        s.used = true;
        return s.page();
      }
    }
    return load(offset);
  }
  Page& load(uint32_t offset);
  // The page at `offset`, made empty when not cached.
  Page& slot(uint32_t offset);
  Slot* cachedSlot(uint32_t offset);
  void drop(Slot& slot);
  void markDirty(uint32_t offset, Page& page);
  static void keep(Page& page, std::shared_ptr<const CdxNode> node, int trail);
  Page& fresh(uint32_t offset);
  void rememberDiskState();
  bool readMark(const uint8_t* mark, size_t offset);
  void writeMark(bool on);
  void writeRun(const std::vector<uint32_t>& offsets, size_t from, size_t to);
  bool takeWriteLock();
  bool takeReadLock(bool behindWriters);
  // Takes a lock without waiting; false when another handle holds a conflicting one.
  bool tryLock(short type, off_t start, off_t length);
  void release(off_t start, off_t length);
  // Whether another handle holds a lock that conflicts with one of `type` there.
  bool heldElsewhere(short type, off_t start, off_t length);

  std::string m_path;
  int m_fd = -1;
  bool m_readOnly = false;
  uint32_t m_end = 0;
  std::vector<std::unique_ptr<Chunk>> m_chunks;  // by page number / kChunkSlots
  size_t m_cached = 0;
  std::deque<uint32_t> m_order;  // cached pages in the order they came, for trim()
  std::vector<uint32_t> m_dirty;
  std::vector<uint32_t> m_free;
  void readStamp(uint8_t* stamp);

  int64_t m_diskSize = -1;
  uint8_t m_diskStamp[8] = {};  // free-list head and change counter as last read or written
  int m_lockDepth = 0;
  bool m_lockExclusive = false;
  // The mark of unflushed writes as changedOnDisk() read it under the lock
  // held now: no other handle writes the file until the lock goes.
  bool m_markKnown = false;
  uint8_t m_markSeen[4] = {};
};
