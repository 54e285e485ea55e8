/*
 * Keeps the state of a header import in two steps and settles which source column goes to which
 * header field. Load reads the source; a table source is mapped at once and opens at step 2, while
 * another waits at step 1 until Next calls Load2. Load2 starts a fresh mapping in aColumns,
 * SetField changes it column by column, and CheckFields completes it by adding new fields to the
 * header table. The key column is marked by a "*" in its header text, which the helpers here look
 * for or strip.
 */
#include "import/headtable.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "foundation/dictionary/dictionary_types.h"
#include "foundation/ui/get_file.h"
#include "foundation/settings/global.h"
#include "foundation/ui/name_checks.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/extenddbase.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/browse.h"

namespace {

HEADTABLE* g_current = nullptr;

constexpr int kMaxCharLength = 254;
constexpr int kMaxNumberLength = 20;
constexpr int kMaxNumberDecimals = 15;
constexpr size_t kMaxFieldName = 10;

// Judges by characters alone and wants at least one digit, so "-" is no number. A blank counts as
// a foreign character, which is why fieldFor trims first.
bool numeric(const std::string& value)
{
  return value.find_first_not_of("0123456789-+.,") == std::string::npos &&
         value.find_first_of("0123456789") != std::string::npos;
}

// A number as a value text: up to six decimals, trailing zeros dropped.
std::string plainNumber(double value)
{
  std::string text = xbase_text::numberText(value, 6);
  // Zeros are dropped only behind a point, or "100" would shrink to "1". "2.500000" becomes "2.5",
  // and "3.000000" becomes "3." and then "3".
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
      text.pop_back();
  }
  return text;
}

std::string fieldName(const std::string& header)
{
  // Takes off the key mark, so "*cover" and "cover" both give "COVER".
  return codepage::upper(xbase_text::trim(!header.empty() && header[0] == '*' ? header.substr(1) : header));
}

} // namespace

namespace headtable {

const char* const kDateLayouts[6] = {"yyyy/mm/dd", "yy/mm/dd", "dd/mm/yyyy", "dd/mm/yy", "mm/dd/yyyy", "mm/dd/yy"};

std::function<bool(HEADTABLE&)>& wizard()
{
  static std::function<bool(HEADTABLE&)> dialog;
  return dialog;
}

HEADTABLE* current() { return g_current; }

// Measures the column both ways in one pass, since a single non-number turns it into text: whole
// is the longest raw text, intPart and decimals are the widest parts of the numbers after
// multiplying. "12,5" and "250" give intPart 3 and decimals 1, so a numeric field of length 5 with
// 1 decimal. Blank values are passed over, and a column of nothing but blanks becomes numeric with
// length 1.
DbfField fieldFor(const std::string& name, const std::vector<std::string>& values, double multiplier)
{
  bool allNumeric = true;
  int whole = 1;
  int intPart = 1;
  int decimals = 0;
  for (const std::string& raw : values) {
    std::string value = xbase_text::trim(raw);
    if (value.empty())
      continue;
    whole = std::max(whole, static_cast<int>(value.size()));
    if (!numeric(value)) {
      allNumeric = false;
      continue;
    }
    value = xbase_text::replaceAll(value, ",", ".");
    if (multiplier != 1)
      value = plainNumber(xbase_text::val(value) * multiplier);
    const size_t point = value.find('.');
    intPart = std::max(intPart, static_cast<int>(point == std::string::npos ? value.size() : point));
    if (point != std::string::npos)
      decimals = std::max(decimals, static_cast<int>(value.size() - point - 1));
  }
  decimals = std::min(decimals, kMaxNumberDecimals);
  // The extra 1 is the place of the decimal point. Decimals are capped before this sum, so the
  // length fits the decimals really kept.
  const int length = intPart + (decimals > 0 ? decimals + 1 : 0);
  if (allNumeric && length <= kMaxNumberLength)
    return {name, 'N', length, decimals};
  // Numbers too long for a numeric field also end here and are kept as text.
  return {name, 'C', std::min(whole, kMaxCharLength), 0};
}

} // namespace headtable

HEADTABLE::HEADTABLE() { g_current = this; }

HEADTABLE::~HEADTABLE()
{
  // A later HEADTABLE may have registered itself since; its pointer must not be cleared by the
  // older one.
  if (g_current == this)
    g_current = nullptr;
}

bool HEADTABLE::Load(const std::string& file)
{
  cFile = file;
  if (!source.Read(file, 0, "Loading table..."))
    return false;
  lDbase = source.isTable();
  nWizard = 1;
  // Such a source needs no cutting into columns by the user, so step 1 is skipped, and canPrevious
  // refuses the way back to it.
  if (lDbase)
    Load2();
  return true;
}

void HEADTABLE::Load2()
{
  source.Cut();
  // Every mapping is reset here, so going back to step 1 and on again loses the choices made in
  // step 2.
  aColumns.assign(static_cast<size_t>(source.columns()), HeadColumn{});
  for (int c = 0; c < source.columns(); ++c) {
    std::string header;
    if (source.kind() == ScannedTable::Kind::Dbase && c < static_cast<int>(source.fieldNames().size()))
      header = source.fieldNames()[static_cast<size_t>(c)];
    else if (nFieldRow > 0)
      header = source.cell(static_cast<size_t>(nFieldRow - 1), c);
    // Lower case is the form SetField stores too. Without dBase names or a field-names row the
    // header is empty, and the column stays ignored until it is given a name.
    aColumns[static_cast<size_t>(c)].header = codepage::lower(xbase_text::trim(header));
  }
  nWizard = 2;
}

std::string HEADTABLE::title() const
{
  return "Import Ascii header data table - Step " + std::to_string(nWizard) + "/2";
}

bool HEADTABLE::Next()
{
  if (nWizard != 1)
    return false;
  Load2();
  return true;
}

bool HEADTABLE::Previous()
{
  if (!canPrevious())
    return false;
  nWizard = 1;
  return true;
}

std::vector<std::pair<std::string, std::string>> HEADTABLE::headerFields() const
{
  std::vector<std::pair<std::string, std::string>> fields;
  const GLOBAL* g = OGLOBAL();
  if (!g)
    return fields;
  for (const DictEntry& def : g->aDictHab) {
    const XbValue& name = dict::at(def, dict::kFieldName);
    const XbValue& caption = dict::at(def, dict::kCaption);
    if (name.isText())
      fields.emplace_back(codepage::upper(xbase_text::trim(name.asText())),
                          caption.isText() ? xbase_text::trim(caption.asText()) : std::string());
  }
  return fields;
}

// Expects the name in upper case, because the dictionary names are upper-cased and compared
// exactly. A field counts as known when either the dictionary or the open header table has it.
bool HEADTABLE::knownField(const std::string& name) const
{
  const auto fields = headerFields();
  if (std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; }))
    return true;
  const WorkArea* hab = Workspace::instance().area("hab");
  return hab && hab->fieldIndex(name) >= 0;
}

// The key is found from the "*" each time and not stored apart, so clearing or renaming a header
// cannot leave a stale key index.
int HEADTABLE::keyColumn() const
{
  for (size_t c = 0; c < aColumns.size(); ++c)
    if (!aColumns[c].header.empty() && aColumns[c].header[0] == '*')
      return static_cast<int>(c);
  return -1;
}

std::string HEADTABLE::SetField(int column, const std::string& typed, bool key, double multiplier,
                                const std::string& dateFormat)
{
  if (column < 0 || column >= static_cast<int>(aColumns.size()))
    return "No such column";
  const std::string name = codepage::upper(xbase_text::trim(typed));
  HeadColumn& target = aColumns[static_cast<size_t>(column)];
  if (name.empty()) {
    // Clearing also drops the multiplier and the key mark.
    target = HeadColumn{};
    return {};
  }
  if (!CHKFIELD(name) || name.size() > kMaxFieldName)
    return "'" + name + "' is not a valid field name";
  // The key must exist beforehand, since source rows are matched to relevés by the values already
  // stored in it. The checks return before target is changed, so a refused entry leaves the old
  // mapping in place.
  if (key && !knownField(name))
    return name + " is NOT a valid key field\r\nSelect one from the list of 'existing fields'";
  if (key && keyColumn() >= 0 && keyColumn() != column)
    return "Another column is the key field already";
  target.header = (key ? "*" : "") + codepage::lower(name);
  target.multiplier = key ? 1 : multiplier;
  // The layout is kept once for the whole import, not per column; writeValue hands it to
  // FORMATDATE.
  if (name == "DATE")
    cDateFormat = dateFormat;
  return {};
}

// The field-names row is no data; neither is a row without a key value.
bool HEADTABLE::dataRow(size_t row) const
{
  // nFieldRow counts from 1 and row from 0, hence row + 1. A dBase source has its names outside
  // the rows, so no row is left out for them.
  if (nFieldRow > 0 && source.kind() != ScannedTable::Kind::Dbase && row + 1 == static_cast<size_t>(nFieldRow))
    return false;
  const int key = keyColumn();
  return key < 0 || !xbase_text::trim(source.cell(row, key)).empty();
}

// Uses the same row test as Import, so a new field is sized on the rows that will be written and
// not on the field-names row.
std::vector<std::string> HEADTABLE::columnValues(int column) const
{
  std::vector<std::string> values;
  for (size_t row = 0; row < source.rows().size(); ++row)
    if (dataRow(row))
      values.push_back(source.cell(row, column));
  return values;
}

bool HEADTABLE::CheckFields()
{
  if (keyColumn() < 0) {
    ui().alert("None of the columns are marked as key field");
    return false;
  }
  // The question about empty headers is put once; after a yes, further empty columns pass
  // silently.
  bool emptyAsked = false;
  std::vector<DbfField> added;
  for (size_t c = 0; c < aColumns.size(); ++c) {
    const std::string name = fieldName(aColumns[c].header);
    if (name.empty()) {
      if (!emptyAsked && !ui().yesNo("Empty column headers found. Continue ?"))
        return false;
      emptyAsked = true;
      continue;
    }
    // Two columns with the same new name create one field: the second finds it in added.
    const bool twice = std::any_of(added.begin(), added.end(), [&](const DbfField& f) { return f.name == name; });
    if (knownField(name) || twice)
      continue;
    if (!CHKFIELD(name) || name.size() > kMaxFieldName) {
      ui().alert("'" + name + "' is not a valid field name");
      return false;
    }
    if (lAutomatic || ui().yesNo("Add '" + name + "' as a new field"))
      added.push_back(headtable::fieldFor(name, columnValues(static_cast<int>(c)), aColumns[c].multiplier));
    else
      aColumns[c].header.clear();
  }
  // With nothing to add the table is left as it is and needs no extending.
  if (added.empty())
    return true;
  const WorkArea* hab = Workspace::instance().area("hab");
  GLOBAL* g = OGLOBAL();
  if (!hab || !g || g->aDbfSels.empty())
    return false;
  std::vector<DbfField> fields = hab->fields();
  // New fields go behind the existing ones. The import finds the relevé number and the remarks by
  // position, so those positions must not shift.
  fields.insert(fields.end(), added.begin(), added.end());
  DbEntry entry = g->aDbfSels.front();
  bool goOn = false;
  // The outcome comes out through goOn, which stays false unless EXTENDDBASE reports success.
  ui().waitMessage("Extending header data file...", "", [&](WaitMessage&) { goOn = EXTENDDBASE(entry, fields, 1); });
  return goOn;
}

void IMP_HEADTABLE()
{
  const std::string file = GETFILE("All files (*.*) |*.*|");
  if (file.empty())
    return;
  // Lives until the end of this function, so headtable::current() is valid throughout the wizard's
  // run.
  HEADTABLE table;
  try {
    if (table.Load(file) && headtable::wizard())
      headtable::wizard()(table);
  } catch (const std::exception& error) {
    ui().alert(std::string("Something went wrong while importing the header table\n") + error.what());
  }
  // Reached after an error as well, so the browse does not stay on whichever record the import
  // stopped at.
  if (WorkArea* hab = Workspace::instance().area("hab"))
    hab->goTop();
  if (BROWSE* browse = OBROWSE())
    browse->Reset();
}
