#pragma once
// The incremental search of the popup pick list: typed text matched against the start of the descriptions.

#include <string>

#include "foundation/dictionary/dictionary_types.h"

class PickListSearch
{
public:
  // `list` must outlive the search.
  explicit PickListSearch(const PopupList& list);

  // Each returns the row (0-based) to move to, or -1 when the grid stays.
  // A character no description continues is dropped again.
  int type(char c);
  int backspace();
  // The next row after the last match whose description begins with the text.
  int space();
  void reset();

  const std::string& text() const { return m_text; }
  // The search text padded to 10 with dots, with the space-bar hint while not empty.
  std::string display() const;

private:
  int findFrom(size_t first, const std::string& text) const;

  const PopupList& m_list;
  std::string m_text;
  int m_lastMatch = -1;
};
