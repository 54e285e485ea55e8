/*
 * Checks the current header record, both in itself and against the facts that speciesPass
 * gathered. headerPass first fills a missing area and then runs its groups of checks, which read
 * fields through text and number and report through write. geographyCheck is called separately by
 * checkReleve and needs the loaded regions and an installed grid function. SURF_AREA, AANT_SRT and
 * FGR may be corrected in the table; the last two go on towards a message when that fails.
 */
#include "analysis/checklmf_run.h"

#include <algorithm>
#include <cmath>

#include "foundation/dictionary/dictionary_validators.h"
#include "foundation/dictionary/edit_context.h"
#include "foundation/settings/global.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_std_functions.h"
#include "platform/xbase/xb_transform.h"
#include "releves/header_field.h"

namespace {

// Fields whose emptiness is reported also for an ended relevé, by position.
bool alwaysMandatory(int position)
{
  // These are field numbers of hab, so they hold only for a table in the monitoring layout, which
  // CHECKLMF_ requires.
  return position == 5 || position == 6 || position == 7 || position == 8 || position == 55 || position == 56;
}

// The same text with two decimals serves the messages and the values written back by correct.
std::string shown(double value) { return xbase_text::numberText(value, 2); }

// Whether popup list `list` has entries, and whether `code` is one of them.
bool inPopupList(int list, const std::string& code, bool& hasEntries)
{
  const GLOBAL* g = OGLOBAL();
  // Cleared before the early return, so that the caller can tell a missing or empty list from one
  // that lacks the code.
  hasEntries = false;
  // Lists are numbered from 1; a number without a list accepts the code.
  if (!g || list < 1 || list > static_cast<int>(g->aHelpLst.size()))
    return true;
  const PopupList& rows = g->aHelpLst[static_cast<size_t>(list - 1)];
  hasEntries = !rows.empty();
  // Only the first column is compared, without padding but with regard to case.
  return std::any_of(rows.begin(), rows.end(), [&](const PopupRow& row) {
    return !row.empty() && row[0].isText() && xbase_text::trim(row[0].asText()) == code;
  });
}

} // namespace

void LmfRun::headerPass(const LmfSpeciesFacts& facts)
{
  // The stored area follows the plot's sides before anything compares them.
  if (!m_ended && number("WIDTH") > 0 && number("LENGTH") > 0 && number("SURF_AREA") == 0)
    correct("SURF_AREA", shown(number("WIDTH") * number("LENGTH")));
  // The values are read from the record in here, after the area has been filled in, so sides of
  // 2.5 and 4 already show an area of 10.
  dictionaryChecks();
  dateAndSlopeChecks();
  layerCoverChecks(facts);
  if (m_options.geography && m_geography) {
    const std::string block = text("BLOK");
    // The grid keys of the table in use are as long as its BLOK field.
    if (!block.empty() && m_regions.find(xbase_text::left(block, m_gridKeyLength)) == m_regions.end())
      write(21, 'F', "Fout: 'De opname ligt niet binnen de landsgrenzen");
  }
  plotSizeChecks();
  codeChecks();
  speciesCoverChecks(facts);
  cryptogamChecks(facts);
  speciesCountCheck(facts);
}

// Messages 8 to 10: mandatory fields, popup lists and the dictionary's validators.
void LmfRun::dictionaryChecks()
{
  std::vector<XbValue> values = GETHABDATA();
  // Nothing counts as loaded: the validators judge every value, as they do a value typed anew.
  const std::vector<XbValue> loaded(values.size());
  // An empty DATE gives the year 0 and so counts as before 1999 too.
  const bool before1999 = xbase_text::val(text("DATE").substr(0, 4)) < 1999;
  // Field n lands at index n - 1, while values keeps it at n; the loops therefore go by f.number.
  std::vector<HeaderField> fields;
  for (int n = 1; n < static_cast<int>(values.size()); ++n)
    fields.push_back(HeaderField::of(*m_hab, n));
  for (const HeaderField& f : fields) {
    const std::string name = codepage::upper(f.name);
    if (!f.mandatory || !xbstd::empty(values[static_cast<size_t>(f.number)]))
      continue;
    // Radius and sides are alternatives that plotSizeChecks judges together, so one of them being
    // empty is no finding here. STARTJAAR may be empty for relevés before 1999.
    if (name == "STRAAL" || name == "WIDTH" || name == "LENGTH" || (name == "STARTJAAR" && before1999))
      continue;
    // An ended relevé may leave its other mandatory fields empty.
    if (!m_ended || alwaysMandatory(f.number))
      write(8, 'F', "Fout: Verplicht veld '" + f.caption + "' is leeg");
  }
  for (const HeaderField& f : fields) {
    const XbValue& value = values[static_cast<size_t>(f.number)];
    const std::string code = xbase_text::trim(xbpicture::valueText(value));
    bool hasEntries = false;
    // The order of the terms counts: hasEntries has its value only after inPopupList has run. A
    // code is reported only if its list exists, has entries and lacks it.
    if (f.list <= 0 || xbstd::empty(value) || inPopupList(f.list, code, hasEntries) || !hasEntries)
      continue;
    // The same finding is an error for a mandatory field and a warning for any other, so the
    // options can hide one and show the other.
    write(9, f.mandatory ? 'F' : 'W',
          std::string(f.mandatory ? "Fout: " : "Waarschuwing: ") + "Waarde (" + code + ") komt niet voor in de lijst '" +
              f.caption + "'");
  }
  for (const HeaderField& f : fields) {
    // Fields with a list number do not reach a validator; those with a positive one were judged in
    // the loop above.
    if (f.list != 0 || !f.validation.isBlock())
      continue;
    EditContext context(f.number, values, loaded);
    context.quiet = true;
    const XbValue& value = values[static_cast<size_t>(f.number)];
    // Taken before the validator runs, so that the message shows the value as it was stored.
    const std::string before = value.isNil() ? std::string() : xbase_text::trim(xbpicture::valueText(value));
    if (!runValidation(f.validation, context))
      write(10, 'F', "Fout: Invoer veld '" + f.caption + "' (" + before + ") niet correct");
  }
}

// Messages 11 to 14: the date, the exposition and the slope.
void LmfRun::dateAndSlopeChecks()
{
  const std::string date = text("DATE");
  if (!date.empty() && date.size() < 8)
    write(11, 'F', "Fout: Datum niet volledig");
  // Only a date of full length is tested here, so a shorter one gets message 11 and not 12 as
  // well.
  if (date.size() == 8 && !VALIDDATE(date))
    write(12, 'F', "Fout: Datum niet correct");
  const std::string exposition = codepage::upper(text("EXPOSITION"));
  std::string withoutV = exposition;
  // V alone gives no direction: on a slope "V" leaves nothing and is reported, while "NV" leaves
  // "N" and passes.
  std::erase(withoutV, 'V');
  if (number("INCLINATIO") > 0) {
    if (xbase_text::trim(withoutV).empty())
      write(13, 'F', "Fout: Expositie niet opgegeven terwijl Inclinatie > 0 graden is");
  } else if (!exposition.empty() && exposition != "G" && exposition != "V" && exposition != "M") {
    // Without a slope only an empty exposition, G, V or M is accepted, so "N" ends up here.
    write(14, 'F', "Fout: Expositie opgegeven terwijl Inclinatie 0 graden is");
  }
}

// Messages 15 to 20: layer covers against the layers of the species.
void LmfRun::layerCoverChecks(const LmfSpeciesFacts& facts)
{
  // Layers 2, 3 and 5 count here as well, although speciesPass reports them as not valid.
  const bool trees = facts.layers[1] || facts.layers[2] || facts.layers[3];
  const bool shrubs = facts.layers[4] || facts.layers[5];
  // A missing cover field reads as 0, so it is treated like a cover of 0.
  if (number("COV_TREES") == 0 && trees)
    write(15, 'W', "Waarschuwing: 'Bedek. boomlaag' = 0 terwijl de soortenlijst taxa vermeld voor de boomlaag");
  else if (number("COV_TREES") > 0 && !trees)
    write(16, 'W', "Waarschuwing: 'Bedek. boomlaag' > 0 terwijl de soortenlijst geen taxa vermeld voor de boomlaag");
  if (number("COV_SHRUBS") == 0 && shrubs)
    write(17, 'W', "Waarschuwing: 'Bedek. struiklaag' = 0 terwijl de soortenlijst taxa vermeld voor de struiklaag");
  else if (number("COV_SHRUBS") > 0 && !shrubs)
    write(18, 'W',
          "Waarschuwing: 'Bedek. struiklaag' > 0 terwijl de soortenlijst geen taxa vermeld voor de struiklaag");
  // Tested in one direction only: a herb cover without species in layer 6 is not reported here.
  if (facts.layers[6] && number("COV_HERBS") == 0)
    write(19, 'W', "Waarschuwing: 'Bedek. kruidlaag' = 0 terwijl de soortenlijst taxa vermeld voor de kruidlaag");
  // Bare ground and total cover may make up 100 at most: 30 bare beside a total of 80 exceeds the
  // 20 left over.
  if (number("COV_ONBEGR") > 0 && number("COV_ONBEGR") > 100 - number("COV_TOTAL"))
    write(20, 'W', "Waarschuwing: 'Bedekking onbegroeid' is niet <= 100 - 'Totale bedekking'");
}

// Messages 22 to 28: radius, sides and area of the plot.
void LmfRun::plotSizeChecks()
{
  // An ended relevé need not state a plot size.
  if (m_ended)
    return;
  const double radius = number("STRAAL"), width = number("WIDTH"), length = number("LENGTH");
  const double area = number("SURF_AREA");
  if (radius == 0 && width == 0 && length == 0)
    write(22, 'F', "Fout: 'Straal' EN 'Lengte/Breedte' zijn 0");
  if (radius > 0 && width > 0 && length > 0)
    write(23, 'F', "Fout: Zowel 'Straal' als 'Lengte/Breedte' zijn > 0");
  if (radius > 0 && area > 0) {
    // The area may be a tenth off either way: a radius of 5.64 gives about 99.93, which fits a
    // stored area of 100, as 90 to 110 would.
    const double circle = radius * radius * 3.14159265;
    if (circle < 0.9 * area || circle > 1.1 * area)
      write(24, 'F', "Fout: 'Straal'\xb2 * pi is niet gelijk aan 'Oppervlakte'");
  }
  if (width == 0 && length != 0)
    write(25, 'F', "Fout: 'Breedte' = 0 terwijl 'Lengte' > 0 is");
  if (width != 0 && length == 0)
    write(26, 'F', "Fout: 'Breedte' > 0 terwijl 'Lengte' = 0");
  // Rounding to ten decimals removes the remainder of binary arithmetic, without which 0.1 * 3
  // would differ from 0.3.
  if (width > 0 && length > 0 && area > 0 && xbase_text::round(width * length, 10) != xbase_text::round(area, 10))
    write(27, 'F', "Fout: 'Oppervlakte' is niet gelijk aan 'Breedte' * 'Lengte'");
  // The range is fetched besides the test because the message shows its ends; an unknown type has
  // none and passes.
  if (const auto range = plotSizeRange(text("BEGR_TYPE")); area > 0 && range && !CHECKOPP(area, text("BEGR_TYPE")))
    write(28, 'F', "Fout: Oppervlakte opname (" + shown(area) + ") valt buiten het voorgestelde bereik (" +
                       shown(range->first) + "-" + shown(range->second) + ")");
}

// Messages 29 to 31: management, plot type and province codes.
void LmfRun::codeChecks()
{
  const std::string first = text("BEHEER1"), second = text("BEHEER2");
  if (!first.empty() && !second.empty() && first == second)
    write(29, 'F', "Fout: 'Beheer1' heeft dezelfde waarde als 'Beheer2'");
  const std::string ipi = text("IPI"), type = text("BEGR_TYPE");
  // Without the table of combinations, or with one of the codes empty, there is nothing to
  // compare.
  if (m_plotTypeTable && !ipi.empty() && !type.empty() && !m_plotTypes.count(ipi + "|" + type))
    write(30, 'W', "Waarschuwing: De combinatie IPI=" + codepage::oemToAnsi(ipi) + " en BEGR.TYPE=" +
                       codepage::oemToAnsi(type) + " is niet geldig");
  const std::string pq = text("PQ_NR"), province = text("PROVINCIE");
  if (!pq.empty() && !province.empty()) {
    const std::string start = xbase_text::left(pq, 2);
    // Numbers that begin with DW, in either case, are exempt; the others must match the province
    // code exactly.
    if (codepage::upper(start) != "DW" && start != province)
      write(31, 'F', "Fout: De eerste twee tekens van het PQ-stamnummer komen niet overeen met de provinciecode");
  }
}

// Messages 32 to 38: the covers against the species and their covers.
void LmfRun::speciesCoverChecks(const LmfSpeciesFacts& facts)
{
  if (m_ended)
    return;
  const double total = number("COV_TOTAL"), bare = number("COV_ONBEGR");
  const double layers[] = {total, number("COV_TREES"), number("COV_SHRUBS"), number("COV_HERBS"),
                           number("COV_MOSSES"), number("COV_ALGAE")};
  // The total is among these covers, so a total above 0 is enough to keep message 38 away.
  const bool anyLayer = std::any_of(std::begin(layers), std::end(layers), [](double c) { return c > 0; });
  if (facts.records == 0) {
    if (number("AANT_SRT") > 0)
      write(32, 'W', "Waarschuwing: Het aantal soorten is 0 en het veld 'Aantal soorten' bevat een waarde > 0");
    if (bare != 100)
      write(33, 'W', "Waarschuwing: Het aantal soorten is 0 en 'Bedekking onbegroeid' is niet 100");
    if (anyLayer)
      write(34, 'W', "Waarschuwing: Het aantal soorten is 0 en enkele bedekkingen van verschillende lagen is > 0");
    // Without species there is no cover sum to compare, so the checks below do not apply.
    return;
  }
  // The sum may lie between 0.8 and 2 times the total: for a total of 50 a sum of 39 gives message
  // 35 and one of 101 message 36.
  if (0.8 * total > facts.coverSum)
    write(35, 'W', "Waarschuwing: 'Totale bedekking' is groter dan de sommatie van bedekkingen vd soorten (" +
                       shown(total) + "/" + shown(facts.coverSum) + ")");
  else if (facts.coverSum > 2 * total)
    write(36, 'W', "Waarschuwing: De sommatie van bedekkingen vd soorten is veel groter dan de 'Totale bedekking' (" +
                       shown(facts.coverSum) + "/" + shown(total) + ")");
  if (bare == 100)
    write(37, 'W', "Waarschuwing: Het aantal soorten is > 0 en 'Bedekking onbegroeid' is 100");
  if (!anyLayer)
    write(38, 'W', "Waarschuwing: Het aantal soorten is > 0 en alle bedekkingen voor de verschillende lagen zijn 0");
}

// Messages 39 to 41: mosses and lichens recorded or not.
void LmfRun::cryptogamChecks(const LmfSpeciesFacts& facts)
{
  if (m_ended)
    return;
  const std::string recorded = text("CRYPTOGAM");
  const bool mosses = facts.groups[3], lichens = facts.groups[4];
  if (recorded == "0" && (mosses || lichens))
    write(39, 'F',
          "Fout: Opgegeven dat (kost)mossen niet zijn opgenomen terwijl ze wel voorkomen in de soortenlijst");
  // Code 1 expects both groups, 2 the mosses, 3 the lichens, and 4 at least one of the two.
  if (((recorded == "1" || recorded == "2") && !mosses) || ((recorded == "1" || recorded == "3") && !lichens) ||
      (recorded == "4" && !mosses && !lichens))
    write(40, 'W', "Waarschuwing: Opgegeven dat (kost)mossen zijn opgenomen terwijl ze niet voorkomen in de soortenlijst");
  if (number("COV_MOSSES") == 0 && xbase_text::val(recorded) > 0)
    write(41, 'W', "Waarschuwing: (korst)mossen zijn opgenomen terwijl de 'Bedekking moslaag' = 0");
}

// AANT_SRT: a count of distinct species where the records are more (a species
// in two layers) is raised to the records; any other difference is reported.
void LmfRun::speciesCountCheck(const LmfSpeciesFacts& facts)
{
  if (m_ended || m_hab->fieldIndex("AANT_SRT") < 0)
    return;
  const double stated = number("AANT_SRT");
  const double records = static_cast<double>(facts.records);
  if (stated == records)
    return;
  // With five species, one of them in two layers, there are six records: a stated 5 is raised to
  // 6, a stated 4 is reported. The correction stands last, so that nothing is written unless the
  // counts fit.
  if (stated > 0 && stated == static_cast<double>(facts.distinct.size()) && correct("AANT_SRT", shown(records)))
    return;
  write(42, 'W', "Waarschuwing: Aantal soorten (" + shown(records) + ") is niet gelijk aan waarde in veld 'Aantal soorten' (" +
                     shown(stated) + ")");
}

// Messages 43 and 44: the region code against the regions of the grid square.
void LmfRun::geographyCheck()
{
  const double x = number("KM_HOK_X"), y = number("KM_HOK_Y");
  // An empty function must not be called, so it is tested along with the coordinates.
  if (x <= 0 || y <= 0 || !lmfGridCode())
    return;
  // A place is reduced to its kilometre square, 155.7 to 155, and the code to the length of the
  // table's keys.
  const std::string key = xbase_text::left(lmfGridCode()(std::floor(x), std::floor(y)), m_gridKeyLength);
  const auto [from, to] = m_regions.equal_range(key);
  if (from == to) {
    write(44, 'W', "Waarschuwing: XY-coordinaten mogelijk fout");
    return;
  }
  // Each region is kept once, so that the message does not repeat it.
  std::vector<std::string> allowed;
  for (auto it = from; it != to; ++it)
    if (std::find(allowed.begin(), allowed.end(), it->second) == allowed.end())
      allowed.push_back(it->second);
  const std::string fgr = text("FGR");
  if (std::find(allowed.begin(), allowed.end(), fgr) != allowed.end())
    return;
  const auto near = std::find_if(allowed.begin(), allowed.end(), [&](const std::string& code) {
    // The first permitted region that shares two leading characters is taken as the one meant:
    // "ab1" becomes "ab2" if that is permitted.
    return fgr.size() >= 2 && code.size() >= 3 && code.substr(0, 2) == fgr.substr(0, 2);
  });
  if (near != allowed.end() && correct("FGR", near->substr(0, 2) + near->substr(2, 1)))
    return;
  // Reached when no near region exists or the correction failed.
  if (fgr.empty() || m_ended)
    return;
  std::string codes;
  for (const std::string& code : allowed)
    codes += (codes.empty() ? "" : " of ") + codepage::oemToAnsi(code);
  write(43, 'W', "Waarschuwing: FGR (" + codepage::oemToAnsi(fgr) + ") mogelijk fout; correct is/zijn " + codes);
}
