#pragma once
// The toolbar's dictionary combo box as the logic sees it: its items, selection and whether it takes choices.

#include <string>
#include <vector>

class DictionaryCombo
{
public:
  virtual ~DictionaryCombo() = default;
  // Replaces the items; an empty name stands for the default dictionary.
  virtual void setItems(const std::vector<std::string>& names) = 0;
  // Selects the item of `name` (empty: the first item).
  virtual void select(const std::string& name) = 0;
  // Off while a database is open; on again it takes choices only when it
  // holds more than one item.
  virtual void enable(bool on) = 0;
};
