/*
 * Keeps the tag list of an open compound index in step with its file and carries out the edits on
 * it. The tag directory is itself a tree with its header at offset 0: its keys are padded tag
 * names and its record numbers are the file offsets of tag headers. loadTags reads it into m_tags,
 * through which the other methods reach the tree of a tag. addTag and removeTag change the
 * directory or a header, reload the list and flush, while insertKey and eraseKey change one tree
 * and leave the flush to the caller. Changes and reloads take new tag generations from one
 * counter, so that a remembered position can be recognised as stale.
 */
#include "platform/table/cdx_index_core.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/table/cdx_entry_sorter.h"
#include "platform/table/cdx_error.h"
#include "platform/table/cdx_tag_header.h"
#include "platform/table/cdx_tree_builder.h"

namespace {

// A unique tag keeps the first entry of each key: the lowest record number.
void keepFirstOfEachKey(CdxKeyList& keys)
{
  const size_t length = static_cast<size_t>(keys.keyLength);
  size_t kept = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    // Equal keys are neighbours in a sorted list, so comparing with the last kept key is enough.
    // Keys A, A, B with records 3, 7, 5 become A, B with records 3, 5: the second A is skipped and
    // B moves from slot 2 to slot 1.
    if (kept > 0 && std::memcmp(keys.key(i), keys.key(kept - 1), length) == 0)
      continue;
    // Before the first repeat both positions are equal and there is nothing to move; memcpy must
    // not copy a slot onto itself.
    if (kept != i) {
      std::memcpy(keys.bytes.data() + kept * length, keys.key(i), length);
      keys.recnos[kept] = keys.recnos[i];
    }
    ++kept;
  }
  keys.bytes.resize(kept * length);
  keys.recnos.resize(kept);
}

constexpr int kMaxKeyLength = 240;
// The header and page lengths (two 16-bit numbers) that an engine of the
// family keeps at the start of a header's free space.
constexpr size_t kHeaderLengths = 4;

std::string upper(std::string_view text)
{
  // Only a to z change, whatever the locale, so other bytes of a name or expression stay as they
  // are.
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// A file written elsewhere does not say whether an eight-byte key is text
// or a number; the expression text usually does. The opener can correct
// the guess with setKeyType().
char guessKeyType(int keyLength, const std::string& expr)
{
  // Number and date keys are 8 bytes long, so any other length can only be text.
  if (keyLength != 8)
    return 'C';
  const std::string e = upper(expr);
  static const char* const kText[] = {"\"", "'", "[", "STR(", "DTOS(", "DTOC(", "SUBS", "LEFT(", "RIGHT(", "UPPER(",
                                      "LOWER(", "PAD", "TRIM(", "CHR(", "TRANSFORM(", "SPACE(", "REPLICATE(", "STUFF("};
  for (const char* t : kText)
    if (e.find(t) != std::string::npos)
      return 'C';
  // An expression with no sign of text, such as a bare field name, counts as a number. A date also
  // ends up here, which does no harm to reading the tree, as N and D share the same trail byte.
  return 'N';
}

int trailFor(char keyType)
{
  // Trailing counts in the tree stand for this byte: padding blanks in text, zero bytes in the
  // binary number and date keys. With the other value the same page would give different key
  // bytes.
  return keyType == 'C' ? ' ' : 0;
}

}  // namespace

std::shared_ptr<CdxIndexCore> CdxIndexCore::create(const std::string& path)
{
  // The constructor is private, so make_shared could not call it.
  std::shared_ptr<CdxIndexCore> core(new CdxIndexCore());
  core->m_file = CdxPageFile::open(path, false, true);
  core->initDirectory();
  core->m_file->flush();
  return core;
}

std::shared_ptr<CdxIndexCore> CdxIndexCore::open(const std::string& path, bool readOnly, bool acceptBehind)
{
  std::shared_ptr<CdxIndexCore> core(new CdxIndexCore());
  core->m_file = CdxPageFile::open(path, readOnly, false);
  // Read under the index lock, so that a writer of another process is
  // never caught half-way; its mark left behind means it died there.
  core->lock(false);
  // Gives the lock back on return and on a throw alike. Declared after core, it is destroyed
  // first, while the page file still exists.
  struct Unlock
  {
    CdxPageFile& file;
    ~Unlock() { file.unlock(); }
  } unlock{*core->m_file};
  // lock() reads the tags only when it finds the file changed, so the first load has to be asked
  // for here.
  core->loadTags();
  if (!acceptBehind && core->m_file->unflushedMark())
    throw CdxError(TableStatus::Corrupt, path + ": damaged index: a write to the table was interrupted before the index took it");
  return core;
}

void CdxIndexCore::lock(bool exclusive, bool behindWriters)
{
  // Under a lock already held no other handle can have changed the file.
  const bool held = m_file->locked();
  if (!m_file->lock(exclusive, behindWriters))
    throw CdxError(TableStatus::Locked, m_file->path() + ": the index is locked by another user");
  if (held)
    return;
  // A caller that gets an exception holds no lock and will not call unlock, so a failed refresh
  // gives back the hold just taken.
  try {
    refresh();
  } catch (...) {
    m_file->unlock();
    throw;
  }
}

void CdxIndexCore::initDirectory()
{
  // This has to be the first allocation in the new file: loadTags and directory() expect the
  // directory header at offset 0.
  const uint32_t header = m_file->allocate(2);
  CdxNode root;
  root.attributes = kCdxRootNode | kCdxLeafNode;
  root.keyLength = kNameLength;
  const uint32_t rootPage = m_file->allocate();
  m_file->store(rootPage, root, ' ');
  CdxTagHeader h;
  h.root = rootPage;
  h.keyLength = kNameLength;
  h.options = kCdxCompact | kCdxCompound | kCdxStructural;
  h.encode(m_file->write(header), m_file->write(header + kCdxPageSize));
}

void CdxIndexCore::loadTags()
{
  // The smallest usable file is the directory header and one tree page. The offset test on tag
  // headers below also relies on this, as its subtraction cannot go below zero.
  if (m_file->end() < kCdxHeaderSize + kCdxPageSize)
    m_file->fail(0, "file too short for a tag directory");
  CdxTagHeader dir;
  std::string fault;
  // The first page is copied, so decoding does not depend on its pointer staying good while the
  // second page is read.
  const std::vector<uint8_t> first(m_file->read(0), m_file->read(0) + kCdxPageSize);
  if (!CdxTagHeader::decode(first.data(), m_file->read(kCdxPageSize), dir, fault))
    m_file->fail(0, "tag directory: " + fault);
  if (dir.keyLength != kNameLength || !(dir.options & kCdxCompound))
    m_file->fail(0, "not a compound index tag directory");
  // The list is built aside and moved into m_tags at the end, so a failure half-way leaves the old
  // list in place.
  std::vector<Tag> tags;
  std::set<uint32_t> headers;
  CdxTree names = directory();
  for (CdxSpot s = names.first(); s.valid(); s = names.next(s)) {
    std::string name(reinterpret_cast<const char*>(s.key()), kNameLength);
    // Cuts blanks and zero bytes from the end; the explicit length 2 keeps the zero byte in the
    // set. For a name of padding only, the search gives npos, and npos + 1 wraps to 0, which
    // empties the name.
    name.erase(name.find_last_not_of(std::string(" \0", 2)) + 1);
    const uint32_t header = s.recno();
    // A tag header starts on a page boundary, lies behind the directory's own header and has room
    // for its full size before the end of the file.
    if (header % kCdxPageSize != 0 || header < kCdxHeaderSize || header > m_file->end() - kCdxHeaderSize)
      m_file->fail(s.page, "header of tag " + name + " outside the file");
    // Tags sharing a header would share a tree, and an edit through one would leave the generation
    // and counts of the other stale.
    if (!headers.insert(header).second)
      m_file->fail(s.page, "two tags share one header");
    tags.push_back(readTag(name, header));
  }
  // The directory yields tags by name; here they are put in order of their headers. A tag number
  // is a position in this order, so it may change when a tag is added or removed.
  std::sort(tags.begin(), tags.end(), [](const Tag& a, const Tag& b) { return a.header < b.header; });
  m_tags = std::move(tags);
}

CdxIndexCore::Tag CdxIndexCore::readTag(const std::string& name, uint32_t header)
{
  CdxTagHeader h;
  std::string fault;
  const std::vector<uint8_t> first(m_file->read(header), m_file->read(header) + kCdxPageSize);
  if (!CdxTagHeader::decode(first.data(), m_file->read(header + kCdxPageSize), h, fault))
    m_file->fail(header, "header of tag " + name + ": " + fault);
  Tag tag;
  tag.header = header;
  // Each reload gives a new generation even to a tag that did not change, since after a refresh
  // its tree may differ.
  tag.generation = ++m_generation;
  tag.def.name = name;
  tag.def.keyExpr = h.keyExpr;
  tag.def.forExpr = h.forExpr;
  tag.def.keyLength = h.keyLength;
  tag.def.unique = (h.options & kCdxUnique) != 0;
  tag.def.descending = h.descending;
  tag.def.keyType = guessKeyType(h.keyLength, h.keyExpr);
  auto known = m_keyTypes.find(name);
  // A kind set by addTag or setKeyType outlives reloads and wins over the guess. It is used only
  // while it fits: another handle may have replaced the tag with one of a different key length,
  // and N and D need 8 bytes.
  if (known != m_keyTypes.end() && (known->second == 'C' || h.keyLength == 8))
    tag.def.keyType = known->second;
  tag.trail = trailFor(tag.def.keyType);
  return tag;
}

int CdxIndexCore::tagIndex(std::string_view name) const
{
  const std::string wanted = upper(name);
  for (size_t i = 0; i < m_tags.size(); ++i)
    if (m_tags[i].def.name == wanted)
      return static_cast<int>(i);
  return -1;
}

// Null means that no tag has this header now. A pointer from here is good only until loadTags
// replaces the list.
CdxIndexCore::Tag* CdxIndexCore::tagAtHeader(uint32_t header)
{
  for (Tag& t : m_tags)
    if (t.header == header)
      return &t;
  return nullptr;
}

CdxIndexCore::Tag& CdxIndexCore::tagAt(int tag)
{
  if (tag < 0 || static_cast<size_t>(tag) >= m_tags.size())
    throw CdxError(TableStatus::Invalid, m_file->path() + ": no tag number " + std::to_string(tag));
  return m_tags[static_cast<size_t>(tag)];
}

void CdxIndexCore::touch(Tag& tag)
{
  // Tree edits call this before they start, so even one that fails half-way leaves no stale counts
  // behind.
  tag.generation = ++m_generation;
  tag.counts.clear();
}

void CdxIndexCore::badDefinition(const CdxTagDef& def, const std::string& what) const
{
  throw CdxError(TableStatus::Invalid, m_file->path() + ": tag " + def.name + ": " + what);
}

void CdxIndexCore::checkDefinition(const CdxTagDef& given) const
{
  CdxTagDef def = given;
  def.name = upper(def.name);
  // Bytes are compared as unsigned, so characters above 127 pass; as signed values they would
  // count as less than a blank.
  if (def.name.empty() || def.name.size() > static_cast<size_t>(kNameLength) ||
      std::any_of(def.name.begin(), def.name.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
    badDefinition(def, "a tag name has 1 to 10 characters and no blanks");
  if (def.keyType != 'C' && def.keyType != 'N' && def.keyType != 'D')
    badDefinition(def, "key type must be C, N or D");
  if (def.keyLength < 1 || def.keyLength > kMaxKeyLength || (def.keyType != 'C' && def.keyLength != 8))
    badDefinition(def, "bad key length " + std::to_string(def.keyLength));
  if (def.keyExpr.empty() || !CdxTagHeader::fits(def.keyExpr, def.forExpr))
    badDefinition(def, "key and FOR expressions must fit in 510 characters");
}

void CdxIndexCore::writeHeader(uint32_t header, const CdxTagDef& def, uint32_t root)
{
  CdxTagHeader h;
  h.root = root;
  h.keyLength = def.keyLength;
  h.options = static_cast<uint8_t>(kCdxCompact | kCdxCompound | (def.unique ? kCdxUnique : 0) |
                                   (def.forExpr.empty() ? 0 : kCdxHasFor));
  h.descending = def.descending;
  h.keyExpr = def.keyExpr;
  h.forExpr = def.forExpr;
  h.encode(m_file->write(header), m_file->write(header + kCdxPageSize));
}

void CdxIndexCore::addTag(const CdxTagDef& given, std::vector<CdxEntry> entries)
{
  CdxTagDef def = given;
  def.name = upper(def.name);
  checkDefinition(def);
  CdxKeyList keys(def.keyLength);
  keys.reserve(entries.size());
  for (const CdxEntry& e : entries)
    if (!keys.add(e.first, e.second))
      badDefinition(def, "a key is " + std::to_string(e.first.size()) + " bytes, not " + std::to_string(def.keyLength));
  // Frees the pairs before the sort and build, so that both copies of the keys are not held in
  // memory throughout.
  std::vector<CdxEntry>().swap(entries);
  addTag(def, std::move(keys));
}

void CdxIndexCore::addTag(const CdxTagDef& given, CdxKeyList keys)
{
  CdxTagDef def = given;
  def.name = upper(def.name);
  checkDefinition(def);
  // An empty list may still have the default length 0, so the length matters only when there are
  // keys.
  if (keys.size() > 0 && keys.keyLength != def.keyLength)
    badDefinition(def, "a key is " + std::to_string(keys.keyLength) + " bytes, not " + std::to_string(def.keyLength));
  if (m_file->readOnly())
    throw CdxError(TableStatus::ReadOnly, m_file->path() + ": index file opened read-only");
  const int existing = tagIndex(def.name);
  uint32_t header = 0;
  if (existing >= 0) {
    // A replaced tag keeps its header, so its directory entry stays right and only the header
    // contents and the tree are new.
    header = m_tags[static_cast<size_t>(existing)].header;
    touch(m_tags[static_cast<size_t>(existing)]);
    try {
      for (uint32_t page : tree(m_tags[static_cast<size_t>(existing)]).pages())
        m_file->release(page);
    } catch (const CdxError&) {
      // A damaged old tree is left where it is; nothing points to it any more.
    }
  } else {
    header = m_file->allocate(2);
    // An engine that keeps its header and page lengths in the file header
    // has them in every tag header too; they hold for this layout as well.
    std::memcpy(m_file->write(header) + kCdxHeaderFreeFrom, m_file->read(0) + kCdxHeaderFreeFrom, kHeaderLengths);
  }
  CdxTreeBuilder builder(*m_file, def.keyLength, trailFor(def.keyType));
  // The order is needed twice: dropping repeats compares neighbours, and the tree is built from
  // sorted keys.
  CdxEntrySorter::order(keys);
  if (def.unique)
    keepFirstOfEachKey(keys);
  // The tree is written first, because the header needs its root page.
  writeHeader(header, def, builder.build(keys));
  keys.release();
  // A new tag enters the directory once its header and tree are written. The name CUST becomes a
  // key of CUST and six blanks, with the header offset as its record number.
  if (existing < 0) {
    const std::string name = cdxCharKey(def.name, kNameLength);
    directory().insert(reinterpret_cast<const uint8_t*>(name.data()), header);
  }
  // Must come before loadTags, so that readTag finds the given kind and does not guess from the
  // expression.
  m_keyTypes[def.name] = def.keyType;
  loadTags();
  m_file->flush();
}

void CdxIndexCore::removeTag(std::string_view name)
{
  const int index = tagIndex(name);
  if (index < 0)
    throw CdxError(TableStatus::Invalid, m_file->path() + ": no tag " + std::string(name));
  if (m_file->readOnly())
    throw CdxError(TableStatus::ReadOnly, m_file->path() + ": index file opened read-only");
  Tag& tag = m_tags[static_cast<size_t>(index)];
  touch(tag);
  const std::string key = cdxCharKey(tag.def.name, kNameLength);
  // The directory entry goes before the pages are released, so when it is missing the failure
  // comes while the tree still has them.
  if (!directory().erase(reinterpret_cast<const uint8_t*>(key.data()), tag.header))
    m_file->fail(0, "tag " + tag.def.name + " missing from the tag directory");
  try {
    for (uint32_t page : tree(tag).pages())
      m_file->release(page);
  } catch (const CdxError&) {
    // A damaged tree is left where it is; nothing points to it any more.
  }
  // tag refers into m_tags, so its name is used before loadTags replaces the list. Forgetting the
  // kind keeps it from being applied to a later tag of the same name.
  m_keyTypes.erase(tag.def.name);
  loadTags();
  m_file->flush();
}

void CdxIndexCore::insertKey(int index, std::string_view key, uint32_t recno)
{
  Tag& tag = tagAt(index);
  if (key.size() != static_cast<size_t>(tag.def.keyLength))
    throw CdxError(TableStatus::Invalid, m_file->path() + ": tag " + tag.def.name + ": key of " + std::to_string(key.size()) + " bytes");
  if (m_file->readOnly())
    throw CdxError(TableStatus::ReadOnly, m_file->path() + ": index file opened read-only");
  const auto* k = reinterpret_cast<const uint8_t*>(key.data());
  CdxTree t = tree(tag);
  if (tag.def.unique) {
    // A unique tag keeps the entry it has for a key and ignores later ones.
    const CdxSpot s = t.find(CdxTree::Bound::PrefixAtOrAfter, k, key.size(), 0);
    // The search stops at the first key not below the wanted one, which may be a later key. With
    // keys 3 and 8 in the tag, 5 lands on 8, differs, and is inserted.
    if (s.valid() && std::memcmp(s.key(), k, key.size()) == 0)
      return;
  }
  // An ignored repeat returned above, so it leaves generation and counts as they were.
  touch(tag);
  t.insert(k, recno);
}

bool CdxIndexCore::eraseKey(int index, std::string_view key, uint32_t recno)
{
  Tag& tag = tagAt(index);
  if (key.size() != static_cast<size_t>(tag.def.keyLength))
    return false;  // no entry can have such a key
  if (m_file->readOnly())
    throw CdxError(TableStatus::ReadOnly, m_file->path() + ": index file opened read-only");
  // Done before the erase tells whether the entry was there, so a miss also drops the counts.
  touch(tag);
  return tree(tag).erase(reinterpret_cast<const uint8_t*>(key.data()), recno);
}

void CdxIndexCore::deleteKey(int index, std::string_view key, uint32_t recno)
{
  // eraseKey gives false for a wrong key length and for a missing entry; only the second goes on
  // to the damage test. If records 4 and 9 share a key in a unique tag that holds 4, deleting 9
  // ends at the next test without an error.
  if (eraseKey(index, key, recno) || key.size() != static_cast<size_t>(tagAt(index).def.keyLength))
    return;
  // A unique tag took no entry for a record whose key another one holds.
  if (tagAt(index).def.unique && lookup(index, key, recno) == CdxIndex::Presence::OtherRecord)
    return;
  m_file->fail(0, "tag " + tagAt(index).def.name + " lacks the key of record " + std::to_string(recno));
}

CdxIndex::Presence CdxIndexCore::lookup(int index, std::string_view key, uint32_t recno)
{
  Tag& tag = tagAt(index);
  if (key.size() != static_cast<size_t>(tag.def.keyLength))
    return CdxIndex::Presence::Missing;
  const auto* k = reinterpret_cast<const uint8_t*>(key.data());
  CdxTree t = tree(tag);
  // The exact pair is tried first, then the key from record 0 on. With one key held by records 4
  // and 9, asking for 9 gives Entry; asking for 7 fails here, but the second search meets 4 and
  // gives OtherRecord.
  const CdxSpot s = t.find(CdxTree::Bound::Entry, k, key.size(), recno);
  if (s.valid() && s.recno() == recno && std::memcmp(s.key(), k, key.size()) == 0)
    return CdxIndex::Presence::Entry;
  const CdxSpot first = t.find(CdxTree::Bound::PrefixAtOrAfter, k, key.size(), 0);
  if (first.valid() && std::memcmp(first.key(), k, key.size()) == 0)
    return CdxIndex::Presence::OtherRecord;
  return CdxIndex::Presence::Missing;
}

void CdxIndexCore::keepHeaderBytesOf(CdxIndexCore& other)
{
  const size_t length = kCdxHeaderFreeTo - kCdxHeaderFreeFrom;
  auto copy = [&](uint32_t to, uint32_t from) {
    // The bytes pass through a buffer, so no pointer from read() is in use while write() fetches
    // its page.
    std::vector<uint8_t> bytes(other.m_file->read(from) + kCdxHeaderFreeFrom, other.m_file->read(from) + kCdxHeaderFreeTo);
    std::memcpy(m_file->write(to) + kCdxHeaderFreeFrom, bytes.data(), length);
  };
  copy(0, 0);
  // Tags are matched by name, since the same tag may have its header at another offset in the
  // other file.
  for (const Tag& tag : m_tags) {
    const int theirs = other.tagIndex(tag.def.name);
    if (theirs >= 0)
      copy(tag.header, other.m_tags[static_cast<size_t>(theirs)].header);
  }
}

void CdxIndexCore::check()
{
  directory().check();
  for (Tag& tag : m_tags)
    tree(tag).check();
}

void CdxIndexCore::setKeyType(int index, char keyType)
{
  Tag& tag = tagAt(index);
  if ((keyType != 'C' && keyType != 'N' && keyType != 'D') || (keyType != 'C' && tag.def.keyLength != 8))
    throw CdxError(TableStatus::Invalid, m_file->path() + ": tag " + tag.def.name + ": key type " + std::string(1, keyType) + " does not fit");
  tag.def.keyType = keyType;
  // The trail must follow the kind, as tree() reads pages with it. Nothing is written to the file;
  // m_keyTypes carries the choice over reloads.
  tag.trail = trailFor(keyType);
  m_keyTypes[tag.def.name] = keyType;
  // Keys read with the earlier trail byte may differ from what the tree gives now, so remembered
  // positions and counts are made stale.
  touch(tag);
}

void CdxIndexCore::refresh()
{
  if (!m_file->changedOnDisk())
    return;
  // Asked before dropCache, since unwritten changes go with the cache. The error is thrown only
  // after the reload, so the handle then shows the file as it is on disk, without those changes.
  const bool lost = m_file->hasChanges();
  m_file->dropCache();
  loadTags();
  if (lost)
    throw CdxError(TableStatus::Io, m_file->path() + ": index file changed by another handle before this one wrote its changes");
}
