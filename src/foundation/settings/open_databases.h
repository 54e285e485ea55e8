#pragma once
// The list of open databases: hands out copies of its entries, never references into itself.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <utility>
#include <vector>

#include "foundation/tables/db_entry.h"

// Closing a database empties this list, and almost every command can close
// databases (a reopen, an exclusive open, the end of a browse). So the list
// gives out no reference or pointer to an entry: front(), at() and walking
// it yield copies, which stay valid whatever closes afterwards. A change of
// an entry goes through set() or change().
class OpenDatabases
{
public:
  // Walks the list by position, yielding copies; an entry removed while the
  // walk runs ends it rather than reading past the list.
  class const_iterator
  {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = DbEntry;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = const DbEntry;

    const_iterator() = default;
    const DbEntry operator*() const { return m_list->at(m_position); }
    const_iterator& operator++()
    {
      ++m_position;
      return *this;
    }
    const_iterator operator++(int)
    {
      const_iterator before = *this;
      ++m_position;
      return before;
    }
    // Any iterator at or past the list's current end equals end().
    bool operator==(const const_iterator& other) const
    {
      return atEnd() == other.atEnd() && (atEnd() || m_position == other.m_position);
    }

  private:
    friend class OpenDatabases;
    const_iterator(const OpenDatabases* list, size_t position) : m_list(list), m_position(position) {}
    bool atEnd() const { return !m_list || m_position >= m_list->size(); }

    const OpenDatabases* m_list = nullptr;
    size_t m_position = 0;
  };

  OpenDatabases() = default;
  OpenDatabases(std::initializer_list<DbEntry> entries) : m_entries(entries) {}
  OpenDatabases(std::vector<DbEntry> entries) : m_entries(std::move(entries)) {}
  OpenDatabases& operator=(std::initializer_list<DbEntry> entries);
  OpenDatabases& operator=(std::vector<DbEntry> entries);
  // A copy of the whole list, to keep and put back (saved open state).
  operator std::vector<DbEntry>() const { return m_entries; }

  size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  // Copies; out-of-range positions throw std::out_of_range.
  const DbEntry front() const { return at(0); }
  const DbEntry at(size_t position) const { return m_entries.at(position); }
  const DbEntry operator[](size_t position) const { return at(position); }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  void push_back(DbEntry entry) { m_entries.push_back(std::move(entry)); }
  void clear() { m_entries.clear(); }
  void resize(size_t count) { m_entries.resize(count); }
  void set(size_t position, DbEntry entry) { m_entries.at(position) = std::move(entry); }
  // Runs `edit` on the entry at `position` in place; `edit` must not open or
  // close databases.
  void change(size_t position, const std::function<void(DbEntry&)>& edit) { edit(m_entries.at(position)); }

private:
  std::vector<DbEntry> m_entries;
};
