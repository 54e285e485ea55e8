/*
 * Streams the plots of an exchange package and remembers what they refer to. writeHead opens the
 * package; databaseOpened must then run for each database before its plots, as it loads the
 * dictionary groups and works out which fields are predefined. writeReleve writes one plot:
 * leading fields become attributes of a standard record, and later ones become separate udf
 * records. On the way, popup codes, references, species numbers, unnumbered names and percentages
 * are collected, and writeTail builds the lookup tables from them.
 */
#include "exchange/xml_exchange_writer.h"

#include <algorithm>

#include "databases/tadmin.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/text/processstringexport.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "platform/table/xdate.h"
#include "platform/xbase/xb_number_format.h"
#include "releves/remarks.h"
#include "releves/releve_key.h"
#include "releves/selection_walker.h"
#include "species/flora.h"

namespace {

// Header fields up to this count are written as attributes of the standard record, and those after
// it as udf records. predefinedFields demands that this leading part match the dictionary exactly.
constexpr size_t kHeaderCore = 36;
constexpr size_t kSpeciesCore = 4;
// The remarks field and the popup list that is never collected (the aspect list).
constexpr size_t kRemarksField = 36;
constexpr int kSkippedList = 6;
// A dictionary field with this list number holds a literature reference, so collect() files its
// values apart from the popup codes.
constexpr int kReferenceList = -1;
constexpr const char* kVersion = "2.106 (International ";

std::string lower(const std::string& text) { return codepage::lower(text); }

std::string attribute(const std::string& name, const std::string& value) { return " " + name + "=\"" + value + "\""; }

// Name, type letter, length and decimals must all agree; only the case of the name is ignored. A
// field of type N with length 4 does not match an entry with length 3.
bool sameDefinition(const DbfField& field, const DictEntry& def)
{
  const XbValue& name = dict::at(def, dict::kFieldName);
  const XbValue& type = dict::at(def, dict::kFieldType);
  return name.isText() && codepage::upper(xbase_text::trim(name.asText())) == codepage::upper(field.name) &&
         type.isText() && !type.asText().empty() && type.asText()[0] == field.type &&
         static_cast<int>(dict::at(def, dict::kFieldLen).asNumber()) == field.length &&
         static_cast<int>(dict::at(def, dict::kFieldDec).asNumber()) == field.decimals;
}

// The position plays no part here, unlike in the pairwise comparison in predefinedFields.
bool fieldRule(const DbfField& field, const DictGroup& dictionary)
{
  return std::any_of(dictionary.begin(), dictionary.end(), [&](const DictEntry& d) { return sameDefinition(field, d); });
}

// Groups are numbered from 1. Missing settings or a group beyond the end give an empty dictionary,
// so callers need no check of their own.
DictGroup dictionaryGroup(int group)
{
  const GLOBAL* g = OGLOBAL();
  return g && g->aDict.size() >= static_cast<size_t>(group) ? g->aDict[static_cast<size_t>(group - 1)] : DictGroup{};
}

} // namespace

namespace xml_exchange {

// The text is neither coded for XML nor trimmed if it comes from a character or memo field; that
// is left to the caller. A blank number gives an empty text, while an entered zero gives "0".
std::string valueText(const WorkArea& area, const DbfField& field)
{
  switch (field.type) {
  case 'N':
  case 'F': {
    if (area.isBlank(field.name))
      return {};
    std::string text;
    xbnum::appendFixed(text, area.getDouble(field.name), field.length, field.decimals);
    return xbase_text::trim(text);
  }
  case 'D': {
    const XDate date = area.getDate(field.name);
    return date.isEmpty() ? std::string() : date.text();
  }
  case 'L':
    return area.getBool(field.name) ? ".T." : ".F.";
  case 'M': {
    std::string memo;
    area.getMemo(field.name, memo);
    return memo;
  }
  default:
    return area.getString(field.name);
  }
}

// Stricter than valueText: a zero and a false logical also count as empty, although both have a
// text there.
bool isEmptyValue(const WorkArea& area, const DbfField& field)
{
  switch (field.type) {
  case 'N':
  case 'F': return area.getDouble(field.name) == 0;
  case 'D': return area.getDate(field.name).isEmpty();
  case 'L': return !area.getBool(field.name);
  default: return xbase_text::trim(valueText(area, field)).empty();
  }
}

std::string packageUser()
{
  std::string user = paths::userName();
  // Cuts the name at the first null character. If there is none, find returns npos and the whole
  // name is kept.
  user = user.substr(0, user.find('\0'));
  const ACCESS* access = OACCESS();
  if (user.empty() && access)
    user = access->cOwner;
  return user;
}

std::string versionText()
{
  const ACCESS* access = OACCESS();
  const bool network = access && access->lIsNetwork;
  // kVersion ends inside an open parenthesis that is closed here, giving for example "2.106
  // (International single user version)".
  return std::string(kVersion) + (network ? "network" : "single user") + " version)";
}

std::string dictionaryName()
{
  const GLOBAL* g = OGLOBAL();
  return g && !g->cDefDict.empty() ? lower(g->cDefDict) : "default";
}

// Only runs of the space character are shortened, so "a   b" becomes "a b". Tabs and line breaks
// stay, and one leading blank may remain.
std::string reduceBlanks(const std::string& text)
{
  std::string reduced;
  for (const char c : text)
    if (c != ' ' || reduced.empty() || reduced.back() != ' ')
      reduced += c;
  return reduced;
}

// Values keep the order in which they first appeared. The numbering of names without a species
// number depends on this.
void addOnce(std::vector<std::string>& list, const std::string& value)
{
  if (std::find(list.begin(), list.end(), value) == list.end())
    list.push_back(value);
}

} // namespace xml_exchange

// Gives one flag per table field. A table shorter than the dictionary, or one whose core differs,
// has no predefined fields at all. Otherwise either every field counts, or each is looked up by
// its own definition. A header dictionary of 40 fields and a table with the same 40 plus two
// others give 40 true flags and two false ones.
std::vector<bool> predefinedFields(const std::vector<DbfField>& table, const DictGroup& dictionary, size_t core,
                                   bool header)
{
  std::vector<bool> flags(table.size(), false);
  // This also keeps the index into the table within bounds in the two loops below, which run up to
  // the size of the dictionary.
  if (table.size() < dictionary.size())
    return flags;
  for (size_t i = 0; i < std::min(core, dictionary.size()); ++i)
    if (!sameDefinition(table[i], dictionary[i]))
      return flags;
  bool laterDiffers = false;
  for (size_t i = core; i < dictionary.size(); ++i)
    laterDiffers = laterDiffers || !sameDefinition(table[i], dictionary[i]);
  // Extra fields lead to the lookup field by field only in a header table. A species table that
  // merely adds fields to the dictionary's gets no predefined flags from the next test.
  const bool useRule = laterDiffers || (table.size() > dictionary.size() && header);
  if (!useRule && table.size() > dictionary.size())
    return flags;
  for (size_t i = 0; i < table.size(); ++i)
    flags[i] = useRule ? fieldRule(table[i], dictionary) : true;
  return flags;
}

XmlExchangeWriter::XmlExchangeWriter(std::ostream& out, const XmlExportOptions& options,
                                     const std::vector<DbfField>& cumHab, const std::vector<DbfField>& cumAbu)
    : m_out(out), m_options(options), m_encoder(options.encodingName()), m_cumHab(cumHab), m_cumAbu(cumAbu)
{
}

void XmlExchangeWriter::line(int depth, const std::string& text)
{
  // The encoder was created with the same encodingName() that writeHead puts into the XML
  // declaration, which ties the written text to that declaration.
  m_out << TABS(depth) << m_encoder.encode(text) << "\r\n";
}

// "Plot_package" and "Plots" stay open until writeTail. The version text needs no coding because
// it is made up of fixed parts without special characters.
void XmlExchangeWriter::writeHead()
{
  const FLORA* flora = OFLORA();
  line(0, "<?xml version=\"1.0\" encoding=\"" + m_options.encodingName() + "\"?>");
  line(0, "<Plot_package" + attribute("UserName", PROCESSSTRINGEXPORT(xml_exchange::packageUser(), false)) +
              attribute("EmailAddress", PROCESSSTRINGEXPORT(xbase_text::trim(m_options.emailAddress), false)) +
              attribute("QuadrellVersion", xml_exchange::versionText()) +
              attribute("Dictionary", PROCESSSTRINGEXPORT(xml_exchange::dictionaryName(), false)) +
              attribute("SpeciesList", PROCESSSTRINGEXPORT(flora ? lower(flora->cAlias) : "", false)) +
              attribute("Description", PROCESSSTRINGEXPORT(xbase_text::trimRight(m_options.description), false)) +
              attribute("ShareWithMembersOnly", m_options.membersOnly ? "yes" : "no") +
              attribute("CreationDate", PROCESSSTRINGEXPORT(XDate::today().text(), false)) + ">");
  line(1, "<Plots>");
}

// Needs "hab" and "abu" to be open already. The flags are indexed by field position in these very
// tables, so they have to be renewed when another database takes their place.
void XmlExchangeWriter::databaseOpened()
{
  m_dictHab = dictionaryGroup(dict::kHeaderGroup);
  m_dictAbu = dictionaryGroup(dict::kSpeciesGroup);
  const WorkArea* hab = Workspace::instance().area("hab");
  const WorkArea* abu = Workspace::instance().area("abu");
  m_predefinedHab = hab ? predefinedFields(hab->fields(), m_dictHab, kHeaderCore, true) : std::vector<bool>{};
  m_predefinedAbu = abu ? predefinedFields(abu->fields(), m_dictAbu, kSpeciesCore, false) : std::vector<bool>{};
}

void XmlExchangeWriter::writeReleve(const SelectedReleve& row)
{
  WorkArea* hab = Workspace::instance().area("hab");
  WorkArea* abu = Workspace::instance().area("abu");
  if (!hab || !abu)
    return;
  hab->setOrder("releve_nr");
  hab->seek(releveNrKey(row.releveNr));
  if (!hab->found())
    return;
  // Clears a scope that could hide rows, then leaves "abu" on the plot's first species row, which
  // writeSpecies expects.
  abu->clearScope();
  abu->setOrder("releve_nr");
  abu->seek(releveNrKey(row.releveNr));
  const bool hasSpecies = abu->found();
  if (m_options.skipWithoutSpecies && !hasSpecies)
    return;
  TADMIN* admin = OADMIN();
  // Without an open administration table the plot is still written, with these attributes empty
  // and ndff_qual 0.
  const bool provenance = admin && admin->lOpen;
  line(2, "<Plot" + attribute("database", PROCESSSTRINGEXPORT(xbase_text::trimRight(row.database), false)) +
              attribute("releve_nr", std::to_string(row.releveNr)) +
              attribute("guid", provenance ? admin->cGuid() : "") +
              attribute("create_user", provenance ? admin->cCreate_user() : "") +
              attribute("create_date", provenance ? admin->cCreate_date() : "") +
              attribute("modify_user", provenance ? admin->cModify_user() : "") +
              attribute("modify_date", provenance ? admin->cModify_date() : "") +
              attribute("ndff_qual", std::to_string(provenance ? admin->nNDFFQual() : 0)) + ">");
  writeHeader(*hab);
  line(3, "<species_data>");
  if (hasSpecies)
    writeSpecies(row.releveNr, *hab, *abu);
  line(3, "</species_data>");
  line(2, "</Plot>");
}

std::string XmlExchangeWriter::standardValue(WorkArea& hab, size_t field) const
{
  const DbfField& def = hab.fields()[field];
  // The constant counts from 1 and the index from 0, so the remarks are at index 35. Their text
  // comes from GETREMARKS, not from the field itself.
  if (field + 1 == kRemarksField)
    return m_options.excludeRemarks ? std::string() : xml_exchange::reduceBlanks(PROCESSSTRINGEXPORT(GETREMARKS()));
  if (def.type == 'C')
    return PROCESSSTRINGEXPORT(xbase_text::trim(hab.getString(def.name)));
  return xml_exchange::isEmptyValue(hab, def) ? std::string()
                                                                  : xml_exchange::valueText(hab, def);
}

void XmlExchangeWriter::writeHeader(WorkArea& hab)
{
  line(3, "<header_data>");
  std::string record = "<standard_record";
  // The smallest of the three sizes keeps the index valid in both the table and the cumulative
  // list. The dictionary may be shorter still and is checked separately.
  const size_t standard = std::min({kHeaderCore, hab.fields().size(), m_cumHab.size()});
  for (size_t i = 0; i < standard; ++i) {
    const std::string value = standardValue(hab, i);
    if (value.empty())
      continue;
    // The attribute name comes from the cumulative list but the value from the table at the same
    // position, so both must have these leading fields in the same order.
    record += attribute(lower(m_cumHab[i].name), value);
    const int list = i < m_dictHab.size() ? static_cast<int>(dict::at(m_dictHab[i], dict::kFieldList).asNumber()) : 0;
    collect(list, value);
  }
  line(4, record + "/>");
  writeUdf(4, hab, m_cumHab, kHeaderCore, m_predefinedHab, true);
  line(3, "</header_data>");
}

void XmlExchangeWriter::writeUdf(int depth, WorkArea& area, const std::vector<DbfField>& cumulative, size_t core,
                                 const std::vector<bool>& predefined, bool header)
{
  for (size_t i = core; i < cumulative.size(); ++i) {
    // Later fields may stand elsewhere in each database, so they are found by name. Walking the
    // cumulative list gives the records the same order in every plot, and fields this table lacks
    // are skipped.
    const int at = area.fieldIndex(cumulative[i].name);
    if (at < 0)
      continue;
    const DbfField& field = area.fields()[static_cast<size_t>(at)];
    const bool numeric = field.type == 'N' || field.type == 'F';
    // Numeric header fields are written even when zero or blank: an entered 0 gives the value "0",
    // a blank one an empty value. In species rows such fields are left out.
    if (xml_exchange::isEmptyValue(area, field) && !(header && numeric))
      continue;
    const bool isPredefined = static_cast<size_t>(at) < predefined.size() && predefined[static_cast<size_t>(at)];
    const std::string value = PROCESSSTRINGEXPORT(xbase_text::trim(xml_exchange::valueText(area, field)));
    line(depth, "<udf_record" + attribute("ispredefined", isPredefined ? "true" : "false") +
                    attribute("name", lower(field.name)) + attribute("type", std::string(1, field.type)) +
                    attribute("len", std::to_string(field.length)) + attribute("dec", std::to_string(field.decimals)) +
                    attribute("value", value) + "/>");
    // Only header fields are collected, since dictionaryList searches the header group alone.
    if (header && isPredefined)
      collect(dictionaryList(field.name), value);
  }
}

int XmlExchangeWriter::dictionaryList(const std::string& fieldName) const
{
  for (const DictEntry& d : m_dictHab) {
    const XbValue& name = dict::at(d, dict::kFieldName);
    if (name.isText() && codepage::upper(xbase_text::trim(name.asText())) == codepage::upper(fieldName))
      return static_cast<int>(dict::at(d, dict::kFieldList).asNumber());
  }
  // 0 means no list, and collect() ignores it.
  return 0;
}

// List numbers count from 1, so list 3 is kept at index 2. Numbers beyond the vector are dropped,
// which protects the index from odd dictionary entries.
void XmlExchangeWriter::collect(int list, const std::string& value)
{
  if (list == kReferenceList)
    xml_exchange::addOnce(m_usedReferences, value);
  else if (list > 0 && list <= static_cast<int>(m_usedPopups.size()) && list != kSkippedList)
    xml_exchange::addOnce(m_usedPopups[static_cast<size_t>(list - 1)], value);
}

void XmlExchangeWriter::writeSpecies(long releveNr, WorkArea& hab, WorkArea& abu)
{
  const GLOBAL* g = OGLOBAL();
  static const CoverScaleList kNoScales;
  TCOVER cover(g ? g->aCoverScales : kNoScales);
  // The scale is a property of the plot, so it is set once from the header and applies to all its
  // rows. The loop needs releve_nr order, as it stops at the first row of another plot.
  cover.Set(xbase_text::trim(hab.getString("COVERSCALE")));
  for (; !abu.eof() && static_cast<long>(abu.getDouble("RELEVE_NR")) == releveNr; abu.skip()) {
    line(4, "<species>");
    writeSpeciesRecord(abu, cover);
    writeUdf(5, abu, m_cumAbu, kSpeciesCore, m_predefinedAbu, false);
    line(4, "</species>");
  }
}

void XmlExchangeWriter::writeSpeciesRecord(WorkArea& abu, TCOVER& cover)
{
  long number = static_cast<long>(abu.getDouble("SPECIES_NR"));
  // A row with number -1 is known by name only. Each distinct name gets the negative of its place
  // in m_nameOnly: the first -1, the second -2, and a repeated name its earlier number, across all
  // plots.
  if (number == -1 && abu.fieldIndex("_ORIG_NAME") >= 0) {
    const std::string name = xbase_text::trim(abu.getString("_ORIG_NAME"));
    if (!name.empty()) {
      xml_exchange::addOnce(m_nameOnly, name);
      const auto at = std::find(m_nameOnly.begin(), m_nameOnly.end(), name) - m_nameOnly.begin();
      number = -(at + 1);
    }
  } else if (number != -1) {
    m_usedSpecies.insert(static_cast<int>(number));
  }
  std::string code = xbase_text::trim(cover.Code2Code(abu.getString("COVER_CODE")));
  // A code the scale does not know is replaced: by the scale's first code if it has a list of
  // codes and is not numeric, otherwise by "1".
  if (!cover.Valid(code)) {
    const bool numericScale = cover.lNumb() || cover.lPerc();
    code = !numericScale && !cover.aCode().empty() ? xbase_text::trim(cover.aCode().front()) : "1";
    if (code.empty())
      code = "1";
  } else if (cover.lPerc()) {
    // Valid percentages are remembered so that writeCoverScales can add those the percentage scale
    // does not list.
    xml_exchange::addOnce(m_usedPercentages, code);
  }
  line(5, "<standard_record" + attribute("nr", std::to_string(number)) +
              attribute("cover", PROCESSSTRINGEXPORT(code)) +
              attribute("layer", std::to_string(static_cast<int>(abu.getDouble("LAYER")))) + "/>");
}
