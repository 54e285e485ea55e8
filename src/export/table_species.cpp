/*
 * Answers the spreadsheet table's questions from the current species list. FloraSpecies keeps no
 * state: each call fetches the FLORA object and, where needed, its work area by alias, so a change
 * of list takes effect at the next call. currentTableSpecies hands out this object unless
 * setTableSpeciesSource has installed another.
 */
#include "export/table_species.h"

#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/layer_combination.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

class FloraSpecies : public TableSpeciesSource
{
public:
  bool hasIdTaxon() override { return hasField("ID_TAXON"); }
  bool hasGroup() override { return hasField("GROUP"); }
  bool hasNativeNames() override { return OFLORA() && OFLORA()->flags().lNative; }
  bool hasAuthors() override { return OFLORA() && OFLORA()->flags().lAuthor; }
  bool recordsLayers() override { return OFLORA() && OFLORA()->lIsLayer; }

  std::optional<TableSpeciesRow> row(int species, int layer, bool recordedName) override
  {
    FLORA* flora = OFLORA();
    WorkArea* area = list();
    // The look-up needs the number order and moves the list's current row; neither is put back.
    if (!flora || !area || species <= 0 || !area->setOrder(kNumberOrder).isOk())
      return std::nullopt;
    area->seek(numberKey(species));
    if (!area->found())
      return std::nullopt;
    TableSpeciesRow r;
    r.identifier = text(*area, "ID_TAXON");
    r.group = text(*area, "GROUP");
    r.nativeName = codepage::oemToAnsi(text(*area, "NATIVENAME"));
    // The author is a memo, so it is read with getMemo, and only where the list has the field.
    if (area->fieldIndex("AUTHOR") >= 0) {
      std::string memo;
      area->getMemo("AUTHOR", memo);
      r.author = codepage::oemToAnsi(xbase_text::trim(memo));
    }
    // The name look-ups move the list's row; the columns above are read first.
    r.name = xbase_text::trim(recordedName ? flora->Abbreviat(layer, false) : flora->ValidName(layer, false));
    return r;
  }

  std::string ecoValue(int species, int field) override
  {
    return currentSpeciesCodes().ecoValue(species, field).value_or(std::string());
  }

  std::string ecoDescription(int field) override
  {
    const FLORA* flora = OFLORA();
    // Field 1 is aEco[0]; 0 or a position past the end gives an empty description.
    if (!flora || field < 1 || static_cast<size_t>(field) > flora->aEco.size())
      return {};
    return xbase_text::trim(flora->aEco[static_cast<size_t>(field - 1)].longAlias);
  }

private:
  static WorkArea* list()
  {
    const FLORA* flora = OFLORA();
    return flora ? Workspace::instance().area(flora->cAlias) : nullptr;
  }
  static bool hasField(const char* name)
  {
    const WorkArea* area = list();
    return area && area->fieldIndex(name) >= 0;
  }
  static std::string text(const WorkArea& area, const char* name)
  {
    // A list without the column gives an empty text, so optional fields need no test by the
    // caller.
    return area.fieldIndex(name) >= 0 ? xbase_text::trim(area.getString(name)) : std::string();
  }
};

// Borrowed, not owned: the installed object has to live until another source or nullptr is set.
TableSpeciesSource* g_source = nullptr;

} // namespace

TableSpeciesSource& currentTableSpecies()
{
  static FloraSpecies flora;
  return g_source ? *g_source : flora;
}

void setTableSpeciesSource(TableSpeciesSource* source) { g_source = source; }
