#pragma once
// QUERY: the query builder's criteria on header fields, species fields and species, their run into the selection and their files.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/dictionary/dictionary_types.h"
#include "platform/xbase/xb_value.h"

class TCOVER;
class WorkArea;
namespace query_run {
struct SpeciesKey;
}

// One species row of the "And/Or" or "And Not" list, as the species picker gives it.
struct QuerySpecies
{
  long number = 0;
  int layer = 0;           // 0: any layer
  std::string minCover;    // text of at most 5; empty: no lower limit
  std::string maxCover;    // empty: no upper limit
  std::string name;        // with its layer suffix
  std::string suffix;
  bool obligatory = false;
  long validNumber = 0;
  bool related = false;

  // The positional row of the picker and the query file, and back; a row of
  // another shape gives false.
  XbValue toRow() const;
  static bool fromRow(const XbValue& row, QuerySpecies& out);
};

// What a run shows while it goes: the status dialog, or nothing in tests.
class QueryStatus
{
public:
  virtual ~QueryStatus() = default;
  virtual void database(const std::string& name) = 0;   // in capitals
  virtual void total(long searched) = 0;
  virtual void selected(long added) = 0;
  virtual void embargo(bool on) = 0;
  // Lets the user's Cancel come through; true once it was pressed.
  virtual bool cancelled() = 0;
};

// A field offered for criteria: its name, caption, type and width, and
// whether it is the remarks field or has a popup list.
struct QueryField
{
  std::string name;
  std::string caption;
  char type = 'C';
  int length = 0;
  int decimals = 0;
  std::string picture{};
  bool remarks = false;
  int popupList = 0;
  int dictPosition = 0;  // 1-based position in the dictionary group
  int group = 1;         // 1 header, 2 species table
};

class QUERY
{
public:
  enum class Operator { And = 1, Or = 2, AndNot = 3 };
  enum class OldSelection { Delete = 1, Restrict = 2, Extend = 3 };
  static constexpr int kHeader = 1;
  static constexpr int kSpecies = 2;

  QUERY();
  // Runs the builder dialog when the GUI installed one; returns the object.
  QUERY& New();

  // The fields criteria may name: header fields, or the species-table fields
  // after the core ones.
  static std::vector<QueryField> Fields(int group);
  // Runs the validation block the dictionary gives a header field on a value
  // typed for a range or list (ANSI), as the editor's single-field check does:
  // the value comes back as the validator leaves it (a code padded with
  // zeros). False when it is refused; the validator has said why.
  static bool ValidateValue(const QueryField& field, std::string& value);

  // Adds a criterion on field `field` of `group` (index into Fields) with a
  // range {low, high} (ANSI, as typed) or a list (OEM, as the list dialog
  // returns it). False when the criterion cannot be made (a list of a long
  // species field).
  bool Condition(int field, Operator op, const std::vector<std::string>* range,
                 const std::vector<std::string>* list, int group);
  // Goes back to the condition before the last criterion of `group`.
  bool Undo(int group);
  // The criteria texts as shown: built from typed values, the user may edit them.
  std::string& condition(int group) { return group == kHeader ? cHabCondition : cAbuCondition; }

  // The picker's rows for "And/Or": obligatory count and preset match count follow.
  void SetAndOr(std::vector<QuerySpecies> rows);
  long nonObligatory() const { return static_cast<long>(aAndOr.size()) - nFixed; }
  bool HasCriteria() const;

  // Runs the query into the selected-relevé set. False when it ended on an
  // error or was stopped; errors were told through the Ui.
  bool Execute(QueryStatus* status);
  // One hit: false when the run is to stop.
  bool Count(long releveNr, QueryStatus* status);
  // Adds the exclusion of embargoed authors and projects to the header condition.
  void Embargo();
  // The exclusion criterion, its lists and blocks appended to `lists` and
  // `blocks`; empty when no list carries embargo marks.
  static std::string EmbargoExclusion(std::vector<XbValue>& lists, std::vector<std::string>& blocks);
  // Whether the relevé's cover code lies within the limits on its cover scale.
  bool CoverOke(long releveNr, const std::string& coverCode, double lowest, double highest);

  // Writes the criteria to `file` (empty: the user picks one). False when nothing was written.
  bool Save(const std::string& file = {});
  // Reads criteria from `file` (empty: the user picks one); a file of another
  // shape is refused with "This is not a correct file".
  bool Restore(const std::string& file = {});
  // The values a list file gives: a .dbf's first field, else each non-empty
  // line up to its first tab; values already in `list` are skipped.
  static void LoadFile(const std::string& file, std::vector<std::string>& list);

  // Whether the embargo check box may be used: a popup list of authors or
  // projects carries embargo marks and the filter is not forced on the user.
  static bool EmbargoOffered();
  static bool EmbargoForced();

  std::vector<QuerySpecies> aAndOr;
  std::vector<QuerySpecies> aAndNot;
  std::vector<std::string> aHabHistory;
  std::string cHabCondition;
  std::vector<XbValue> aHabCondition;  // each an array of values
  std::vector<std::string> aHabBlock;
  std::vector<std::string> aAbuHistory;
  std::string cAbuCondition;
  std::vector<XbValue> aAbuCondition;
  std::vector<std::string> aAbuBlock;
  OldSelection nOldSel = OldSelection::Delete;
  long nMatch = 0;
  long nFixed = 0;
  long nSelected = 0;
  bool lEmbargo = false;
  bool lAborted = true;
  // The selection's rows before a Restrict run, as SELECTION::RowKeys gives them.
  std::vector<std::string> aSelected;

  // Installed by the GUI: the builder dialog over this query.
  static std::function<void(QUERY&)> builderDialog;

private:
  struct Run;
  bool runDatabase(Run& run, size_t index);
  bool searchDatabase(Run& run);
  // Visits once each relevé holding `species` within its cover limits whose
  // record meets the species condition; `visit` false stops the run.
  bool visitSpecies(Run& run, const query_run::SpeciesKey& species, const std::function<bool(long)>& visit);
  bool runSpeciesLists(Run& run);
  bool runHeader(Run& run, bool lists);
  bool compileConditions(Run& run);
  void finishRestrict();
  std::string& history(int group, std::vector<std::string>*& list);

  // The database being searched, as the rows of the selection name it.
  std::string m_database, m_folder, m_area;
  // Rows (SELECTION::keyOf) recorded during a Restrict run.
  std::set<std::string> m_recorded;
  // Relevés found in the database being searched, not yet written to the selection.
  std::set<long> m_pending;
  void writePending();
};

// The _QUERY command: the builder, the remembered species of the list and the
// browse state around it, and the message when nothing was found.
void QUERY_();

// Texts of one criterion: the quoted form of a typed value, the range text and
// the combination with the condition before it.
namespace query_text {
std::string quoted(const std::string& value);
std::string literal(const QueryField& field, const std::string& value);
std::string range(const std::string& alias, const QueryField& field, const std::string& low, const std::string& high);
std::string combine(const std::string& old, QUERY::Operator op, const std::string& criterion);
} // namespace query_text
