#include "platform/table/cdx_entry_sorter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <utility>

namespace {

// Keys up to 32 bytes sort as big-endian 64-bit words held next to the
// record number, so that comparing never leaves the record.
template <size_t W>
struct Packed
{
  std::array<uint64_t, W> words;
  uint32_t recno;

  bool operator<(const Packed& o) const
  {
    for (size_t i = 0; i < W; ++i)
      if (words[i] != o.words[i])
        return words[i] < o.words[i];
    return recno < o.recno;
  }
  bool sameKey(const Packed& o) const { return words == o.words; }
};

// Byte `digit` of an item for a least-significant-first radix sort: the
// record number's four bytes come first, then the key's from its end.
template <size_t W>
unsigned digitOf(const Packed<W>& item, size_t digit)
{
  if (digit < 4)
    return (item.recno >> (8 * digit)) & 0xFF;
  const size_t k = digit - 4;
  return static_cast<unsigned>(item.words[W - 1 - k / 8] >> (8 * (k % 8))) & 0xFF;
}

// Short keys in random order sort faster by bytes than by comparisons, when
// few byte positions vary (numbers of a few digits). Each pass is stable, and
// record numbers that already ascend need no pass at all. False when a
// comparison sort suits the items better.
template <size_t W>
bool radixSort(std::vector<Packed<W>>& items)
{
  constexpr size_t kDigits = 4 + 8 * W;
  constexpr size_t kMaxPasses = 8;
  std::vector<std::array<size_t, 256>> counts(kDigits);
  for (auto& c : counts)
    c.fill(0);
  bool recnosAscend = true;
  for (size_t i = 0; i < items.size(); ++i) {
    for (size_t d = 0; d < kDigits; ++d)
      ++counts[d][digitOf(items[i], d)];
    if (i > 0 && items[i].recno <= items[i - 1].recno)
      recnosAscend = false;
  }
  std::vector<size_t> passes;
  for (size_t d = recnosAscend ? 4 : 0; d < kDigits; ++d)
    if (std::count(counts[d].begin(), counts[d].end(), items.size()) == 0)
      passes.push_back(d);
  if (passes.size() > kMaxPasses)
    return false;
  std::vector<Packed<W>> other(items.size());
  for (size_t d : passes) {
    size_t start = 0;
    for (size_t& c : counts[d])
      start += std::exchange(c, start);
    for (const Packed<W>& item : items)
      other[counts[d][digitOf(item, d)]++] = item;
    items.swap(other);
  }
  return true;
}

void release(CdxKeyList& keys)
{
  std::vector<char>().swap(keys.bytes);
  std::vector<uint32_t>().swap(keys.recnos);
}

template <size_t W>
void sortPacked(CdxKeyList& keys, bool unique, const CdxEntrySorter::Sink& sink)
{
  const size_t kl = static_cast<size_t>(keys.keyLength);
  std::vector<Packed<W>> items(keys.size());
  for (size_t i = 0; i < items.size(); ++i) {
    uint8_t bytes[W * 8] = {};
    std::memcpy(bytes, keys.key(i), kl);
    for (size_t w = 0; w < W; ++w) {
      uint64_t v;
      std::memcpy(&v, bytes + w * 8, 8);
      items[i].words[w] = __builtin_bswap64(v);
    }
    items[i].recno = keys.recnos[i];
  }
  release(keys);
  bool sorted = false;
  if constexpr (W == 1)
    sorted = radixSort(items);
  if (!sorted)
    std::sort(items.begin(), items.end());
  uint8_t bytes[W * 8];
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0 && items[i].sameKey(items[i - 1]) && (unique || items[i].recno == items[i - 1].recno))
      continue;
    for (size_t w = 0; w < W; ++w) {
      const uint64_t v = __builtin_bswap64(items[i].words[w]);
      std::memcpy(bytes + w * 8, &v, 8);
    }
    sink(bytes, items[i].recno);
  }
}

void sortIndirect(CdxKeyList& keys, bool unique, const CdxEntrySorter::Sink& sink)
{
  const size_t kl = static_cast<size_t>(keys.keyLength);
  std::vector<uint32_t> order(keys.size());
  std::iota(order.begin(), order.end(), 0u);
  auto compare = [&](uint32_t a, uint32_t b) { return std::memcmp(keys.key(a), keys.key(b), kl); };
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const int c = compare(a, b);
    return c != 0 ? c < 0 : keys.recnos[a] < keys.recnos[b];
  });
  for (size_t i = 0; i < order.size(); ++i) {
    const uint32_t at = order[i];
    if (i > 0 && compare(at, order[i - 1]) == 0 && (unique || keys.recnos[at] == keys.recnos[order[i - 1]]))
      continue;
    sink(reinterpret_cast<const uint8_t*>(keys.key(at)), keys.recnos[at]);
  }
  release(keys);
}

}  // namespace

void CdxEntrySorter::sort(CdxKeyList& keys, bool unique, const Sink& sink)
{
  switch ((keys.keyLength + 7) / 8) {
  case 1:
    return sortPacked<1>(keys, unique, sink);
  case 2:
    return sortPacked<2>(keys, unique, sink);
  case 3:
    return sortPacked<3>(keys, unique, sink);
  case 4:
    return sortPacked<4>(keys, unique, sink);
  default:
    return sortIndirect(keys, unique, sink);
  }
}
