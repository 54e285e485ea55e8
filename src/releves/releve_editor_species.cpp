/*
 * Writes the rows of the species entry back to the "abu" records of the relevé current in "hab",
 * and runs the add and edit commands around it. An addition saves the header first; only then does
 * the species entry open, on the row the header dialog left current. Writing happens under one
 * file lock: updateRecords pairs stored records with rows and removes the paired ones, and
 * whatever is left in the list is appended as new. That order must stay, since an unmatched row is
 * the only sign of a new record.
 */
#include "releves/releve_editor.h"

#include <algorithm>

#include "databases/newdatabase.h"
#include "databases/tadmin.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "platform/xbase/xb_transform.h"
#include "releves/browse.h"
#include "releves/species_entry.h"
#include "species/flora.h"

namespace {

// The species-table fields from the fifth on are the extra values of a row.
constexpr int kFirstExtraField = 5;

WorkArea* area(const char* alias) { return Workspace::instance().area(alias); }

// False without a flora too; the layer then plays no part in pairing records with rows.
bool recordsLayers() { return OFLORA() && OFLORA()->lIsLayer; }

std::string releveKey(long number)
{
  std::string key;
  xbnum::appendFixed(key, static_cast<double>(number), 6, 0);
  return key;
}

// Values of different types are unequal, so a nil row value against a stored number counts as a
// change. Trailing blanks are dropped from the row's text only: "ab  " equals a stored "ab".
bool sameValue(const XbValue& stored, const XbValue& row)
{
  if (stored.isText())
    return row.isText() && xbase_text::trimRight(row.asText()) == stored.asText();
  if (stored.isNumber())
    return row.isNumber() && row.asNumber() == stored.asNumber();
  return stored == row;
}

// Puts a row value into field k; nil (no value) blanks it, and a value of
// the wrong type is skipped.
void putExtra(WorkArea& abu, int k, const XbValue& value)
{
  // Field numbers count from 1, the field vector from 0: field 5 is element 4.
  const DbfField& f = abu.fields()[static_cast<size_t>(k - 1)];
  if (value.isNil()) {
    abu.putBlank(f.name);
    return;
  }
  switch (f.type) {
  case 'N':
  case 'F':
    if (value.isNumber())
      abu.putDouble(f.name, value.asNumber());
    break;
  case 'D':
    if (value.isDate())
      abu.putString(f.name, value.asDate().dtos());
    break;
  case 'L':
    if (value.isLogical())
      abu.putString(f.name, value.asLogical() ? "T" : "F");
    break;
  default:
    // Row texts are ANSI while the table holds OEM bytes.
    if (value.isText())
      abu.putString(f.name, codepage::ansiToOem(value.asText()));
  }
}

void putRow(WorkArea& abu, const SpeciesRow& row, const TCOVER& cover)
{
  abu.putString("COVER_CODE", cover.SaveCode(row.cover));
  abu.putDouble("LAYER", LAYER(static_cast<int>(xbase_text::val(row.layer))));
  const int count = static_cast<int>(abu.fields().size());
  // Ends at the shorter of the two lists: with 7 table fields and 2 extra values, fields 5 and 6
  // are written and field 7 keeps its content.
  for (int k = kFirstExtraField; k <= count && k - kFirstExtraField < static_cast<int>(row.extra.size()); ++k)
    putExtra(abu, k, row.extra[static_cast<size_t>(k - kFirstExtraField)]);
}

// Updates or deletes the relevé's records; matched rows leave `rows`.
bool updateRecords(WorkArea& abu, long releveNr, std::vector<SpeciesRow>& rows, const TCOVER& cover)
{
  // The record numbers are collected before anything is written. putRow changes LAYER, which is
  // part of the tag's key, so writing during the walk could move a record to another place in the
  // order.
  const std::string order = abu.order();
  std::vector<uint32_t> records;
  if (abu.setOrder("releve_nr").isOk()) {
    abu.clearScope();
    for (abu.seek(releveKey(releveNr)); abu.found() && !abu.eof() && static_cast<long>(abu.getDouble("RELEVE_NR")) == releveNr;
         abu.skip())
      records.push_back(abu.recno());
  }
  abu.setOrder("");
  bool written = false;
  const bool layers = recordsLayers();
  const int fieldCount = static_cast<int>(abu.fields().size());
  for (uint32_t recno : records) {
    abu.goTo(recno);
    const long species = static_cast<long>(abu.getDouble("SPECIES_NR"));
    const std::string layer = layers ? std::to_string(static_cast<int>(abu.getDouble("LAYER"))) : std::string();
    // A record and a row belong together when species number and layer agree. Layers are compared
    // as text, so a stored 4 matches "4"; when layers are not recorded, the row's layer has to be
    // empty.
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const SpeciesRow& r) { return r.number == species && r.layer == layer; });
    if (row == rows.end()) {
      abu.deleteRecord();
      written = true;
    } else {
      if (ATTRCHANGED(abu, fieldCount, *row, cover)) {
        putRow(abu, *row, cover);
        written = true;
      }
      // A row serves one record. A second record of the same species and layer finds no row and is
      // deleted.
      rows.erase(row);
    }
    abu.commit();
  }
  abu.setOrder(order);
  return written;
}

} // namespace

bool ATTRCHANGED(const WorkArea& abu, int fieldCount, const SpeciesRow& row, const TCOVER& cover)
{
  // Both covers in their stored form: a shown code and its stored code may differ in width.
  if (xbase_text::trimRight(abu.getString("COVER_CODE")) != xbase_text::trimRight(cover.SaveCode(row.cover)))
    return true;
  // With 9 table fields and 3 extra values this is min(9, 4 + 3) = 7, so fields 5 to 7 are
  // compared.
  const int last = std::min(fieldCount, kFirstExtraField - 1 + static_cast<int>(row.extra.size()));
  for (int k = kFirstExtraField; k <= last; ++k)
    if (!sameValue(speciesFieldValue(abu, k), row.extra[static_cast<size_t>(k - kFirstExtraField)]))
      return true;
  return false;
}

bool writeSpeciesRows(std::vector<SpeciesRow> rows, bool isNew)
{
  WorkArea* h = area("hab");
  WorkArea* abu = area("abu");
  const GLOBAL* g = OGLOBAL();
  if (!h || !abu || h->eof() || !g)
    return false;
  // Number and cover scale both come from the current row of "hab", so the caller must have placed
  // it on the relevé.
  const long releveNr = static_cast<long>(h->getDouble("RELEVE_NR"));
  TCOVER cover(g->aCoverScales);
  cover.Set(xbase_text::trim(h->getString("COVERSCALE")));
  bool written = false;
  // The lambda gives one way out, on which the area selected before is selected again, whether or
  // not the lock was granted. NETLOCK is passed no area, hence the selection of "abu" first.
  const bool locked = [&] {
    Workspace& ws = Workspace::instance();
    WorkArea* previous = ws.current();
    const std::string previousAlias = previous ? previous->alias() : std::string();
    ws.select("abu");
    const bool ok = NETLOCK(2);
    if (ok) {
      if (!isNew)
        written = updateRecords(*abu, releveNr, rows, cover);
      // A first row with species number 0 means that there is nothing to append, and rows after it
      // are passed over as well.
      if (!rows.empty() && rows.front().number != 0) {
        for (const SpeciesRow& row : rows) {
          abu->appendBlank();
          abu->putDouble("RELEVE_NR", static_cast<double>(releveNr));
          abu->putDouble("SPECIES_NR", static_cast<double>(row.number));
          putRow(*abu, row, cover);
          abu->commit();
        }
        written = true;
      }
      abu->commit();
      abu->unlock();
    }
    if (!previousAlias.empty())
      ws.select(previousAlias);
    return ok;
  }();
  if (!locked)
    return false;
  if (BROWSE* browse = OBROWSE())
    browse->RefreshAbu();
  // A new relevé is reported to the admin even when it got no species.
  if (isNew || written)
    if (TADMIN* admin = OADMIN())
      admin->Update();
  return true;
}

bool addReleveAllowed()
{
  if (!editAllowed()) {
    ui().stop("You have NO permission to add releves");
    return false;
  }
  const std::optional<DbEntry> db = editedDatabase();
  WorkArea* h = area("hab");
  if (!db || !h)
    return false;
  const ACCESS* access = OACCESS();
  const bool mayRedefine = (access && access->nLevel == 0) || db->area == "P";
  if (db->rangeMax == 0) {
    if (mayRedefine) {
      ui().stop("You must define the range for releves first");
      MODIATTR();
    } else {
      ui().stop("A range for releves numbers must be defined first\r\nPlease contact the manager");
    }
    return false;
  }
  // The next number is one above the highest. With a range up to 500, a highest of 499 still
  // allows 500, while 500 stops here.
  if (highestReleve(*h) >= db->rangeMax) {
    if (mayRedefine) {
      ui().stop("The new releve number is out of range\r\nRedefine the range first");
      MODIATTR();
    } else {
      ui().stop("The new releve number is out of range\r\nPlease ask  the manager to redefine the range");
    }
    return false;
  }
  return true;
}

bool EDITHEADER(bool isNew)
{
  WorkArea* h = area("hab");
  if (!h)
    return false;
  if (isNew && !addReleveAllowed())
    return false;
  if (!isNew && (h->eof() || h->keyCount() == 0)) {
    ui().alert("Nothing to edit");
    return false;
  }
  // Windows narrower than 800 pixels get the record list instead of the form.
  const GLOBAL* g = OGLOBAL();
  // A width of 0 does not count as narrow, and without an installed record list the form is used
  // at any width.
  const bool narrow = g && g->nWinWidth > 0 && g->nWinWidth < 800 && ReleveEditorDialogs::recordList;
  const auto& dialog = narrow ? ReleveEditorDialogs::recordList : ReleveEditorDialogs::header;
  const bool saved = dialog && dialog(isNew, !editAllowed());
  // The relevé the form ended on (a new one after its save) stays current:
  // the species entry that follows an addition works on it.
  const uint32_t recno = h->recno();
  if (BROWSE* browse = OBROWSE()) {
    browse->Reset();
    h->goTo(recno);
    browse->Refresh();
    browse->RefreshAbu();
  } else {
    h->goTo(recno);
  }
  return saved;
}

void EDITSPECIES(bool isNew)
{
  WorkArea* h = area("hab");
  if (!h || h->eof() || h->keyCount() == 0)
    return;
  if (!editAllowed()) {
    const std::optional<DbEntry> db = editedDatabase();
    ui().stop("You have NO permission to modify " + codepage::upper(db ? db->name : std::string()));
    return;
  }
  if (!ReleveEditorDialogs::species)
    return;
  // The windows behind the dialog may move "hab"; the rows belong to the relevé it was opened on.
  const uint32_t recno = h->recno();
  std::optional<std::vector<SpeciesRow>> rows = ReleveEditorDialogs::species(isNew);
  h->goTo(recno);
  // An empty list acts like a cancel and leaves the records alone. A list holding just a row with
  // number 0 goes through: in an edit the unmatched records are then deleted and none appended.
  if (rows && !rows->empty())
    writeSpeciesRows(std::move(*rows), isNew);
}

void ADDRELEVE()
{
  if (!EDITHEADER(true))
    return;
  EDITSPECIES(true);
}
