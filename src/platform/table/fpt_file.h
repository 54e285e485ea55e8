#pragma once
// A FoxPro memo file (.fpt): a 512-byte header and memo texts in blocks of 64 bytes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/table_file.h"
#include "platform/table/table_status.h"

class FptFile
{
public:
  static constexpr uint32_t kBlockSize = 64;

  static TableStatus create(const std::string& path);
  // Opens a memo file. A writer that holds the table alone (`exclusive`)
  // and finds the next free block past the end of the file, as a writer
  // killed between the header and its memo leaves it, sets it back to the
  // end and logs that.
  static std::unique_ptr<FptFile> open(const std::string& path, bool readOnly, bool exclusive, TableStatus& status);

  const std::string& path() const { return m_file.path(); }
  int fd() const { return m_file.fd(); }

  // The memo stored at `block`; block 0 is the empty memo.
  TableStatus read(uint32_t block, std::string& text) const;
  // Stores `text` for a field now pointing at `oldBlock` and gives the block
  // the field must point at. With `inPlace` a text that fits the old blocks
  // is written over them; otherwise it takes new blocks at the end and
  // nothing else is touched, so the record as stored keeps its memo whole
  // until it points at the new one. An empty text gives block 0.
  // The memo is written before the header's next free block that covers it,
  // and `shared` holds the header lock from the choice of the blocks until
  // both are written: no writer ever finds a next free block past the end.
  TableStatus write(uint32_t oldBlock, std::string_view text, bool shared, bool inPlace, uint32_t& newBlock);
  // Drops all memos (zap).
  TableStatus clear();

  // An empty memo file with the block size and header bytes of `model` (a
  // pack's new memo file: another engine's header bytes survive).
  static TableStatus createLike(const FptFile& model, const std::string& path);
  // The memo at `block` with the type its block gives (1 text, 0 picture,
  // 2 object); block 0 is the empty text memo.
  TableStatus readTyped(uint32_t block, uint32_t& type, std::string& text) const;
  // Adds a memo of `type` at the end of a file this handle holds alone and
  // gives its block; the header's next free block follows at finishAppends.
  TableStatus append(uint32_t type, std::string_view text, uint32_t& block);
  TableStatus finishAppends() { return writeNextFree(m_nextFree); }
  // The file now goes by `path` (renamed while open).
  void movedTo(const std::string& path) { m_file.movedTo(path); }

private:
  FptFile() = default;
  TableStatus readHeader();
  TableStatus writeNextFree(uint32_t nextFree);
  TableStatus repairNextFree();
  // The first of `blocks` free blocks at the end (header lock held when shared).
  TableStatus place(uint32_t blocks, uint32_t& first);
  uint32_t blocksFor(size_t length) const;
  // The memo buffer of `text` in whole blocks: type, length, bytes, zeros.
  std::vector<char> blocksOf(uint32_t type, std::string_view text, uint32_t& count) const;
  TableStatus corrupt(const std::string& fault) const;

  TableFile m_file;
  uint32_t m_blockSize = kBlockSize;
  uint32_t m_nextFree = 0;
  bool m_gapLogged = false;
};
