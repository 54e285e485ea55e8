/*
 * Builds an XML document in memory, line by line in m_text, from the selected relevés. Export
 * walks the selection three times, for plots, observations and covers, and writes the shared lists
 * between the walks. The plot walk must come first: it gathers the references, cover scales and
 * species, and decides which relevés the later walks leave out. Loop positions the header table
 * and sets m_releveNr and oCover for each relevé before the element methods use them. Close
 * returns the encoded text with its end tag and leaves m_text unchanged.
 */
#include "databank/xml_esveg.h"

#include <algorithm>

#include "databank/databank_values.h"
#include "foundation/log/errors.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/text_encoding.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "releves/releve_key.h"
#include "releves/selection_walker.h"
#include "species/flora.h"

namespace {

// The header fields before the user-defined ones, and the most of those
// (and of the further species fields) that travel as name and value pairs.
constexpr size_t kStandardHeader = 36;
constexpr size_t kMostHabPairs = 50;
constexpr size_t kMostAbuPairs = 15;
constexpr size_t kMostPairValue = 100;
const std::string kStandardSpecies[] = {"RELEVE_NR", "SPECIES_NR", "COVER_CODE", "LAYER"};

// Popup lists of the described fields.
constexpr int kCoverScaleList = 1;
constexpr int kCountryList = 2;
constexpr int kAuthorList = 3;
constexpr int kSyntaxonList = 5;

const CoverScaleList& scales()
{
  // Static, because the function returns a reference that must stay valid after the call when
  // there are no global settings.
  static const CoverScaleList kNone;
  const GLOBAL* g = OGLOBAL();
  return g ? g->aCoverScales : kNone;
}

// Trims as well, so comparisons made through it ignore both case and the padding of table and
// mapping texts.
std::string upper(const std::string& text) { return codepage::upper(xbase_text::trim(text)); }

// A computed number as the export writes it: five decimals.
std::string computed(double value)
{
  std::string text;
  xbnum::appendFixed(text, value, 30, 5);
  return xbase_text::trim(text);
}

// The value of a field that the table may lack: 0 then.
double number(const WorkArea& area, const std::string& field)
{
  return area.fieldIndex(field) >= 0 ? area.getDouble(field) : 0;
}

std::string fieldText(const WorkArea& area, const std::string& name)
{
  // A field that the table lacks gives an empty text, just as number gives 0, so the callers need
  // no test of their own.
  const int at = area.fieldIndex(name);
  return at < 0 ? std::string() : databank_values::fieldText(area, area.fields()[static_cast<size_t>(at)]);
}

// A cover element: the cover within 0 to 100, left out when 0.
std::string coverTag(const std::string& name, double cover)
{
  const double c = PERCCOVER(cover);
  return c == 0 ? std::string() : TAG(name, xbase_text::numberText(c, 5));
}

// A height element, left out when 0.
std::string heightTag(const std::string& name, double height, bool computedValue, const std::string& stored)
{
  if (height == 0)
    return {};
  // A height taken straight from the table keeps its stored text; only a converted one is
  // formatted anew.
  return TAG(name, computedValue ? computed(height) : stored);
}

// Zero, false and a blank date count as empty, so an explicit 0 in a numeric field is left out
// just like a field that was not filled in.
bool isEmptyValue(const WorkArea& area, const DbfField& field)
{
  switch (field.type) {
  case 'N':
  case 'F': return area.getDouble(field.name) == 0;
  case 'L': return !area.getBool(field.name);
  case 'D': return area.getDate(field.name).isEmpty();
  default: return xbase_text::trim(databank_values::fieldText(area, field)).empty();
  }
}

} // namespace

XML_ESVEG::XML_ESVEG(Meter& progress, ErrorBatch& log, const EsvegOptions& options,
                     const std::vector<DbfField>& cumHab, const std::vector<DbfField>& cumAbu,
                     const EsvegMapping& mapping)
    : m_progress(progress), m_log(log), cProjectCode(xbase_text::trim(options.projectCode)), aCumHabFlds(cumHab),
      aCumAbuFlds(cumAbu), aMapping(mapping.plotRows), aMapping_(mapping.coverRows),
      aPlotElements(mapping.plotElements), aObservationElements(mapping.observationElements), oCover(scales())
{
  const FLORA* flora = OFLORA();
  cSpeciesList = flora ? xbase_text::replaceAll(flora->cAlias, ".", "_") : std::string();
  // Has to come after the initialisers, since it sorts out the field lists with the mappings that
  // they copy.
  GetNonMappedFields();
}

void XML_ESVEG::Write(const std::string& line)
{
  // Elements left out give no line at all, not even their indentation.
  if (line.find_first_not_of('\t') != std::string::npos)
    m_text += line + "\r\n";
}

std::string XML_ESVEG::Close() const
{
  // The whole text is encoded in one go here, and the name must agree with the encoding that
  // Export declares in the first line.
  return codepage::TextEncoder("ISO-8859-1").encode(m_text + "</ESVeg>\r\n");
}

// The calls follow the order of the elements in the document. False means that a walk was broken
// off and m_text is incomplete, so the result of Close is a full document only after true.
bool XML_ESVEG::Export()
{
  Write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
  Write("<ESVeg xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:noNamespaceSchemaLocation=\"ESVeg-2.4.xsd\">");
  UserDefined();
  Project();
  if (!Loop(Walk::Plots))
    return false;
  CoverIndex();
  Reference();
  if (!Loop(Walk::Observations))
    return false;
  Taxon();
  return Loop(Walk::Covers);
}

bool XML_ESVEG::included(const SelectedReleve& row) const
{
  // The number alone does not identify a relevé when several databases are selected, so folder,
  // database and area belong to the key. It must be composed exactly as where Loop fills
  // m_leftOut.
  return !m_leftOut.contains({codepage::upper(row.folder + "/" + row.database + "/" + row.area), row.releveNr});
}

bool XML_ESVEG::Loop(Walk walk)
{
  // Indexed by the value of the walk, so the texts must stay in the order of the enumeration.
  static const char* const kStatus[] = {"Exporting plot data...", "Exporting observation data...",
                                        "Exporting cover data..."};
  m_progress.setText(kStatus[static_cast<int>(walk)]);
  SelectionWalker walker(&m_progress);
  return walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) {
    WorkArea* hab = Workspace::instance().area("hab");
    WorkArea* abu = Workspace::instance().area("abu");
    if (!hab || !abu || !included(row))
      return;
    hab->setOrder("releve_nr");
    hab->seek(releveNrKey(row.releveNr));
    if (!hab->found())
      return;
    // Set before the calls below, because collect, Plot and ObservationCode take the relevé number
    // from this member and not from a parameter.
    m_releveNr = row.releveNr;
    oCover.Set(xbase_text::trim(hab->getString("COVERSCALE")));
    if (walk == Walk::Plots) {
      // Two relevés of one number (from two databases) would share their codes.
      if (!m_plotCodes.insert(PlotCode(row.releveNr)).second) {
        m_log.write(releveNrKey(row.releveNr),
                    "Plot code " + PlotCode(row.releveNr) + " exists more than once; releve not exported");
        // Remembers the refused relevé, so that the observation and cover walks pass over it too;
        // otherwise its data would appear under the plot code of the relevé that came first.
        // Relevé 12 from two databases, for example, gives the same code twice.
        m_leftOut.insert({codepage::upper(row.folder + "/" + row.database + "/" + row.area), row.releveNr});
        return;
      }
      Plot(*hab, *abu);
      collect(*hab, *abu);
    } else if (walk == Walk::Observations) {
      Observation(*hab);
    } else {
      Cover(*hab, *abu);
    }
  });
}

void XML_ESVEG::collect(WorkArea& hab, WorkArea& abu)
{
  // Converted and trimmed just as in the referenceObservation element, so that both work with the
  // same text. Each list below keeps the order of first appearance and holds a value once.
  const std::string reference = codepage::oemToAnsi(xbase_text::trim(hab.getString("REFERENCE")));
  if (!reference.empty() && std::none_of(aReferences.begin(), aReferences.end(),
                                         [&](const auto& r) { return r.first == reference; }))
    aReferences.push_back({reference, {}});
  const std::string scale = xbase_text::trim(hab.getString("COVERSCALE"));
  if (std::find(aCoverIndices.begin(), aCoverIndices.end(), scale) == aCoverIndices.end())
    aCoverIndices.push_back(scale);
  databank_values::speciesRecords(abu, m_releveNr, [&] {
    const int species = static_cast<int>(abu.getDouble("SPECIES_NR"));
    // A number already in the list is not looked up again, and a species that is not known never
    // enters the list.
    if (std::find(aSpecies.begin(), aSpecies.end(), species) == aSpecies.end() &&
        databank_values::speciesKnown(species))
      aSpecies.push_back(species);
  });
}

void XML_ESVEG::GetNonMappedFields()
{
  // Upper case and trimming on both sides let a mapping row match however its field name was
  // typed.
  const auto mapped = [](const std::vector<EsvegMappingRow>& rows, const std::string& field) {
    return std::any_of(rows.begin(), rows.end(), [&](const EsvegMappingRow& r) { return upper(r.mapping) == upper(field); });
  };
  // Counting starts at index 36, so the caller's list must hold the standard header fields first.
  // Mapped fields do not use up any of the 50 places, and unmapped fields beyond the limit are not
  // exported.
  for (size_t i = kStandardHeader; i < aCumHabFlds.size() && aNonMappedHabFields.size() < kMostHabPairs; ++i)
    if (!mapped(aMapping, aCumHabFlds[i].name))
      aNonMappedHabFields.push_back(aCumHabFlds[i].name);
  for (const DbfField& f : aCumAbuFlds) {
    // Here the standard fields are recognised by name, so their position in the list does not
    // matter.
    const bool standard = std::find(std::begin(kStandardSpecies), std::end(kStandardSpecies), upper(f.name)) !=
                          std::end(kStandardSpecies);
    if (!standard && !mapped(aMapping_, f.name) && aNonMappedAbuFields.size() < kMostAbuPairs)
      aNonMappedAbuFields.push_back(f.name);
  }
}

void XML_ESVEG::UserDefined()
{
  const auto define = [&](const std::vector<DbfField>& fields, const std::vector<std::string>& names,
                          const char* table) {
    for (const std::string& name : names) {
      // The names were copied from these same lists, so an exact comparison is enough.
      const auto field = std::find_if(fields.begin(), fields.end(), [&](const DbfField& f) { return f.name == name; });
      Write("\t<userdefined>");
      Write("\t\t" + TAG("userDefinedName", name));
      Write("\t\t" + TAG("userDefinedType", field != fields.end() && field->type == 'C' ? "varchar" : "float"));
      Write("\t\t" + TAG("userDefinedTableName", table));
      Write("\t</userdefined>");
    }
  };
  // Header fields are declared for the observation table because Observation writes their pairs.
  define(aCumHabFlds, aNonMappedHabFields, "observation");
  define(aCumAbuFlds, aNonMappedAbuFields, "cover");
}

void XML_ESVEG::Project()
{
  Write("\t<project>");
  Write("\t\t" + TAG("projectCode", cProjectCode));
  Write("\t</project>");
}

std::string XML_ESVEG::PlotCode(long releveNr) const
{
  // Pads to six digits: with project code "AB", relevé 42 becomes "AB000042", while 1234567 keeps
  // its seven digits. The code identifies the plot in all three walks, so it must depend on
  // nothing else.
  std::string number = std::to_string(releveNr);
  if (number.size() < 6)
    number.insert(0, 6 - number.size(), '0');
  return cProjectCode + number;
}

std::string XML_ESVEG::Date(WorkArea& hab) const
{
  const databank_values::DateParts d = databank_values::dateParts(hab.getString("DATE"));
  return d.year + d.month + d.day;
}

// With plot code "AB000042" and date 15 June 1987 this gives "AB00004219870615". It relies on
// m_releveNr belonging to the record that hab stands on.
std::string XML_ESVEG::ObservationCode(WorkArea& hab) const { return PlotCode(m_releveNr) + Date(hab); }

// The built-in names are tried first, so a mapping row cannot replace one of them; a name that is
// not among them goes to the mapping.
std::string XML_ESVEG::standardPlotElement(const std::string& name, WorkArea& hab, long releveNr) const
{
  if (name == "plotCode")
    return TAG(name, PlotCode(releveNr));
  if (name == "projectCode")
    return TAG(name, cProjectCode);
  if (name == "plotNumber")
    return TAG(name, std::to_string(releveNr));
  if (name == "area")
    return TAG(name, fieldText(hab, "SURF_AREA"));
  if (name == "slopeAspect") {
    // Any negative result of EXPOSITION is written as "-1".
    const double aspect = EXPOSITION(codepage::oemToAnsi(hab.getString("EXPOSITION")));
    return TAG(name, aspect < 0 ? "-1" : xbase_text::numberText(aspect, 5), true);
  }
  if (name == "slopeGradient")
    return TAG(name, fieldText(hab, "INCLINATIO"));
  if (name == "authorZone")
    return TAG(name, fieldText(hab, "UTM"));
  if (name == "country")
    return TAG(name, databank_values::popupDescription(kCountryList, hab.getString("COUNTRY")));
  // A decimal comma becomes a point: "12,5" is written as "12.5".
  if (name == "elevation")
    return TAG(name, xbase_text::replaceAll(fieldText(hab, "ALTITUDE"), ",", "."));
  return mappedElement(name, "PLOT", hab);
}

std::string XML_ESVEG::mappedElement(const std::string& name, const std::string& table, const WorkArea& hab) const
{
  // The first row for this element and table decides, even when its value turns out empty. Without
  // a row the result is empty and Write drops the line.
  for (const EsvegMappingRow& row : aMapping)
    if (row.element == name && upper(row.table) == table)
      return TAG(name, ExportMappedElement(row, hab));
  return {};
}

void XML_ESVEG::Plot(WorkArea& hab, WorkArea&)
{
  Write("\t<plot>");
  // The configured list decides which elements appear and in what order; those without a value
  // vanish in Write.
  for (const std::string& name : aPlotElements)
    Write("\t\t" + standardPlotElement(name, hab, m_releveNr));
  Write("\t</plot>");
}

std::string XML_ESVEG::standardObservationElement(const std::string& name, WorkArea& hab) const
{
  const databank_values::DateParts d = databank_values::dateParts(hab.getString("DATE"));
  if (name == "observationCode")
    return TAG(name, ObservationCode(hab));
  if (name == "plotCode")
    return TAG(name, PlotCode(m_releveNr));
  if (name == "projectCode")
    return TAG(name, cProjectCode);
  if (name == "obsEndDate")
    return TAG(name, d.year + "-" + d.month + "-" + d.day);
  if (name == "coverMethod")
    return TAG(name, databank_values::popupDescription(kCoverScaleList, hab.getString("COVERSCALE")));
  static const std::pair<const char*, const char*> kCovers[] = {
      {"percentLitter", "COV_LITTER"}, {"treeCover", "COV_TREES"}, {"shrubCover", "COV_SHRUBS"},
      {"fieldCover", "COV_HERBS"},     {"percentWater", "COV_WATER"}};
  for (const auto& [element, field] : kCovers)
    if (name == element)
      return coverTag(name, number(hab, field));
  // COV_ROCK is preferred and COV_ROCKS is read when the table lacks it; with neither field the
  // cover is 0 and the element is left out.
  if (name == "percentBedRock")
    return coverTag(name, number(hab, hab.fieldIndex("COV_ROCK") >= 0 ? "COV_ROCK" : "COV_ROCKS"));
  // Each part is limited before adding and the sum again in coverTag: mosses 70 and lichens 40
  // make 110, which is written as 100.
  if (name == "nonvascularCover")
    return coverTag(name, PERCCOVER(number(hab, "COV_MOSSES")) + PERCCOVER(number(hab, "COV_LICHEN")) +
                              PERCCOVER(number(hab, "COV_ALGAE")));
  if (name == "treeHeight")
    return heightTag(name, number(hab, "TREE_HIGH"), false, fieldText(hab, "TREE_HIGH"));
  if (name == "shrubHeight")
    return heightTag(name, number(hab, "SHRUB_HIGH"), false, fieldText(hab, "SHRUB_HIGH"));
  // Unlike the other heights this one is divided by 100, so 35 is written as "0.35000".
  if (name == "fieldHeight")
    return heightTag(name, number(hab, "HERB_HIGH") / 100, true, {});
  if (name == "nonvascularHeight")
    return heightTag(name, number(hab, "CRYPT_HIGH"), false, fieldText(hab, "CRYPT_HIGH"));
  if (name == "observer")
    return TAG(name, databank_values::popupDescription(kAuthorList, hab.getString("AUTHOR")));
  if (name == "referenceObservation")
    return TAG(name, GetReference(codepage::oemToAnsi(xbase_text::trim(hab.getString("REFERENCE")))));
  if (name == "referenceTable")
    return TAG(name, fieldText(hab, "TABLE_NR"));
  if (name == "referencePlot")
    return TAG(name, fieldText(hab, "NR_IN_TAB"));
  if (name == "community")
    return TAG(name, databank_values::popupDescription(kSyntaxonList, hab.getString("SYNTAXON")));
  return mappedElement(name, "OBSERVATION", hab);
}

void XML_ESVEG::Observation(WorkArea& hab)
{
  Write("\t<observation>");
  for (const std::string& name : aObservationElements)
    Write("\t\t" + standardObservationElement(name, hab));
  userDefinedPairs(hab, aNonMappedHabFields);
  Write("\t</observation>");
}

void XML_ESVEG::userDefinedPairs(const WorkArea& area, const std::vector<std::string>& fields)
{
  // k counts the empty fields too, so a field keeps its number in every relevé: when the second of
  // three fields is empty, def01 and def03 are written.
  for (size_t k = 1; k <= fields.size(); ++k) {
    const int at = area.fieldIndex(fields[k - 1]);
    // The list is shared by all selected databases, so this relevé's table may lack one of its
    // fields.
    if (at < 0 || isEmptyValue(area, area.fields()[static_cast<size_t>(at)]))
      continue;
    const std::string number = (k < 10 ? "0" : "") + std::to_string(k);
    const std::string value = databank_values::fieldText(area, area.fields()[static_cast<size_t>(at)]);
    Write("\t\t" + TAG("def" + number + "Name", fields[k - 1]));
    // Trailing blanks go before the cut, so padding does not count towards the 100 characters.
    Write("\t\t" + TAG("def" + number + "Value", xbase_text::left(xbase_text::trimRight(value), kMostPairValue)));
  }
}

std::string XML_ESVEG::ExportMappedElement(const EsvegMappingRow& row, const WorkArea& area) const
{
  // The sources have a fixed precedence: for "st" the mapping text is itself the value, then a
  // default wins over the field, and only then is the table read.
  if (row.kind == "st")
    return xbase_text::trim(row.mapping);
  if (row.hasDefault())
    return xbase_text::trim(row.defaultValue);
  const int at = area.fieldIndex(xbase_text::trim(row.mapping));
  if (!row.mapsField() || at < 0)
    return {};
  const DbfField& field = area.fields()[static_cast<size_t>(at)];
  if (isEmptyValue(area, field))
    return {};
  const bool numeric = field.type == 'N' || field.type == 'F';
  const std::string stored = databank_values::fieldText(area, field);
  // A text field takes part in the conversion below through the number that its text begins with.
  const double value = numeric ? area.getDouble(field.name) : xbase_text::val(stored);
  static const std::pair<const char*, double> kToMetres[] = {{"dm", 10}, {"cm", 100}, {"mm", 1000}};
  // With measure "cm", 250 becomes 2.5 and is written as "2.50000". A measure outside the list is
  // not converted and falls through to the type rules.
  if (row.kind == "m")
    for (const auto& [measure, divisor] : kToMetres)
      if (xbase_text::trim(row.measure) == measure)
        return computed(value / divisor);
  const std::string type = upper(row.type);
  // Text is kept as text only for a type that starts with "VARCHAR_", cut to the length found from
  // that type. For other types a numeric field keeps its stored text and any other field is
  // written as a number.
  if (type.starts_with("VARCHAR_"))
    return xbase_text::left(xbase_text::trim(stored), static_cast<size_t>(ESVEGVALUELENGTH(row.type)));
  return numeric ? stored : xbase_text::numberText(value, 5);
}
