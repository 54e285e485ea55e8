#include "platform/table/work_area.h"

#include <algorithm>

#include "platform/table/dbf_file.h"
#include "platform/table/table_clock.h"
#include "platform/table/tag_set.h"

bool WorkArea::startRun(bool write, const void* owner)
{
  if (!m_dbf || !m_options.shared || m_run.held || !m_tags || (write && (m_options.readOnly || m_bulk)))
    return false;
  // A read run starts with nothing to write; a write run writes the buffer first.
  if (write ? !commit() : m_dirty)
    return false;
  if (!holdRun(write, owner))
    return false;
  for (Relation& r : m_relations)
    runInChild(*r.child);
  return true;
}

// The count is read once the lock is held: a writer that went first may
// have added records and their keys.
TableStatus WorkArea::holdRun(bool write, const void* owner)
{
  if (TableStatus st = write ? m_tags->beginWrite() : m_tags->beginRead(true); !st)
    return st;
  if (TableStatus st = m_dbf->reloadHeader(); !st) {
    write ? (void)m_tags->endWrite(true) : m_tags->endRead();
    return st;
  }
  // Records written in a run of writes go to the file a stretch of
  // neighbours at a time, while the index is marked as behind them.
  if (write)
    m_dbf->gatherWrites(true);
  m_run = {true, write, tableClock()(), owner};
  return {};
}

TableStatus WorkArea::releaseRun(bool handOver)
{
  if (!m_run.held)
    return {};
  TableStatus st;
  if (m_run.write) {
    // The records go to the file before the pages and the mark's end.
    st = commit();
    if (TableStatus written = m_dbf->gatherWrites(false); st)
      st = written;
    if (TableStatus end = m_tags->endWrite(st.isOk(), handOver); st)
      st = end;
  } else {
    m_tags->endRead();
  }
  m_run.held = false;
  return st;
}

// The child of a relation seeks at every move of this area: it reads in a
// run of its own while this area's run lasts.
void WorkArea::runInChild(WorkArea& child)
{
  if (child.startRun(false, m_run.owner))
    m_runChildren.push_back({&child, m_run.owner});
}

void WorkArea::endChildRuns(const void* owner)
{
  std::erase_if(m_runChildren, [owner](const ChildRun& c) {
    if (owner && c.owner != owner)
      return false;
    c.child->endRunOf(c.owner);
    return true;
  });
}

TableStatus WorkArea::endRun()
{
  TableStatus st = releaseRun();
  endChildRuns(nullptr);
  return st;
}

void WorkArea::endRunOf(const void* owner)
{
  if (m_run.held && m_run.owner == owner)
    releaseRun();
  endChildRuns(owner);
}

TableStatus WorkArea::beforeMove()
{
  if (TableStatus st = commit(); !st)
    return st;
  return runTurn();
}

TableStatus WorkArea::runTurn()
{
  if (!m_run.held || tableClock()() - m_run.since < kRunSliceNs)
    return {};
  const bool write = m_run.write;
  const void* owner = m_run.owner;
  TableStatus st = releaseRun(true);
  if (!st)
    return st;
  // Taken again behind the writers that wait; when it cannot be had, the
  // moves lock one by one from here on.
  if (TableStatus again = holdRun(write, owner); !again && again.code() != TableStatus::Locked)
    return again;
  return {};
}

void WorkArea::setRelation(WorkArea& child, AreaKey key)
{
  m_relations.push_back({&child, std::move(key)});
  if (m_run.held)
    runInChild(child);
  afterMove({});
}

void WorkArea::clearRelations()
{
  while (!m_relations.empty())
    clearRelationsTo(*m_relations.back().child);
}

void WorkArea::clearRelationsTo(const WorkArea& child)
{
  std::erase_if(m_relations, [&](const Relation& r) { return r.child == &child; });
  std::erase_if(m_runChildren, [&](const ChildRun& c) {
    if (c.child != &child)
      return false;
    c.child->endRunOf(c.owner);
    return true;
  });
}

WorkArea::RunHolder::RunHolder(WorkArea& area, bool write) : m_area(&area)
{
  m_held = area.startRun(write, this);
  area.m_runHolders.push_back(this);
}

WorkArea::RunHolder::~RunHolder()
{
  if (m_area)
    std::erase(m_area->m_runHolders, this);
}

void WorkArea::forgetRunHolders()
{
  for (RunHolder* holder : m_runHolders)
    holder->m_area = nullptr;
  m_runHolders.clear();
}

WorkArea::ReadRun::ReadRun(WorkArea& area) : RunHolder(area, false) {}

WorkArea::ReadRun::~ReadRun()
{
  // A slice that could not be taken again ended the area's own run
  // already; the runs of relation children end all the same.
  if (m_held && m_area)
    m_area->endRunOf(this);
}

WorkArea::WriteRun::WriteRun(WorkArea& area) : RunHolder(area, true) {}

WorkArea::WriteRun::~WriteRun() { end(); }

TableStatus WorkArea::WriteRun::end()
{
  if (!m_held || !m_area)
    return {};
  m_held = false;
  // A slice that could not be taken again ended the run already; the
  // commits since locked one by one.
  WorkArea& area = *m_area;
  const bool own = area.m_run.held && area.m_run.owner == this;
  TableStatus st = own ? area.releaseRun() : area.commit();
  area.endChildRuns(this);
  return st;
}
