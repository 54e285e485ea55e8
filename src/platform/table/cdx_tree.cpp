#include "platform/table/cdx_tree.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "platform/table/cdx_error.h"
#include "platform/table/cdx_page_file.h"

namespace {

// Deeper than any real tree (a 4 GB file of two-entry nodes has 23 levels):
// a longer descent means a pointer cycle.
constexpr size_t kMaxDepth = 64;
constexpr size_t kLeftSibling = 4;
constexpr size_t kRightSibling = 8;
// Leaves are joined when together they fill at most three quarters of a
// page's 488 bytes of entries.
constexpr size_t kLeafSpace = 488;
constexpr size_t kMergeLimit = kLeafSpace * 3 / 4;
// A leaf page keeps its free bytes (little-endian) here.
constexpr size_t kLeafFreeBytes = 12;

// memcmp() for the short keys of a seek, eight bytes at a time and inline.
inline int compareBytes(const uint8_t* a, const uint8_t* b, size_t n)
{
  for (; n >= 8; n -= 8, a += 8, b += 8) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y)
      return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
  }
  for (; n > 0; --n, ++a, ++b)
    if (*a != *b)
      return *a < *b ? -1 : 1;
  return 0;
}

int compareEntry(const uint8_t* aKey, uint32_t aRecno, const uint8_t* bKey, uint32_t bRecno, int keyLength)
{
  const int c = compareBytes(aKey, bKey, static_cast<size_t>(keyLength));
  if (c != 0)
    return c;
  return aRecno < bRecno ? -1 : (aRecno > bRecno ? 1 : 0);
}

template <class Below>
size_t lowerIndex(const CdxNode& node, Below below)
{
  size_t lo = 0;
  size_t hi = node.count();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (below(node.key(mid), node.recnos[mid]))
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// A binary search over a node touches most of its cache lines one after
// the other; asking for all of them at once overlaps the memory waits.
void prefetch(const uint8_t* p, size_t n)
{
  for (size_t i = 0; i < n; i += 64)
    __builtin_prefetch(p + i);
}

uint32_t be32(const uint8_t* p)
{
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint32_t le32(const uint8_t* p)
{
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

void putLe32(uint8_t* p, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

CdxTree::CdxTree(CdxPageFile& file, uint32_t header, int keyLength, int trail)
    : m_file(file), m_header(header), m_keyLength(keyLength), m_trail(trail)
{
}

uint32_t CdxTree::root()
{
  return le32(m_file.read(m_header));
}

void CdxTree::setRoot(uint32_t page)
{
  putLe32(m_file.write(m_header), page);
}

std::shared_ptr<const CdxNode> CdxTree::load(uint32_t page)
{
  if (page == m_header)
    m_file.fail(page, "node pointer at its own tag header");
  return m_file.node(page, m_keyLength, m_trail);
}

void CdxTree::checkDepth(size_t depth, uint32_t page)
{
  if (depth >= kMaxDepth)
    m_file.fail(page, "tree pointers form a cycle");
}

void CdxTree::put(uint32_t page, const CdxNode& node)
{
  if (!m_file.store(page, node, m_trail))
    m_file.fail(page, "node does not fit after a split");
}

template <class Below>
std::shared_ptr<const CdxNode> CdxTree::descend(Below below, std::vector<Step>* path, uint32_t& leafPage)
{
  // Interior nodes are searched in their page bytes (checked once when
  // first decoded): entries of key, big-endian record number and child.
  const size_t stride = static_cast<size_t>(m_keyLength) + 8;
  uint32_t page = root();
  for (size_t depth = 0;; ++depth) {
    checkDepth(depth, page);
    if (page == m_header)
      m_file.fail(page, "node pointer at its own tag header");
    bool leaf = false;
    const uint8_t* raw = m_file.checked(page, m_keyLength, m_trail, leaf);
    if (depth == 0 && !(raw[0] & kCdxRootNode))
      m_file.fail(page, "root node not marked as root");
    if (leaf) {
      leafPage = page;
      return load(page);
    }
    const size_t count = static_cast<size_t>(raw[2] | (raw[3] << 8));
    prefetch(raw, 12 + count * stride);
    size_t lo = 0;
    size_t hi = count;
    while (lo < hi) {
      const size_t mid = (lo + hi) / 2;
      const uint8_t* e = raw + 12 + mid * stride;
      if (below(e, be32(e + m_keyLength)))
        lo = mid + 1;
      else
        hi = mid;
    }
    const size_t i = lo == count ? count - 1 : lo;
    if (path)
      path->push_back({page, i, nullptr});
    page = be32(raw + 12 + i * stride + m_keyLength + 4);
  }
}

CdxSpot CdxTree::stepRight(uint32_t page, std::shared_ptr<const CdxNode> node, const uint8_t* lastKey, uint32_t lastRecno)
{
  const size_t maxSteps = m_file.end() / kCdxPageSize;
  for (size_t steps = 0; node->right != kCdxNoPage; ++steps) {
    const uint32_t next = node->right;
    if (steps > maxSteps)
      m_file.fail(next, "sibling pointers form a cycle");
    auto n = load(next);
    if (!n->isLeaf() || n->left != page)
      m_file.fail(next, "sibling pointers disagree");
    if (n->count() > 0) {
      if (lastKey && compareEntry(n->key(0), n->recnos[0], lastKey, lastRecno, m_keyLength) <= 0)
        m_file.fail(next, "keys out of order across pages");
      return {n, next, 0};
    }
    page = next;
    node = n;
  }
  return {};
}

CdxSpot CdxTree::stepLeft(uint32_t page, std::shared_ptr<const CdxNode> node, const uint8_t* firstKey, uint32_t firstRecno)
{
  const size_t maxSteps = m_file.end() / kCdxPageSize;
  for (size_t steps = 0; node->left != kCdxNoPage; ++steps) {
    const uint32_t prev = node->left;
    if (steps > maxSteps)
      m_file.fail(prev, "sibling pointers form a cycle");
    auto n = load(prev);
    if (!n->isLeaf() || n->right != page)
      m_file.fail(prev, "sibling pointers disagree");
    if (n->count() > 0) {
      const size_t last = n->count() - 1;
      if (firstKey && compareEntry(n->key(last), n->recnos[last], firstKey, firstRecno, m_keyLength) >= 0)
        m_file.fail(prev, "keys out of order across pages");
      return {n, prev, last};
    }
    page = prev;
    node = n;
  }
  return {};
}

CdxSpot CdxTree::first()
{
  uint32_t page = 0;
  auto leaf = descend([](const uint8_t*, uint32_t) { return false; }, nullptr, page);
  if (leaf->count() > 0)
    return {leaf, page, 0};
  return stepRight(page, leaf, nullptr, 0);
}

CdxSpot CdxTree::last()
{
  uint32_t page = 0;
  auto leaf = descend([](const uint8_t*, uint32_t) { return true; }, nullptr, page);
  if (leaf->count() > 0)
    return {leaf, page, leaf->count() - 1};
  return stepLeft(page, leaf, nullptr, 0);
}

CdxSpot CdxTree::next(const CdxSpot& spot)
{
  if (spot.index + 1 < spot.leaf->count())
    return {spot.leaf, spot.page, spot.index + 1};
  return stepRight(spot.page, spot.leaf, spot.key(), spot.recno());
}

CdxSpot CdxTree::prev(const CdxSpot& spot)
{
  if (spot.index > 0)
    return {spot.leaf, spot.page, spot.index - 1};
  return stepLeft(spot.page, spot.leaf, spot.key(), spot.recno());
}

CdxSpot CdxTree::find(Bound bound, const uint8_t* key, size_t length, uint32_t recno)
{
  const int kl = m_keyLength;
  uint32_t page = 0;
  std::shared_ptr<const CdxNode> leaf;
  size_t j = 0;
  auto run = [&](auto below) {
    leaf = descend(below, nullptr, page);
    j = lowerIndex(*leaf, below);
  };
  if (bound == Bound::Entry)
    run([&](const uint8_t* k, uint32_t r) { return compareEntry(k, r, key, recno, kl) < 0; });
  else if (bound == Bound::PrefixAtOrAfter)
    run([&](const uint8_t* k, uint32_t) { return compareBytes(k, key, length) < 0; });
  else
    run([&](const uint8_t* k, uint32_t) { return compareBytes(k, key, length) <= 0; });
  if (j < leaf->count())
    return {std::move(leaf), page, j};
  if (leaf->count() == 0)
    return stepRight(page, leaf, nullptr, 0);
  return stepRight(page, leaf, leaf->key(leaf->count() - 1), leaf->recnos.back());
}

void CdxTree::insert(const uint8_t* key, uint32_t recno)
{
  const int kl = m_keyLength;
  auto below = [&](const uint8_t* k, uint32_t r) { return compareEntry(k, r, key, recno, kl) < 0; };
  std::vector<Step> path;
  uint32_t page = 0;
  CdxNode leaf = *descend(below, &path, page);
  const size_t j = lowerIndex(leaf, below);
  leaf.insert(j, key, recno);
  if (j + 1 == leaf.count())
    raiseTo(path, key, recno);
  // store() takes the node only when it fits; otherwise it is still here.
  if (!m_file.store(page, std::move(leaf), m_trail))
    split(path, page, std::move(leaf), j);
}

const CdxNode& CdxTree::nodeAt(Step& step)
{
  if (!step.node)
    step.node = load(step.page);
  return *step.node;
}

void CdxTree::raiseTo(std::vector<Step>& path, const uint8_t* key, uint32_t recno)
{
  // Each separator is the highest entry below it: an entry past it raises
  // it, and the one above when it is its node's last.
  for (size_t l = path.size(); l-- > 0;) {
    Step& s = path[l];
    const CdxNode& node = nodeAt(s);
    if (compareEntry(node.key(s.index), node.recnos[s.index], key, recno, m_keyLength) >= 0)
      return;
    CdxNode raised = node;
    raised.setEntry(s.index, key, recno);
    put(s.page, raised);
    s.node = std::make_shared<const CdxNode>(std::move(raised));
    if (s.index + 1 != s.node->count())
      return;
  }
}

std::vector<size_t> CdxTree::splitBounds(const CdxNode& node, size_t insertedAt)
{
  const size_t n = node.count();
  auto fits = [&](size_t from, size_t to) {
    if (node.isLeaf())
      return CdxNodeCodec::leafFits(node, from, to, m_trail);
    return to - from <= CdxNodeCodec::interiorCapacity(m_keyLength);
  };
  // Keys added at the right end (ascending appends) leave full pages behind.
  const size_t appendAt = node.isLeaf() ? n - 1 : n - 2;
  if (node.right == kCdxNoPage && insertedAt == appendAt && fits(0, n - 1) && fits(n - 1, n))
    return {0, n - 1};
  for (size_t d = 0; d < n; ++d) {
    for (size_t k : {n / 2 - std::min(d, n / 2), n / 2 + d}) {
      if (k > 0 && k < n && fits(0, k) && fits(k, n))
        return {0, k};
    }
  }
  // Keys another engine packed tighter than this one writes them need more
  // than two pages: each takes as many entries as it holds. One entry
  // always fits a page.
  std::vector<size_t> bounds{0};
  for (size_t from = 0; !fits(from, n);) {
    size_t lo = from + 1;
    size_t hi = n - 1;
    while (lo < hi) {
      const size_t mid = (lo + hi + 1) / 2;
      if (fits(from, mid))
        lo = mid;
      else
        hi = mid - 1;
    }
    bounds.push_back(lo);
    from = lo;
  }
  return bounds;
}

void CdxTree::split(std::vector<Step>& path, uint32_t page, CdxNode node, size_t insertedAt)
{
  for (;;) {
    std::vector<size_t> bounds = splitBounds(node, insertedAt);
    bounds.push_back(node.count());
    // Every piece but the last goes to a new page on the left; the last
    // stays on `page`, so the separator above it (its last entry) holds.
    const size_t pieces = bounds.size() - 1;
    std::vector<uint32_t> pages(pieces, page);
    for (size_t i = 0; i + 1 < pieces; ++i)
      pages[i] = m_file.allocate();
    if (node.left != kCdxNoPage)
      setSibling(node.left, kRightSibling, page, pages[0]);
    for (size_t i = 0; i < pieces; ++i) {
      CdxNode part = node.slice(bounds[i], bounds[i + 1]);
      part.attributes = static_cast<uint16_t>(node.attributes & ~kCdxRootNode);
      part.left = i == 0 ? node.left : pages[i - 1];
      part.right = i + 1 == pieces ? node.right : pages[i + 1];
      if (!m_file.store(pages[i], std::move(part), m_trail))
        m_file.fail(pages[i], "node does not fit after a split");
    }
    CdxNode parent;
    size_t at = 0;
    if (path.empty()) {
      // The root split: a new root above the pieces.
      parent.attributes = kCdxRootNode;
      parent.keyLength = m_keyLength;
      page = m_file.allocate();
      setRoot(page);
    } else {
      Step up = path.back();
      path.pop_back();
      parent = nodeAt(up);
      parent.erase(up.index);
      page = up.page;
      at = up.index;
    }
    // Each piece's separator is its last entry.
    for (size_t i = 0; i < pieces; ++i)
      parent.insert(at + i, node.key(bounds[i + 1] - 1), node.recnos[bounds[i + 1] - 1], pages[i]);
    if (m_file.store(page, std::move(parent), m_trail))
      return;
    node = std::move(parent);
    insertedAt = at;
  }
}

bool CdxTree::erase(const uint8_t* key, uint32_t recno)
{
  const int kl = m_keyLength;
  auto below = [&](const uint8_t* k, uint32_t r) { return compareEntry(k, r, key, recno, kl) < 0; };
  std::vector<Step> path;
  uint32_t page = 0;
  auto leaf = descend(below, &path, page);
  const size_t j = lowerIndex(*leaf, below);
  if (j == leaf->count() || compareEntry(leaf->key(j), leaf->recnos[j], key, recno, kl) != 0)
    return false;
  CdxNode node = *leaf;
  node.erase(j);
  // The separators above name each child's last entry: when that entry
  // went, they take the new last one.
  if (node.count() > 0 && j == node.count())
    raiseSeparators(path, path.size(), node.key(j - 1), node.recnos[j - 1]);
  if (node.count() > 0 && mergeRight(path, page, node))
    return true;
  if (node.count() > 0 || path.empty()) {
    // Dropping a key can undo the prefix sharing of its neighbour, so even
    // a shorter leaf may need a split. store() takes the node only when it fits.
    if (!m_file.store(page, std::move(node), m_trail))
      split(path, page, std::move(node), j);
    return true;
  }
  removeEmptied(path, page, std::move(node));
  return true;
}

bool CdxTree::mergeRight(std::vector<Step>& path, uint32_t page, const CdxNode& node)
{
  if (path.empty() || node.right == kCdxNoPage)
    return false;
  Step& up = path.back();
  if (up.index + 1 >= nodeAt(up).count() || nodeAt(up).children[up.index + 1] != node.right)
    return false;
  // Most leaves are too full to join: their pages tell so without a copy.
  // Joining saves at most one key's bytes (shared with the neighbour) and
  // dropping the entry at most one key and its entry bytes. A leaf that is
  // too full by itself leaves its neighbour unread.
  const size_t slack = kMergeLimit + 2 * size_t(m_keyLength) + 8;
  const auto used = [](const uint8_t* bytes) {
    return kLeafSpace - std::min<size_t>(kLeafSpace, size_t(bytes[kLeafFreeBytes] | (bytes[kLeafFreeBytes + 1] << 8)));
  };
  const size_t usedHere = used(m_file.read(page));
  if (usedHere > slack || usedHere + used(m_file.read(node.right)) > slack)
    return false;
  auto right = load(node.right);
  if (!right->isLeaf() || right->left != page)
    m_file.fail(node.right, "sibling pointers disagree");
  CdxNode merged = node;
  merged.keys.insert(merged.keys.end(), right->keys.begin(), right->keys.end());
  merged.recnos.insert(merged.recnos.end(), right->recnos.begin(), right->recnos.end());
  // A quarter of the page stays free, so that the next inserts do not split
  // straight away what was just joined.
  if (CdxNodeCodec::leafBytes(merged, 0, merged.count(), m_trail) > kMergeLimit)
    return false;
  merged.right = right->right;
  const uint32_t keep = node.right;  // its separator above stays right
  put(keep, merged);
  if (node.left != kCdxNoPage)
    setSibling(node.left, kRightSibling, page, keep);
  m_file.release(page);
  CdxNode parent = nodeAt(up);
  parent.erase(up.index);
  put(up.page, parent);
  collapseRoot();
  return true;
}

void CdxTree::removeEmptied(std::vector<Step>& path, uint32_t page, CdxNode node)
{
  size_t level = path.size();
  while (level > 0 && nodeAt(path[level - 1]).count() == 1)
    --level;
  if (level == 0) {
    // The tree held this one key: its leaf becomes an empty root.
    node.attributes = kCdxRootNode | kCdxLeafNode;
    node.left = node.right = kCdxNoPage;
    put(page, node);
    for (const Step& s : path)
      m_file.release(s.page);
    setRoot(page);
    return;
  }
  unlink(page, node.left, node.right);
  m_file.release(page);
  for (size_t l = path.size(); l-- > level;) {
    unlink(path[l].page, nodeAt(path[l]).left, nodeAt(path[l]).right);
    m_file.release(path[l].page);
  }
  Step& keep = path[level - 1];
  CdxNode parent = nodeAt(keep);
  parent.erase(keep.index);
  put(keep.page, parent);
  if (keep.index == parent.count())
    raiseSeparators(path, level - 1, parent.key(keep.index - 1), parent.recnos[keep.index - 1]);
  collapseRoot();
}

void CdxTree::raiseSeparators(std::vector<Step>& path, size_t levels, const uint8_t* key, uint32_t recno)
{
  const std::vector<uint8_t> last(key, key + m_keyLength);
  for (size_t l = levels; l-- > 0;) {
    Step& s = path[l];
    CdxNode parent = nodeAt(s);
    parent.setEntry(s.index, last.data(), recno);
    put(s.page, parent);
    s.node = std::make_shared<const CdxNode>(std::move(parent));
    if (s.index + 1 != s.node->count())
      return;
  }
}

void CdxTree::unlink(uint32_t page, uint32_t left, uint32_t right)
{
  if (left != kCdxNoPage)
    setSibling(left, kRightSibling, page, right);
  if (right != kCdxNoPage)
    setSibling(right, kLeftSibling, page, left);
}

void CdxTree::setSibling(uint32_t page, size_t at, uint32_t from, uint32_t value)
{
  // The neighbour is checked where the change relies on it: its pointer
  // leads back. Its keys are left undecoded (a split's neighbour is rarely
  // read otherwise); they are checked whenever they are read.
  if (page == m_header)
    m_file.fail(page, "node pointer at its own tag header");
  if (le32(m_file.read(page) + at) != from)
    m_file.fail(page, "sibling pointers disagree");
  putLe32(m_file.write(page) + at, value);
}

void CdxTree::collapseRoot()
{
  for (size_t depth = 0; depth < kMaxDepth; ++depth) {
    const uint32_t top = root();
    auto node = load(top);
    if (node->isLeaf() || node->count() != 1)
      return;
    CdxNode child = *load(node->children[0]);
    child.attributes |= kCdxRootNode;
    child.left = child.right = kCdxNoPage;
    put(node->children[0], child);
    setRoot(node->children[0]);
    m_file.release(top);
  }
}

uint64_t CdxTree::count(CdxCounts& counts)
{
  return subtreeCount(root(), counts, 0);
}

uint64_t CdxTree::subtreeCount(uint32_t page, CdxCounts& counts, size_t depth)
{
  auto it = counts.find(page);
  if (it != counts.end())
    return it->second;
  checkDepth(depth, page);
  auto node = load(page);
  uint64_t total = 0;
  if (node->isLeaf())
    total = node->count();
  else
    for (uint32_t child : node->children)
      total += subtreeCount(child, counts, depth + 1);
  counts[page] = total;
  return total;
}

uint64_t CdxTree::position(const CdxSpot& spot, CdxCounts& counts)
{
  const int kl = m_keyLength;
  const uint8_t* key = spot.key();
  const uint32_t recno = spot.recno();
  auto below = [&](const uint8_t* k, uint32_t r) { return compareEntry(k, r, key, recno, kl) < 0; };
  std::vector<Step> path;
  uint32_t page = 0;
  descend(below, &path, page);
  uint64_t before = 0;
  for (size_t d = 0; d < path.size(); ++d)
    for (size_t i = 0; i < path[d].index; ++i)
      before += subtreeCount(nodeAt(path[d]).children[i], counts, d + 1);
  if (page != spot.page)
    m_file.fail(spot.page, "entry not reachable from the root");
  return before + spot.index + 1;
}

CdxSpot CdxTree::atPosition(uint64_t position, CdxCounts& counts)
{
  if (position == 0)
    return {};
  uint32_t page = root();
  for (size_t depth = 0;; ++depth) {
    checkDepth(depth, page);
    auto node = load(page);
    if (node->isLeaf()) {
      if (position > node->count())
        return {};
      return {node, page, static_cast<size_t>(position - 1)};
    }
    size_t i = 0;
    for (; i + 1 < node->count(); ++i) {
      const uint64_t c = subtreeCount(node->children[i], counts, depth + 1);
      if (position <= c)
        break;
      position -= c;
    }
    page = node->children[i];
  }
}

std::vector<uint32_t> CdxTree::pages()
{
  std::vector<uint32_t> out;
  std::unordered_set<uint32_t> seen;
  std::vector<uint32_t> todo{root()};
  while (!todo.empty()) {
    const uint32_t page = todo.back();
    todo.pop_back();
    if (!seen.insert(page).second)
      m_file.fail(page, "page reached twice from the root");
    out.push_back(page);
    auto node = load(page);
    if (!node->isLeaf())
      todo.insert(todo.end(), node->children.begin(), node->children.end());
  }
  return out;
}
