#pragma once
// The index files of a work area: their tags with key callbacks, and the active order with its scope.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/cdx_index.h"
#include "platform/table/work_area.h"

class TagSet
{
public:
  struct Tag
  {
    CdxIndex* index;
    int number;  // the tag's position in its index file
    CdxTagDef def;
    AreaKey key;
    AreaCondition forCondition;
  };

  TagSet() = default;
  ~TagSet();

  // Attaches an index file; each binding must name one of its tags. With
  // `acceptBehind` a file marked as behind its table is attached as it is.
  // Every index file but a temporary one carries the mark of an open
  // (OpenMark), shared or exclusive as the table is opened.
  TableStatus open(const std::string& path, bool readOnly, const std::vector<TagBinding>& bindings,
                   bool acceptBehind = false);
  // The open index file at `path`, opened or created when not yet open.
  TableStatus fileFor(const std::string& path, bool temporary, CdxIndex*& index);
  // Stores a built tag in `index` and keeps (or replaces) its binding.
  TableStatus add(CdxIndex* index, const CdxTagDef& def, AreaKey key, AreaCondition forCondition, CdxKeyList keys);
  // Rebuilds every tag from `keys` (one list per tag, in tag order). A file
  // whose tags are all bound is written anew aside and renamed over the old
  // one; otherwise (and always with `inPlace`, which keeps the files that
  // other handles have open) the bound tags are rebuilt in place.
  TableStatus rebuild(std::vector<CdxKeyList> keys, bool inPlace = false);
  // Closes every file; temporary ones are erased.
  void closeAll();

  int count() const { return static_cast<int>(m_tags.size()); }
  const Tag& tag(int i) const { return m_tags[static_cast<size_t>(i)]; }
  int find(std::string_view name) const;
  std::vector<std::string> names() const;

  // The active tag (-1: record-number order) and its scope.
  int active() const { return m_active; }
  void setActive(int tag);
  void setScope(std::optional<std::string> top, std::optional<std::string> bottom);

  // Moves in the active tag within the scope; false when there is no such entry.
  bool first(uint32_t& recno);
  bool last(uint32_t& recno);
  bool next(uint32_t& recno);
  bool prev(uint32_t& recno);
  // Seeks a key; `found` says whether an entry starts with it. Returns false
  // when the cursor stands on no entry within the scope.
  bool seek(std::string_view key, bool lastMatch, bool& found, uint32_t& recno);
  // Places the cursor on the current record (key, recno); when that entry is
  // not in the tag, on the first key at or after it.
  void place(std::string_view key, uint32_t recno);
  // The cursor no longer stands where the area is (a tag was written).
  void invalidate() { m_placed = false; }
  bool placed() const { return m_placed; }

  uint32_t keyCount();
  uint32_t keyPosition();
  bool gotoPosition(uint32_t position, uint32_t& recno);

  using Keys = std::vector<std::optional<std::string>>;
  // A record's keys go from `before` to `after` (nullopt: not in the tag)
  // in two steps around the write of the record itself. removeOld refuses
  // a new key a tag cannot hold before any tag changes, then takes each
  // changed tag's old entry out. A tag that lacks it (keys another engine
  // computed otherwise, or a damaged page) is for the writer to build anew
  // from the table. A unique tag lacks it rightly whenever the record was
  // not the first with its key (whether or not the record that was still
  // has it), as in every engine of the family: it takes the new key at
  // once, and only when no record in it holds that key.
  // addNew puts the new entries in. A failure once `changed` is set leaves
  // the tags behind the table: the writer ends its section as not agreed.
  struct Plan
  {
    std::vector<size_t> add;
    std::vector<size_t> rebuild;
    bool changed = false;
  };
  TableStatus removeOld(uint32_t recno, const Keys& before, const Keys& after, Plan& plan);
  TableStatus addNew(uint32_t recno, const Keys& after, const Plan& plan);
  TableStatus flush();

  // Shared tables speak the index lock of the files: reads hold it shared,
  // writes exclusive, each refreshing what another handle changed. A write
  // section also marks every file as behind its table until endWrite sees
  // the section through (`agreed`); a mark left by a killed writer makes
  // the next open rebuild the index. Sections nest: a write section inside
  // another one neither takes the lock nor writes the pages, which the
  // outer one's end does once for all of them.
  void setShared(bool shared) { m_shared = shared; }
  bool shared() const { return m_shared; }
  TableStatus beginRead(bool behindWriters = false);
  void endRead();
  TableStatus beginWrite();
  // A section not `agreed` leaves the tags behind the table: every file
  // keeps its mark until its tags are rebuilt. With `handOver` (between two
  // holds of a run of writes) whoever waits for a file's lock, a reader of
  // ours or another engine's reader or writer, gets it before this returns.
  TableStatus endWrite(bool agreed, bool handOver = false);
  // Exclusive tables keep the mark from their first change until settle(),
  // which writes every page and clears it once the table is written too.
  TableStatus markUnflushed();
  TableStatus settle();

private:
  bool inScope(const CdxCursor& cursor, bool checkTop, bool checkBottom) const;
  bool scopedFirst(CdxCursor& cursor);
  bool scopedLast(CdxCursor& cursor);
  int order(std::string_view a, std::string_view b) const;

  struct File
  {
    std::unique_ptr<CdxIndex> index;
    bool temporary;
  };
  TableStatus rebuildFile(File& file, std::vector<CdxKeyList>& keys, bool inPlace);
  TableStatus markOpen(const CdxIndex& index) const;
  std::vector<File> m_files;
  std::vector<Tag> m_tags;
  int m_active = -1;
  std::unique_ptr<CdxCursor> m_cursor;
  bool m_placed = false;
  std::optional<std::string> m_top;
  std::optional<std::string> m_bottom;
  bool m_shared = false;
  int m_writeDepth = 0;  // write sections open, in a shared table
};
