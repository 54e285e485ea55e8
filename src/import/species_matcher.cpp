/*
 * Looks up species by name in the open flora's species list. The constructor switches that list to
 * name order and the destructor puts the earlier order back, so the order is changed for as long
 * as the object lives. The lookups share walk, which seeks a name key and offers each record under
 * it to a callback. If the list or its name order is not available, m_list stays null and every
 * lookup reports no match.
 */
#include "import/species_matcher.h"

#include <algorithm>

#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/spectable.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "species/flora.h"
#include "species/flora_key_functions.h"
#include "species/species_list_table.h"

SpeciesMatcher::SpeciesMatcher()
{
  m_flora = OFLORA();
  WorkArea* list = m_flora ? Workspace::instance().area(m_flora->cAlias) : nullptr;
  if (!list)
    return;
  m_order = list->order();
  if (list->setOrder(kNameOrder).isOk())
    m_list = list;
}

SpeciesMatcher::~SpeciesMatcher()
{
  if (m_list)
    m_list->setOrder(m_order);
}

// `key` must come from nameKey, because the walk ends at the first record whose own key differs.
// Names reach `visit` decoded, in ANSI and upper case. When it returns true the list stays on that
// record; it must not move the list itself.
bool SpeciesMatcher::walk(const std::string& key, const std::function<bool(const std::string&)>& visit)
{
  if (!m_list)
    return false;
  m_list->seek(codepage::ansiToOem(key));
  for (bool found = m_list->found(); found && !m_list->eof(); m_list->skip()) {
    const std::string full = codepage::upper(
        xbase_text::trim(codepage::oemToAnsi(m_flora->DeCode(m_list->getString("ABBREVIAT"), m_list->alias()))));
    if (nameKey(full) != key)
      return false;
    if (visit(full))
      return true;
  }
  return false;
}

// Only `name` chooses the records; `sourceName` is merely compared with them. Both must be in
// upper case to match.
std::optional<MatchedSpecies> SpeciesMatcher::find(const std::string& name, const std::string& sourceName)
{
  if (!m_list || name.empty())
    return std::nullopt;
  const bool hasAuthor = m_flora->flags().lAuthor;
  std::optional<MatchedSpecies> match;
  walk(nameKey(name), [&](const std::string& full) {
    std::string author;
    if (hasAuthor) {
      m_list->getMemo("AUTHOR", author);
      author = codepage::upper(xbase_text::trim(codepage::oemToAnsi(author)));
    }
    const long number = static_cast<long>(m_list->getDouble("SPECIES_NR"));
    for (const std::string& text : {name, sourceName}) {
      if (text == full || (hasAuthor && !author.empty() && text == author))
        match = MatchedSpecies{number, 0};
      // A layer code of two letters after a blank, or in brackets.
      else if (text.size() > 3 && xbase_text::trim(text.substr(0, text.size() - 3)) == full)
        match = MatchedSpecies{number, spectable::layerOfText(text.substr(text.size() - 2))};
      else if (text.size() > 4 && xbase_text::trim(text.substr(0, text.size() - 4)) == full)
        match = MatchedSpecies{number, spectable::layerOfText(text.substr(text.size() - 3, 2))};
      if (match)
        return true;
    }
    return false;
  });
  return match;
}

long SpeciesMatcher::findExact(const std::vector<std::string>& names)
{
  long number = 0;
  // Names with the same key share one walk. A record may equal any of the names, not just the one
  // that gave the key.
  std::vector<std::string> keys;
  for (const std::string& name : names)
    if (!name.empty() && std::find(keys.begin(), keys.end(), nameKey(name)) == keys.end())
      keys.push_back(nameKey(name));
  for (const std::string& key : keys)
    if (walk(key, [&](const std::string& full) {
          if (std::find(names.begin(), names.end(), full) == names.end())
            return false;
          number = static_cast<long>(m_list->getDouble("SPECIES_NR"));
          return true;
        }))
      break;
  return number;
}

// `visit` finds the list on the record in question and returns true to stop there.
bool SpeciesMatcher::visitKey(const std::string& name, const std::function<bool(WorkArea& list)>& visit)
{
  return !name.empty() && walk(nameKey(name), [&](const std::string&) { return visit(*m_list); });
}
