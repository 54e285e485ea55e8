#include "platform/table/cdx_tree_builder.h"

#include <algorithm>
#include <cstring>

#include "platform/table/cdx_index.h"
#include "platform/table/cdx_page_file.h"
#include "platform/table/parallel_work.h"

namespace {

constexpr size_t kLeafSpace = 488;  // a leaf page less its 24-byte header
// A built leaf fills at most seven eighths of its space, and an interior node
// as many of its entries, so that the inserts that follow a build find room
// in the page they land on instead of splitting it straight away.
constexpr size_t kBuildLeafSpace = kLeafSpace * 7 / 8;
constexpr size_t kRightSibling = 8;
// Entries whose leaves are planned together: a leaf never spans two
// stretches. Fixed, so that the same entries always give the same file.
constexpr size_t kStretch = size_t{1} << 16;
// Leaves encoded in one batch before their pages are stored.
constexpr size_t kBatchLeaves = 8192;

void putLe32(uint8_t* p, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

CdxTreeBuilder::CdxTreeBuilder(CdxPageFile& file, int keyLength, int trail)
    : m_file(file), m_keyLength(keyLength), m_trail(CdxNodeCodec::encodeTrail(keyLength, trail))
{
}

// Fills leaves greedily: an entry joins the leaf while its stored key bytes
// and the entry bytes of every entry (sized for the leaf's largest record
// number) fit the part of the page that a build fills.
void CdxTreeBuilder::planStretch(const CdxKeyList& keys, size_t from, size_t to, std::vector<size_t>& starts) const
{
  size_t n = 0;
  size_t used = 0;
  uint32_t maxRecno = 0;
  size_t entry = 3;
  for (size_t i = from; i < to; ++i) {
    const auto* key = reinterpret_cast<const uint8_t*>(keys.key(i));
    const uint8_t* previous = n ? key - m_keyLength : nullptr;
    size_t stored = static_cast<size_t>(CdxNodeCodec::storedLength(previous, key, m_keyLength, m_trail));
    if (keys.recnos[i] > maxRecno) {
      maxRecno = keys.recnos[i];
      entry = static_cast<size_t>(CdxNodeCodec::leafEntryBytes(m_keyLength, maxRecno));
    }
    if (n > 0 && used + stored + (n + 1) * entry > kBuildLeafSpace) {
      starts.push_back(i);
      n = 0;
      stored = static_cast<size_t>(CdxNodeCodec::storedLength(nullptr, key, m_keyLength, m_trail));
      maxRecno = keys.recnos[i];
      entry = static_cast<size_t>(CdxNodeCodec::leafEntryBytes(m_keyLength, maxRecno));
      used = 0;
    }
    used += stored;
    ++n;
  }
}

// The first entry of every leaf, and the number of entries last.
std::vector<size_t> CdxTreeBuilder::planLeaves(const CdxKeyList& keys) const
{
  const size_t count = keys.size();
  const size_t stretches = std::max<size_t>(1, (count + kStretch - 1) / kStretch);
  std::vector<std::vector<size_t>> starts(stretches);
  ParallelWork::run(stretches, [&](size_t s) {
    const size_t from = s * kStretch;
    starts[s].push_back(from);
    planStretch(keys, from, std::min(count, from + kStretch), starts[s]);
  });
  std::vector<size_t> bounds;
  for (const std::vector<size_t>& s : starts)
    bounds.insert(bounds.end(), s.begin(), s.end());
  bounds.push_back(count);
  return bounds;
}

void CdxTreeBuilder::writeLeaves(const CdxKeyList& keys, const std::vector<size_t>& bounds, Level& leaves)
{
  const size_t count = bounds.size() - 1;
  const size_t kl = static_cast<size_t>(m_keyLength);
  std::vector<uint32_t> pages(count);
  for (uint32_t& page : pages)
    page = m_file.allocate();
  std::vector<uint8_t> encoded(std::min(count, kBatchLeaves) * kCdxPageSize);
  for (size_t first = 0; first < count; first += kBatchLeaves) {
    const size_t batch = std::min(kBatchLeaves, count - first);
    ParallelWork::run((batch + 255) / 256, [&](size_t piece) {
      CdxNode leaf;
      leaf.keyLength = m_keyLength;
      for (size_t l = first + piece * 256; l < std::min(first + batch, first + piece * 256 + 256); ++l) {
        leaf.attributes = count == 1 ? (kCdxLeafNode | kCdxRootNode) : kCdxLeafNode;
        leaf.left = l > 0 ? pages[l - 1] : kCdxNoPage;
        leaf.right = l + 1 < count ? pages[l + 1] : kCdxNoPage;
        leaf.keys.assign(keys.key(bounds[l]), keys.key(bounds[l + 1]));
        leaf.recnos.assign(keys.recnos.begin() + static_cast<std::ptrdiff_t>(bounds[l]),
                           keys.recnos.begin() + static_cast<std::ptrdiff_t>(bounds[l + 1]));
        if (!CdxNodeCodec::encode(leaf, m_trail, encoded.data() + (l - first) * kCdxPageSize))
          m_file.fail(pages[l], "leaf overfilled by the build");
      }
    });
    for (size_t l = first; l < first + batch; ++l)
      std::memcpy(m_file.write(pages[l]), encoded.data() + (l - first) * kCdxPageSize, kCdxPageSize);
  }
  for (size_t l = 0; l < count; ++l) {
    const char* last = keys.key(bounds[l + 1] - 1);
    leaves.keys.insert(leaves.keys.end(), last, last + kl);
    leaves.recnos.push_back(keys.recnos[bounds[l + 1] - 1]);
    leaves.pages.push_back(pages[l]);
  }
}

uint32_t CdxTreeBuilder::build(const CdxKeyList& keys)
{
  if (keys.size() == 0) {
    CdxNode root;
    root.attributes = kCdxLeafNode | kCdxRootNode;
    root.keyLength = m_keyLength;
    const uint32_t page = m_file.allocate();
    m_file.store(page, root, m_trail, false);
    return page;
  }
  Level below;
  writeLeaves(keys, planLeaves(keys), below);
  if (below.pages.size() == 1)
    return below.pages[0];
  for (;;) {
    Level above;
    const uint32_t last = buildLevel(below, above);
    if (above.pages.size() == 1)
      return last;
    below = std::move(above);
  }
}

uint32_t CdxTreeBuilder::buildLevel(const Level& below, Level& above)
{
  const size_t full = CdxNodeCodec::interiorCapacity(m_keyLength);
  const size_t capacity = std::max<size_t>(1, full - full / 8);
  const size_t total = below.pages.size();
  const size_t nodes = (total + capacity - 1) / capacity;
  const size_t kl = static_cast<size_t>(m_keyLength);
  CdxNode node;
  node.keyLength = m_keyLength;
  node.attributes = nodes == 1 ? kCdxRootNode : 0;
  uint32_t previous = kCdxNoPage;
  uint32_t page = kCdxNoPage;
  for (size_t from = 0; from < total; from += capacity) {
    const size_t to = std::min(total, from + capacity);
    page = m_file.allocate();
    node.keys.assign(below.keys.begin() + static_cast<std::ptrdiff_t>(from * kl), below.keys.begin() + static_cast<std::ptrdiff_t>(to * kl));
    node.recnos.assign(below.recnos.begin() + static_cast<std::ptrdiff_t>(from), below.recnos.begin() + static_cast<std::ptrdiff_t>(to));
    node.children.assign(below.pages.begin() + static_cast<std::ptrdiff_t>(from), below.pages.begin() + static_cast<std::ptrdiff_t>(to));
    node.left = previous;
    node.right = kCdxNoPage;
    if (previous != kCdxNoPage)
      putLe32(m_file.write(previous) + kRightSibling, page);
    if (!m_file.store(page, node, m_trail, false))
      m_file.fail(page, "node overfilled by the build");
    above.keys.insert(above.keys.end(), node.keys.end() - m_keyLength, node.keys.end());
    above.recnos.push_back(node.recnos.back());
    above.pages.push_back(page);
    previous = page;
  }
  return page;
}
