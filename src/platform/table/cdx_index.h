#pragma once
// A FoxPro compound index file (.cdx): named tags, each a B-tree of keys with record numbers.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/table/lock_waiters.h"
#include "platform/table/table_status.h"
#include "platform/table/uninitialised_allocator.h"
#include "platform/table/xdate.h"

class CdxCursor;

// One tag as stored in the file. The expression texts are kept for other
// programs and for the opener; keys themselves are computed by the caller.
struct CdxTagDef
{
  std::string name;      // up to 10 characters, stored in upper case
  std::string keyExpr;   // key expression text
  std::string forExpr;   // FOR condition text, empty when none
  char keyType = 'C';    // 'C' bytes, 'N' number, 'D' date (N and D keys are 8 bytes)
  int keyLength = 0;     // bytes, 1 to 240
  bool unique = false;
  bool descending = false;
};

// Key bytes as the tags hold them. Character keys are the text padded with
// blanks (or cut) to the key length; number and date keys are the 8-byte
// order-preserving form of an IEEE double (a date as its day number).
std::string cdxCharKey(std::string_view text, int keyLength);
std::string cdxNumberKey(double value);
std::string cdxDateKey(const XDate& date);
double cdxKeyNumber(std::string_view key);

// A (key, record number) pair given to a tag build.
using CdxEntry = std::pair<std::string, uint32_t>;

// A block of a tag build's entries; growing it leaves the new ones unset.
template <class T>
using CdxBlock = std::vector<T, UninitialisedAllocator<T>>;

// The entries of a tag build held flat: every key is `keyLength` bytes, so
// the keys lie side by side in one block, with their record numbers beside.
struct CdxKeyList
{
  explicit CdxKeyList(int length = 0) : keyLength(length) {}
  int keyLength;
  CdxBlock<char> bytes;
  CdxBlock<uint32_t> recnos;
  // The entries are in index order (key bytes, then record number), each
  // pair once, so a build takes them as they are.
  bool ordered = false;

  size_t size() const { return recnos.size(); }
  const char* key(size_t i) const { return bytes.data() + i * static_cast<size_t>(keyLength); }
  // Room for `count` keys; large blocks ask for huge pages, since a build
  // reads them back in sorted, scattered order.
  void reserve(size_t count);
  // Empties the list and gives its memory back.
  void release()
  {
    CdxBlock<char>().swap(bytes);
    CdxBlock<uint32_t>().swap(recnos);
  }
  // False (nothing added) when the key is not keyLength bytes.
  bool add(std::string_view key, uint32_t recno)
  {
    if (key.size() != static_cast<size_t>(keyLength))
      return false;
    bytes.insert(bytes.end(), key.begin(), key.end());
    recnos.push_back(recno);
    return true;
  }
};

class CdxIndex
{
public:
  ~CdxIndex();

  // A new, empty compound file (an existing one is replaced).
  static std::unique_ptr<CdxIndex> create(const std::string& path, TableStatus& status);
  // Opens an existing file; a file with a bad layout gives Corrupt, and so
  // does one marked as behind its table (see setUnflushed) unless
  // `acceptBehind`, when it is opened as it is and keeps its mark.
  static std::unique_ptr<CdxIndex> open(const std::string& path, bool readOnly, TableStatus& status,
                                        bool acceptBehind = false);

  const std::string& path() const;
  // The descriptor of the open file, for the mark of an open (OpenMark).
  int fd() const;
  std::vector<CdxTagDef> tags() const;
  // Position of a tag in tags(), found without regard to case; -1 when missing.
  int tagIndex(std::string_view name) const;

  // Builds a tag from unsorted entries (sorted here, pages written bottom-up)
  // and adds it, replacing a tag of the same name. For a unique tag only the
  // first entry of each key (lowest record number) is kept.
  TableStatus addTag(const CdxTagDef& def, std::vector<CdxEntry> entries);
  // Invalid when addTag would refuse the definition itself (name, key type
  // and length, expression texts), so a caller can check before gathering keys.
  TableStatus checkTag(const CdxTagDef& def) const;
  // The same from keys of the tag's length held flat.
  TableStatus addTag(const CdxTagDef& def, CdxKeyList keys);
  TableStatus removeTag(std::string_view name);
  // Tells the kind of a tag's keys. A file written elsewhere does not record
  // it for eight-byte keys (text, number or date), so the opener, which
  // knows what the key expression gives, sets it; until then it is guessed
  // from the expression text.
  TableStatus setKeyType(int tag, char keyType);

  // Keeps a tag current on every write of the table. A unique tag that
  // already holds the key keeps its entry and takes no second one. Removing
  // an entry that is not in the tag is index damage (Corrupt), except in a
  // unique tag whose key another record holds.
  TableStatus insertKey(int tag, std::string_view key, uint32_t recno);
  TableStatus deleteKey(int tag, std::string_view key, uint32_t recno);
  // Removes the entry when the tag holds it; `erased` says whether it did.
  TableStatus eraseKey(int tag, std::string_view key, uint32_t recno, bool& erased);

  // Checks the tree of every tag and of the tag directory: Corrupt names the
  // first page that breaks the layout other engines rely on.
  TableStatus check();

  // Drops cached pages when another handle may have changed the file
  // (called after taking a lock); cheap when nothing changed.
  TableStatus refresh();
  // The index lock of the file itself, as other engines of the family
  // take it: shared to read, exclusive to write; taking it refreshes.
  // Locked when another handle keeps it for two seconds. Nested calls count.
  // A reader that is to hold it for a run of moves takes it `behindWriters`:
  // after any writer that waits for it. Between two holds of a run of
  // writes, whoever waits gets it first: waitersInKernel, asked before the
  // lock goes, says who waits for it in the kernel (as other engines do);
  // letWaitersIn, after it went, gives the waiters their turn.
  TableStatus lock(bool exclusive, bool behindWriters = false);
  void unlock();
  LockWaiters waitersInKernel();
  void letWaitersIn(const LockWaiters& kernelWaiters);
  // Marks the file (on disk, at once) as behind its table, or clears the
  // mark; an open of a marked file gives Corrupt, so it gets rebuilt. A
  // mark that was there already (left by a writer that died), and the mark
  // of an index whose tags a failed write left behind (keepMark), is not
  // cleared until rebuilt() says that every tag was built anew.
  TableStatus setUnflushed(bool on);
  bool unflushed() const;
  void keepMark();
  void rebuilt();
  // Whether a tag holds the entry (key, recno), or only the key for
  // another record; a damaged page gives Corrupt.
  enum class Presence
  {
    Missing,
    Entry,
    OtherRecord,
  };
  TableStatus lookup(int tag, std::string_view key, uint32_t recno, Presence& presence);
  // Takes the free header space (see kCdxHeaderFreeFrom) of `other`'s file
  // header and of its tags of the same names, so that a file written anew
  // keeps what other engines stored there.
  TableStatus keepHeaderBytesOf(CdxIndex& other);
  // Writes cached changes to the file. With `settle`, the mark of unflushed
  // writes goes too, as setUnflushed(false) takes it, in the header's write.
  TableStatus flush(bool settle = false);

  // A cursor over one tag, in index order (reversed for a descending tag).
  std::unique_ptr<CdxCursor> cursor(int tag);

private:
  CdxIndex();
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  friend class CdxCursor;
};

// A position in one tag. Positions are in index order: for a descending tag
// first() is the highest key.
class CdxCursor
{
public:
  ~CdxCursor();

  bool first();
  bool last();
  bool next();  // false past the end (then valid() is false)
  bool prev();  // false before the beginning
  // Soft seek: stands on the first entry (in index order) whose key is at or
  // after `key`, comparing only the length of `key` (a shorter key is a
  // prefix). Returns true when that entry's key starts with `key`. With
  // `last` it stands on the last entry that starts with `key` instead.
  bool seek(std::string_view key, bool last = false);
  // Stands on the exact entry (key, recno); false when it is not in the tag.
  bool gotoEntry(std::string_view key, uint32_t recno);

  bool valid() const;
  // Ok, or why the last move failed (a damaged page gives Corrupt).
  const TableStatus& status() const;
  std::string key() const;
  uint32_t recno() const;

  // Number of entries in the tag, and the 1-based position of the current one.
  uint32_t keyCount();
  uint32_t keyPosition();
  // Stands on the entry at a 1-based position; false when out of range.
  bool gotoPosition(uint32_t position);

private:
  friend class CdxIndex;
  CdxCursor();
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};
