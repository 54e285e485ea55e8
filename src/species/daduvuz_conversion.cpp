#include "species/daduvuz_conversion.h"

#include "foundation/text/xbase_text.h"
#include "platform/codepage/dbase_code_page.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "species/flora.h"

namespace {

constexpr const char* kTable = "daduvuz.dbf";
constexpr const char* kAlias = "daduvuzconversie";

// The water boards make this table; it is read in the page its header declares.
std::string field(const WorkArea& table, const char* name)
{
  return table.fieldIndex(name) < 0
             ? std::string()
             : xbase_text::trim(codepage::tableTextToAnsi(table.getString(name), table.codePage()));
}

} // namespace

std::string DaduvuzConversion::path()
{
  const FLORA* flora = OFLORA();
  return flora && !flora->cAlias.empty() ? flora->listFolder(flora->cAlias) + kTable : std::string(kTable);
}

bool DaduvuzConversion::load(const std::string& table)
{
  m_rows.clear();
  m_byQd.clear();
  m_byEb.clear();
  TableStatus status;
  auto area = WorkArea::open(paths::resolve(table), kAlias, {true, true}, status);
  if (!area || area->fieldIndex("QD_CODE") < 0 || area->fieldIndex("EB_CODE") < 0)
    return false;
  for (area->goTop(); !area->eof(); area->skip()) {
    m_rows.push_back({field(*area, "QD_CODE"), field(*area, "EB_CODE"), field(*area, "WET_NAAM")});
    if (!m_rows.back().qdCode.empty())
      m_byQd.emplace(m_rows.back().qdCode, m_rows.size() - 1);
    if (!m_rows.back().ebCode.empty())
      m_byEb.emplace(m_rows.back().ebCode, m_rows.size() - 1);
  }
  return true;
}

const DaduvuzTaxon* DaduvuzConversion::byQdCode(const std::string& code) const
{
  const auto it = m_byQd.find(xbase_text::trim(code));
  return code.empty() || it == m_byQd.end() ? nullptr : &m_rows[it->second];
}

const DaduvuzTaxon* DaduvuzConversion::byEbCode(const std::string& code) const
{
  const auto it = m_byEb.find(xbase_text::trim(code));
  return code.empty() || it == m_byEb.end() ? nullptr : &m_rows[it->second];
}
