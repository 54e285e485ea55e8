/*
 * Writes the selected relevés to the tables headerdata, speciesdata and associadata. The walker
 * hands over one relevé at a time, and exportReleve writes its header first, then its species and
 * identification results. Values are checked against the popup lists and against m_references, and
 * species rows take their cover code number from m_abundanceIds; both members have to be filled
 * beforehand. Accepted species are gathered in m_speciesUsed for the species list. Problems are
 * logged under the relevé's key and do not stop the walk.
 */
#include "databank/access_export.h"

#include <algorithm>
#include <cstdio>

#include "databank/databank_values.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/log/errors.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/header_field.h"
#include "releves/releve_key.h"
#include "releves/remarks.h"
#include "releves/selection_walker.h"

namespace {

// The standard header fields; the aspect field (14) takes values its list
// may not hold, so it is not checked against it.
constexpr size_t kStandardHeader = 36;
// Counts from 1, while the positions in m_header count from 0.
constexpr size_t kAspectField = 14;
constexpr size_t kResultsPerSyntaxon = 4;

// These negative list numbers mark fields whose values are checked against the copied literature
// instead of a popup list.
bool isReferenceList(int list) { return list == -1 || list == -3; }

// One identification result row of a relevé.
struct AssociaRow
{
  std::string syntaxon;  // ANSI, trimmed
  int index = 0;         // 1 to 4 within the syntaxon's group
  double value = 0;
};

// The rows of relevé `releveNr` in the open results ("ass"), in table order.
std::vector<AssociaRow> associaRows(long releveNr)
{
  std::vector<AssociaRow> rows;
  WorkArea* ass = Workspace::instance().area("ass");
  // Results that are not open, lack a needed field or cannot be ordered by relevé give no rows,
  // and the relevé is exported without them.
  if (!ass || ass->fieldIndex("INDEX") < 0 || ass->fieldIndex("VALUE") < 0 || !ass->setOrder("releve_nr").isOk())
    return rows;
  // In this order the rows of a relevé lie together, so reading stops at the first row with
  // another number.
  for (ass->seek(releveNrKey(releveNr)); ass->found() && !ass->eof() &&
                                         static_cast<long>(ass->getDouble("RELEVE_NR")) == releveNr;
       ass->skip())
    rows.push_back({codepage::oemToAnsi(xbase_text::trim(ass->getString("SYNTAXON"))),
                    static_cast<int>(ass->getDouble("INDEX")), ass->getDouble("VALUE")});
  return rows;
}

// Names are not compared here; the callers have already found the field by its name.
bool sameDefinition(const DbfField& a, const DbfField& b)
{
  return a.type == b.type && a.length == b.length && a.decimals == b.decimals;
}

std::string oneDecimal(double value)
{
  char text[48];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

} // namespace

// Returns what the walk reports. The results table is closed on either outcome.
bool AccessExport::EXPORTRELEVES()
{
  m_progress.setText("Exporting releve data...");
  SelectionWalker walker(&m_progress);
  const bool completed = walker.walk([&](const SelectedReleve& row, const DbEntry& entry, bool first) {
    // The results are opened from the entry's folder when the walker marks a first relevé;
    // associaRows then finds them under the alias "ass".
    if (first)
      OPENASSOCIA(entry.folder);
    WorkArea* hab = Workspace::instance().area("hab");
    WorkArea* abu = Workspace::instance().area("abu");
    // A relevé is passed over unless both its header and its species table are open.
    if (hab && abu)
      exportReleve(row, *hab, *abu);
  });
  CLOSEASSOCIA();
  return completed;
}

void AccessExport::exportReleve(const SelectedReleve& row, WorkArea& hab, WorkArea& abu)
{
  hab.setOrder("releve_nr");
  hab.seek(releveNrKey(row.releveNr));
  if (!hab.found())
    return;
  const std::string key = releveNrKey(row.releveNr);
  // This check only writes to the log; an incomplete relevé is exported all the same.
  checkMandatory(hab, key);
  // A relevé whose header row is refused (its number is there already, from
  // another database) gets none of its species or results: they would mix.
  if (!COPYHEADER(row.releveNr, hab))
    return;
  copySpecies(row.releveNr, hab, abu);
  copyAssocia(row.releveNr);
}

// Logs at most one message per relevé, since it returns at the first field that is empty or holds
// an unknown code. Mandatory fields without a popup list are not looked at.
void AccessExport::checkMandatory(WorkArea& hab, const std::string& key)
{
  for (int n = 1; n <= static_cast<int>(hab.fields().size()); ++n) {
    const HeaderField f = HeaderField::of(hab, n);
    if (!f.mandatory || f.list <= 0)
      continue;
    const std::string value = xbase_text::trim(hab.getString(f.name));
    if (value.empty() || !databank_values::popupKnows(f.list, value)) {
      m_log.write(key, "Not all mandatory fields filled in");
      return;
    }
  }
}

// Finds the value of one header column for the current record. False means the column is left out
// of the insert; true with an empty optional means it goes in as NULL.
bool AccessExport::headerValue(WorkArea& hab, size_t position, const DbfField& column, const std::string& key,
                               OdbcValue& value)
{
  // The column comes from m_header, but the field is looked up by name because its place in this
  // database may differ.
  const int at = hab.fieldIndex(column.name);
  if (at < 0)
    return false;
  const DbfField& field = hab.fields()[static_cast<size_t>(at)];
  if (codepage::upper(field.name) == "REMARKS") {
    const std::string remarks = databank_values::reduceBlanks(codepage::oemToAnsi(GETREMARKS()));
    value = remarks;
    // Remarks of nothing but blanks count as missing.
    return !xbase_text::trim(remarks).empty();
  }
  // Fields beyond the standard ones travel when this database has them as defined.
  if (position >= kStandardHeader && !sameDefinition(field, column))
    return false;
  if (field.type != 'C') {
    // A blank number or date goes in as NULL, never as 0.
    value = databank_values::fieldValue(hab, field);
    return true;
  }
  const std::string stored = xbase_text::trim(hab.getString(field.name));
  if (stored.empty())
    return false;
  const std::string ansi = codepage::oemToAnsi(stored);
  // fieldIndex counts from 0 and HeaderField::of from 1, hence the added one.
  const int list = HeaderField::of(hab, at + 1).list;
  // The aspect field has position 13 here, so one is added before comparing. The popup list is
  // asked with the text as stored, while the references are searched with the ANSI text, as
  // copyLiterature keeps them.
  const bool unknownPopup = list > 0 && position + 1 != kAspectField && !databank_values::popupKnows(list, stored);
  const bool unknownReference =
      isReferenceList(list) && std::find(m_references.begin(), m_references.end(), ansi) == m_references.end();
  if (unknownPopup || unknownReference) {
    m_log.write(key, "Value '" + ansi + "' for '" + field.name +
                         "' not exported because it doesn't exist in lookup table");
    return false;
  }
  value = ansi;
  return true;
}

// Builds the column list anew for each relevé, as headerValue may leave out different columns each
// time. The result decides whether exportReleve goes on to the species.
bool AccessExport::COPYHEADER(long releveNr, WorkArea& hab)
{
  const std::string key = releveNrKey(releveNr);
  std::vector<std::string> columns;
  std::vector<OdbcValue> values;
  for (size_t i = 0; i < m_header.size(); ++i) {
    OdbcValue value;
    if (!headerValue(hab, i, m_header[i], key, value))
      continue;
    columns.push_back(m_header[i].name);
    values.push_back(value);
  }
  return SQLEXECUTE(insertStatement("headerdata", columns), values, key);
}

// Inserts the species records of one relevé. The values must follow the order of speciesColumns():
// six fixed ones, then the extra fields of m_speciesFields.
void AccessExport::copySpecies(long releveNr, WorkArea& hab, WorkArea& abu)
{
  const std::string key = releveNrKey(releveNr);
  static const CoverScaleList kNoScales;
  const GLOBAL* g = OGLOBAL();
  TCOVER cover(g ? g->aCoverScales : kNoScales);
  const std::string scale = xbase_text::trim(hab.getString("COVERSCALE"));
  cover.Set(scale);
  std::vector<std::string> columns;
  for (const auto& [name, type] : speciesColumns())
    columns.push_back(name);
  const std::string statement = insertStatement("speciesdata", columns);
  // A species may occur once per layer: 12 in layer 1 and 12 in layer 2 both pass, but a second 12
  // in layer 1 is logged and dropped. Without a LAYER field the layer is 0, so any repeat of a
  // species is dropped.
  std::set<std::pair<int, int>> written;
  const bool layers = abu.fieldIndex("LAYER") >= 0;
  databank_values::speciesRecords(abu, releveNr, [&] {
    const int number = static_cast<int>(abu.getDouble("SPECIES_NR"));
    const int layer = layers ? static_cast<int>(abu.getDouble("LAYER")) : 0;
    if (number <= 0 || !databank_values::speciesKnown(number)) {
      m_log.write(key, "Unknown species number (" + std::to_string(number) + ")");
      return;
    }
    if (!written.insert({number, layer}).second) {
      m_log.write(key, "Species number " + std::to_string(number) + " exists more than once");
      return;
    }
    const std::string stored = abu.getString("COVER_CODE");
    const std::string code = xbase_text::trim(codepage::oemToAnsi(stored));
    // Must be built like the key in addAbundanceCode. A code not found there is exported with the
    // number 0, not refused.
    const auto id = m_abundanceIds.find(scale + "|" + code);
    std::vector<OdbcValue> values = {std::to_string(releveNr),
                                     std::to_string(number),
                                     std::to_string(layer),
                                     databank_values::coverText(cover, stored),
                                     xbase_text::numberText(cover.Code2Num(stored), 8),
                                     std::to_string(id == m_abundanceIds.end() ? 0 : id->second)};
    // An extra field that is missing here or defined otherwise still adds a filler, empty text or
    // "0", because the statement has a fixed number of columns.
    for (const DbfField& f : m_speciesFields) {
      const int at = abu.fieldIndex(f.name);
      const bool same = at >= 0 && sameDefinition(abu.fields()[static_cast<size_t>(at)], f);
      if (same)
        values.push_back(f.type == 'C' ? codepage::oemToAnsi(xbase_text::trimRight(abu.getString(f.name)))
                                       : databank_values::fieldValue(abu, f));
      else
        values.push_back(f.type == 'C' || f.type == 'M' ? std::string() : std::string("0"));
    }
    // Only accepted rows mark their species as used, so COPYSPECLIST does not list species whose
    // rows were all refused.
    if (SQLEXECUTE(statement, values, key))
      m_speciesUsed.insert(number);
  });
}

// Turns the result rows of a relevé into one database row per group of the same syntaxon.
void AccessExport::copyAssocia(long releveNr)
{
  const std::vector<AssociaRow> rows = associaRows(releveNr);
  const std::string statement =
      insertStatement("associadata", {"RELEVE_NR", "SYNTAXON", "COMBINED_INDEX", "NORMALIZED_LIKELYHOOD",
                                      "INCOMPLETENESS", "WEIRDNESS"});
  // Each syntaxon's rows come as a group of four, INDEX 1 to 4 naming the value.
  for (size_t start = 0; start < rows.size();) {
    // A group ends at another syntaxon or after four rows. Eight rows, four of A and four of B,
    // give the groups 0 to 3 and 4 to 7.
    size_t end = start + 1;
    while (end < rows.size() && end - start < kResultsPerSyntaxon && rows[end].syntaxon == rows[start].syntaxon)
      ++end;
    std::vector<OdbcValue> values = {std::to_string(releveNr), rows[start].syntaxon, {}, {}, {}, {}};
    // A value counts only when its INDEX equals its place in the group. With INDEX 1 and then 3,
    // the second row is ignored and its columns stay NULL. The first two values are number and
    // syntaxon, so INDEX 1 goes to element 2 and INDEX 4 to element 5.
    for (size_t i = start; i < end; ++i)
      if (rows[i].index == static_cast<int>(i - start) + 1)
        values[static_cast<size_t>(rows[i].index) + 1] = oneDecimal(rows[i].value);
    SQLEXECUTE(statement, values, releveNrKey(releveNr));
    start = end;
  }
}
