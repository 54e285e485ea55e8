/*
 * Converts tag definitions to and from a positional eight-element array, and supplies the fixed
 * tags that OPENSECOND and OPENASSOCIA hand to OPENDBASE.
 */
#include "foundation/tables/index_def.h"

#include "platform/codepage/codepage.h"
#include "platform/xbase/xb_value.h"

XbValue IndexDef::toArray() const
{
  XbValue a = XbValue::newArray(8);
  XbArray& items = *a.asArray();
  items[0] = XbValue::text(tag);
  items[1] = XbValue::text(key);
  items[3] = XbValue::text(bag);
  // Without a condition the element stays nil, which fromArray reads back as empty text.
  if (!condition.empty())
    items[4] = XbValue::text(condition);
  items[6] = XbValue::logical(unique);
  items[7] = XbValue::logical(descending);
  return a;
}

IndexDef IndexDef::fromArray(const XbValue& array)
{
  IndexDef def;
  if (!array.isArray())
    return def;
  const XbArray& items = *array.asArray();
  // The bounds check comes first, so a short array or an element of another type yields the
  // default.
  auto text = [&](size_t i) { return i < items.size() && items[i].isText() ? items[i].asText() : std::string(); };
  auto flag = [&](size_t i) { return i < items.size() && items[i].isLogical() && items[i].asLogical(); };
  def.tag = text(0);
  def.key = text(1);
  def.bag = text(3);
  def.condition = text(4);
  def.unique = flag(6);
  def.descending = flag(7);
  return def;
}

std::vector<IndexDef> releveIndexDefs(const std::string& table, const std::string& bag)
{
  const std::string name = codepage::lower(table);
  const char* notDeleted = "! Deleted()";
  if (name == "qdhabita" || name == "remarks" || name == "qdadmin")
    return {{"releve_nr", "str(releve_nr, 6)", bag, notDeleted}};
  // Padding makes text order follow number order: relevé 12, species 345, layer 1 gives "    12
  // 3451", sorted by relevé, species, then layer.
  if (name == "qdabund")
    return {{"releve_nr", "str(releve_nr, 6) + str(species_nr, 5) + str(layer, 1, 0)", bag, notDeleted},
            {"species_nr", "str(species_nr, 5) + str(layer, 1)", bag, notDeleted}};
  if (name == "associa")
    return {{"releve_nr", "Str(releve_nr, 6, 0)", bag, ""}};
  // With no definitions OPENDBASE opens the table without an index.
  return {};
}
