/*
 * Matches typed text against the trimmed, lower-case descriptions of a popup list by a linear
 * scan. m_text and m_lastMatch carry the state between keys: type() extends the text and searches
 * from the top, while space() continues below the last match.
 */
#include "foundation/dictionary/pick_list_search.h"

#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"

PickListSearch::PickListSearch(const PopupList& list)
  : m_list(list)
{
}

int PickListSearch::findFrom(size_t first, const std::string& text) const
{
  for (size_t i = first; i < m_list.size(); ++i) {
    const std::string description = codepage::lower(xbase_text::trim(dict::at(m_list[i], 2).asText()));
    if (description.starts_with(text))
      return static_cast<int>(i);
  }
  return -1;
}

int PickListSearch::type(char c)
{
  const std::string candidate = m_text + codepage::lower(c);
  const int row = findFrom(0, candidate);
  if (row < 0)
    return -1;
  m_text = candidate;
  m_lastMatch = row;
  return row;
}

int PickListSearch::backspace()
{
  // m_lastMatch stays as it is, so a following space() continues from the row the longer text had
  // found.
  if (!m_text.empty())
    m_text.pop_back();
  return -1;
}

int PickListSearch::space()
{
  if (m_text.empty())
    return -1;
  // The search does not wrap: after the last match it gives -1 and m_lastMatch keeps its row.
  const int row = findFrom(static_cast<size_t>(m_lastMatch + 1), m_text);
  if (row >= 0)
    m_lastMatch = row;
  return row;
}

void PickListSearch::reset()
{
  m_text.clear();
  m_lastMatch = -1;
}

std::string PickListSearch::display() const
{
  std::string shown = m_text;
  if (shown.size() < 10)
    shown.append(10 - shown.size(), '.');
  if (!m_text.empty())
    shown += " (Press Space bar to jump to the next matching item)";
  return shown;
}
