#pragma once
// SpeciesMatcher: finds a species of the current list by a name typed outside the program, with a layer written after it.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class FLORA;
class WorkArea;

// A species of the list and the layer its name carried (0 when none).
struct MatchedSpecies
{
  long number = 0;
  int layer = 0;
};

class SpeciesMatcher
{
public:
  // Over the current species list of the run; puts it on its name-key order
  // until the matcher ends.
  SpeciesMatcher();
  ~SpeciesMatcher();
  SpeciesMatcher(const SpeciesMatcher&) = delete;
  SpeciesMatcher& operator=(const SpeciesMatcher&) = delete;

  bool ready() const { return m_list != nullptr; }
  // The first entry among those of the name's six-letter key whose name (or
  // author text) equals one of the two upper-case names, or does so without
  // a trailing layer code ("HL", "(S1)").
  std::optional<MatchedSpecies> find(const std::string& name, const std::string& sourceName);
  // The number of the first entry, among those of the six-letter keys of the
  // names, whose upper-case name equals one of them; 0 when none does.
  long findExact(const std::vector<std::string>& names);
  // Calls `visit` standing on each entry of the six-letter key of `name`,
  // until it returns true; whether one did.
  bool visitKey(const std::string& name, const std::function<bool(WorkArea& list)>& visit);

private:
  // Calls `visit` with the upper-case name of every entry of `key` (standing
  // on it) until it returns true; whether one did.
  bool walk(const std::string& key, const std::function<bool(const std::string&)>& visit);

  FLORA* m_flora = nullptr;
  WorkArea* m_list = nullptr;
  std::string m_order;
};
