#include "releves/remarks.h"

#include <vector>

#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"

namespace {

const size_t kHeaderLength = 56;  // the header table's REMARKS field
const size_t kPieceLength = 25;   // a remarks-table row

// The text last read; the header table's path is part of the key, so that a
// relevé of the same number in another database is never served from it.
struct RemarksCache
{
  std::string table;
  long releveNr = -1;
  std::string text;
};
RemarksCache g_cache;

std::string releveKey(long number)
{
  std::string key;
  xbnum::appendFixed(key, static_cast<double>(number), 6, 0);
  return key;
}

// Record numbers of the relevé's rows in index order.
std::vector<uint32_t> rowsOf(WorkArea& rem, long releveNr)
{
  std::vector<uint32_t> rows;
  rem.seek(releveKey(releveNr));
  while (rem.found() && !rem.eof() && static_cast<long>(rem.getDouble("RELEVE_NR")) == releveNr) {
    rows.push_back(rem.recno());
    rem.skip();
  }
  return rows;
}

bool appendPiece(WorkArea& rem, long releveNr, const std::string& piece)
{
  return rem.appendBlank().isOk() && rem.putDouble("RELEVE_NR", releveNr).isOk() &&
         rem.putString("REMARKS", piece).isOk() && rem.commit().isOk();
}

} // namespace

std::string GETREMARKS(bool useCache)
{
  Workspace& ws = Workspace::instance();
  WorkArea* hab = ws.area("hab");
  if (!hab)
    return {};
  const long releveNr = static_cast<long>(hab->getDouble("RELEVE_NR"));
  if (useCache && g_cache.releveNr == releveNr && g_cache.table == hab->path())
    return xbase_text::trimRight(g_cache.text);
  g_cache.table = hab->path();
  g_cache.releveNr = releveNr;
  g_cache.text = hab->getString("REMARKS");
  if (WorkArea* rem = ws.area("rem")) {
    rem->seek(releveKey(releveNr));
    // Pieces are joined untrimmed: blanks at a piece boundary are part of the text.
    while (rem->found() && !rem->eof() && static_cast<long>(rem->getDouble("RELEVE_NR")) == releveNr) {
      g_cache.text += rem->getString("REMARKS");
      rem->skip();
    }
  }
  return xbase_text::trimRight(g_cache.text);
}

bool SAVEREMARKS(long releveNr, const codepage::OemText& stored)
{
  const std::string& text = stored.bytes();
  Workspace& ws = Workspace::instance();
  WorkArea* rem = ws.area("rem");
  if (!rem)
    return false;
  // The stored text changes: the cache no longer matches it.
  g_cache.releveNr = -1;
  WorkArea* previous = ws.current();
  ws.select("rem");
  const bool locked = NETLOCK(2);
  if (locked) {
    std::vector<std::string> pieces;
    for (size_t at = kHeaderLength; at < text.size(); at += kPieceLength)
      pieces.push_back(text.substr(at, kPieceLength));
    const std::vector<uint32_t> rows = rowsOf(*rem, releveNr);
    // Existing rows are reused in their order; the rest are blanked and deleted.
    for (size_t k = 0; k < rows.size(); ++k) {
      rem->goTo(rows[k]);
      if (k < pieces.size()) {
        rem->putString("REMARKS", pieces[k]);
      } else {
        if (!pieces.empty())
          rem->putString("REMARKS", "");
        rem->deleteRecord();
      }
      rem->commit();
    }
    for (size_t k = rows.size(); k < pieces.size(); ++k)
      appendPiece(*rem, releveNr, pieces[k]);
    rem->commit();
    rem->unlock();
  }
  if (previous)
    ws.select(previous->alias());
  return locked;
}

void clearRemarksCache() { g_cache = RemarksCache(); }
