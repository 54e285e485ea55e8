/*
 * Moves popup lists out to text files and observers in from an Access database, both through the
 * table open as "pop". EXPORTPOPUP asks for the file and keeps the user's row, while EXPORTPOPUP_
 * walks the rows and writes them. IMPORTPOPUP reads the observers before it touches the list,
 * builds a new table beside the old one, swaps it in and reopens the list.
 */
#include "databases/popup_editor.h"

#include <memory>

#include "foundation/files/aside_file.h"
#include "foundation/office/access_database.h"
#include "foundation/office/dsn_entries.h"
#include "foundation/office/odbc_connection.h"
#include "foundation/settings/access.h"
#include "foundation/tables/area_context.h"
#include "platform/table/table_swap.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/get_file.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_transform.h"
#include "platform/xbase/xb_value.h"

namespace {

const char* const kAlias = "pop";
constexpr int kCoverScaleTable = 6;

// The observers' table of the RKQ address database and its fixed query.
const char* const kObserverSource = "__RKQAdressen";
// buildObserverTable relies on this column order: 0 the surname, 1 the initials, 2 the code, which
// goes into the list's first field.
const char* const kObserverQuery =
    "SELECT [achternaam],[initialen],[waarnemerscode] FROM [ADRESSEN VAN WAARNEMERS]";

// A field's value as cValToChar gives it (text as stored, padded).
std::string valueText(const WorkArea& area, int field)
{
  XbValue value;
  readFieldValue(area, field, value);
  return xbpicture::valueText(value);
}

// 1-based field `n` trimmed; empty beyond the last field.
std::string fieldAt(const WorkArea& area, size_t n)
{
  // The empty text beyond the last field lets writeCoverScale read past the end without tests of
  // its own.
  return n >= 1 && n <= area.fields().size() ? xbase_text::trim(valueText(area, static_cast<int>(n - 1))) : "";
}

// A cover scale: its code and name, then one line per code until the first
// empty one; the four-field layout (a number in field 6) adds the bounds.
void writeCoverScale(std::ostream& out, const WorkArea& area)
{
  out << fieldAt(area, 1) << " " << fieldAt(area, 2) << "\r\n";
  const bool fourFields = area.fields().size() >= 6 && (area.fields()[5].type == 'N' || area.fields()[5].type == 'F');
  const size_t step = fourFields ? 4 : 2;
  // Field 4 holds the first code. With a step of 4 the first line takes fields 4 to 7 and the next
  // begins at 8; with a step of 2 the next begins at 6.
  for (size_t i = 4; i <= area.fields().size() && !fieldAt(area, i).empty(); i += step) {
    out << "   " << fieldAt(area, i) << " -> " << fieldAt(area, i + 1);
    if (fourFields)
      out << "  (min/max: " << fieldAt(area, i + 2) << "/" << fieldAt(area, i + 3) << ")";
    out << "\r\n";
  }
  out << "\r\n";
}

// The values keep their stored padding and get two spaces after them, which keeps the columns of
// successive rows aligned.
std::string rowLine(const WorkArea& area)
{
  std::string line;
  for (size_t i = 0; i < area.fields().size(); ++i)
    line += valueText(area, static_cast<int>(i)) + "  ";
  return codepage::oemToAnsi(line);
}

// The observers of the database `file`: through the file database driver
// first, else through the data source of the file. Empty after the message.
std::vector<OdbcRow> readObservers(const std::string& file)
{
  OdbcConnection connection;
  if (!OPENACCESSDATABASE(connection, file)) {
    if (!ISDSNENTRY(kObserverSource, file, {}, kMdbDriver))
      return {};
    if (!connection.open(dsnConnectionText(kObserverSource))) {
      ui().alert("ODBC session not successfully initialized, aborting...\r\n" + connection.lastError());
      return {};
    }
  }
  // A query that succeeds without rows also gives an empty result, which IMPORTPOPUP treats as
  // nothing to import.
  std::vector<OdbcRow> rows;
  if (!connection.query(kObserverQuery, {}, rows)) {
    ui().alert("De tabel 'ADRESSEN VAN WAARNEMERS' ontbreekt in de database");
    return {};
  }
  return rows;
}

// The list's new table beside the old one: its structure, one row per observer.
bool buildObserverTable(const std::string& table, const std::vector<DbfField>& fields,
                        const std::vector<OdbcRow>& observers)
{
  // An empty name means that the swap could not begin, and nothing is created.
  const std::string built = beginTableSwap(table);
  if (built.empty() || !WorkArea::create(built, fields).isOk())
    return false;
  TableStatus status;
  auto fresh = WorkArea::open(built, "_observers", {false, false}, status);
  bool ok = fresh != nullptr;
  for (size_t i = 0; ok && i < observers.size(); ++i) {
    const OdbcRow& r = observers[i];
    // A column that is missing or null in the row becomes an empty text.
    const auto text = [&r](size_t column) { return column < r.size() && r[column] ? *r[column] : std::string(); };
    // The second field joins surname and initials: "Berg " and "A." give "Berg, A.". A list with a
    // single field takes the code alone.
    ok = fresh->appendBlank().isOk() && fresh->putString(0, codepage::ansiToOem(text(2))).isOk() &&
         (fields.size() < 2 ||
          fresh->putString(1, codepage::ansiToOem(xbase_text::trim(text(0)) + ", " + text(1))).isOk());
  }
  // close() comes before `ok` in the chain, so the new table is closed even when a row failed; the
  // file has to be released before it is swapped or cleaned up.
  return fresh && fresh->close().isOk() && ok;
}

} // namespace

bool EXPORTPOPUP(int tableNumber)
{
  WorkArea* area = Workspace::instance().area(kAlias);
  if (!area)
    return false;
  const std::string file = paths::fromDos(GETFILE("Text files (*.txt) |*.txt|", "Save list as..."));
  if (file.empty())
    return false;
  // The export walks the same area the grid stands on, so the row is remembered here and restored
  // after it.
  const uint32_t row = area->recno();
  area->goTop();
  bool written = false;
  ui().meter("Export to " + codepage::lower(file), "",
             [&](Meter& meter) { written = EXPORTPOPUP_(&meter, file, tableNumber); });
  area->goTo(row);
  return written;
}

// Leaves the area past its last row; a caller that needs its position restores it, as EXPORTPOPUP
// does. `meter` may be null.
bool EXPORTPOPUP_(Meter* meter, const std::string& file, int tableNumber)
{
  WorkArea* area = Workspace::instance().area(kAlias);
  if (!area)
    return false;
  // A return before commit() leaves the file of that name without the new text.
  AsideFile out(file);
  if (!out.isOpen())
    return false;
  out.stream() << "File: " << codepage::lower(file) << "\r\nDate: " << XDate::today().text() << "\r\n\r\n";
  if (meter)
    meter->setTotal(static_cast<long>(area->recCount()));
  long done = 0;
  for (area->goTop(); !area->eof(); area->skip()) {
    if (meter)
      meter->set(++done);
    if (tableNumber == kCoverScaleTable)
      writeCoverScale(out.stream(), *area);
    else
      out.stream() << rowLine(*area) << "\r\n";
  }
  return out.commit();
}

bool IMPORTPOPUP(const std::string& table)
{
  WorkArea* area = Workspace::instance().area(kAlias);
  if (!area)
    return false;
  const std::string file = paths::fromDos(GETFILE("Access databases (*.mdb) |*.mdb|"));
  if (file.empty())
    return false;
  const std::vector<OdbcRow> observers = readObservers(file);
  // Nothing read, nothing replaced: the list keeps its rows.
  if (observers.empty())
    return false;
  // A copy, because the area it comes from is closed on the next line and must not be used after
  // that.
  const std::vector<DbfField> fields = area->fields();
  Workspace::instance().close(kAlias);
  const std::string dbf = table + ".dbf";
  // The swap is tried only when the new table was built completely.
  const bool replaced = buildObserverTable(dbf, fields, observers) && swapInTable(dbf);
  if (!replaced) {
    // Settles a swap that stopped halfway before the list is opened again.
    recoverTableSwap(dbf);
    ui().alert("Unable to modify " + codepage::upper(dbf));
  }
  const ACCESS* access = OACCESS();
  // Runs after a failure too, since the editor goes on working with "pop". The result returned is
  // that of the import, not of this opening.
  openPopupForEditing(table, false, access && access->nLevel == 0);
  return replaced;
}
