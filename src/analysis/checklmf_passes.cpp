/*
 * Compares relevés with each other, which the walk over single headers cannot do. During the walk
 * keepWorkRecord copies the fields needed; afterwards distancePass and quadratPass each sort
 * pointers to these copies and report through writeFor. m_work must not change while a pass runs,
 * since the pointers lead into it.
 */
#include "analysis/checklmf_run.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/header_field.h"

namespace {

// Plots of one region and type closer than this are reported, in metres.
constexpr double kNearby = 500;
// Relevés of one quadrat more days apart in the year than this are reported.
constexpr int kMostDaysApart = 31;
// Work fields 6 to 14 (must not differ) are the first nine of the eighteen.
constexpr size_t kMustAgree = 9;

double distance(const LmfWorkRecord& a, const LmfWorkRecord& b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::string releveText(long number) { return std::to_string(number); }

} // namespace

const std::array<int, 18>& LmfRun::workPositions()
{
  // The order matters: the first kMustAgree positions are compared as errors, the rest as
  // warnings, and the same index serves the values and the captions.
  static const std::array<int, 18> kPositions = {12, 13, 51, 38, 3, 54, 36, 56, 14,
                                                 42, 15, 16, 39, 40, 11, 41, 47, 37};
  return kPositions;
}

void LmfRun::keepWorkRecord()
{
  const double x = number("KM_HOK_X"), y = number("KM_HOK_Y");
  // Without both coordinates a relevé takes part in neither pass.
  if (x <= 0 || y <= 0)
    return;
  LmfWorkRecord r;
  r.releveNr = static_cast<long>(m_hab->getDouble("RELEVE_NR"));
  r.pq = codepage::oemToAnsi(text("PQ_NR"));
  r.date = text("DATE");
  // Kilometres become whole metres, so that equal places compare as exactly equal in message 48.
  r.x = std::round(x * 1000);
  r.y = std::round(y * 1000);
  r.fgr = codepage::oemToAnsi(text("FGR"));
  r.plotType = codepage::oemToAnsi(text("BEGR_TYPE"));
  r.ipi = codepage::oemToAnsi(text("IPI"));
  r.startYear = text("STARTJAAR");
  r.ended = m_ended;
  const int fields = static_cast<int>(m_hab->fields().size());
  // A position beyond the table gives an empty text, so the indexes stay the same.
  for (int position : workPositions())
    r.values.push_back(position <= fields ? xbase_text::trim(HeaderField::of(*m_hab, position).text(*m_hab)) : "");
  m_work.push_back(std::move(r));
}

// Message 45: plots of one region and plot type, not of one quadrat, closer than 500 metres.
void LmfRun::distancePass()
{
  std::vector<const LmfWorkRecord*> order;
  for (const LmfWorkRecord& r : m_work)
    order.push_back(&r);
  std::stable_sort(order.begin(), order.end(), [](const LmfWorkRecord* a, const LmfWorkRecord* b) {
    return std::tie(a->fgr, a->plotType) < std::tie(b->fgr, b->plotType);
  });
  for (size_t i = 0; i < order.size(); ++i) {
    const LmfWorkRecord& reference = *order[i];
    for (size_t j = i + 1; j < order.size(); ++j) {
      const LmfWorkRecord& r = *order[j];
      // Equal regions and types stand together after the sort, so the first difference ends the
      // group.
      if (r.fgr != reference.fgr || r.plotType != reference.plotType)
        break;
      // Relevés of one quadrat are meant to lie together; two without a quadrat number are still
      // compared.
      if (r.fgr.empty() || r.plotType.empty() || r.ended || (!r.pq.empty() && r.pq == reference.pq))
        continue;
      const double d = distance(reference, r);
      // Exactly 500 metres is not reported.
      if (d < kNearby)
        writeFor(r, 45, 'W', "Waarschuwing: Opname (IPI=" + r.ipi + ") ligt binnen 500 meter (" +
                                 xbase_text::numberText(d, 0) + " meter) van opname " + releveText(reference.releveNr) +
                                 " (IPI=" + reference.ipi + ")");
    }
  }
}

// Messages 46 to 52: the relevés of each permanent quadrat against its first.
void LmfRun::quadratPass()
{
  std::vector<const LmfWorkRecord*> order;
  for (const LmfWorkRecord& r : m_work)
    if (!r.pq.empty())
      order.push_back(&r);
  std::stable_sort(order.begin(), order.end(), [](const LmfWorkRecord* a, const LmfWorkRecord* b) {
    return std::tie(a->pq, a->date) < std::tie(b->pq, b->date);
  });
  const LmfWorkRecord* reference = nullptr;
  const LmfWorkRecord* previous = nullptr;
  for (const LmfWorkRecord* r : order) {
    if (previous && previous->pq == r->pq && previous->date == r->date)
      writeFor(*r, 46, 'A', "Fout: De combinatie van PQ-nr en datum is niet uniek");
    // The sort by date makes the first relevé of a quadrat its earliest, and the others are
    // compared with it.
    if (!reference || reference->pq != r->pq) {
      reference = r;
      const double year = xbase_text::val(r->date.substr(0, 4));
      // Only first relevés before 1999 are held to the start year: 1997 beside a start year of
      // 1998 is reported.
      if (!r->startYear.empty() && year > 0 && year < 1999 && year != xbase_text::val(r->startYear))
        writeFor(*r, 47, 'F', "Fout: De datum vd eerste opname vh PQ '" + r->pq + "' is niet gelijk aan het startjaar");
    } else {
      // previous is set here, because the reference was itself an earlier record.
      compareWithReference(*reference, *previous, *r);
    }
    previous = r;
  }
}

void LmfRun::compareWithReference(const LmfWorkRecord& reference, const LmfWorkRecord& previous,
                                  const LmfWorkRecord& r)
{
  const std::string head = "Opname (" + releveText(reference.releveNr) + ") beh. tot hetzelfde PQ (" + r.pq + ")";
  // Positions the table lacks hold equal empty values, so no caption is asked for them.
  auto caption = [this](size_t field) { return HeaderField::of(*m_hab, workPositions()[field]).caption; };
  if (distance(reference, r) != 0)
    writeFor(r, 48, 'W', "Waarschuwing: " + head + " ligt niet op exact dezelfde plek");
  // For an ended relevé only the place is compared.
  if (r.ended)
    return;
  for (size_t f = kMustAgree; f < r.values.size(); ++f)
    if (r.values[f] != reference.values[f])
      writeFor(r, 49, 'W', "Waarschuwing: " + head + " heeft afwijkende waarde voor '" + caption(f) + "'");
  // In date order it is enough to look at the neighbour to find two relevés of one year.
  if (r.date.substr(0, 4) == previous.date.substr(0, 4))
    writeFor(r, 50, 'F', "Fout: " + head + " is in hetzelfde jaar gemaakt");
  for (size_t f = 0; f < kMustAgree && f < r.values.size(); ++f)
    if (r.values[f] != reference.values[f])
      writeFor(r, 51, 'F', "Fout: Opname (" + releveText(reference.releveNr) + ") behor. tot hetzelfde PQ (" + r.pq +
                               ") heeft een afwijkende waarde voor '" + caption(f) + "'");
  // Days within the year are compared, whatever the years: 15 June 1999 is day 166 and 20 July
  // 2003 day 201, so they are 35 apart and reported.
  const int days = std::abs(DAYINYEAR(reference.date) - DAYINYEAR(r.date));
  if (days > kMostDaysApart)
    writeFor(r, 52, 'W', "Waarschuwing: " + head + " verschilt meer dan 31 dagen (" + std::to_string(days) +
                             ") tov startjaar PQ");
}
