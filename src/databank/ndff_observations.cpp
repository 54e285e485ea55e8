/*
 * Writes one relevé as a folder with its observations. WriteObservations leads: it draws a guid,
 * makes a one-day interval of the date, has WriteFolder write the header data, then reads the
 * species rows, merges those of the same valid species and layer class, and writes the ones with a
 * known taxon. Guid, interval and location URI are shared by the folder and its observations. The
 * tables `hab` and `abu` must be open, with `hab` on the relevé's record, and hSpecies must be
 * filled beforehand.
 */
#include "databank/tndffxml.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "databank/lvd_values.h"
#include "databank/ndff_xml.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/releve_species.h"
#include "species/flora.h"

using ndff::element;
using ndff::kLineEnd;

namespace {

// The loader's layer classes by layer 0 to 9: 1 trees, 2 shrubs, 3 herbs,
// juveniles and seedlings, 4 mosses, 5 no layer.
constexpr int kLayerClass[] = {5, 1, 1, 1, 2, 2, 3, 3, 3, 4};
// The databank's count subjects of layer classes 1 to 5.
const char* const kCountSubjects[] = {"1235", "1236", "1237", "1238", "894"};
// Valid species numbers from here on are no taxa the databank knows.
constexpr int kFirstForeignNumber = 50000;
// Both ends of the interval carry this time, so it runs from midnight to midnight, with the same
// offset all year.
constexpr const char* kTimeOfDay = "T00:00:00.000+01:00";

// Chooses the treatment in WriteFolder: SurfaceArea can be computed from length and width,
// CoverScale and Syntaxon become URIs, and the rest go out as read.
enum class FieldKind { Plain, ReleveNr, CoverScale, Syntaxon, SurfaceArea };

// Ties a column of the header table to the field name it is uploaded under. A column the table
// lacks is passed over.
struct CustomFieldRow
{
  const char* field;
  bool own;          // the name is behind cMyURI, not the register or code-list base
  const char* name;  // the rest of the field name URI
  FieldKind kind = FieldKind::Plain;
};

// The order here is the order of the elements in the folder. A further column without special
// treatment needs only a row of its own.
const CustomFieldRow kCustomFields[] = {
    {"RELEVE_NR", false, "/fields/code", FieldKind::ReleveNr},
    {"COVERSCALE", false, "/codes/keys/surveymethods/scale", FieldKind::CoverScale},
    {"ASSOCIA_01", true, "fields/associa/syntaxon", FieldKind::Syntaxon},
    {"INCOMPL_01", true, "fields/associa/incompleteness"},
    {"WEIRDNE_01", true, "fields/associa/weirdness"},
    {"COV_TOTAL", true, "fields/bedekking/totaal"},
    {"COV_TREES", true, "fields/bedekking/boomlaag"},
    {"COV_SHRUBS", true, "fields/bedekking/struiklaag"},
    {"COV_HERBS", true, "fields/bedekking/kruidlaag"},
    {"COV_MOSSES", true, "fields/bedekking/moslaag"},
    {"COV_ALGAE", true, "fields/bedekking/algenlaag"},
    {"COV_LITTER", true, "fields/bedekking/strooisellaag"},
    {"TREE_HIGH", true, "fields/hoogte/boomlaag/hoog"},
    {"TREE_LOW", true, "fields/hoogte/boomlaag/laag"},
    {"SHRUB_HIGH", true, "fields/hoogte/struiklaag/hoog"},
    {"SHRUB_LOW", true, "fields/hoogte/struiklaag/laag"},
    {"HERB_HIGH", true, "fields/hoogte/kruidlaag/hoog"},
    {"HERB_LOW", true, "fields/hoogte/kruidlaag/laag"},
    {"HERB_MAX", true, "fields/hoogte/kruidlaag/max"},
    {"SURF_AREA", true, "fields/oppervlakte", FieldKind::SurfaceArea},
    {"EXPOSITION", true, "fields/expositie"},
    {"INCLINATIO", true, "fields/hellingshoek"},
};

// One observation before it is written: a valid species in a layer class, covers merged.
struct Observation
{
  int species = 0;
  int layerClass = 0;
  // `cover` picks the code in the count method; `minimum` and `maximum` become countMin and
  // countMax.
  double cover = 0, minimum = 0, maximum = 0;
  std::string key() const { return ndffSpeciesKey(species) + std::to_string(layerClass); }
};

// 2000 is a leap year, 1900 is not.
bool leapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int daysIn(int month, int year)
{
  if (month == 4 || month == 6 || month == 9 || month == 11)
    return 30;
  if (month == 2)
    return leapYear(year) ? 29 : 28;
  return 31;
}

std::string dateText(int year, int month, int day)
{
  // Holds three ints even at their full length of 11 characters each.
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

// A databank identifier of a scale: the table may leave it empty, and a
// scale the table lacks has "??".
bool knownIdentifier(const std::string& identifier)
{
  const std::string trimmed = xbase_text::trim(identifier);
  return !trimmed.empty() && trimmed != "??";
}

// An absent column counts as 0, which makes the computed surface area 0 as well.
double numberOf(const WorkArea& hab, const char* name)
{
  const int at = hab.fieldIndex(name);
  return at < 0 ? 0 : hab.getDouble(at);
}

} // namespace

std::pair<std::string, std::string> TNdffXml::NextDay(const std::string& date)
{
  // The date is laid out as yyyymmdd. An absent or blank month or day becomes 1, so "1987" starts
  // on 1987-01-01 and "198706" on 1987-06-01.
  const auto part = [&](size_t at, size_t length) {
    const std::string text = xbase_text::trim(date.size() > at ? date.substr(at, length) : std::string());
    return text.empty() ? 1 : static_cast<int>(xbase_text::val(text));
  };
  int year = static_cast<int>(xbase_text::val(date.substr(0, std::min<size_t>(4, date.size()))));
  int month = part(4, 2), day = part(6, 2);
  // Formatted before the day is moved on, as the same variables then hold the end of the interval.
  const std::string start = dateText(year, month, day);
  // The carry runs from day to month to year: "19991231" gives day 32, so day 1 of month 13, which
  // becomes 2000-01-01. "19870228" gives 1987-03-01.
  if (++day > daysIn(month, year)) {
    day = 1;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  return {start, dateText(year, month, day)};
}

std::string TNdffXml::Bedekking(TCOVER& scale, double cover)
{
  const std::string identity = xbase_text::trim(scale.cIdentityCode());
  // An identity that reads as a number stands for the whole scale and is used alone. Otherwise the
  // code of this cover follows it: "abc" with cover code "2a" gives "abc/2a".
  if (xbase_text::val(identity) > 0)
    return identity;
  return identity + "/" + xbase_text::trim(scale.Num2Code(cover));
}

std::string TNdffXml::CustomField(const std::string& nameUri, const std::string& value) const
{
  return "    <ns1:customField>" + element("fieldnameUri", nameUri) + element("value", value) + "</ns1:customField>" +
         kLineEnd;
}

void TNdffXml::WriteFolder(const WorkArea& hab, const std::string& guid, TCOVER& scale, const std::string& locationUri,
                           const std::pair<std::string, std::string>& days)
{
  const std::string& registerBase = m_settings.registerBase;
  const long releveNr = static_cast<long>(hab.getDouble("RELEVE_NR"));
  char number[32];
  // Pads to six digits, so relevé 123 has a folder name that starts with "000123_"; longer numbers
  // are kept whole.
  std::snprintf(number, sizeof number, "%06ld", releveNr);
  // The folder is gathered here first and reaches the file in one write.
  std::ostringstream out;
  out << "  <ns:Folder>" << kLineEnd;
  for (const auto& [name, value] :
       {std::pair<const char*, std::string>{"folderUri", cFolderUri2 + guid},
        {"folderName", std::string(number) + "_" + guid},
        {"parentFolderUri", cFolderUri},
        {"folderTypeUri", registerBase + "/folders/foldertypes/12"},
        {"protocolUri", m_settings.codeListBase + "/codes/surveymethods/12.007"},
        {"timeStart", days.first + kTimeOfDay},
        {"timeStop", days.second + kTimeOfDay},
        {"duration", "0"},
        {"temporalSamplingTypeUri", registerBase + "/codes/sample/timetype/within"},
        {"locationUri", locationUri}})
    out << "    " << element(name, value) << kLineEnd;
  for (const CustomFieldRow& row : kCustomFields) {
    const int at = hab.fieldIndex(row.field);
    if (at < 0)
      continue;
    std::string value = xbase_text::trim(lvd::fieldText(hab, at));
    // A plot without a surface area gets length times width: 5 by 4 gives "20". If either is 0 the
    // result is "0", and the test below drops the field.
    if (row.kind == FieldKind::SurfaceArea && xbase_text::val(value) == 0)
      value = lvd::numberText(numberOf(hab, "LENGTH") * numberOf(hab, "WIDTH"), 5);
    // A number of 0 is empty, and a text that reads as 0 is left out too,
    // but for the syntaxon and the exposition.
    const bool keepZero = row.kind == FieldKind::Syntaxon || std::string(row.field) == "EXPOSITION";
    // A text that starts with a letter, such as the exposition "NW", also reads as 0 and would be
    // lost without keepZero.
    if (value.empty() || (!keepZero && xbase_text::val(value) == 0))
      continue;
    // A scale without its databank identifier has no value the databank knows.
    if (row.kind == FieldKind::CoverScale && !knownIdentifier(scale.cIdentityScale()))
      continue;
    // Replaces the scale number from the table. As this comes after the test for an empty value, a
    // relevé with a blank COVERSCALE gets no scale field, whatever scale was passed in.
    if (row.kind == FieldKind::CoverScale)
      value = m_settings.codeListBase + "/codes/domainvalues/surveymethods/scale/" + scale.cIdentityScale();
    else if (row.kind == FieldKind::Syntaxon)
      value = cMyURI + "codes/syntaxon/" + codepage::lower(value);
    // cMyURI is joined without a slash, the other two bases with one. That is why names in
    // kCustomFields start with "/" just where `own` is false.
    const std::string base = row.own ? cMyURI
                             : row.kind == FieldKind::CoverScale ? m_settings.codeListBase
                                                                 : registerBase;
    out << CustomField(base + row.name, value);
  }
  out << "  </ns:Folder>" << kLineEnd;
  // With no open file the text is dropped, but the folder is still counted.
  if (nHandleFolders.is_open())
    nHandleFolders << out.str();
  ++nFolders;
}

void TNdffXml::WriteObservations(long releveNr, TCOVER& scale, const NdffGeometry& geometry, const std::string& date)
{
  const WorkArea& hab = *Workspace::instance().area("hab");
  // Drawn once for each relevé, since the folder and the URIs of its observations are built on the
  // same value.
  const std::string guid = ndffGuid();
  const auto days = NextDay(date);
  WriteFolder(hab, guid, scale, geometry.uri, days);

  WorkArea& abu = *Workspace::instance().area("abu");
  FLORA* flora = OFLORA();
  std::vector<Observation> found;
  for (const SpeciesRecord& s : ReleveSpecies::read(abu, releveNr, scale)) {
    // Synonyms come together here, because merging goes by the valid number. Without a flora the
    // number is used as recorded.
    const int valid = flora ? flora->ValidNr(s.species) : s.species;
    // The limits on the layer keep the index within the ten entries of kLayerClass.
    if (s.species <= 0 || valid >= kFirstForeignNumber || s.layer < 0 || s.layer > 9)
      continue;
    // Several layers share a class: a species recorded in layers 6 and 7 gets class 3 twice and
    // ends as one observation.
    found.push_back({valid, kLayerClass[s.layer], s.cover, scale.Code2Min(s.code), scale.Code2Max(s.code)});
  }
  // Brings equal keys side by side, which the merge below relies on as it compares with the last
  // entry only. Being stable, the sort keeps rows of the same key in the order they were read.
  std::stable_sort(found.begin(), found.end(), [](const Observation& a, const Observation& b) { return a.key() < b.key(); });
  std::vector<Observation> merged;
  for (const Observation& o : found) {
    if (merged.empty() || merged.back().key() != o.key()) {
      merged.push_back(o);
      continue;
    }
    Observation& m = merged.back();
    // Covers and both bounds are folded in the same way, one row at a time: three rows give the
    // sum of the first two, combined with the third.
    m.cover = TCOVER::SumCovers(m.cover, o.cover);
    m.minimum = TCOVER::SumCovers(m.minimum, o.minimum);
    m.maximum = TCOVER::SumCovers(m.maximum, o.maximum);
  }

  const std::string& registerBase = m_settings.registerBase;
  const std::string& codes = m_settings.codeListBase;
  const std::string folderUri = cMyURI + "folders/" + guid;
  // Scale "31" goes to the scales of the code list, "30" to the count methods of the register.
  const std::string methodBase = xbase_text::val(scale.cScale()) > 30 ? codes + "/codes/scales/"
                                                                     : registerBase + "/codes/countmethods/";
  // Without the scale's databank code no count-method URI can be made: the
  // observations say so with a nil element, and the log names the scale once.
  const bool counted = knownIdentifier(scale.cIdentityCode());
  // The insert comes last in the condition, so a relevé without observations does not use up the
  // single message for its scale. The set is a member and carries over from relevé to relevé.
  if (!counted && !merged.empty() && m_scalesWithoutIdentifier.insert(scale.cScale()).second)
    log(releveNr, "Bedekkingsschaal " + xbase_text::trim(scale.cScale()) +
                      " heeft geen NDFF-identificatie; telmethode niet ingevuld");
  std::ostringstream out;
  int written = 0;
  for (const Observation& o : merged) {
    const auto taxon = hSpecies.find(ndffSpeciesKey(o.species));
    if (taxon == hSpecies.end()) {
      // A species without a taxon is left out and noted once, however many layers or relevés it
      // occurs in; the other observations go on.
      if (std::find(aSpeciesRefused.begin(), aSpeciesRefused.end(), o.species) == aSpeciesRefused.end())
        aSpeciesRefused.push_back(o.species);
      continue;
    }
    try {
      // Each observation is built in a stream of its own and joins `out` only when complete. An
      // exception halfway thus leaves no broken element, and the loop goes on with the next one.
      std::ostringstream one;
      const auto line = [&](const char* name, const std::string& value) {
        one << "    " << element(name, value) << kLineEnd;
      };
      one << "  <ns:Observation>" << kLineEnd;
      // Unique within the folder, because merging left one observation for each species and layer
      // class.
      line("observationUri", folderUri + "/" + ndffSpeciesKey(o.species) + "/" + std::to_string(o.layerClass));
      line("folderUri", folderUri);
      line("sourceFolderUri", registerBase + "/folders/kelmora/bron-1");
      line("taxonUri", taxon->second);
      one << "    <ns1:Location>" << element("locationUri", geometry.uri) << "</ns1:Location>" << kLineEnd;
      // `point` is set for a plot of class 5 and for a shape from the shapefiles, which are taken
      // as sampled in full. For a grid square the relevé lies somewhere within it.
      line("spatialSamplingTypeUri",
           registerBase + "/codes/sample/locationtype/" + (geometry.point ? "fully-sampled" : "within"));
      line("timeStart", days.first + kTimeOfDay);
      line("timeStop", days.second + kTimeOfDay);
      line("duration", "0");
      line("temporalSamplingTypeUri", registerBase + "/codes/sample/timetype/within");
      line("countMin", lvd::numberText(o.minimum, 5));
      line("countMax", lvd::numberText(o.maximum, 5));
      // Layer classes count from 1, the array from 0: mosses, class 4, take index 3 and so "1238".
      line("countSubjectUri", codes + "/codes/units/" + kCountSubjects[o.layerClass - 1]);
      if (counted)
        line("countMethodUri", methodBase + Bedekking(scale, o.cover));
      else
        one << "    " << ndff::nil("countMethodUri") << kLineEnd;
      line("lifeStageUri", codes + "/codes/lifestages/438");
      line("sexUri", codes + "/codes/sexes/560");
      line("activityUri", codes + "/codes/activities/582");
      line("samplingMethodUri", codes + "/codes/surveymethods/801");
      line("determinationMethodUri", codes + "/codes/determinationmethods/538");
      line("biotopeUri", codes + "/codes/biotopes/1105");
      one << "    " << ndff::nil("remarks") << kLineEnd;
      line("secret", "0");
      line("exportStatusUri", registerBase + "/codes/exportstatuses/10");
      line("observationStatusUri", registerBase + "/codes/observationstatuses/12");
      line("observationRatingUri", registerBase + "/codes/observationsratings/0");
      line("useAsReference", "true");
      one << "  </ns:Observation>" << kLineEnd;
      out << one.str();
      ++written;
    } catch (const std::exception&) {
      log(releveNr, "Fout tijdens schrijven observaties");
    }
  }
  // The relevé's observations go into the file in one piece.
  if (nHandleObservations.is_open())
    nHandleObservations << out.str();
  // Counts what was built whole; refused species and failed observations are not in it.
  nObservations += written;
  nTotObservations += written;
}
