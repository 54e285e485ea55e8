#include "platform/table/cdx_entry_sorter.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <utility>

#include "platform/table/parallel_work.h"

namespace {

// Lists shorter than this sort on the calling thread alone.
constexpr size_t kParallelEntries = size_t{1} << 16;
// Items one piece of work on a thread takes at least.
constexpr size_t kPieceItems = size_t{1} << 15;

template <class T>
CdxBlock<T> hugeVector(size_t count)
{
  CdxBlock<T> v;
  v.reserve(count);
  CdxEntrySorter::adviseHugePages(v.data(), count * sizeof(T));
  v.resize(count);
  return v;
}

// Pieces [0, count) is cut into for work on several threads: always the
// same ones for the same count.
size_t piecesFor(size_t count) { return std::clamp<size_t>(count / kPieceItems, 1, ParallelWork::threads() * 4); }

template <class F>
void forRanges(size_t count, F range)
{
  const size_t pieces = piecesFor(count);
  ParallelWork::run(pieces, [&](size_t p) { range(count * p / pieces, count * (p + 1) / pieces); });
}

// Whether record numbers ascend through the list, as a scan gives them:
// then none stands twice, and no (key, record number) pair can repeat.
bool recnosAscend(const CdxKeyList& keys)
{
  for (size_t i = 1; i < keys.size(); ++i)
    if (keys.recnos[i] <= keys.recnos[i - 1])
      return false;
  return true;
}

// Writes entries that come in index order into a fresh list, a repeated
// (key, record number) pair once (none repeats when `distinct`). `source`
// tells of item i its record number, whether its key is that of item i - 1,
// and writes its key; it may ask for item i's memory ahead of its use.
template <class Source>
CdxKeyList emitOrdered(size_t count, size_t length, const Source& source, bool distinct)
{
  auto keep = [&](size_t i) { return distinct || i == 0 || source.recno(i) != source.recno(i - 1) || !source.sameKey(i); };
  const size_t pieces = piecesFor(count);
  auto from = [&](size_t p) { return count * p / pieces; };
  std::vector<size_t> kept(pieces + 1, 0);
  ParallelWork::run(pieces, [&](size_t p) {
    if (distinct) {
      kept[p + 1] = from(p + 1) - from(p);
      return;
    }
    for (size_t i = from(p); i < from(p + 1); ++i)
      kept[p + 1] += keep(i) ? 1 : 0;
  });
  std::partial_sum(kept.begin(), kept.end(), kept.begin());
  CdxKeyList out(static_cast<int>(length));
  out.bytes = hugeVector<char>(kept[pieces] * length);
  out.recnos = hugeVector<uint32_t>(kept[pieces]);
  constexpr size_t kAhead = 16;
  ParallelWork::run(pieces, [&](size_t p) {
    size_t at = kept[p];
    for (size_t i = from(p); i < from(p + 1); ++i) {
      if (i + kAhead < from(p + 1))
        source.prefetch(i + kAhead);
      if (!keep(i))
        continue;
      source.writeKey(i, out.bytes.data() + at * length);
      out.recnos[at++] = source.recno(i);
    }
  });
  out.ordered = true;
  return out;
}

// Sorts distinct items on several threads: splitters drawn from an even
// sample cut the items into buckets that follow one another in order, and
// each bucket is sorted on its own by `sortBucket(first, last)`. Entries
// are distinct (they differ in record number at least), so the buckets come
// out about even however many keys repeat.
template <class T, class Less, class SortBucket>
void sampleSort(CdxBlock<T>& items, Less less, SortBucket sortBucket)
{
  const size_t n = items.size();
  const size_t buckets = ParallelWork::threads() * 4;
  if (n < kParallelEntries || ParallelWork::threads() < 2) {
    sortBucket(items.data(), items.data() + n);
    return;
  }
  constexpr size_t kOversample = 32;
  std::vector<T> sample;
  for (size_t k = 0; k < buckets * kOversample; ++k)
    sample.push_back(items[k * n / (buckets * kOversample)]);
  std::sort(sample.begin(), sample.end(), less);
  std::vector<T> splitters;
  for (size_t b = 1; b < buckets; ++b)
    splitters.push_back(sample[b * kOversample]);
  // Each piece counts its items per bucket, then moves them to their place:
  // bucket by bucket, piece by piece within a bucket, so the move is stable.
  const size_t pieces = buckets;
  auto from = [&](size_t p) { return n * p / pieces; };
  std::vector<uint8_t> bucketOf(n);
  std::vector<std::vector<size_t>> places(pieces, std::vector<size_t>(buckets, 0));
  ParallelWork::run(pieces, [&](size_t p) {
    for (size_t i = from(p); i < from(p + 1); ++i) {
      const auto b = static_cast<size_t>(std::upper_bound(splitters.begin(), splitters.end(), items[i], less) - splitters.begin());
      bucketOf[i] = static_cast<uint8_t>(b);
      ++places[p][b];
    }
  });
  std::vector<size_t> bucketStart(buckets + 1, n);
  size_t at = 0;
  for (size_t b = 0; b < buckets; ++b) {
    bucketStart[b] = at;
    for (size_t p = 0; p < pieces; ++p)
      at += std::exchange(places[p][b], at);
  }
  {
    CdxBlock<T> moved = hugeVector<T>(n);
    ParallelWork::run(pieces, [&](size_t p) {
      for (size_t i = from(p); i < from(p + 1); ++i)
        moved[places[p][bucketOf[i]]++] = items[i];
    });
    items.swap(moved);
  }
  ParallelWork::run(buckets, [&](size_t b) { sortBucket(items.data() + bucketStart[b], items.data() + bucketStart[b + 1]); });
}

// Keys up to 48 bytes sort as big-endian 64-bit words held next to the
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
bool radixSort(Packed<W>* items, size_t count)
{
  constexpr size_t kDigits = 4 + 8 * W;
  constexpr size_t kMaxPasses = 8;
  std::vector<std::array<size_t, 256>> counts(kDigits);
  for (auto& c : counts)
    c.fill(0);
  bool recnosAscend = true;
  for (size_t i = 0; i < count; ++i) {
    for (size_t d = 0; d < kDigits; ++d)
      ++counts[d][digitOf(items[i], d)];
    if (i > 0 && items[i].recno <= items[i - 1].recno)
      recnosAscend = false;
  }
  std::vector<size_t> passes;
  for (size_t d = recnosAscend ? 4 : 0; d < kDigits; ++d)
    if (std::count(counts[d].begin(), counts[d].end(), count) == 0)
      passes.push_back(d);
  if (passes.size() > kMaxPasses)
    return false;
  std::vector<Packed<W>> other(count);
  Packed<W>* in = items;
  Packed<W>* out = other.data();
  for (size_t d : passes) {
    size_t start = 0;
    for (size_t& c : counts[d])
      start += std::exchange(c, start);
    for (size_t i = 0; i < count; ++i)
      out[counts[d][digitOf(in[i], d)]++] = in[i];
    std::swap(in, out);
  }
  if (in != items)
    std::copy(in, in + count, items);
  return true;
}

// The byte positions where keys differ, as runs. Positions where every key
// holds the first key's byte cannot change the order: they are left out of
// the sort and put back from that key, so long keys with a blank middle
// (a name field padded before a number) sort as short ones.
class Varying
{
public:
  explicit Varying(const CdxKeyList& keys) : m_length(static_cast<size_t>(keys.keyLength))
  {
    m_model.assign(keys.key(0), keys.key(0) + m_length);
    // Keys are read in words at 0, 8, 16 ... and one that ends at the key's
    // end, which together cover every byte; shorter keys byte by byte.
    std::vector<size_t> at;
    for (size_t o = 0; o + 8 <= m_length; o += 8)
      at.push_back(o);
    if (m_length >= 8 && m_length % 8 != 0)
      at.push_back(m_length - 8);
    std::vector<uint64_t> first(at.size());
    for (size_t w = 0; w < at.size(); ++w)
      std::memcpy(&first[w], m_model.data() + at[w], 8);
    std::vector<std::vector<uint8_t>> diffs(piecesFor(keys.size()), std::vector<uint8_t>(m_length, 0));
    ParallelWork::run(diffs.size(), [&](size_t p) {
      std::vector<uint64_t> words(at.size(), 0);
      std::vector<uint8_t>& diff = diffs[p];
      for (size_t i = keys.size() * p / diffs.size(); i < keys.size() * (p + 1) / diffs.size(); ++i) {
        const char* k = keys.key(i);
        if (at.empty()) {
          for (size_t b = 0; b < m_length; ++b)
            diff[b] |= static_cast<uint8_t>(k[b] ^ m_model[b]);
          continue;
        }
        for (size_t w = 0; w < at.size(); ++w) {
          uint64_t v;
          std::memcpy(&v, k + at[w], 8);
          words[w] |= v ^ first[w];
        }
      }
      for (size_t w = 0; w < at.size(); ++w)
        for (size_t b = 0; b < 8; ++b)
          diff[at[w] + b] |= static_cast<uint8_t>(words[w] >> (8 * b));
    });
    for (size_t p = 0; p < m_length; ++p) {
      for (size_t d = 1; d < diffs.size(); ++d)
        diffs[0][p] |= diffs[d][p];
      if (diffs[0][p] == 0)
        continue;
      if (!m_runs.empty() && m_runs.back().first + m_runs.back().second == p)
        ++m_runs.back().second;
      else
        m_runs.emplace_back(p, 1);
      ++m_bytes;
    }
  }

  size_t bytes() const { return m_bytes; }
  void pack(const char* key, uint8_t* out) const
  {
    for (const auto& [start, length] : m_runs) {
      std::memcpy(out, key + start, length);
      out += length;
    }
  }
  void unpack(const uint8_t* packed, char* out) const
  {
    std::memcpy(out, m_model.data(), m_length);
    for (const auto& [start, length] : m_runs) {
      std::memcpy(out + start, packed, length);
      packed += length;
    }
  }

private:
  size_t m_length;
  size_t m_bytes = 0;
  std::vector<char> m_model;
  std::vector<std::pair<size_t, size_t>> m_runs;
};

// Sorts items whose words before `depth` are all equal: a three-way split
// on one word at a time, so that long runs of equal leading words (names
// that start alike) are never compared again, word by word.
template <size_t W>
void sortFrom(Packed<W>* items, ptrdiff_t count, size_t depth)
{
  while (count > 24) {
    if (depth == W) {
      std::sort(items, items + count, [](const Packed<W>& a, const Packed<W>& b) { return a.recno < b.recno; });
      return;
    }
    uint64_t a = items[0].words[depth];
    uint64_t b = items[count / 2].words[depth];
    uint64_t c = items[count - 1].words[depth];
    const uint64_t pivot = std::max(std::min(a, b), std::min(std::max(a, b), c));
    ptrdiff_t lt = 0;
    ptrdiff_t i = 0;
    ptrdiff_t gt = count;
    while (i < gt) {
      const uint64_t v = items[i].words[depth];
      if (v < pivot)
        std::swap(items[lt++], items[i++]);
      else if (v > pivot)
        std::swap(items[i], items[--gt]);
      else
        ++i;
    }
    sortFrom(items + lt, gt - lt, depth + 1);
    // The smaller side goes down a level, the larger one round the loop, so
    // the stack stays within a few levels per word.
    if (lt < count - gt) {
      sortFrom(items, lt, depth);
      items += gt;
      count -= gt;
    } else {
      sortFrom(items + gt, count - gt, depth);
      count = lt;
    }
  }
  std::sort(items, items + count);
}

template <size_t W>
struct PackedSource
{
  const CdxBlock<Packed<W>>& items;
  const Varying& varying;

  uint32_t recno(size_t i) const { return items[i].recno; }
  void prefetch(size_t) const {}
  bool sameKey(size_t i) const { return items[i].sameKey(items[i - 1]); }
  void writeKey(size_t i, char* out) const
  {
    uint8_t bytes[W * 8];
    for (size_t w = 0; w < W; ++w) {
      const uint64_t v = __builtin_bswap64(items[i].words[w]);
      std::memcpy(bytes + w * 8, &v, 8);
    }
    varying.unpack(bytes, out);
  }
};

template <size_t W>
void orderPacked(CdxKeyList& keys, const Varying& varying)
{
  CdxBlock<Packed<W>> items = hugeVector<Packed<W>>(keys.size());
  forRanges(items.size(), [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      uint8_t bytes[W * 8] = {};
      varying.pack(keys.key(i), bytes);
      for (size_t w = 0; w < W; ++w) {
        uint64_t v;
        std::memcpy(&v, bytes + w * 8, 8);
        items[i].words[w] = __builtin_bswap64(v);
      }
      items[i].recno = keys.recnos[i];
    }
  });
  const size_t length = static_cast<size_t>(keys.keyLength);
  keys.release();
  sampleSort(items, std::less<Packed<W>>(), [](Packed<W>* first, Packed<W>* last) {
    bool sorted = false;
    if constexpr (W == 1)
      sorted = radixSort(first, static_cast<size_t>(last - first));
    if (!sorted)
      sortFrom(first, last - first, 0);
  });
  keys = emitOrdered(items.size(), length, PackedSource<W>{items, varying}, false);
}

// Long keys sort word by word: entries carry the eight key bytes of the
// current depth beside their place, so comparisons stay in one contiguous
// block; only runs that tie on a word go one word deeper, and the record
// number decides the runs that tie on the whole key.
struct WordSlot
{
  uint64_t word;
  uint32_t at;
};

class WordSort
{
public:
  explicit WordSort(const CdxKeyList& keys)
      : m_keys(keys), m_length(static_cast<size_t>(keys.keyLength)), m_words((m_length + 7) / 8)
  {
  }

  CdxBlock<WordSlot> run() const
  {
    CdxBlock<WordSlot> slots = hugeVector<WordSlot>(m_keys.size());
    for (size_t i = 0; i < slots.size(); ++i)
      slots[i].at = static_cast<uint32_t>(i);
    auto less = [this](const WordSlot& a, const WordSlot& b) {
      const int c = std::memcmp(m_keys.key(a.at), m_keys.key(b.at), m_length);
      return c != 0 ? c < 0 : m_keys.recnos[a.at] < m_keys.recnos[b.at];
    };
    sampleSort(slots, less, [this](WordSlot* first, WordSlot* last) { sortRange(first, last, 0); });
    return slots;
  }

private:
  uint64_t wordOf(uint32_t at, size_t depth) const
  {
    const char* key = m_keys.key(at) + depth * 8;
    const size_t n = std::min<size_t>(8, m_length - depth * 8);
    uint64_t v = 0;
    std::memcpy(&v, key, n);
    return __builtin_bswap64(v);
  }

  void sortRange(WordSlot* first, WordSlot* last, size_t depth) const
  {
    constexpr ptrdiff_t kAhead = 16;
    const ptrdiff_t n = last - first;
    for (ptrdiff_t i = 0; i < n; ++i) {
      if (i + kAhead < n)
        __builtin_prefetch(m_keys.key(first[i + kAhead].at) + depth * 8);
      first[i].word = wordOf(first[i].at, depth);
    }
    std::sort(first, last, [](const WordSlot& a, const WordSlot& b) { return a.word < b.word; });
    for (WordSlot* run = first; run != last;) {
      WordSlot* end = run + 1;
      while (end != last && end->word == run->word)
        ++end;
      if (end - run > 1) {
        if (depth + 1 < m_words)
          sortRange(run, end, depth + 1);
        else
          std::sort(run, end, [&](const WordSlot& a, const WordSlot& b) {
            return m_keys.recnos[a.at] < m_keys.recnos[b.at];
          });
      }
      run = end;
    }
  }

  const CdxKeyList& m_keys;
  size_t m_length;
  size_t m_words;
};

// Entries given by their place in a list, in index order.
struct PlacedSource
{
  const CdxKeyList& keys;
  const CdxBlock<uint32_t>& places;

  uint32_t recno(size_t i) const { return keys.recnos[places[i]]; }
  void prefetch(size_t i) const
  {
    __builtin_prefetch(keys.key(places[i]));
    __builtin_prefetch(&keys.recnos[places[i]]);
  }
  bool sameKey(size_t i) const
  {
    return std::memcmp(keys.key(places[i]), keys.key(places[i - 1]), static_cast<size_t>(keys.keyLength)) == 0;
  }
  void writeKey(size_t i, char* out) const
  {
    std::memcpy(out, keys.key(places[i]), static_cast<size_t>(keys.keyLength));
  }
};

void orderIndirect(CdxKeyList& keys)
{
  CdxBlock<uint32_t> places;
  {
    const CdxBlock<WordSlot> slots = WordSort(keys).run();
    places = hugeVector<uint32_t>(slots.size());
    for (size_t i = 0; i < slots.size(); ++i)
      places[i] = slots[i].at;
  }
  CdxKeyList out =
      emitOrdered(places.size(), static_cast<size_t>(keys.keyLength), PlacedSource{keys, places}, recnosAscend(keys));
  keys = std::move(out);
}

// Keys whose byte positions each take few values (digits, codes) map to
// order-preserving codes: every position that varies is a digit in a mixed
// radix of the values it takes. A code with the entry's place in the list
// below it fits one 64-bit word, sorted by a few byte passes. Places follow
// record numbers only when those ascend in the list, as a scan gives them.
class CodeSort
{
public:
  static constexpr size_t kMinEntries = 1024;
  static constexpr size_t kMaxKeyLength = 32;

  explicit CodeSort(const CdxKeyList& keys) : m_keys(keys), m_length(static_cast<size_t>(keys.keyLength)) {}

  // The places of the entries in index order; false when the keys do not suit.
  bool run(CdxBlock<uint32_t>& places)
  {
    const size_t n = m_keys.size();
    if (n < kMinEntries || m_length > kMaxKeyLength || !recnosAscend(m_keys) || !buildWeights())
      return false;
    CdxBlock<uint64_t> items = hugeVector<uint64_t>(n);
    forRanges(n, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i)
        items[i] = (codeOf(m_keys.key(i)) << m_placeBits) | i;
    });
    sortByCode(items);
    const uint64_t placeMask = (uint64_t{1} << m_placeBits) - 1;
    places = hugeVector<uint32_t>(n);
    forRanges(n, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i)
        places[i] = static_cast<uint32_t>(items[i] & placeMask);
    });
    return true;
  }

private:
  // The weight of each value at each position; false when codes and places
  // do not fit together in 64 bits.
  bool buildWeights()
  {
    using Seen = std::vector<std::array<bool, 256>>;
    std::vector<Seen> seenBy(piecesFor(m_keys.size()), Seen(m_length));
    ParallelWork::run(seenBy.size(), [&](size_t piece) {
      Seen& seen = seenBy[piece];
      for (auto& s : seen)
        s.fill(false);
      for (size_t i = m_keys.size() * piece / seenBy.size(); i < m_keys.size() * (piece + 1) / seenBy.size(); ++i) {
        const auto* k = reinterpret_cast<const uint8_t*>(m_keys.key(i));
        for (size_t p = 0; p < m_length; ++p)
          seen[p][k[p]] = true;
      }
    });
    Seen& seen = seenBy[0];
    for (size_t piece = 1; piece < seenBy.size(); ++piece)
      for (size_t p = 0; p < m_length; ++p)
        for (size_t b = 0; b < 256; ++b)
          seen[p][b] = seen[p][b] || seenBy[piece][p][b];
    m_placeBits = 0;
    while ((uint64_t{1} << m_placeBits) < m_keys.size())
      ++m_placeBits;
    const unsigned __int128 limit = (unsigned __int128)1 << (64 - m_placeBits);
    unsigned __int128 weight = 1;
    m_weights.assign(m_length, {});
    for (size_t p = m_length; p-- > 0;) {
      uint64_t rank = 0;
      for (size_t b = 0; b < 256; ++b) {
        m_weights[p][b] = static_cast<uint64_t>(rank * weight);
        rank += seen[p][b] ? 1 : 0;
      }
      weight *= rank;
      if (weight > limit)
        return false;
    }
    m_codeBits = 0;
    while (m_codeBits < 64 && ((unsigned __int128)1 << m_codeBits) < weight)
      ++m_codeBits;
    return true;
  }

  uint64_t codeOf(const char* key) const
  {
    const auto* k = reinterpret_cast<const uint8_t*>(key);
    uint64_t code = 0;
    for (size_t p = 0; p < m_length; ++p)
      code += m_weights[p][k[p]];
    return code;
  }

  // Stable byte passes over the code bits only: the places below them are
  // already in order.
  void sortByCode(CdxBlock<uint64_t>& items) const
  {
    CdxBlock<uint64_t> other = hugeVector<uint64_t>(items.size());
    for (int shift = m_placeBits; shift < m_placeBits + m_codeBits; shift += 8) {
      std::array<size_t, 256> counts{};
      for (uint64_t item : items)
        ++counts[(item >> shift) & 0xFF];
      if (std::count(counts.begin(), counts.end(), items.size()) != 0)
        continue;
      size_t start = 0;
      for (size_t& c : counts)
        start += std::exchange(c, start);
      for (uint64_t item : items)
        other[counts[(item >> shift) & 0xFF]++] = item;
      items.swap(other);
    }
  }

  const CdxKeyList& m_keys;
  size_t m_length;
  int m_placeBits = 0;
  int m_codeBits = 0;
  std::vector<std::array<uint64_t, 256>> m_weights;
};

}  // namespace

constexpr uintptr_t kHugePage = uintptr_t{1} << 21;

void CdxEntrySorter::adviseHugePages(const void* data, size_t bytes)
{
  const auto from = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const auto to = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHugePage - 1);
  if (to > from)
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void CdxEntrySorter::order(CdxKeyList& keys)
{
  if (keys.ordered)
    return;
  if (keys.size() == 0) {
    keys.release();
    keys.ordered = true;
    return;
  }
  CdxBlock<uint32_t> places;
  if (CodeSort(keys).run(places)) {
    // Codes are only taken when record numbers ascend in the list.
    keys = emitOrdered(places.size(), static_cast<size_t>(keys.keyLength), PlacedSource{keys, places}, true);
    return;
  }
  const Varying varying(keys);
  switch (std::max<size_t>(1, (varying.bytes() + 7) / 8)) {
  case 1:
    return orderPacked<1>(keys, varying);
  case 2:
    return orderPacked<2>(keys, varying);
  case 3:
    return orderPacked<3>(keys, varying);
  case 4:
    return orderPacked<4>(keys, varying);
  case 5:
    return orderPacked<5>(keys, varying);
  case 6:
    return orderPacked<6>(keys, varying);
  default:
    return orderIndirect(keys);
  }
}
