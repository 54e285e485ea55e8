/*
 * Answers the questions the upload asks about a relevé's place: its location number, its regions,
 * its nature area and whether the databank already holds the same relevé. The polygon comes in as
 * text and is bound as a parameter, with the spatial reference id 28992 in each query. N2k and
 * DoubleReleve may also store what they found in the "hab" table through writeBack, which works on
 * the record that table stands on, so it must be on the relevé being handled.
 */
#include "databank/tlvdpostgis.h"

#include <cstdlib>

#include "databank/lvd_values.h"
#include "databases/tadmin.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/table/work_area.h"

namespace {

// The databank's regions by the names the region table gives.
const std::pair<const char*, const char*> kRegionCodes[] = {
    {"afgesloten zeearmen", "az"}, {"duinen", "du"},          {"getijdengebied", "gg"}, {"heuvelland", "hl"},
    {"hogere zandgronden", "hz"},  {"laagveengebied", "lv"}, {"niet ingedeeld", "ni"}, {"rivierengebied", "ri"},
    {"zeekleigebied", "zk"}};

constexpr const char* kAreaField = "NAT2000GEB";
constexpr const char* kDuplicateField = "DOUBLE_REL";

} // namespace

long long TLvdPostGIS::GetGid(const std::string& polygon)
{
  const auto gid = oServer1.value("SELECT __insert_location(ST_GeomFromText($1, 28992))", {polygon});
  // A failed query, a NULL and an empty answer all give -1.
  if (!gid || gid->empty())
    return -1;
  return std::atoll(gid->c_str());
}

std::string TLvdPostGIS::FGR(const std::string& polygon)
{
  std::vector<PgRow> rows;
  // The && compares bounding boxes, which a spatial index can serve; ST_Intersects then settles
  // the exact shapes.
  if (!oServer3.query("SELECT afk FROM fgr WHERE the_geom && ST_GeomFromText($1, 28992) "
                      "AND ST_Intersects(the_geom, ST_GeomFromText($1, 28992))",
                      {polygon}, rows))
    return {};
  std::string codes;
  for (const PgRow& row : rows) {
    const std::string name = row.empty() || !row[0] ? std::string() : xbase_text::trim(*row[0]);
    for (const auto& [region, code] : kRegionCodes) {
      const std::string c = code;
      // Commas around both sides make the search match whole codes, so each code is listed once.
      // Rows "duinen", "heuvelland", "duinen" give "du,hl"; a name outside the table adds nothing.
      if (name == region && (("," + codes + ",").find("," + c + ",") == std::string::npos))
        codes += (codes.empty() ? "" : ",") + c;
    }
  }
  return codes;
}

long TLvdPostGIS::N2k(const std::string& polygon)
{
  WorkArea& hab = *Workspace::instance().area("hab");
  const int field = hab.fieldIndex(kAreaField);
  if (field >= 0) {
    const std::string stored = hab.getString(field);
    // The number is in characters 2 to 4, behind a leading zero or a question mark: "0012" gives
    // 12 and "?012" gives -12. A stored number above 0 is used without asking the databank.
    const long number = static_cast<long>(xbase_text::val(stored.size() > 1 ? stored.substr(1, 3) : ""));
    if (number > 0)
      return !stored.empty() && stored[0] == '?' ? -number : number;
  }
  // The area has to contain the whole polygon; one that crosses the border is not found and gives
  // 0.
  const auto found = oServer3.value("SELECT n2k_nr FROM n2kgebieden_12jan2010 WHERE the_geom ~ ST_GeomFromText($1, 28992) "
                                    "AND ST_Contains(the_geom, ST_GeomFromText($1, 28992))",
                                    {polygon});
  const long number = found ? std::atol(found->c_str()) : 0;
  if (number > 0 && field >= 0) {
    // Padded to four digits so that the next run reads it back from characters 2 to 4: 12 becomes
    // "0012".
    std::string text = std::to_string(number);
    if (text.size() < 4)
      text.insert(0, 4 - text.size(), '0');
    writeBack(kAreaField, text);
  }
  return number;
}

std::string TLvdPostGIS::DoubleReleve(long long gid, int precisionClass, const std::string& date,
                                      const std::string& syntaxon, double incompleteness)
{
  // For other classes no search is made. The answer is the word NULL as text, the same as when
  // nothing is found.
  if (precisionClass != 4 && precisionClass != 5)
    return "NULL";
  const auto found = oServer1.value("SELECT releve_nr FROM kopgegevens WHERE datum = $1 AND resolutie = $2 "
                                    "AND gid = $3 AND associa_01 = $4 AND incompleteness_01 = $5",
                                    {date, std::to_string(precisionClass), std::to_string(gid), syntaxon,
                                     lvd::numberText(incompleteness)});
  if (!found || found->empty())
    return "NULL";
  // A relevé that finds its own number is not marked as its own double, though the number is still
  // returned.
  if (std::atol(found->c_str()) != m_releveNr)
    writeBack(kDuplicateField, *found);
  return *found;
}

bool TLvdPostGIS::writeBack(const char* field, const std::string& value)
{
  WorkArea* hab = Workspace::instance().area("hab");
  if (!m_writable || !hab || hab->fieldIndex(field) < 0)
    return false;
  // One attempt: a record in use keeps its value.
  if (!hab->lockRecord(false).isOk())
    return false;
  const bool numeric = hab->fields()[static_cast<size_t>(hab->fieldIndex(field))].type == 'N';
  const bool written = (numeric ? hab->putDouble(field, xbase_text::val(value)) : hab->putString(field, value)).isOk() &&
                       hab->commit().isOk();
  // Reached after a failed write as well, so the record never stays locked.
  hab->unlock();
  if (written)
    if (TADMIN* admin = OADMIN())
      admin->Update();
  return written;
}
