/*
 * Writes the reference, taxon, cover and cover-index elements of the exchange file and validates a
 * finished file against its schema. The writers read lists the object already holds (aReferences,
 * aSpecies, aCoverIndices) and tie elements together by code: a cover names its taxon by species
 * number, a taxon names the species list as its reference. Reference() stores the codes it gives
 * out in aReferences, where GetReference() finds them, so it has to run before such lookups.
 * CopySchemaFile() and Validate() share the convention that the schema lies in the same folder as
 * the file.
 */
#include "databank/xml_esveg.h"

#include <algorithm>
#include <filesystem>
#include <variant>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include "databank/databank_values.h"
#include "foundation/dictionary/popup_functions.h"
#include "foundation/settings/global.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/releve_key.h"

namespace {

const char* const kPercentageScale = "00";
// Reference codes: the author cut to this many characters, the year and a suffix.
constexpr size_t kAuthorWidth = 45;
// Tried in this order, the bare code first: with "Author1990" taken the next one becomes
// "Author1990a", and after "Author1990f" nothing is left.
const char* const kSuffixes[] = {"", "a", "b", "c", "d", "e", "f"};
const char* const kSchema = "ESVeg-2.4.xsd";

// The first error libxml2 reports, kept for the alert.
struct FirstError
{
  bool seen = false;
  std::string message;
  int line = 0;
  int column = 0;
};

// Callback for libxml2, whose context is the FirstError given at registration. Later reports are
// ignored, because they are often mere consequences of the first.
void keepError(void* context, xmlErrorPtr error)
{
  auto* first = static_cast<FirstError*>(context);
  if (first->seen || !error)
    return;
  first->seen = true;
  first->message = error->message ? xbase_text::trimRight(error->message) : std::string();
  while (!first->message.empty() && first->message.back() == '\n')
    first->message.pop_back();
  first->line = error->line;
  first->column = error->int2;
}

} // namespace

std::string XML_ESVEG::GetReference(const std::string& code) const
{
  for (const auto& [reference, written] : aReferences)
    if (reference == code)
      return written;
  return {};
}

void XML_ESVEG::Reference()
{
  Write("\t<reference>");
  Write("\t\t" + TAG("referenceCode", cSpeciesList));
  Write("\t</reference>");
  const GLOBAL* g = OGLOBAL();
  WorkArea* ref = g && openPopupTable(g->DictFolder() + "qdrefenc", "ref") ? Workspace::instance().area("ref") : nullptr;
  if (ref && !ref->tagNames().empty())
    ref->setOrder(ref->tagNames().front());
  std::vector<std::string> written;
  for (auto& [code, referenceCode] : aReferences) {
    // Fields are read by position: code, author, year, title, additional info. Without the table,
    // or with fewer than five fields, just the species list is written.
    if (!ref || ref->fields().size() < 5)
      break;
    // The table's text is in the OEM code page, so the key is converted before the seek.
    ref->seek(codepage::ansiToOem(code));
    if (!ref->found())
      continue;
    std::vector<std::string> v;
    for (size_t i = 0; i < 5; ++i)
      v.push_back(xbase_text::trimRight(databank_values::fieldText(*ref, ref->fields()[i])));
    if (v[0].empty() || v[1].empty() || v[2].empty() || (v[3].empty() && v[4].empty()))
      continue;
    // A 50-character author and the year 1990 give 45 + 4 = 49 characters before the suffix;
    // trimming again removes a blank the cut may leave at the end.
    const std::string base = xbase_text::trimRight(xbase_text::left(v[1], kAuthorWidth)) + v[2];
    // A code all of whose suffixes are taken is left out rather than written twice.
    for (const char* suffix : kSuffixes)
      if (std::find(written.begin(), written.end(), base + suffix) == written.end()) {
        // `referenceCode` refers into aReferences, so this assignment is what GetReference() later
        // reads.
        referenceCode = base + suffix;
        break;
      }
    if (referenceCode.empty())
      continue;
    written.push_back(referenceCode);
    Write("\t<reference>");
    Write("\t\t" + TAG("referenceCode", referenceCode));
    Write("\t\t" + TAG("author", v[1]));
    Write("\t\t" + TAG("publYear", v[2]));
    Write("\t\t" + TAG("title", v[3]));
    Write("\t\t" + TAG("additionalInfo", v[4]));
    Write("\t</reference>");
  }
  if (ref)
    Workspace::instance().close("ref");
}

// Writes the codes of those scales whose number is in aCoverIndices. A scale holds a single
// percentage per code, so upper limit, lower limit and cover percentage are the same figure.
void XML_ESVEG::CoverIndex()
{
  const GLOBAL* g = OGLOBAL();
  if (!g)
    return;
  for (const CoverScaleRow& row : g->aCoverScales) {
    if (row.size() < 2 || std::find(aCoverIndices.begin(), aCoverIndices.end(),
                                     databank_values::scaleText(row[0], 5)) == aCoverIndices.end())
      continue;
    for (const auto& [code, value] : databank_values::scaleCodes(row)) {
      if (code.empty() || code == kPercentageScale)
        continue;
      const std::string percentage = xbase_text::numberText(value, 5);
      Write("\t<coverindex>");
      Write("\t\t" + TAG("coverMethod", databank_values::scaleText(row[1], 5)));
      Write("\t\t" + TAG("coverCode", code));
      Write("\t\t" + TAG("upperLimit", percentage));
      Write("\t\t" + TAG("lowerLimit", percentage));
      Write("\t\t" + TAG("coverPercent", percentage));
      Write("\t</coverindex>");
    }
  }
}

void XML_ESVEG::Taxon()
{
  for (const int number : aSpecies) {
    const std::string name = databank_values::speciesName(number);
    if (name.empty())
      continue;
    Write("\t<taxon>");
    Write("\t\t" + TAG("taxonCode", std::to_string(number)));
    Write("\t\t" + TAG("originalName", name));
    Write("\t\t" + TAG("interpretationName", name));
    Write("\t\t" + TAG("interpretationReference", cSpeciesList));
    Write("\t</taxon>");
  }
}

void XML_ESVEG::Cover(WorkArea& hab, WorkArea& abu)
{
  const std::string observation = ObservationCode(hab);
  std::vector<std::pair<int, int>> written;
  const bool layers = abu.fieldIndex("LAYER") >= 0;
  databank_values::speciesRecords(abu, m_releveNr, [&] {
    const int species = static_cast<int>(abu.getDouble("SPECIES_NR"));
    const int layer = layers ? static_cast<int>(abu.getDouble("LAYER")) : 0;
    // One element per species and layer: species 12 twice in layer 1 is written once, in layers 1
    // and 2 twice. Without a LAYER field the layer is 0 throughout, so a species is written once
    // per plot.
    if (std::find(aSpecies.begin(), aSpecies.end(), species) == aSpecies.end() ||
        std::find(written.begin(), written.end(), std::make_pair(species, layer)) != written.end())
      return;
    written.push_back({species, layer});
    Write("\t<cover>");
    Write("\t\t" + TAG("taxonCode", std::to_string(species)));
    Write("\t\t" + TAG("observationCode", observation));
    Write("\t\t" + TAG("stratumCode", STRATUM(layer), false, true));
    Write("\t\t" + TAG("taxonCover", databank_values::coverText(oCover, abu.getString("COVER_CODE"))));
    // A mapped element needs a source for its value: a field of this table, the kind "st" or a
    // default.
    for (const EsvegMappingRow& row : aMapping_)
      if (abu.fieldIndex(xbase_text::trim(row.mapping)) >= 0 || row.kind == "st" || row.hasDefault())
        Write("\t\t" + TAG(row.element, ExportMappedElement(row, abu)));
    userDefinedPairs(abu, aNonMappedAbuFields);
    Write("\t</cover>");
  });
}

bool XML_ESVEG::CopySchemaFile(const std::string& path)
{
  namespace fs = std::filesystem;
  const std::string target = paths::folderOf(path) + kSchema;
  std::error_code error;
  // copy_file refuses an existing target, so the old schema goes first; when the source is not
  // found, none remains beside the file.
  fs::remove(paths::toDisk(target), error);
  const std::string source = esvegFolder() + kSchema;
  if (!paths::isFile(source))
    return false;
  return fs::copy_file(paths::toDisk(paths::resolve(source)), paths::toDisk(target), error) && !error;
}

bool XML_ESVEG::Validate(const std::string& path)
{
  const std::string schemaPath = paths::toDisk(paths::folderOf(path) + kSchema);
  FirstError first;
  // Every message of the parsers comes to `first`, none to the console.
  xmlSetStructuredErrorFunc(&first, keepError);
  xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(schemaPath.c_str());
  xmlSchemaPtr schema = nullptr;
  if (parser) {
    xmlSchemaSetParserStructuredErrors(parser, keepError, &first);
    schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
  }
  if (!schema) {
    // The handler is global and points to the local `first`, so it must be detached before each
    // return.
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    ui().alert("Unable to validation!");
    return false;
  }
  // Warnings from reading the schema would otherwise keep the file's own first error out of the
  // alert.
  first = {};
  xmlSchemaValidCtxtPtr validator = xmlSchemaNewValidCtxt(schema);
  // Stays -1 when the file cannot be parsed; a return of 0 from libxml2 means valid.
  int result = -1;
  if (validator) {
    xmlSchemaSetValidStructuredErrors(validator, keepError, &first);
    // The file is read as it stands: no network, no entities from outside.
    xmlParserCtxtPtr reader = xmlNewParserCtxt();
    xmlDocPtr doc = reader ? xmlCtxtReadFile(reader, paths::toDisk(path).c_str(), nullptr, XML_PARSE_NONET) : nullptr;
    if (doc)
      result = xmlSchemaValidateDoc(validator, doc);
    xmlFreeDoc(doc);
    xmlFreeParserCtxt(reader);
    xmlSchemaFreeValidCtxt(validator);
  }
  xmlSchemaFree(schema);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  if (result == 0)
    return true;
  if (!first.seen) {
    ui().alert("Unable to validation!");
    return false;
  }
  ui().alert(first.message + "\nLinenum: " + std::to_string(first.line) + "\nLinepos: " +
             std::to_string(first.column) + "\n");
  return false;
}
