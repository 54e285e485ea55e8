/*
 * Rebuilds a species table from fixed-width archive files. The header table is first read into a
 * map from reference and table number to a relevé number, and into a set of existing relevés. The
 * reader then goes through each file block by block, and turns each species line into one row per
 * relevé with a cover. The rows go to a table built aside, which replaces the old one only after
 * all files were read and it closed well.
 */
#include "maintenance_jobs/sophy_job.h"

#include <fstream>
#include <map>
#include <set>

#include "platform/table/table_swap.h"
#include "foundation/text/xbase_text.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"

using namespace jobs;

namespace {

// Columns (from 1) of the archive's lines.
constexpr size_t kReferenceColumn = 7, kReferenceWidth = 5;
constexpr size_t kTableColumn = 12, kTableWidth = 3;
constexpr size_t kCountColumn = 15, kCountWidth = 3;
constexpr size_t kSpeciesColumn = 9, kSpeciesWidth = 5;
constexpr size_t kLayerColumn = 15;
constexpr size_t kFirstCoverColumn = 30;
// Both halves of the lookup key are padded to this width, so "12" and "00012" meet as "000012".
constexpr size_t kKeyWidth = 6;

// `from` counts from 1. A line that ends inside the column gives the part it has, and one that
// ends before it gives an empty text.
std::string columns(const std::string& line, size_t from, size_t width)
{
  return line.size() >= from ? line.substr(from - 1, width) : std::string();
}

std::string zeroPadded(const std::string& text)
{
  const std::string t = xbase_text::trim(text);
  return t.size() < kKeyWidth ? std::string(kKeyWidth - t.size(), '0') + t : t;
}

// Such a line, of whatever length, ends a block; a blank line does not.
bool allNines(const std::string& line)
{
  const std::string t = xbase_text::trim(line);
  return !t.empty() && t.find_first_not_of('9') == std::string::npos;
}

// The block being read: its first relevé (0 when the header table lacks it) and its size.
struct Block
{
  long first = 0;
  long count = 0;
};

class ArchiveReader
{
public:
  ArchiveReader(std::map<std::string, long> releves, std::set<long> present, WorkArea& out)
      : m_releves(std::move(releves)), m_present(std::move(present)), m_out(out)
  {
  }

  // Each file starts afresh with a head line expected, so a block never runs on into the next
  // file.
  bool read(const std::string& file, std::string& error)
  {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      error = "Unable to read " + file;
      return false;
    }
    bool head = true;
    Block block;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r')
        line.pop_back();
      if (allNines(line)) {
        head = true;
      } else if (head) {
        block = blockOf(line);
        // The lines up to the next row of nines are species lines. When the head was not found in
        // the header table, `first` is 0 and they are passed over.
        head = false;
      } else if (block.first > 0) {
        species(line, block);
      }
    }
    return true;
  }

private:
  Block blockOf(const std::string& line) const
  {
    // Reference 12 and table 3 look up "000012000003", the same form in which DOSOPHY fills the
    // map.
    const auto found = m_releves.find(zeroPadded(columns(line, kReferenceColumn, kReferenceWidth)) +
                                      zeroPadded(columns(line, kTableColumn, kTableWidth)));
    return {found == m_releves.end() ? 0 : found->second,
            static_cast<long>(xbase_text::val(columns(line, kCountColumn, kCountWidth)))};
  }

  void species(const std::string& line, const Block& block)
  {
    const long number = static_cast<long>(xbase_text::val(columns(line, kSpeciesColumn, kSpeciesWidth)));
    const double layer = xbase_text::val(columns(line, kLayerColumn, 1));
    // Each character from column 30 on is the cover in one relevé, numbered upwards from the
    // block's first. With first 100, count 3 and "+ 2" there, relevé 100 gets "+", 101 nothing and
    // 102 "2". The line's length also ends the loop, as lines may be shorter than the count.
    for (long i = 0; i < block.count && kFirstCoverColumn - 1 + i < line.size(); ++i) {
      const char cover = line[kFirstCoverColumn - 1 + static_cast<size_t>(i)];
      // A count past the relevés the header table has adds nothing for them.
      if (cover == ' ' || !m_present.count(block.first + i))
        continue;
      m_out.appendBlank();
      m_out.putDouble("RELEVE_NR", static_cast<double>(block.first + i));
      m_out.putDouble("SPECIES_NR", static_cast<double>(number));
      m_out.putString("COVER_CODE", std::string(1, cover));
      if (has(m_out, "LAYER"))
        m_out.putDouble("LAYER", layer);
      m_out.commit();
    }
  }

  std::map<std::string, long> m_releves;
  std::set<long> m_present;
  WorkArea& m_out;
};

} // namespace

JobResult DOSOPHY(const JobArguments& args)
{
  if (args.size() < 2)
    return JobResult::failed("Missing database folder or archive files");
  const std::string folder = paths::withSlash(args[0]);
  std::string error;
  // Filled with emplace, which keeps the first entry of a key, so the header table's record order
  // decides which relevé starts a block.
  std::map<std::string, long> releves;
  std::set<long> present;
  {
    auto hab = openTable(paths::resolve(folder + "qdhabita.dbf"), error, true);
    if (!hab)
      return JobResult::failed(error);
    // The first relevé of a reference and table is the block's first.
    for (hab->goTop(); !hab->eof(); hab->skip())
      releves.emplace(zeroPadded(text(*hab, "REFERENCE")) + zeroPadded(text(*hab, "TABLE_NR")), number(*hab, "RELEVE_NR"));
    present = numbersOf(*hab, "RELEVE_NR");
  }
  // The new species table is built aside; the old one stays whole until the swap.
  const std::string table = paths::resolve(folder + "qdabund.dbf");
  const std::string build = beginTableSwap(table);
  bool ok = !build.empty();
  if (ok) {
    // The old table is opened only to copy its structure, and is closed again at the end of this
    // block, before the swap.
    auto abu = openTable(table, error, true);
    ok = abu && abu->copyStructure(build).isOk();
  }
  if (ok) {
    auto out = openTable(build, error);
    ArchiveReader reader(releves, present, *out);
    for (size_t i = 1; ok && i < args.size(); ++i)
      ok = reader.read(args[i], error);
    // Closed explicitly so that a failure to close stops the swap.
    ok = ok && out->close().isOk();
  }
  // The swap is tried only when all went well; in either failure the recovery runs. `error` is
  // still empty when the swap or the structure copy failed, hence the general message.
  if (!ok || !swapInTable(table)) {
    recoverTableSwap(table);
    return JobResult::failed(error.empty() ? "Unable to rebuild " + table : error);
  }
  return JobResult::done("Klaar");
}
