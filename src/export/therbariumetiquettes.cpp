/*
 * Fills a spreadsheet template with herbarium labels, one block of cells for each name
 * CHECKSPECIES returns for a selected relevé. Process drives the run: it clears the old output,
 * takes the query species from the species list, opens the template, reads the block layout from
 * row 1 and walks the selection. Each name advances nEtiquette, from which WriteBlock works out
 * the block and has cellValue replace the placeholders. The header placeholders read the "hab"
 * work area, so the relevé must have been sought before WriteBlock is called.
 */
#include "export/therbariumetiquettes.h"

#include <filesystem>

#include "export/exp_etikettes2.h"
#include "export/text_export.h"
#include "foundation/settings/global.h"
#include "foundation/dictionary/popup_functions.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "foundation/office/xlsx_editor.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/selection_walker.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

using text_export::hasField;
using text_export::storedField;

struct Parameter
{
  const char* name;
  int column;
  const char* fault;
};
// readParameters pairs entry i with its i-th target, so the order here and there must stay the
// same.
constexpr Parameter kParameters[] = {
    {"RowBlockCount", 1, "Parameter 'RowBlockCount' not (well) defined in cell(1, 1)"},
    {"ColBlockCount", 2, "Parameter 'ColBlockCount' not (well) defined in cell(1, 2)"},
    {"BlockCount", 3, "Parameter 'BlockCount' not (well) defined in cell(1, 3)"}};
// Row 1 holds the parameters; the blocks start below it.
constexpr int kFirstBlockRow = 2;

// Keeps row.name when no species list is open, the number order cannot be set or the number is not
// found. The lookup moves the list's order and position.
std::string fullNameOf(int number, const SelectRow& row)
{
  FLORA* flora = OFLORA();
  WorkArea* list = flora ? Workspace::instance().area(flora->cAlias) : nullptr;
  std::string name = row.name;
  if (list && list->setOrder(kNumberOrder).isOk()) {
    list->seek(numberKey(number));
    if (list->found()) {
      // A row without an author is named by its species name, as the checklist names it.
      name = flora->flags().lAuthor ? memoOrText(*list, "AUTHOR") : std::string();
      if (xbase_text::trim(name).empty())
        name = xbase_text::trimRight(codepage::oemToAnsi(flora->DeCode(list->getString("ABBREVIAT"))));
    }
  }
  return name + " " + row.suffix;
}

// The header field a "[NAME]" cell names, as the label shows it: the
// popup list's description when the field has one, else the value.
std::optional<std::string> headerValue(const std::string& name)
{
  const WorkArea* hab = Workspace::instance().area("hab");
  if (!hab || name.empty() || !hasField(*hab, name))
    return std::nullopt;
  const std::string value = xbase_text::trim(hab->getString(name));
  const GLOBAL* g = OGLOBAL();
  if (g)
    for (const DictEntry& entry : g->aDictHab) {
      // Names are compared trimmed and in upper case. An entry without a positive list number is
      // passed over, and the stored value is shown.
      const XbValue& field = dict::at(entry, dict::kFieldName);
      const XbValue& list = dict::at(entry, dict::kFieldList);
      if (field.isText() && codepage::upper(xbase_text::trim(field.asText())) == codepage::upper(name) &&
          list.isNumber() && list.asNumber() > 0)
        return xbase_text::trim(AGETSTRING(static_cast<int>(list.asNumber()), value));
    }
  return codepage::oemToAnsi(value);
}

} // namespace

// Without a species list the result is empty, which Process reports as no species selected.
std::vector<LabelSpecies> labelSpecies()
{
  std::vector<LabelSpecies> species;
  const FLORA* flora = OFLORA();
  if (!flora)
    return species;
  for (const SelectRow& row : flora->aSelectedRows) {
    LabelSpecies s;
    s.number = static_cast<int>(row.number);
    s.layer = row.layer;
    // A blank bound leaves that side open: minimum "5" with a blank maximum gives 5 to 100.
    s.lowest = xbase_text::trim(row.minCover).empty() ? 0 : xbase_text::val(row.minCover);
    s.highest = xbase_text::trim(row.maxCover).empty() ? 100 : xbase_text::val(row.maxCover);
    s.name = row.name;
    s.fullName = fullNameOf(s.number, row);
    species.push_back(s);
  }
  return species;
}

THerbariumEtiquettes::THerbariumEtiquettes() = default;

THerbariumEtiquettes::~THerbariumEtiquettes() = default;

// Resets the sheet and the counters but keeps the file names, so these may be set before or after
// it.
THerbariumEtiquettes& THerbariumEtiquettes::New()
{
  oSheet = std::make_unique<XlsxEditor>();
  nCols = nRows = nRowBlockCount = nColBlockCount = nBlockCount = nEtiquette = nOutside = 0;
  return *this;
}

// Takes the number from cells such as "RowBlockCount=8", which gives 8; a purely numeric cell
// works too. Zero, negative or unreadable values stop the run, because WriteBlock divides by the
// block count and steps by the other two.
bool THerbariumEtiquettes::readParameters()
{
  int* const targets[] = {&nRowBlockCount, &nColBlockCount, &nBlockCount};
  for (size_t i = 0; i < std::size(kParameters); ++i) {
    const Parameter& p = kParameters[i];
    const SheetCell cell = oSheet->cell(1, p.column);
    const std::string text = cell.kind == SheetCell::Kind::Text ? cell.text : xbase_text::numberText(cell.number, 10);
    *targets[i] = static_cast<int>(xbase_text::val(xbase_text::replaceAll(text, std::string(p.name) + "=", "")));
    if (*targets[i] <= 0) {
      ui().alert(p.fault);
      return false;
    }
  }
  return true;
}

bool THerbariumEtiquettes::Process()
{
  if (!oSheet)
    New();
  std::error_code error;
  // A missing file is no error here; the test below decides. The old output is gone from this
  // point, even when a later step fails.
  std::filesystem::remove(cOutputFile, error);
  if (std::filesystem::exists(cOutputFile)) {
    ui().alert("Unable to overwrite output file");
    return false;
  }
  const std::vector<LabelSpecies> species = labelSpecies();
  if (species.empty()) {
    ui().alert("You must first select the species for which you need etiquettes!");
    return false;
  }
  if (!oSheet->open(cInputFile)) {
    ui().alert(oSheet->error());
    return false;
  }
  nCols = oSheet->columns();
  nRows = oSheet->rows();
  if (!readParameters())
    return false;
  TCOVER scale(text_export::coverScales());
  SelectionWalker walker;
  walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) {
    // Puts "hab" on the relevé, which both the scale lookup and cellValue read. A relevé that is
    // absent or whose cover scale is not accepted gets no labels.
    if (!text_export::seekReleve(row.releveNr) ||
        !scale.Set(text_export::scaleCode(*Workspace::instance().area("hab"))))
      return;
    for (const std::string& name : CHECKSPECIES(text_export::padLeft(std::to_string(row.releveNr), 6), scale, species)) {
      // Raised before the call, since WriteBlock counts labels from 1.
      ++nEtiquette;
      WriteBlock(name);
    }
  });
  // The parameter row may go only after the last label, because the block positions count it.
  oSheet->deleteRow(1);
  if (!oSheet->save(cOutputFile)) {
    ui().alert(oSheet->error());
    return false;
  }
  return true;
}

// The first matching test wins. A species name or coordinate replaces the whole cell, while [DATE]
// keeps the text around it.
std::string THerbariumEtiquettes::cellValue(const std::string& text, const std::string& speciesName) const
{
  if (text.find("[TITLE]") != std::string::npos)
    return text;
  if (text.find("[SPECIES_NAME]") != std::string::npos)
    return speciesName;
  const WorkArea& hab = *Workspace::instance().area("hab");
  for (const char* field : {"LONGITUDE", "LATITUDE"})
    if (text.find("[" + std::string(field) + "]") != std::string::npos)
      return hasField(hab, field) ? herbarium::LONGLATCONVERSION(xbase_text::trim(hab.getString(field))) : text;
  if (text.find("[DATE]") != std::string::npos) {
    // Padding to 8 keeps the substr calls within range for a short or empty date. "20240517"
    // becomes "2024-05-17".
    const std::string date = text_export::padRight(storedField(hab, "DATE"), 8);
    return xbase_text::replaceAll(text, "[DATE]", date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2));
  }
  if (text.find('[') != std::string::npos && text.find(']') != std::string::npos) {
    // Only the brackets are removed, so the cell must hold the bracketed field name alone; other
    // text would become part of the name looked up. An unknown field leaves the cell as it is.
    const std::string name = xbase_text::trim(xbase_text::replaceAll(xbase_text::replaceAll(text, "[", ""), "]", ""));
    if (const std::optional<std::string> value = headerValue(name))
      return *value;
  }
  return text;
}

void THerbariumEtiquettes::WriteBlock(const std::string& speciesName)
{
  if (!oSheet || nBlockCount <= 0)
    return;
  // Blocks fill from left to right, then downwards. With 3 blocks across, each 8 rows by 4
  // columns, label 5 gets top 2 + 1 * 8 = 10 and left 1 + 1 * 4 = 5.
  const int top = kFirstBlockRow + ((nEtiquette - 1) / nBlockCount) * nRowBlockCount;
  const int left = 1 + ((nEtiquette - 1) % nBlockCount) * nColBlockCount;
  // Only the top left corner is tested, so a block that starts inside the used range is still
  // processed.
  if (top > nRows || left > nCols) {
    ++nOutside;
    return;
  }
  for (int row = top; row < top + nRowBlockCount; ++row)
    for (int column = left; column < left + nColBlockCount; ++column) {
      const SheetCell cell = oSheet->cell(row, column);
      if (cell.kind != SheetCell::Kind::Text)
        continue;
      const std::string value = cellValue(cell.text, speciesName);
      if (value != cell.text)
        oSheet->setText(row, column, value);
    }
}
