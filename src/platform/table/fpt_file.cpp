/*
 * Keeps memos in a file of equal blocks, each memo starting on a block boundary and known by its
 * block number. open loads the next free block and the block size, which the other methods share.
 * write finds a place, writes the memo and then moves the count in the header, all under the
 * header lock when the file is shared; append moves the count in memory only. Reads check block
 * number, type and length against the file before they fetch the text.
 */
#include "platform/table/fpt_file.h"

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <fcntl.h>
#include <thread>
#include <vector>

#include "platform/table/dbf_value.h"
#include "platform/table/table_log.h"

using namespace dbfvalue;

namespace {

// Header: next free block (BE 32), two unused bytes, block size (BE 16), then
// zeros to 512 bytes. A block starts with its type (BE 32, 1 = text) and the
// memo length (BE 32), followed by the memo bytes.
constexpr uint32_t kHeaderSize = 512;
constexpr uint32_t kBlockHeader = 8;
constexpr uint32_t kTypeText = 1;
constexpr uint32_t kTypeObject = 2;  // the highest type: 0 picture, 1 text, 2 object
// Memos longer than this are taken as a damaged length.
constexpr uint32_t kMaxMemo = 1u << 30;

// The free-block count is guarded by a write lock on the header's first byte,
// held while a memo is placed and written.
bool lockHeader(int fd, short type)
{
  // Zeroed because open file description locks require l_pid to be 0. Such a lock belongs to the
  // open file, not the process, so two separate opens in one process also exclude each other.
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  // Waits at least 0.1 seconds in all (200 times 500 microseconds) while another holder has the
  // byte; other errors end the wait at once.
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (fcntl(fd, F_OFD_SETLK, &fl) == 0)
      return true;
    if (errno != EAGAIN && errno != EACCES)
      return false;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}

} // namespace

TableStatus FptFile::create(const std::string& path)
{
  std::vector<unsigned char> h(kHeaderSize, 0);
  putBe32(&h[0], kHeaderSize / kBlockSize);
  h[6] = static_cast<unsigned char>(kBlockSize >> 8);
  h[7] = static_cast<unsigned char>(kBlockSize & 0xFF);
  TableFile file;
  if (TableStatus st = file.open(path, false, true); !st)
    return st;
  return file.replaceWith(h.data(), h.size());
}

std::unique_ptr<FptFile> FptFile::open(const std::string& path, bool readOnly, bool exclusive, TableStatus& status)
{
  std::unique_ptr<FptFile> fpt(new FptFile);
  status = fpt->m_file.open(path, readOnly);
  if (status)
    status = fpt->readHeader();
  // Only with the file to itself: under sharing, a count past the end may belong to a writer that
  // has yet to write its memo.
  if (status && exclusive && !readOnly)
    status = fpt->repairNextFree();
  return status ? std::move(fpt) : nullptr;
}

TableStatus FptFile::writeNextFree(uint32_t nextFree)
{
  unsigned char h[4];
  putBe32(h, nextFree);
  if (TableStatus st = m_file.writeAt(0, h, sizeof h); !st)
    return st;
  // Set after the write succeeds, so a failed write leaves the count in memory as it was.
  m_nextFree = nextFree;
  return {};
}

TableStatus FptFile::repairNextFree()
{
  uint64_t fileSize = 0;
  if (TableStatus st = m_file.size(fileSize); !st)
    return st;
  const uint32_t minimum = (kHeaderSize + m_blockSize - 1) / m_blockSize;
  // The first block at or after the end of the file, never inside the header. With 64-byte blocks
  // and 1000 bytes this is 16, so a next free block of 40 is set back to 16, while one of 16 or
  // less stays.
  const uint64_t endBlock = std::max<uint64_t>(minimum, (fileSize + m_blockSize - 1) / m_blockSize);
  if (m_nextFree <= endBlock || endBlock > 0xFFFFFFFFu)
    return {};
  const uint32_t was = m_nextFree;
  if (TableStatus st = writeNextFree(static_cast<uint32_t>(endBlock)); !st)
    return st;
  logTableRepair(path() + ": the next free memo block (" + std::to_string(was) + ") lay past the end of the file (" +
                 std::to_string(endBlock) + " blocks), as a writer that died before its memo leaves it; set back to the end");
  return {};
}

TableStatus FptFile::corrupt(const std::string& fault) const
{
  return {TableStatus::Corrupt, path() + ": " + fault};
}

TableStatus FptFile::readHeader()
{
  unsigned char h[8];
  if (TableStatus st = m_file.readExact(0, h, sizeof h, "memo header"); !st)
    return st;
  m_nextFree = be32(h);
  m_blockSize = (uint32_t(h[6]) << 8) | h[7];
  // Block counts are found by dividing by this size.
  if (m_blockSize == 0)
    return corrupt("memo block size 0");
  return {};
}

// Rounds up with the block header counted in: with 64-byte blocks, 56 bytes of text take one block
// and 57 take two.
uint32_t FptFile::blocksFor(size_t length) const
{
  return static_cast<uint32_t>((length + kBlockHeader + m_blockSize - 1) / m_blockSize);
}

TableStatus FptFile::read(uint32_t block, std::string& text) const
{
  uint32_t type = 0;
  return readTyped(block, type, text);
}

TableStatus FptFile::readTyped(uint32_t block, uint32_t& type, std::string& text) const
{
  text.clear();
  type = kTypeText;
  // Block 0 stands for no memo and reads as empty text, not as an error.
  if (block == 0)
    return {};
  uint64_t fileSize = 0;
  if (TableStatus st = m_file.size(fileSize); !st)
    return st;
  const uint64_t offset = uint64_t(block) * m_blockSize;
  const std::string where = "memo block " + std::to_string(block);
  if (offset < kHeaderSize || offset + kBlockHeader > fileSize)
    return corrupt(where + " lies outside the memo file");
  unsigned char h[kBlockHeader];
  if (TableStatus st = m_file.readExact(offset, h, sizeof h, where); !st)
    return st;
  const uint32_t length = be32(h + 4);
  // Checked before the resize, so a damaged length cannot ask for a huge buffer. The sum is 64
  // bits wide because `offset` is, and cannot wrap.
  if (be32(h) > kTypeObject || length > kMaxMemo || offset + kBlockHeader + length > fileSize)
    return corrupt(where + " is damaged (type " + std::to_string(be32(h)) + ", length " + std::to_string(length) + ")");
  type = be32(h);
  text.resize(length);
  return m_file.readExact(offset + kBlockHeader, text.data(), length, where);
}

// Only picks the block; nothing is reserved until writeNextFree moves the count, so a shared
// caller must hold the header lock across both.
TableStatus FptFile::place(uint32_t blocks, uint32_t& first)
{
  const uint32_t minimum = (kHeaderSize + m_blockSize - 1) / m_blockSize;
  if (m_nextFree < minimum)
    return corrupt("next free block " + std::to_string(m_nextFree) + " lies in the header");
  uint64_t fileSize = 0;
  if (TableStatus st = m_file.size(fileSize); !st)
    return st;
  // Blocks are handed out from the end. A next free block somewhat past the
  // end is what another engine's writer leaves between its header and its
  // memo (or a writer that died there): writing on after it is safe. One
  // further than the largest memo is a damaged header, and writing there
  // would grow the file by the whole gap.
  const uint64_t endBlock = std::max<uint64_t>(minimum, (fileSize + m_blockSize - 1) / m_blockSize);
  // With 64-byte blocks this is 16,777,217 blocks, a memo of kMaxMemo bytes plus its header.
  const uint64_t largestGap = (kMaxMemo + kBlockHeader + m_blockSize - 1) / m_blockSize;
  if (m_nextFree > endBlock + largestGap || uint64_t(m_nextFree) + blocks > 0xFFFFFFFFu)
    return corrupt("next free block " + std::to_string(m_nextFree) + " lies beyond the end of the memo file (" +
                   std::to_string(endBlock) + " blocks)");
  // Logged once per open file, since later memos may meet the same gap.
  if (m_nextFree > endBlock && !m_gapLogged) {
    m_gapLogged = true;
    logTableRepair(path() + ": the next free memo block (" + std::to_string(m_nextFree) +
                   ") lies past the end of the file (" + std::to_string(endBlock) + " blocks); memos go on after it");
  }
  first = m_nextFree;
  return {};
}

std::vector<char> FptFile::blocksOf(uint32_t type, std::string_view text, uint32_t& count) const
{
  count = blocksFor(text.size());
  // Whole blocks, zero-filled, so the file ends on a block boundary after a new memo at its end.
  std::vector<char> buf(size_t(count) * m_blockSize, 0);
  putBe32(reinterpret_cast<unsigned char*>(buf.data()), type);
  putBe32(reinterpret_cast<unsigned char*>(buf.data()) + 4, static_cast<uint32_t>(text.size()));
  std::copy(text.begin(), text.end(), buf.begin() + kBlockHeader);
  return buf;
}

TableStatus FptFile::write(uint32_t oldBlock, std::string_view text, bool shared, bool inPlace, uint32_t& newBlock)
{
  newBlock = 0;
  // Empty text is stored as block 0; the old block is left in the file untouched.
  if (text.empty())
    return {};
  if (text.size() > kMaxMemo)
    return {TableStatus::Invalid, path() + ": memo longer than 1 GB"};
  uint32_t needed = 0;
  const std::vector<char> buf = blocksOf(kTypeText, text, needed);
  // Room is judged by the old text's length: with 64-byte blocks, a 50-byte memo can be replaced
  // by up to 56 bytes. An unreadable old memo gets a new place instead. This path neither takes
  // the header lock nor moves the count.
  if (inPlace && oldBlock != 0) {
    std::string old;
    // A rewrite in place leaves the old tail of the last block alone.
    if (read(oldBlock, old) && blocksFor(old.size()) >= needed) {
      if (TableStatus st = m_file.writeAt(uint64_t(oldBlock) * m_blockSize, buf.data(), kBlockHeader + text.size()); !st)
        return st;
      newBlock = oldBlock;
      return {};
    }
  }
  if (shared && !lockHeader(m_file.fd(), F_WRLCK))
    return {TableStatus::Locked, path() + ": memo header is locked"};
  // Read again under the lock, as another handle may have moved the count since; a stale one would
  // overwrite its memo.
  TableStatus st = shared ? readHeader() : TableStatus{};
  uint32_t first = 0;
  if (st)
    st = place(needed, first);
  if (st)
    st = m_file.writeAt(uint64_t(first) * m_blockSize, buf.data(), buf.size());
  // Comes after the memo, so if writing the memo fails, the count still points at the same block.
  if (st)
    st = writeNextFree(first + needed);
  // Reached on success and failure alike; a return between lock and unlock would keep the other
  // writers out.
  if (shared)
    lockHeader(m_file.fd(), F_UNLCK);
  if (st)
    newBlock = first;
  return st;
}

TableStatus FptFile::clear()
{
  // Block size and the rest of the header survive; only the count is reset, to the first block
  // after the header.
  if (TableStatus st = m_file.truncate(kHeaderSize); !st)
    return st;
  return writeNextFree((kHeaderSize + m_blockSize - 1) / m_blockSize);
}

TableStatus FptFile::createLike(const FptFile& model, const std::string& path)
{
  std::vector<unsigned char> h(kHeaderSize, 0);
  if (TableStatus st = model.m_file.readExact(0, h.data(), h.size(), "memo header"); !st)
    return st;
  // The rest of the header is the model's, so the new file keeps its block size.
  putBe32(&h[0], (kHeaderSize + model.m_blockSize - 1) / model.m_blockSize);
  TableFile file;
  if (TableStatus st = file.open(path, false, true); !st)
    return st;
  return file.replaceWith(h.data(), h.size());
}

// Takes no lock and trusts m_nextFree without place's checks, so no other writer may be at work.
// The header on disk is not updated here.
TableStatus FptFile::append(uint32_t type, std::string_view text, uint32_t& block)
{
  block = 0;
  // An empty memo of another type still gets a block, which keeps its type.
  if (text.empty() && type == kTypeText)
    return {};
  uint32_t count = 0;
  const std::vector<char> buf = blocksOf(type, text, count);
  if (uint64_t(m_nextFree) + count > 0xFFFFFFFFu)
    return {TableStatus::Invalid, path() + ": memo file full"};
  if (TableStatus st = m_file.writeAt(uint64_t(m_nextFree) * m_blockSize, buf.data(), buf.size()); !st)
    return st;
  block = m_nextFree;
  m_nextFree += count;
  return {};
}
