#include "species/area_letter_code_list.h"

#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"

namespace {

// The temporary tag of the name order: ABBREVIAT of the non-synonym rows.
const char* const kNameTag = "sleutel";
constexpr int kNameLength = 56;

} // namespace

AreaLetterCodeList::AreaLetterCodeList(WorkArea& area, std::string tempFolder)
    : m_area(area), m_tempFolder(std::move(tempFolder))
{
}

std::vector<LetterCodeList::Row> AreaLetterCodeList::rowsByName(Meter* meter)
{
  CdxTagDef def;
  def.name = kNameTag;
  def.keyExpr = "abbreviat";
  def.forExpr = "! synonym";
  def.keyLength = kNameLength;
  if (meter)
    meter->setTotal(static_cast<long>(m_area.recCount()));
  m_area.createTempTag(
      m_tempFolder, def, [](WorkArea& a) { return cdxCharKey(a.getString("ABBREVIAT"), kNameLength); },
      [](WorkArea& a) { return !a.getBool("SYNONYM"); });
  std::vector<Row> rows;
  if (!m_area.setOrder(kNameTag).isOk())
    return rows;
  for (m_area.goTop(); !m_area.eof(); m_area.skip()) {
    rows.push_back({static_cast<long>(m_area.recno()), codepage::oemToAnsi(m_area.getString("ABBREVIAT")),
                    m_area.getString("LETTERCODE")});
    if (meter)
      meter->set(static_cast<long>(rows.size()));
  }
  return rows;
}

bool AreaLetterCodeList::writeLetterCode(long recNo, const std::string& code)
{
  if (!m_area.goTo(static_cast<uint32_t>(recNo)).isOk())
    return false;
  if (m_area.shared() && !m_area.lockRecord().isOk())
    return false;
  const bool ok = m_area.putString("LETTERCODE", code).isOk() && m_area.commit().isOk();
  if (m_area.shared())
    m_area.unlock();
  return ok;
}

void AreaLetterCodeList::clearNameOrder() { m_area.setOrder(""); }
