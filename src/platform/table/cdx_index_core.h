#pragma once
// The state behind an open compound index: its page file, the tag list read from the tag directory, and the edits.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/cdx_index.h"
#include "platform/table/cdx_page_file.h"
#include "platform/table/cdx_tree.h"

class CdxIndexCore
{
public:
  struct Tag
  {
    CdxTagDef def;
    uint32_t header = 0;
    int trail = ' ';            // the byte trailing counts stand for
    uint64_t generation = 0;    // changes whenever the tree does
    CdxCounts counts;
  };

  // Both throw CdxError; open refuses a file marked as behind its table
  // unless `acceptBehind`.
  static std::shared_ptr<CdxIndexCore> create(const std::string& path);
  static std::shared_ptr<CdxIndexCore> open(const std::string& path, bool readOnly, bool acceptBehind = false);

  CdxPageFile& file() { return *m_file; }
  const std::vector<Tag>& tags() const { return m_tags; }
  int tagIndex(std::string_view name) const;
  Tag* tagAtHeader(uint32_t header);
  CdxTree tree(const Tag& tag) { return CdxTree(*m_file, tag.header, tag.def.keyLength, tag.trail); }

  // Throws CdxError when a definition cannot be added (its name in any case).
  void checkDefinition(const CdxTagDef& def) const;
  void addTag(const CdxTagDef& def, std::vector<CdxEntry> entries);
  void addTag(const CdxTagDef& def, CdxKeyList keys);
  void removeTag(std::string_view name);
  void insertKey(int tag, std::string_view key, uint32_t recno);
  void deleteKey(int tag, std::string_view key, uint32_t recno);
  // False when the tag lacks the entry.
  bool eraseKey(int tag, std::string_view key, uint32_t recno);
  CdxIndex::Presence lookup(int tag, std::string_view key, uint32_t recno);
  void keepHeaderBytesOf(CdxIndexCore& other);
  void setKeyType(int tag, char keyType);
  void refresh();
  // Takes the index lock (see CdxPageFile::lock) and drops what another
  // handle changed since; Locked when another handle keeps it.
  void lock(bool exclusive, bool behindWriters = false);
  // Throws CdxError at the first broken tree rule of the directory or a tag.
  void check();
  void flush() { m_file->flush(); }

private:
  CdxIndexCore() = default;
  CdxTree directory() { return CdxTree(*m_file, 0, kNameLength, ' '); }
  void loadTags();
  Tag readTag(const std::string& name, uint32_t header);
  Tag& tagAt(int tag);
  void touch(Tag& tag);
  [[noreturn]] void badDefinition(const CdxTagDef& def, const std::string& what) const;
  void writeHeader(uint32_t header, const CdxTagDef& def, uint32_t root);
  void initDirectory();

  static constexpr int kNameLength = 10;

  std::unique_ptr<CdxPageFile> m_file;
  std::vector<Tag> m_tags;
  std::map<std::string, char> m_keyTypes;  // kinds known for tag names
  uint64_t m_generation = 0;
};
