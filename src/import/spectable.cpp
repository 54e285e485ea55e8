/*
 * Keeps the state of the table import and moves it through its four steps. Next refuses to go on
 * while input is missing and runs the work tied to a step: cutting the table, matching the species
 * and translating the covers. The vectors speciesNr and layer run parallel to the source rows and
 * releveMarks to its columns, so they are sized only after the cut. IMP_SPECTABLE passes the
 * object to the installed wizard and empties it afterwards.
 */
#include "import/spectable.h"

#include <exception>

#include "foundation/ui/get_file.h"
#include "foundation/settings/global.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/import_session.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"

namespace {

// Species names longer than this are refused by the line reader of text sources.
constexpr size_t kMaxLineLength = 1024;

std::string scaleText(const CoverScaleValue& value)
{
  const auto* text = std::get_if<std::string>(&value);
  return text ? xbase_text::trim(*text) : std::string();
}

} // namespace

namespace spectable {

std::function<CoverAnswer(const std::string&, const TCOVER&)>& coverQuestion()
{
  static std::function<CoverAnswer(const std::string&, const TCOVER&)> question;
  return question;
}

std::function<bool(SPECTABLE&)>& wizard()
{
  static std::function<bool(SPECTABLE&)> dialog;
  return dialog;
}

} // namespace spectable

SPECTABLE::SPECTABLE() = default;

bool SPECTABLE::Load(const std::string& file)
{
  cFile = file;
  if (!source.Read(file, kMaxLineLength, {}))
    return false;
  // A source that is already a table skips step 1: Load2 runs at once, and canPrevious then bars
  // the way back.
  lDbase = source.isTable();
  nWizard = 1;
  if (lDbase)
    Load2();
  return true;
}

void SPECTABLE::Load2()
{
  // The cut comes first because it settles the row and column counts used below. Assigning also
  // wipes the matches and marks of an earlier cut.
  source.Cut();
  speciesNr.assign(source.rows().size(), 0);
  layer.assign(source.rows().size(), 0);
  releveMarks.assign(static_cast<size_t>(source.columns()), false);
  nWizard = 2;
}

std::string SPECTABLE::title() const
{
  return "Import Ascii species data table - Step " + std::to_string(nWizard) + "/4";
}

bool SPECTABLE::Next()
{
  switch (nWizard) {
  case 1:
    Load2();
    return true;
  case 2:
    // nColSpec is 1-based, so a value equal to the column count is still valid.
    if (nColSpec <= 0 || nColSpec > source.columns()) {
      ui().alert("Indicate which columns hold the species names and layers first");
      return false;
    }
    nWizard = 3;
    // The number of matches is not looked at, so unmatched names do not hold up the wizard.
    CheckSpecies();
    return true;
  case 3:
    if (cScale.empty() || marked().empty()) {
      ui().alert(cScale.empty() ? "Select a cover scale method first" : "Mark releves first");
      return false;
    }
    if (!CheckCover())
      return false;
    nWizard = 4;
    return true;
  default: return false;
  }
}

// The way back leads to step 1 from any later step, and the following Next cuts the table anew.
bool SPECTABLE::Previous()
{
  if (!canPrevious())
    return false;
  nWizard = 1;
  return true;
}

void SPECTABLE::ToggleReleve(int column)
{
  // The first column, index 0, cannot be marked.
  if (column >= 1 && column < static_cast<int>(releveMarks.size()))
    releveMarks[static_cast<size_t>(column)] = !releveMarks[static_cast<size_t>(column)];
}

bool SPECTABLE::isReleve(int column) const
{
  return column >= 0 && column < static_cast<int>(releveMarks.size()) && releveMarks[static_cast<size_t>(column)];
}

void SPECTABLE::ToggleUnmappable(size_t row)
{
  // Marking replaces a species number by -1 and unmarking gives 0, so an earlier match does not
  // come back.
  if (row < speciesNr.size())
    speciesNr[row] = speciesNr[row] == -1 ? 0 : -1;
}

void SPECTABLE::EditCell(size_t row, int column, const std::string& text)
{
  // The species column has the index nColSpec - 1; it and the columns to its left are closed to
  // edits.
  if (column > nColSpec - 1)
    source.setCell(row, column, text);
}

void SPECTABLE::ProperNames()
{
  if (nColSpec <= 0)
    return;
  for (size_t row = 0; row < source.rows().size(); ++row) {
    std::string name = source.cell(row, nColSpec - 1);
    if (name.empty())
      continue;
    // The whole name is lowered before its first letter is raised, so "POA ANNUA" becomes "Poa
    // annua". The empty test above protects name[0].
    name = codepage::lower(name);
    name[0] = codepage::upper(name[0]);
    source.setCell(row, nColSpec - 1, name);
  }
}

// Marked relevé columns right of the species column, left to right.
std::vector<int> SPECTABLE::marked() const
{
  std::vector<int> columns;
  // The 1-based nColSpec is also the 0-based index of the next column: with species in column 2,
  // the search starts at index 2, the third column.
  for (int c = nColSpec; c < static_cast<int>(releveMarks.size()); ++c)
    if (nColSpec > 0 && releveMarks[static_cast<size_t>(c)])
      columns.push_back(c);
  return columns;
}

std::vector<std::string> SPECTABLE::scaleChoices() const
{
  // The blank first item shifts the list by one, so choice n is scale row n - 1, as scaleCodeOf
  // assumes. A row without a description still adds an item to keep the positions aligned.
  std::vector<std::string> items{""};
  if (const GLOBAL* g = OGLOBAL())
    for (const CoverScaleRow& row : g->aCoverScales)
      items.push_back(row.size() > 1 ? scaleText(row[1]) : std::string());
  return items;
}

std::string SPECTABLE::scaleCodeOf(int choice) const
{
  const GLOBAL* g = OGLOBAL();
  if (!g || choice < 1 || choice > static_cast<int>(g->aCoverScales.size()))
    return {};
  const CoverScaleRow& row = g->aCoverScales[static_cast<size_t>(choice - 1)];
  return row.empty() ? std::string() : scaleText(row[0]);
}

std::vector<std::string> SPECTABLE::addFieldChoices() const
{
  std::vector<std::string> items{""};
  // The first four fields are not offered, nor is _ORIG_NAME, which the import fills itself.
  if (const WorkArea* abu = Workspace::instance().area("abu"))
    for (size_t i = 4; i < abu->fields().size(); ++i)
      if (abu->fields()[i].name != "_ORIG_NAME")
        items.push_back(abu->fields()[i].name);
  return items;
}

void SPECTABLE::Clean()
{
  source = ScannedTable();
  speciesNr.clear();
  layer.clear();
  releveMarks.clear();
}

void IMP_SPECTABLE()
{
  const std::string file = GETFILE("All files (*.*) |*.*|");
  if (file.empty())
    return;
  // The browse comes back to the relevé it stood on.
  const WorkArea* hab = Workspace::instance().area("hab");
  // The number is read before the import adds relevés; 0 stands for no current relevé.
  const long current = hab && !hab->eof() ? static_cast<long>(hab->getDouble("RELEVE_NR")) : 0;
  SPECTABLE table;
  try {
    if (table.Load(file) && spectable::wizard())
      spectable::wizard()(table);
  } catch (const std::exception& error) {
    ui().alert(std::string("Something went wrong while importing the species table\n") + error.what());
  }
  table.Clean();
  ImportSession::showReleve(current);
}
