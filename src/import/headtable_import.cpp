/*
 * Writes the mapped columns of a HEADTABLE source into the header table. Complete checks the
 * fields, takes the lock and runs Import, which indexes the relevés by key value and looks up each
 * data row in that index. A row that matches, or that becomes a new relevé with the user's
 * consent, makes its record current, and writeRow then passes its cells to writeValue. Rows and
 * values that cannot be used are logged under their key, and the import carries on with the next.
 */
#include "import/headtable.h"

#include <cmath>
#include <set>

#include "databases/tadmin.h"
#include "foundation/dictionary/dictionary_types.h"
#include "foundation/settings/global.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/import_session.h"
#include "import/scanned_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "platform/table/xdate.h"
#include "releves/remarks.h"
#include "species/flora.h"

namespace {

// The remarks field is the 36th header field.
constexpr int kRemarksField = dict::kRemarksField - 1;

std::string fieldName(const std::string& header)
{
  return codepage::upper(xbase_text::trim(!header.empty() && header[0] == '*' ? header.substr(1) : header));
}

bool isNumber(const std::string& value)
{
  return value.find_first_not_of("0123456789-+., ") == std::string::npos &&
         value.find_first_of("0123456789") != std::string::npos;
}

double numberOf(const std::string& value) { return xbase_text::val(xbase_text::replaceAll(value, ",", ".")); }

// The key of a numeric value: the number, so "12", "12.0" and " 12" agree and "123" differs.
std::string numberKey(double value) { return xbase_text::numberText(value, 6); }

// Decimal degrees as the degree text dd-mm-ss, without sign.
std::string degreeText(double degrees)
{
  // Rounding to whole seconds comes first, so the parts cannot show 60 seconds or 60 minutes.
  // 25.5125 degrees are 91845 seconds, which gives "25-30-45".
  long seconds = std::lround(std::fabs(degrees) * 3600);
  char text[32];
  std::snprintf(text, sizeof text, "%02ld-%02ld-%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

bool southAfrican()
{
  const FLORA* flora = OFLORA();
  return flora && codepage::upper(flora->cAlias) == "SOUTHAFR";
}

} // namespace

bool HEADTABLE::Complete()
{
  if (!CheckFields())
    return false;
  // Taken after CheckFields, which may extend the table, and held in this scope while Import
  // writes.
  ImportSession session;
  if (!session.locked()) {
    ui().alert("Unable to lock the database\r\nThe data cannot be written to the database");
    return false;
  }
  ui().waitMessage("Importing data...", "", [&](WaitMessage&) { Import(); });
  return true;
}

// Every relevé by its key value; a value that several relevés share finds the first.
std::map<std::string, uint32_t> HEADTABLE::keyIndex(int keyField, bool numericKey)
{
  std::map<std::string, uint32_t> index;
  std::set<std::string> shared;
  WorkArea& hab = *Workspace::instance().area("hab");
  const std::string field = hab.fields()[static_cast<size_t>(keyField)].name;
  ui().meter("Creating index on " + field + "...", "", [&](Meter& meter) {
    meter.setTotal(static_cast<long>(hab.recCount()));
    long done = 0;
    for (hab.goTop(); !hab.eof(); hab.skip()) {
      // Table text is turned into program text and trimmed, as the source cells are, or accented
      // and padded keys would not match.
      const std::string key = numericKey ? numberKey(hab.getDouble(keyField))
                                         : xbase_text::trim(codepage::oemToAnsi(hab.getString(keyField)));
      // emplace keeps the record met first. The set limits the message to one per key: three
      // relevés sharing a key give one log line, not two.
      if (!index.emplace(key, hab.recno()).second && shared.insert(key).second)
        ImportSession::log(key, "More than one releve has this " + field + "; only the first is updated");
      meter.set(++done);
    }
  });
  return index;
}

void HEADTABLE::Import()
{
  WorkArea& hab = *Workspace::instance().area("hab");
  const int keyCol = keyColumn();
  const int keyField = hab.fieldIndex(fieldName(aColumns[static_cast<size_t>(keyCol)].header));
  if (keyField < 0)
    return;
  const char type = hab.fields()[static_cast<size_t>(keyField)].type;
  const bool numericKey = type == 'N' || type == 'F';
  // Only the first header field, the relevé number, can lead to new relevés; with another key an
  // unmatched row is just logged.
  const bool byNumber = keyField == 0;
  std::map<std::string, uint32_t> index = keyIndex(keyField, numericKey);
  const ReleveRange range = ImportSession::newReleveRange();
  int addNew = 0;  // 0 not asked, 1 yes, -1 no
  for (size_t row = 0; row < source.rows().size(); ++row) {
    if (!dataRow(row))
      continue;
    const std::string raw = xbase_text::trim(source.cell(row, keyCol));
    // Must be built exactly as keyIndex builds its keys: in a numeric field "12" and "12,0" then
    // reach the same entry.
    const std::string keyText = numericKey ? numberKey(numberOf(raw)) : raw;
    // Text in a numeric key column is treated as not found straight away, since its numeric
    // reading could match a relevé it does not mean.
    auto hit = numericKey && !isNumber(raw) ? index.end() : index.find(keyText);
    const double number = numberOf(raw);
    // New relevés need a positive whole number: 15 qualifies, 0 and 2.5 do not and are logged as
    // not found.
    if (hit == index.end() && byNumber && isNumber(raw) && number > 0 && number == std::floor(number)) {
      // Asked at the first unknown number; the answer holds for the rest of the import.
      if (addNew == 0)
        addNew = ui().yesNo("Unknow releve numbers are found!\r\nWould you like to add these as new releves?") ? 1 : -1;
      if (addNew > 0 && !range.contains(static_cast<long>(number))) {
        ImportSession::log(raw, range.outside());
        continue;
      }
      if (addNew > 0) {
        hab.appendBlank();
        hab.putDouble(0, number);
        hab.commit();
        if (TADMIN* admin = OADMIN())
          admin->Append(static_cast<long>(number));
        // The new record joins the index, so a later row with the same number updates it instead
        // of adding a second relevé.
        hit = index.emplace(keyText, hab.recno()).first;
      }
    }
    if (hit == index.end()) {
      ImportSession::log(raw, "Releve not found");
      continue;
    }
    // writeRow and writeValue work on the current record, so it must be set before they are
    // called.
    hab.goTo(hit->second);
    // The number is read from the record, as the key may be another field; SAVEREMARKS needs it.
    writeRow(static_cast<long>(hab.getDouble(0)), row, keyCol);
  }
}

void HEADTABLE::writeRow(long releveNr, size_t row, int keyCol)
{
  WorkArea& hab = *Workspace::instance().area("hab");
  const std::string keyText = xbase_text::trim(source.cell(row, keyCol));
  for (size_t c = 0; c < aColumns.size(); ++c) {
    const std::string name = fieldName(aColumns[c].header);
    const int field = name.empty() ? -1 : hab.fieldIndex(name);
    // Covers ignored and unknown columns (-1) as well as field 0, so the relevé number is not
    // overwritten by a mapped column.
    if (static_cast<int>(c) == keyCol || field <= 0)
      continue;
    writeValue(releveNr, field, xbase_text::trim(source.cell(row, static_cast<int>(c))), aColumns[c].multiplier, keyText);
  }
  hab.commit();
}

// The order of the branches matters: remarks go by position and DATE by name before the type is
// looked at, because a character DATE would otherwise be stored as plain text. A failure is logged
// under the row's key and leaves the other columns to be written.
void HEADTABLE::writeValue(long releveNr, int field, const std::string& value, double multiplier,
                           const std::string& keyText)
{
  WorkArea& hab = *Workspace::instance().area("hab");
  const DbfField& def = hab.fields()[static_cast<size_t>(field)];
  const auto fail = [&](const std::string& why) {
    ImportSession::log(keyText, "Input error field '" + def.name + "' (" + why + ")");
  };
  TableStatus status;
  if (field == kRemarksField) {
    // One conversion serves both the header field and SAVEREMARKS, so the two receive the same
    // text. SAVEREMARKS runs only after the field took it.
    const codepage::OemText stored = codepage::OemText::fromAnsi(value);
    status = hab.putString(field, stored.bytes());
    if (status.isOk() && !SAVEREMARKS(releveNr, stored))
      fail("the remarks could not be saved");
  } else if (def.name == "DATE" || def.type == 'D') {
    const std::string date = scanned_text::FORMATDATE(value, cDateFormat, XDate::today().year());
    // A date field holds whole dates only; the character DATE also a year, or a year and month.
    const bool whole = date.size() == 8 && date.find_first_not_of("0123456789") == std::string::npos;
    // An empty cell is let through and is not reported as a bad date.
    if (!value.empty() && !(def.type == 'D' ? whole : scanned_text::storedDate(date)))
      return fail("not a date: " + value);
    status = hab.putString(field, date);
  } else if (southAfrican() && (def.name == "LONGITUDE" || def.name == "LATITUDE") &&
             value.find('.') != std::string::npos && def.type == 'C') {
    // The decimal point marks the value as decimal degrees; a text such as "25-30-45" has none and
    // is stored as it stands.
    status = hab.putString(field, degreeText(numberOf(value)));
  } else if (def.type == 'N' || def.type == 'F') {
    if (!value.empty() && !isNumber(value))
      return fail("not a number: " + value);
    // An empty cell holds no value: the field is left blank, not 0.
    status = value.empty() ? hab.putBlank(field) : hab.putDouble(field, numberOf(value) * multiplier);
  } else {
    status = hab.putString(field, codepage::ansiToOem(value));
  }
  // Refusals by the table itself, from whichever branch, are reported here.
  if (!status.isOk())
    fail(status.message());
}
