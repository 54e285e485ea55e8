/*
 * Translates the cover codes of the scanned table and writes each marked column as a new relevé.
 * CheckCover asks about unknown codes and keeps the answers in aCover, where storedCover finds
 * them again because both build their key with coverKey. Complete prepares the species table,
 * takes the lock, chooses the numbers and calls writeReleve column by column. Species matching and
 * CheckCover must come first, since rows with number 0 and cells without a translated code are
 * left out.
 */
#include "import/spectable.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <tuple>

#include "databases/tadmin.h"
#include "foundation/settings/global.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/extenddbase.h"
#include "import/import_session.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "species/flora.h"

namespace {

// These are the largest counts stored for scale "98" and for the other count scale;
// storedNumberCover lowers greater values to them.
constexpr long kWordScaleMax = 65024;
constexpr long kPackedScaleMax = 24000;
// The species number of a row the user marked as one that no species of the list fits.
constexpr long kUnmappable = -1;

const CoverScaleList& coverScales()
{
  static const CoverScaleList kNone;
  const GLOBAL* g = OGLOBAL();
  return g ? g->aCoverScales : kNone;
}

bool codeScale(const TCOVER& scale) { return !scale.lPerc() && !scale.lNumb(); }

// The name a row had in the source: without a chosen name after " -> " (a
// row marked unmappable keeps its whole cell) and one pair of brackets.
std::string sourceName(const std::string& cell, bool unmappable)
{
  // The cell "[Poa anua] -> Poa annua" gives "Poa anua": the arrow part is cut first, so that the
  // closing bracket is the last character when it is tested.
  const size_t arrow = unmappable ? std::string::npos : cell.find(" -> ");
  std::string name = xbase_text::trim(arrow == std::string::npos ? cell : cell.substr(0, arrow));
  if (!name.empty() && name.front() == '[')
    name.erase(0, 1);
  if (!name.empty() && name.back() == ']')
    name.pop_back();
  return name;
}

CoverAnswer askCover(const std::string& code, const TCOVER& scale)
{
  if (spectable::coverQuestion())
    return spectable::coverQuestion()(code, scale);
  std::vector<std::string> items = scale.aCode();
  // "Ignore all" is the last item, and choosing it returns an empty code. A negative choice is
  // Cancel and returns nothing, so the two stay distinct.
  items.push_back("Ignore all");
  const int chosen = ui().chooseFromList(items, "Replace cover code '" + code + "' with...", "Replace all");
  if (chosen < 0)
    return std::nullopt;
  return chosen + 1 == static_cast<int>(items.size()) ? std::string() : xbase_text::trim(items[static_cast<size_t>(chosen)]);
}

} // namespace

std::string SPECTABLE::coverKey(const std::string& cell, bool codeScale) const
{
  std::string text = xbase_text::trim(cell);
  if (lContainaAddValues) {
    // With the separator '.', the cell "2.15" is reduced to "2", and the additional value plays no
    // part in the key.
    const size_t at = text.find(cSeparator);
    if (at != std::string::npos)
      text = xbase_text::trim(text.substr(0, at));
  }
  // Codes are padded to at least two characters, so "+" becomes "+ ". A decimal comma becomes a
  // point, which lets both spellings share one answer.
  if (codeScale)
    text = xbase_text::padRight(xbase_text::replaceAll(text, ",", "."), std::max<int>(2, static_cast<int>(text.size())));
  return text;
}

// Null means that the code has not been asked about; an empty target means that it is to be
// ignored. CheckCover relies on this difference.
const std::string* SPECTABLE::coverOf(const std::string& key) const
{
  for (const auto& [code, target] : aCover)
    if (code == key)
      return &target;
  return nullptr;
}

bool SPECTABLE::CheckCover()
{
  TCOVER scale(coverScales());
  scale.Set(cScale);
  // Counts and percentages need no translation table, because storedCover computes them from the
  // cell's number.
  if (!codeScale(scale))
    return true;
  // Rows marked unmappable are written too, so their covers are translated as well.
  for (size_t row = 0; row < source.rows().size(); ++row) {
    if (speciesNr[row] == 0)
      continue;
    for (const int column : marked()) {
      const std::string key = coverKey(source.cell(row, column), true);
      if (coverOf(key))
        continue;
      const std::string shown = xbase_text::trim(key);
      // A blank cell or a lone point means that the species is absent, so it gets an empty target
      // without a question.
      if (shown.empty() || shown == ".") {
        aCover.emplace_back(key, "");
        continue;
      }
      const CoverAnswer answer = askCover(shown, scale);
      // Cancel stops at once, but the answers already given stay in aCover and are not asked for
      // again.
      if (!answer)
        return false;
      aCover.emplace_back(key, *answer);
    }
  }
  return true;
}

// The stored cover of a cell, and its additional value; nothing when the cell adds no species.
std::optional<std::string> SPECTABLE::storedCover(const std::string& cell, const TCOVER& scale, std::string& extra) const
{
  std::string text = xbase_text::trim(cell);
  extra.clear();
  if (lContainaAddValues) {
    const size_t at = text.find(cSeparator);
    if (at != std::string::npos) {
      // All text after the first separator is the additional value: "2.15" gives the cover "2" and
      // the extra "15".
      extra = xbase_text::trim(text.substr(at + 1));
      text = xbase_text::trim(text.substr(0, at));
    }
  }
  if (!codeScale(scale)) {
    const double value = xbase_text::val(xbase_text::replaceAll(text, ",", "."));
    // Blank cells and text without a number have the value 0, so they count as absent like a
    // written zero.
    if (value <= 0)
      return std::nullopt;
    return spectable::storedNumberCover(value, scale);
  }
  // The uncut cell is passed because coverKey removes the additional value itself; the key must
  // equal the one CheckCover stored.
  const std::string* target = coverOf(coverKey(cell, true));
  if (!target || xbase_text::trim(*target).empty())
    return std::nullopt;
  return scale.SaveCode(*target);
}

std::string spectable::storedNumberCover(double value, const TCOVER& scale)
{
  // Percentages keep two decimals and have no upper limit here.
  if (!scale.lNumb())
    return scale.SaveCode(xbase_text::numberText(value, 2));
  const long limit = scale.cScale() == "98" ? kWordScaleMax : kPackedScaleMax;
  // The value is rounded before it is limited: for scale "98", 12.6 is stored as 13 and 70000 as
  // 65024.
  return scale.SaveCode(std::to_string(std::min(limit, std::lround(value))));
}

bool SPECTABLE::Complete()
{
  WorkArea* abu = Workspace::instance().area("abu");
  GLOBAL* g = OGLOBAL();
  if (!abu || !g || g->aDbfSels.empty())
    return false;
  // The source names need their own field. If it cannot be added, the import ends before a relevé
  // is written.
  if (abu->fieldIndex("_ORIG_NAME") < 0) {
    std::vector<DbfField> fields = abu->fields();
    fields.push_back({"_ORIG_NAME", 'C', 56, 0});
    DbEntry entry = g->aDbfSels.front();
    if (!EXTENDDBASE(entry, fields, 2))
      return false;
  }
  const std::vector<int> columns = marked();
  written.clear();
  {
    ImportSession session;
    if (!session.locked()) {
      ui().alert("Unable to lock the database; the table cannot be written to the database");
      return false;
    }
    WorkArea* hab = Workspace::instance().area("hab");
    long last = session.highestReleveNr();
    // In an empty database the numbering starts at the lower bound: a rangeMin of 501 gives last =
    // 500, so the first relevé is 501. The maximum keeps the first number at 1 or above.
    if (hab->recCount() == 0)
      last = std::max(0L, g->aDbfSels.front().rangeMin - 1);
    // All numbers are checked beforehand: with last = 500 and three columns, 501 to 503 must fit,
    // or nothing is written.
    if (!ImportSession::newRelevesFit(last + 1, last + static_cast<long>(columns.size())))
      return false;
    TCOVER scale(coverScales());
    scale.Set(cScale);
    std::vector<std::string> names;
    for (size_t row = 0; row < source.rows().size(); ++row) {
      // Every row adds a name, also when it is skipped below, because writeReleve uses the same
      // row index for names and source.
      names.push_back(sourceName(source.cell(row, nColSpec - 1), speciesNr[row] == kUnmappable));
      if (speciesNr[row] != 0 || names.back().empty())
        continue;
      // An unmatched name is reported only if a marked column holds something for it; blank, "."
      // and "0" do not count.
      const bool present = std::any_of(columns.begin(), columns.end(), [&](int c) {
        const std::string cell = xbase_text::trim(source.cell(row, c));
        return !cell.empty() && cell != "." && cell != "0";
      });
      if (present)
        ImportSession::log("", "Species '" + names.back() + "' is not in the species list: left out");
    }
    // The species table, a dense one, takes the relevés as a bulk update
    // (records first, its tags rebuilt once at the end) when no other
    // handle has it open, and otherwise in a run of writes.
    WorkArea& abu = *Workspace::instance().area("abu");
    const bool bulk = !abu.openElsewhere() && abu.beginBulk().isOk();
    // The write run is created only when no bulk update was started, and it must stay alive until
    // its end is called after the loop.
    std::optional<WorkArea::WriteRun> run;
    if (!bulk)
      run.emplace(abu);
    ui().meter("Importing releves...", "", [&](Meter& meter) {
      meter.setTotal(static_cast<long>(columns.size()));
      // Cancelling takes effect between columns, so no relevé is left half written. Those finished
      // stay in the database and are listed in written.
      for (size_t i = 0; i < columns.size() && !meter.cancelled(); ++i) {
        writeReleve(columns[i], ++last, scale, names);
        written.push_back(last);
        meter.set(static_cast<long>(i + 1));
      }
    });
    if (!(bulk ? abu.endBulk() : run->end()))
      ui().alert("Unable to update the index of " + codepage::upper(abu.path()));
  }
  // The choices made by hand are also remembered when the user cancelled partway.
  spectable::SaveShadow(aShadow, lRemoveDoubleSpaces);
  return true;
}

void SPECTABLE::writeReleve(int column, long number, const TCOVER& scale, const std::vector<std::string>& names)
{
  WorkArea& abu = *Workspace::instance().area("abu");
  // The relevé is added before its cells are read, so a column without any species still gives
  // one.
  ImportSession::appendReleve(number, cScale);
  const FLORA* flora = OFLORA();
  const bool layers = !flora || flora->lIsLayer;
  // Without a chosen field, or with one the table lacks, the index is -1 and the additional values
  // are dropped.
  const int extraField = cAddField.empty() ? -1 : abu.fieldIndex(cAddField);
  const int origField = abu.fieldIndex("_ORIG_NAME");
  // A species once per layer; rows marked unmappable (-1) once per name.
  std::set<std::tuple<long, int, std::string>> seen;
  for (size_t row = 0; row < source.rows().size(); ++row) {
    if (speciesNr[row] == 0)
      continue;
    std::string extra;
    const auto cover = storedCover(source.cell(row, column), scale, extra);
    if (!cover)
      continue;
    const int rowLayer = layers ? layer[row] : 0;
    // Unmappable rows share the number -1, so their name is added to tell them apart. For matched
    // rows it stays empty, and two spellings of one species in the same layer count as double.
    const std::string alone = speciesNr[row] == kUnmappable ? names[row] : std::string();
    if (!seen.insert({speciesNr[row], rowLayer, alone}).second) {
      ImportSession::log(std::to_string(number), "Species '" + names[row] + "' occurs twice in the same layer: the first is kept");
      continue;
    }
    // The record is appended only after all checks, so a skipped row leaves no blank record
    // behind.
    abu.appendBlank();
    abu.putDouble("RELEVE_NR", static_cast<double>(number));
    abu.putDouble("SPECIES_NR", static_cast<double>(speciesNr[row]));
    abu.putString("COVER_CODE", *cover);
    if (layers)
      abu.putDouble("LAYER", static_cast<double>(rowLayer));
    if (extraField >= 0) {
      const char type = abu.fields()[static_cast<size_t>(extraField)].type;
      // A number its field cannot hold is logged and left out, never stored as
      // asterisks; a blank cell leaves the field blank, no value.
      if (type != 'N' && type != 'F')
        abu.putString(extraField, codepage::ansiToOem(extra));
      else if (xbase_text::trim(extra).empty())
        abu.putBlank(extraField);
      else if (const TableStatus put = abu.putDouble(extraField, xbase_text::val(extra)); !put)
        ImportSession::log(std::to_string(number), "Species '" + names[row] + "': " + put.message());
    }
    if (origField >= 0)
      abu.putString(origField, codepage::ansiToOem(names[row]));
  }
  abu.commit();
}
