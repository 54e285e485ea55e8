#pragma once
// The state of one query run, shared by the files that carry it out.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/tables/area_context.h"
#include "foundation/dictionary/dictionary_types.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/text/xbase_text.h"
#include "platform/xbase/xb_expression.h"
#include "platform/xbase/xb_number_format.h"
#include "platform/xbase/xb_variables.h"
#include "releves/query.h"

namespace query_run {

// Cover limits that let every cover pass.
constexpr double kLowestCover = 0;
constexpr double kHighestCover = 24000;

inline std::string numberKey(double value, int width)
{
  std::string key;
  xbnum::appendFixed(key, value, width, 0);
  return key;
}

struct SpeciesKey
{
  std::string key;  // five-character number, the layer digit when a layer is given
  double lowest = kLowestCover;
  double highest = kHighestCover;
};

SpeciesKey keyOf(const QuerySpecies& s);

// A row of the work list: how many of the species a relevé holds, and which species made the row.
struct WorkRow
{
  std::string species;
  long number = 0;
};

inline XbValue arrayOf(const std::vector<XbValue>& values)
{
  return XbValue::array(std::make_shared<XbArray>(values));
}

inline bool alwaysTrue(const std::string& condition) { return xbase_text::trim(condition).empty(); }

// A popup list whose rows carry embargo marks (a logical last column) and
// the block that matches a header record to one of its codes.
struct EmbargoList
{
  const PopupList* rows = nullptr;
  const char* block = "";
};
// The authors' and the projects' lists, as the header dictionary gives them
// to AUTHOR and PROJECT, that carry embargo marks.
std::vector<EmbargoList> embargoLists();

// Evaluates a compiled condition; a run-time error ends the run with the alert.
bool holds(const XbExpression& e, bool all, bool& failed);

} // namespace query_run

struct QUERY::Run
{
  QueryStatus* status = nullptr;
  std::vector<XbValue> habLists, abuLists;
  std::vector<std::string> habBlocks, abuBlocks;
  std::string habCondition, abuCondition;
  XbVariables variables;
  std::unique_ptr<AreaContext> habContext, abuContext;
  XbExpression habExpression, abuExpression;
  bool habAll = true, abuAll = true;
  std::vector<query_run::SpeciesKey> andOr, andNot;
  bool shortcut = false;
  bool failed = false;
  std::map<long, query_run::WorkRow> work;
  std::set<long> visited;  // relevés seen for the species being visited
  long total = 0;
  bool cancelled = false;

  bool stopped() const { return cancelled; }
  // Ends the run as stopped by the user; returns false for the callers to pass on.
  bool markStopped()
  {
    cancelled = true;
    return false;
  }
};
