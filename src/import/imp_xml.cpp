/*
 * Imports an XML exchange file that it handles as lines of text: libxml2 only tests that the file
 * is well-formed, and the tags are then found by text search, which relies on the file's division
 * into lines. Read runs the steps in order: load and check the file, set up species list,
 * dictionary and added fields, read the lookup tables, then lock and write the relevés. The maps
 * aLookupTables and aSpeciesList must be filled before the plots are read. nReleve_nr ties the
 * parts of a plot together: the header data sets it, and 0 makes the rest of that relevé be
 * skipped.
 */
#include "import/imp_xml.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <libxml/parser.h>

#include "databases/tadmin.h"
#include "foundation/settings/access.h"
#include "foundation/ui/get_file.h"
#include "foundation/dictionary/dictionary_types.h"
#include "foundation/settings/global.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/extenddbase.h"
#include "import/import_session.h"
#include "import/processstringimport.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/text_encoding.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "platform/table/xdate.h"
#include "platform/xbase/xb_number_format.h"
#include "releves/releve_key.h"
#include "releves/browse.h"
#include "releves/remarks.h"
#include "species/flora.h"
#include "species/species_list_table.h"

namespace {

constexpr long kHighestReleve = 999999;
constexpr size_t kRemarksFieldLength = 56;
const char* const kHeaderError = "Error writing header data to field '";
const char* const kSpeciesError = "Error writing species data to field '";

bool contains(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

std::string upper(const std::string& text) { return codepage::upper(text); }

std::string valueOf(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& name)
{
  for (const auto& [n, v] : pairs)
    if (n == name)
      return v;
  return {};
}

// Text without a leading number gives 0, and "12a" gives 12. A missing len therefore becomes 0,
// which plainField refuses.
long numberOf(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

void ignoreGenericError(void*, const char*, ...) {}
void ignoreStructuredError(void*, xmlErrorPtr) {}

// Whether the text is a well-formed XML document; the line of its first error
// otherwise. The parser's own messages are kept off the console.
bool wellFormed(const std::string& text, std::string& error)
{
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  if (!context)
    return false;
  // These handlers are settings of the library, not of this context, so they are put back before
  // the function returns.
  xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
  xmlSetStructuredErrorFunc(nullptr, ignoreStructuredError);
  xmlDocPtr doc = xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // The error belongs to the context and must be read before the context is freed.
  const xmlError* last = xmlCtxtGetLastError(context);
  const bool ok = doc && context->wellFormed;
  if (!ok)
    error = last && last->line > 0 ? " (line " + std::to_string(last->line) + ")" : std::string();
  if (doc)
    xmlFreeDoc(doc);
  xmlFreeParserCtxt(context);
  xmlSetGenericErrorFunc(nullptr, nullptr);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  return ok;
}

// The encoding the XML declaration names; XML's own default, UTF-8, without one.
std::string declaredEncoding(const std::string& text)
{
  const size_t start = text.find("<?xml");
  const size_t end = text.find("?>");
  // A byte order mark may take the first three bytes; a search that found nothing gives npos,
  // which is above 3 as well.
  if (start > 3 || end == std::string::npos)
    return "UTF-8";
  const std::string declaration = text.substr(start, end - start);
  const size_t at = declaration.find("encoding=");
  // The text encoding= has nine characters: with it at 20 the quote is at 29 and the name begins
  // at 30. The closing quote must be the same sign as the opening one.
  if (at == std::string::npos || at + 10 >= declaration.size())
    return "UTF-8";
  const char quote = declaration[at + 9];
  const size_t close = declaration.find(quote, at + 10);
  return close == std::string::npos ? "UTF-8" : declaration.substr(at + 10, close - at - 10);
}

std::string_view withoutByteOrderMark(std::string_view text)
{
  return text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
}

} // namespace

namespace imp_xml {

bool plainField(const DbfField& f, bool memo)
{
  // A leading "_" marks the program's own fields (_ORIG_NAME).
  if (f.name.empty() || f.name.size() > 10 || (!std::isalpha(static_cast<unsigned char>(f.name[0])) && f.name[0] != '_'))
    return false;
  for (const char c : f.name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
      return false;
  switch (f.type) {
  case 'C': return f.length >= 1 && f.length <= 254 && f.decimals == 0;
  case 'N':
  case 'F': return f.length >= 1 && f.length <= 20 && f.decimals >= 0 && f.decimals < f.length;
  case 'D': return f.length == 8 && f.decimals == 0;
  case 'L': return f.length == 1 && f.decimals == 0;
  // Ten is the width of a memo's block reference in a DBF. Scan4Fields does not ask for memo, so a
  // memo definition in the file is refused.
  case 'M': return memo && f.length == 10 && f.decimals == 0;
  default: return false;
  }
}

std::function<bool(XmlImportChoice&)>& importDialog()
{
  static std::function<bool(XmlImportChoice&)> dialog;
  return dialog;
}

std::function<bool(std::vector<SpeciesMappingRow>&, const std::string&, bool)>& mappingDialog()
{
  static std::function<bool(std::vector<SpeciesMappingRow>&, const std::string&, bool)> dialog;
  return dialog;
}

} // namespace imp_xml

// Cuts the attributes out of a tag in the order of the file, which ReadMetaData and ReadHeaderData
// rely on. When name="X" type="C"/> follows the first blank, the slash, the bracket and the last
// quote are dropped; the rest splits at quote plus blank into name="X and type="C, which become
// {name, X} and {type, C}.
std::vector<std::pair<std::string, std::string>> TXmlParser::GetAttrData(const std::string& line)
{
  std::vector<std::pair<std::string, std::string>> pairs;
  const size_t blank = line.find(' ');
  if (blank == std::string::npos)
    return pairs;
  std::string rest = line.substr(blank + 1);
  // Drop "/>" or "\">", then the closing quote of the last value.
  rest = rest.size() >= 2 ? rest.substr(0, rest.size() - 2) : std::string();
  if (!rest.empty() && rest.back() == '"')
    rest.pop_back();
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find("\" ", start);
    if (end == std::string::npos)
      end = rest.size();
    const std::string piece = rest.substr(start, end - start);
    const size_t equals = piece.find("=\"");
    // Decoding comes after the splitting, so a quote that was written as a reference cannot end a
    // value.
    if (equals != std::string::npos)
      pairs.emplace_back(PROCESSSTRINGIMPORT(piece.substr(0, equals)), PROCESSSTRINGIMPORT(piece.substr(equals + 2)));
    start = end + 2;
  }
  return pairs;
}

std::string TXmlParser::GetElemData(const std::string& line)
{
  const size_t open = line.find('>');
  if (open == std::string::npos)
    return {};
  const size_t close = line.find('<', open + 1);
  return PROCESSSTRINGIMPORT(line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
}

// A field without a lookup table keeps the file's value; a field with one but without this code
// gets "?", so no untranslated code is stored for it.
std::string TXmlParser::TranslateValue(const std::string& field, const std::string& value) const
{
  const auto table = aLookupTables.find(codepage::lower(field));
  if (table == aLookupTables.end())
    return value;
  const auto entry = table->second.find(value);
  return entry == table->second.end() ? "?" : entry->second;
}

// Finds a line that contains the text, not one equal to it, so an opening tag is found whatever
// attributes follow.
size_t TXmlParser::find(const std::string& text, size_t from) const
{
  for (size_t i = from; i < m_lines.size(); ++i)
    if (contains(m_lines[i], text.c_str()))
      return i;
  return std::string::npos;
}

bool TXmlParser::load(const std::string& file)
{
  std::ifstream in(paths::resolve(file), std::ios::binary);
  if (!in) {
    ui().alert("Unable to open the file for reading");
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  const std::string bytes = buffer.str();
  std::string error;
  if (!wellFormed(bytes, error)) {
    ui().stop("The XML file is damaged or incomplete" + error + ": nothing was imported");
    return false;
  }
  // The file's own encoding becomes program text here, once; characters it
  // holds as references are decoded with each value.
  std::string text;
  // Done after the check, which works on the raw bytes and their declaration. The byte order mark
  // is removed here so that it does not become part of the first line.
  if (!codepage::decodeText(withoutByteOrderMark(bytes), declaredEncoding(bytes), text)) {
    ui().stop("The XML file is damaged or incomplete: nothing was imported");
    return false;
  }
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    // Leading TABs must go, since later tests compare whole lines, such as the closing tags. On a
    // line of TABs alone the search gives npos, and erase empties the line.
    line.erase(0, line.find_first_not_of('\t'));
    m_lines.push_back(line);
  }
  return true;
}

bool TXmlParser::IsQdXMLDoc()
{
  const size_t at = find("<Plot_package");
  if (at == std::string::npos) {
    ui().stop("Sorry, but this is not a Quadrell XML file");
    return false;
  }
  const auto pairs = GetAttrData(m_lines[at]);
  if (valueOf(pairs, "QuadrellVersion").rfind('2', 0) != 0) {
    ui().stop("Sorry, but only XML export from Quadrell version 2 or higher can be imported");
    return false;
  }
  cSpeciesList = valueOf(pairs, "SpeciesList");
  cDictionary = valueOf(pairs, "Dictionary");
  if (cSpeciesList.empty() || cDictionary.empty()) {
    ui().stop("Sorry, but this XML file has not the proper format");
    return false;
  }
  return true;
}

// Collects the fields that the file defines for table 1 (header) or 2 (species) and that the open
// table lacks. An empty result can mean nothing to add or a refused definition; only refusal tells
// them apart.
std::vector<DbfField> TXmlParser::Scan4Fields(int table, std::string& refusal) const
{
  std::vector<DbfField> found;
  const WorkArea* area = Workspace::instance().area(table == 2 ? "abu" : "hab");
  const char* open = table == 2 ? "<species_data>" : "<header_data>";
  const char* close = table == 2 ? "</species_data>" : "</header_data>";
  bool inside = false;
  for (const std::string& line : m_lines) {
    if (line == open)
      inside = true;
    else if (line == close)
      inside = false;
    if (!inside || line.rfind("<udf_record ", 0) != 0)
      continue;
    const auto pairs = GetAttrData(line);
    const std::string type = valueOf(pairs, "type");
    DbfField field{upper(valueOf(pairs, "name")), type.empty() ? '?' : type[0],
                   static_cast<int>(numberOf(valueOf(pairs, "len"))), static_cast<int>(numberOf(valueOf(pairs, "dec")))};
    if (!imp_xml::plainField(field) || type.size() != 1) {
      refusal = "The XML file defines a field that cannot be added: '" + valueOf(pairs, "name") + "'";
      return {};
    }
    // A udf_record line carries definition and value together, so the same name can return with
    // later records. The first definition counts; a later one is not compared with it.
    const bool known = (area && area->fieldIndex(field.name) >= 0) ||
                       std::any_of(found.begin(), found.end(), [&](const DbfField& f) { return f.name == field.name; });
    if (!known)
      found.push_back(field);
  }
  return found;
}

bool TXmlParser::checkFields(std::vector<DbfField> (&added)[2]) const
{
  // Every field of both tables is checked before anything changes.
  std::string refusal;
  ui().waitMessage("Scanning file for header data fields...", "", [&](WaitMessage&) { added[0] = Scan4Fields(1, refusal); });
  // A refusal in the header fields skips this scan, so the first message is the one shown.
  if (refusal.empty())
    ui().waitMessage("Scanning file for species data fields...", "", [&](WaitMessage&) { added[1] = Scan4Fields(2, refusal); });
  if (refusal.empty())
    return true;
  ui().stop(refusal);
  return false;
}

bool TXmlParser::extendTables(const std::vector<DbfField> (&added)[2])
{
  for (int table = 1; table <= 2; ++table) {
    if (added[table - 1].empty())
      continue;
    // Fetched anew for each table, because extending the first one reopens the database.
    const WorkArea* area = Workspace::instance().area(table == 2 ? "abu" : "hab");
    GLOBAL* g = OGLOBAL();
    if (!area || !g || g->aDbfSels.empty())
      return false;
    // A field that the table took meanwhile (another import) is not added twice.
    std::vector<DbfField> fields = area->fields();
    for (const DbfField& f : added[table - 1])
      if (area->fieldIndex(f.name) < 0)
        fields.push_back(f);
    if (fields.size() == area->fields().size())
      continue;
    DbEntry entry = g->aDbfSels.front();
    bool goOn = false;
    ui().waitMessage(table == 1 ? "Extending header data file..." : "Extending species data file...", "",
                     [&](WaitMessage&) { goOn = EXTENDDBASE(entry, fields, table); });
    if (!goOn)
      return false;
  }
  return true;
}

bool TXmlParser::ReadPlotData(ImportSession& session)
{
  if (!session.locked()) {
    ui().alert("Unable to lock the currently opened database");
    return false;
  }
  const size_t plots = find("<Plots>");
  if (plots == std::string::npos)
    return false;
  // ReadHeaderData and ReadSpeciesData move at on to their closing tag, and the loop steps past
  // it. The order in the file matters: the Plot line gives the provenance that goes with the
  // header data, and the header data sets the relevé number and cover scale that the species data
  // needs.
  for (size_t at = plots + 1; at < m_lines.size() && m_lines[at] != "</Plots>"; ++at) {
    const std::string& line = m_lines[at];
    if (contains(line, "<Plot database=")) {
      ReadMetaData(line);
    } else if (contains(line, "<header_data>")) {
      ReadHeaderData(at);
    } else if (contains(line, "<species_data>")) {
      ReadSpeciesData(at);
    }
  }
  return true;
}

TableStatus TXmlParser::storeValue(WorkArea& area, int field, const std::string& value, const std::string& name) const
{
  const DbfField& def = area.fields()[static_cast<size_t>(field)];
  switch (def.type) {
  case 'N':
  case 'F': {
    // A value that is no number is passed over.
    char* end = nullptr;
    // strtod reads a leading number: "12 m" stores 12, while "m" leaves end at the start and the
    // field is not written.
    const double number = std::strtod(value.c_str(), &end);
    return end == value.c_str() ? TableStatus() : area.putDouble(field, number);
  }
  case 'D': return area.putDate(field, XDate::fromText(value));
  // Other texts, "T" and "1" included, store false.
  case 'L': return area.putBool(field, value == ".T." || value == "true");
  case 'M': return area.putMemo(field, value);
  default: return area.putString(field, TranslateValue(name, value));
  }
}

void TXmlParser::logRefused(const TableStatus& status, const char* errorText, const std::string& name) const
{
  if (!status.isOk())
    ImportSession::log(std::to_string(nReleve_nr), std::string(errorText) + upper(name) + "' (" + status.message() + ")");
}

// Works on the record that area stands on, so the caller must have appended that record first; a
// commit follows each stored value.
void TXmlParser::storeUdf(WorkArea& area, const std::string& line, const char* errorText) const
{
  const auto pairs = GetAttrData(line);
  const std::string name = valueOf(pairs, "name");
  const int field = area.fieldIndex(upper(name));
  const std::string type = valueOf(pairs, "type");
  // Only a value of the field's own type is stored.
  if (field < 0 || type.size() != 1 || area.fields()[static_cast<size_t>(field)].type != type[0])
    return;
  logRefused(storeValue(area, field, valueOf(pairs, "value"), name), errorText, name);
  area.commit();
}

void TXmlParser::ReadMetaData(const std::string& line)
{
  // Cleared first, so that no value of the previous plot stays behind. Values are kept by
  // position, without their names.
  m_meta.clear();
  for (const auto& [name, value] : GetAttrData(line))
    m_meta.push_back(value);
}

// The provenance row of the relevé about to be appended, from the file's
// Plot line: Add refuses a number the header table already holds, so it
// comes first. A file without provenance gives the relevé a row of its own.
void TXmlParser::recordProvenance() const
{
  TADMIN* admin = OADMIN();
  if (!admin)
    return;
  if (m_meta.size() < 3) {
    admin->Append(nReleve_nr);
    return;
  }
  // Attributes missing at the end of the line become empty texts. The line's second value is not
  // used: the number being imported takes its place.
  const auto slot = [&](size_t i) { return i < m_meta.size() ? m_meta[i] : std::string(); };
  admin->Add(slot(0), std::to_string(nReleve_nr), slot(2), slot(3), slot(4), slot(5), slot(6), slot(7));
}

// Handles one header_data block. A relevé that is refused or not wanted sets nReleve_nr to 0: if
// number 1200 is already in use, its udf_record lines here and its species block are passed over.
void TXmlParser::ReadHeaderData(size_t& at)
{
  WorkArea& hab = *Workspace::instance().area("hab");
  for (++at; at < m_lines.size() && m_lines[at] != "</header_data>"; ++at) {
    const std::string& line = m_lines[at];
    if (line.rfind("<standard_record ", 0) == 0) {
      const auto pairs = GetAttrData(line);
      // The first attribute is taken as the relevé number by its position, whatever its name, so
      // the loop over the other values starts at 1.
      nReleve_nr = pairs.empty() ? 0 : numberOf(pairs.front().second);
      const std::string shown = pairs.empty() ? std::string() : pairs.front().second;
      hab.setOrder("releve_nr");
      if (nReleve_nr <= 0 || nReleve_nr > kHighestReleve) {
        ImportSession::log(shown, "Releve number not valid");
        nReleve_nr = 0;
        continue;
      }
      hab.seek(releveNrKey(nReleve_nr));
      if (hab.found()) {
        ImportSession::log(shown, "Releve number already in use in target database");
        nReleve_nr = 0;
        continue;
      }
      // Tested after the number, so invalid and used numbers are logged even when no relevés are
      // to be imported.
      if (!lImportReleveData) {
        nReleve_nr = 0;
        continue;
      }
      recordProvenance();
      hab.appendBlank();
      hab.putDouble("RELEVE_NR", static_cast<double>(nReleve_nr));
      for (size_t i = 1; i < pairs.size(); ++i) {
        const int field = hab.fieldIndex(upper(pairs[i].first));
        // The header field holds the first 56 characters; SAVEREMARKS gets the whole text under
        // the relevé number.
        if (pairs[i].first == "remarks") {
          hab.putString("REMARKS", pairs[i].second.substr(0, kRemarksFieldLength));
          SAVEREMARKS(nReleve_nr, codepage::OemText::stored(pairs[i].second));
        } else if (field >= 0) {
          logRefused(storeValue(hab, field, pairs[i].second, pairs[i].first), kHeaderError, pairs[i].first);
        }
      }
      hab.commit();
      // Read back from the record, since the file's scale code was translated on storing.
      // ReadSpeciesData converts its cover codes with this scale.
      if (m_cover)
        m_cover->Set(xbase_text::trim(hab.getString("COVERSCALE")));
    } else if (line.rfind("<udf_record ", 0) == 0 && nReleve_nr > 0) {
      storeUdf(hab, line, kHeaderError);
    }
  }
}

void TXmlParser::ReadSpeciesData(size_t& at)
{
  WorkArea& abu = *Workspace::instance().area("abu");
  for (++at; at < m_lines.size() && m_lines[at] != "</species_data>"; ++at) {
    const std::string& line = m_lines[at];
    // Goes on to the next line instead of returning, so that at still ends on the closing tag.
    if (!lImportReleveData || nReleve_nr <= 0)
      continue;
    if (line.rfind("<standard_record ", 0) == 0) {
      // Reset before the checks: when one of them skips the species, its udf_record lines must not
      // land in the row written before.
      m_lastSpeciesWritten = false;
      const auto pairs = GetAttrData(line);
      const long fileNr = numberOf(valueOf(pairs, "nr"));
      const auto entry = aSpeciesList.find(fileNr);
      if (entry == aSpeciesList.end())
        continue;
      // -1 marks a species without a match. Its row is written only when the table has _ORIG_NAME
      // and a name is known: an unmatched species with the name "Carex" gives SPECIES_NR -1 and
      // _ORIG_NAME "Carex".
      const long number = entry->second.here.value_or(-1);
      const std::string& notFound = entry->second.nameNotFound;
      if (number < 0 && (abu.fieldIndex("_ORIG_NAME") < 0 || notFound.empty() || notFound == "?"))
        continue;
      abu.appendBlank();
      abu.putDouble("RELEVE_NR", static_cast<double>(nReleve_nr));
      abu.putDouble("SPECIES_NR", static_cast<double>(number));
      const std::string cover = valueOf(pairs, "cover");
      abu.putString("COVER_CODE", m_cover ? m_cover->SaveCode(cover) : cover);
      logRefused(abu.putDouble("LAYER", static_cast<double>(numberOf(valueOf(pairs, "layer")))), kSpeciesError, "layer");
      if (number < 0)
        abu.putString("_ORIG_NAME", notFound);
      abu.commit();
      m_lastSpeciesWritten = true;
    } else if (line.rfind("<udf_record ", 0) == 0 && m_lastSpeciesWritten) {
      storeUdf(abu, line, kSpeciesError);
    }
  }
}

bool TXmlParser::Read(const std::string& file)
{
  if (!load(file) || !IsQdXMLDoc() || !Dialog())
    return false;
  // The file's definitions are checked before anything is written.
  std::vector<DbfField> added[2];
  if (!checkFields(added))
    return false;
  const size_t lookup = find("<Lookup_tables>");
  if (lookup == std::string::npos) {
    ui().stop("Unable to find lookup tables in the XML file");
    return false;
  }
  if (!checkTemplate() || !useSpeciesList())
    return false;
  useDictionary();
  // The fields must exist before the plots are read, as storeUdf passes over a field the table
  // lacks.
  if (!SaveAttributes() || !extendTables(added))
    return false;
  const std::string folder = dictionaryFolder();
  const GLOBAL* g = OGLOBAL();
  static const CoverScaleList kNoScales;
  TCOVER cover(g ? g->aCoverScales : kNoScales);
  // cover lives only as long as this call, so the pointer is cleared again before the end.
  m_cover = &cover;
  bool done = true;
  // The session's end unlocks the tables and closes the log on every way out.
  // The tables are locked only to write the relevés, not while the user maps species.
  ImportSession session(false);
  ui().waitMessage("Checking and updating popup lists...", "", [&](WaitMessage&) {
    ReadLookupTables(lookup + 1, folder);
  });
  // With lCancel set, the tables are not locked here and no relevé is written, while done stays
  // true.
  if (!lCancel) {
    session.lock();
    ui().waitMessage("Importing releves...", "", [&](WaitMessage&) { done = ReadPlotData(session); });
    if (lReLoad && g && g->reloadPopups)
      g->reloadPopups();
  }
  m_cover = nullptr;
  return done;
}

void IMP_XML()
{
  const ACCESS* access = OACCESS();
  // Without an ACCESS object nothing is restricted; with one, only level 0 passes.
  if (access && access->nLevel != 0) {
    ui().stop("Sorry, only the 'manager' can import XML data\r\nsince changes to the species list may take place");
    return;
  }
  WorkArea* hab = Workspace::instance().area("hab");
  if (hab && hab->recCount() > 0 &&
      !ui().yesNo("It's recommended to import the XML file into an empty database\r\nDo you want to continue?"))
    return;
  const std::string file = GETFILE("XML file (*.xml) |*.xml|", "Select file to import");
  if (file.empty() || !paths::isFile(paths::fromDos(file)))
    return;
  TXmlParser parser;
  parser.Read(file);
  parser.Close();
  // Looked up again, since adding fields reopens the database and hab may no longer be valid.
  if (WorkArea* h = Workspace::instance().area("hab"))
    h->goTop();
  if (BROWSE* browse = OBROWSE())
    browse->Reset();
}
