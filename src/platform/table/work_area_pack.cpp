#include "platform/table/work_area.h"

#include "platform/paths/paths.h"
#include "platform/table/dbf_value.h"
#include "platform/table/fpt_file.h"
#include "platform/table/lock_manager.h"
#include "platform/table/open_mark.h"
#include "platform/table/table_swap.h"
#include "platform/table/tag_set.h"

// Points the memo fields of `record` at copies of their memos in `into`.
TableStatus WorkArea::copyMemos(char* record, FptFile& into) const
{
  std::string text;
  for (const DbfField& f : m_dbf->fields()) {
    if (f.type != 'M')
      continue;
    const uint32_t block = dbfvalue::parseMemoBlock(record + f.offset, f.length);
    if (block == 0)
      continue;
    uint32_t type = 0;
    uint32_t copied = 0;
    if (TableStatus st = m_fpt->readTyped(block, type, text); !st)
      return st;
    if (TableStatus st = into.append(type, text, copied); !st)
      return st;
    dbfvalue::formatMemoBlock(copied, f.length, record + f.offset);
  }
  return {};
}

// The records not deleted, copied into the table `built` (created here) and
// their memos, one after the other, into a memo file beside it.
TableStatus WorkArea::packInto(const std::string& built)
{
  TableStatus st = DbfFile::createLike(*m_dbf, built);
  std::unique_ptr<DbfFile> out;
  if (st)
    out = DbfFile::open(built, false, true, st);
  std::unique_ptr<FptFile> memos;
  if (st && m_fpt) {
    const std::string fpt = paths::replaceExtension(built, ".fpt");
    st = FptFile::createLike(*m_fpt, fpt);
    if (st)
      memos = FptFile::open(fpt, false, true, st);
  }
  std::string rec(size_t(m_dbf->recordLength()), ' ');
  for (uint32_t r = 1; st && r <= m_dbf->recordCount(); ++r) {
    st = m_dbf->readRecord(r, rec.data());
    if (!st || rec[0] == DbfFile::kDeleted)
      continue;
    if (memos)
      st = copyMemos(rec.data(), *memos);
    if (st)
      st = out->appendRecord(rec.data());
  }
  if (st && memos)
    st = memos->finishAppends();
  if (st)
    st = out->flush();
  return st;
}

// The packed table and its memo file are built aside and swapped in for the
// old pair as one step (see table_swap.h): a crash leaves the old pair or the
// new one. The memo file keeps only the memos of the records kept.
TableStatus WorkArea::pack()
{
  if (TableStatus st = needExclusive("pack"); !st)
    return st;
  if (TableStatus st = flush(); !st)
    return st;
  // From the swap until the rebuilt index files land, the old ones are
  // marked as behind the table.
  if (TableStatus st = m_tags->markUnflushed(); !st)
    return st;
  const std::string table = path();
  const std::string memoPath = m_fpt ? m_fpt->path() : std::string();
  const std::string built = beginTableSwap(table);
  if (built.empty())
    return {TableStatus::Io, table + ": cannot start the packed copy beside the table"};
  TableStatus st = packInto(built);
  // The packed files are opened, and the table locked for this handle,
  // before they take the table's names: no other handle gets in between.
  std::unique_ptr<DbfFile> packed;
  std::unique_ptr<LockManager> locks;
  std::unique_ptr<FptFile> memos;
  if (st)
    packed = DbfFile::open(built, false, true, st);
  if (st) {
    locks = std::make_unique<LockManager>(packed->fd(), table);
    st = locks->lockOpen(true);
  }
  if (st && m_fpt)
    memos = FptFile::open(paths::replaceExtension(built, ".fpt"), false, true, st);
  // The memo file carries the open mark that other engines look for, as every memo file we open does.
  if (st && memos && !OpenMark::take(memos->fd(), true))
    st = {TableStatus::InUse, memoPath + ": in use by another program"};
  if (!st) {
    memos.reset();
    locks.reset();
    packed.reset();
    recoverTableSwap(table);
    return st;
  }
  if (!swapInTable(table, -1, SwapIndex::Keep))
    return {TableStatus::Io, table + ": cannot replace the table by its packed copy"};
  packed->movedTo(table);
  if (memos)
    memos->movedTo(memoPath);
  m_dbf = std::move(packed);
  m_locks = std::move(locks);
  m_fpt = std::move(memos);
  st = rebuildTags();
  TableStatus top = goTop();
  return st ? top : st;
}

TableStatus WorkArea::zap()
{
  if (TableStatus st = needExclusive("zap"); !st)
    return st;
  if (TableStatus st = flush(); !st)
    return st;
  TableStatus st = m_tags->markUnflushed();
  if (st)
    st = m_dbf->truncateRecords(0);
  if (st && m_fpt)
    st = m_fpt->clear();
  if (st)
    st = rebuildTags();
  TableStatus top = goTop();
  return st ? top : st;
}
