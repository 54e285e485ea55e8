/*
 * Turns the finished occurrence rows into a Darwin Core archive. Close drives the work: it closes
 * the row file, fixes the archive's path, fills the metadata template, writes the descriptor, zips
 * the three files, deletes them, and then mails and announces the result. The steps share
 * aOutputFiles, where slot 0 is the occurrences, 1 the descriptor and 2 the metadata, and
 * cArchive, from which the path of the loose .eml copy is derived. The order therefore matters:
 * cArchive has to be set before the metadata is written.
 */
#include "databank/tdarwincore.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "databank/databank_values.h"
#include "foundation/files/zip_archive.h"
#include "foundation/settings/global.h"
#include "foundation/settings/sendemail.h"
#include "foundation/text/xbase_text.h"
#include "foundation/text/xml_text.h"
#include "platform/codepage/text_encoding.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/xdate.h"
#include "platform/xbase/xb_number_format.h"
#include "releves/selection.h"

namespace {

const char* const kOccurrences = "qdexport.txt";
const char* const kDescriptor = "meta.xml";
const char* const kMetadata = "qdexport.eml";
const char* const kTemplate = "DwCA_Eml_Template.xml";

// The published term lists: Darwin Core, and Dublin Core for "modified" and "language".
const char* const kDwc = "http://rs.tdwg.org/dwc/terms/";
const char* const kDc = "http://purl.org/dc/terms/";

std::string today()
{
  // dtos gives eight digits, year first, so "20240307" is cut into "2024-03-07".
  const std::string d = XDate::today().dtos();
  return d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2);
}

// The time of day with the local offset from UTC ("14:05:09+02:00").
std::string timeWithOffset()
{
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char clock[16];
  std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
  // tm_gmtoff counts seconds east of UTC. An offset of -12600 seconds is -210 minutes and prints
  // as "-03:30". The sign is printed on its own and the rest taken from the absolute value, as an
  // offset of -30 minutes has the hour 0, which would lose its minus.
  const long minutes = local.tm_gmtoff / 60;
  char offset[32];
  std::snprintf(offset, sizeof offset, "%c%02ld:%02ld", minutes < 0 ? '-' : '+', std::labs(minutes) / 60,
                std::labs(minutes) % 60);
  return std::string(clock) + offset;
}

std::string eightDecimals(double value)
{
  std::string text;
  xbnum::appendFixed(text, value, 40, 8);
  return xbase_text::trim(text);
}

// A text made one plain file name: separators and the characters file
// systems refuse become "_", and a name of dots only is no folder.
std::string plainFileName(const std::string& text)
{
  std::string name = xbase_text::trim(text);
  // The cast matters where char is signed: an accented ANSI letter would be negative there, count
  // as a control character and turn into "_". "A/B: 2" becomes "A_B_ 2".
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || std::string("/\\:*?\"<>|").find(c) != std::string::npos)
      c = '_';
  // The search also finds nothing in an empty name, so "" becomes "_", just as ".." becomes "_..".
  if (name.find_first_not_of('.') == std::string::npos)
    name = "_" + name;
  return name;
}

bool writeBytes(const std::string& path, const std::string& bytes)
{
  std::ofstream out(paths::toDisk(path), std::ios::binary | std::ios::trunc);
  out << bytes;
  // Closed before the state is tested, because buffered bytes may fail only when they are flushed.
  // The result thus covers opening, writing and closing.
  out.close();
  return static_cast<bool>(out);
}

std::string attribute(const std::string& name, const std::string& value)
{
  return " " + name + "='" + xml_text::escape(value) + "'";
}

std::string constant(const std::string& term, const std::string& value)
{
  // A field without an index: its default holds for every record, so the value takes no column in
  // the occurrence file.
  return "<field" + attribute("default", value) + attribute("term", term) + "/>";
}

} // namespace

std::string TDarwinCore::archiveName() const
{
  // A named selection gives the archive its name. Otherwise institution "ABC" on 2024-03-07 gives
  // "DwCA_ABC_2024_03_07.zip", and a second run that day arrives at the same path. Only the name
  // part is cleaned, since m_folder needs its separators.
  if (!m_selectionName.empty())
    return m_folder + plainFileName(m_selectionName) + ".zip";
  return m_folder + plainFileName("DwCA_" + aInfo.institutionName + "_" + xbase_text::replaceAll(today(), "-", "_")) +
         ".zip";
}

void TDarwinCore::eraseWorkFiles()
{
  for (const std::string& file : aOutputFiles)
    std::remove(paths::toDisk(file).c_str());
}

void TDarwinCore::Close(bool cancelled)
{
  // The stream is closed below, so a second call ends here, as does a call after a failed opening.
  if (!isOpen())
    return;
  // Closing flushes the last rows to disk, which must happen before Zip reads the file by its
  // path.
  m_out.close();
  if (cancelled) {
    std::remove(paths::toDisk(aOutputFiles[0]).c_str());
    return;
  }
  cArchive = archiveName();
  // An archive without its metadata would be no Darwin Core archive (the user was told why).
  if (!CreateEML()) {
    std::remove(paths::toDisk(aOutputFiles[0]).c_str());
    return;
  }
  if (!CreateXML() || !Zip()) {
    ui().alert("Creation of Darwin Core Archive failed");
    return;
  }
  // The .eml copy beside the archive is not in aOutputFiles, so it survives this and SendMail can
  // attach it.
  eraseWorkFiles();
  if (aInfo.sendMail)
    SendMail();
  ui().info("The archive with " + std::to_string(nCount) + " records is saved as " + cArchive);
  // A selection without a name is saved under that of the archive, without folder and extension,
  // so the set of relevés behind the archive can be found again.
  if (m_selectionName.empty())
    if (SELECTION* selection = OSELECT())
      selection->Save(paths::replaceExtension(paths::fileName(cArchive), ""));
}

bool TDarwinCore::CreateEML()
{
  const std::string source = databank_values::installationFolder("DarwinCoreArchive") + kTemplate;
  std::ifstream in(paths::toDisk(source), std::ios::binary);
  if (!in) {
    ui().stop("EML template file not found!");
    return false;
  }
  std::stringstream read;
  read << in.rdbuf();
  std::string text = read.str();
  // The template is brought to ANSI so that it shares one code page with the values put into it;
  // the whole text is encoded once, at the end.
  if (codepage::isUtf8(text))
    text = codepage::utf8ToAnsi(text);
  const std::pair<const char*, std::string> kMarkers[] = {
      {"[ENCODING]", aInfo.encodingName()},
      {"[TITEL]", aInfo.datasetName},
      {"[GIVENNAME]", aInfo.givenName},
      {"[SURNAME]", aInfo.surname},
      {"[POSITIONNAME]", aInfo.position},
      {"[ORGANISATIONNAME]", aInfo.institutionName},
      {"[COUNTRY]", cCountry},
      {"[GEOGRAPHICDESCRIPTION]", cCountry},
      {"[ELECTRONICMAILADDRESS]", aInfo.email},
      {"[ABSTRACT]", aInfo.description},
      {"[INSTITUTIONCODE]", aInfo.institutionCode},
      {"[PUBDATE]", today()},
      {"[LANGUAGE]", aInfo.language},
      {"[WESTBOUNDINGCOORDINATE]", eightDecimals(aGeoExtent[0])},
      {"[EASTBOUNDINGCOORDINATE]", eightDecimals(aGeoExtent[1])},
      {"[NORTHBOUNDINGCOORDINATE]", eightDecimals(aGeoExtent[2])},
      {"[SOUTHBOUNDINGCOORDINATE]", eightDecimals(aGeoExtent[3])},
      {"[BEGINDATE]", cDateMin},
      {"[ENDDATE]", cDateMax},
      {"[DATESTAMP]", today() + "T" + timeWithOffset()},
      {"[ADDITIONALINFO]", aInfo.additionalInformation},
      {"[GENERALTAXONOMICCOVERAGE]", aInfo.taxonomicCoverage},
      {"[PURPOSE]", aInfo.purpose},
      {"[INTELLECTUALRIGHTS]", aInfo.rights}};
  // Values are escaped so that a "&" or "<" in a title stays text and does not break the XML.
  for (const auto& [marker, value] : kMarkers)
    text = xbase_text::replaceAll(text, marker, xml_text::escape(value));
  // Unlike the values above this goes in unescaped, so KEYWORDS must return well-formed XML.
  text = xbase_text::replaceAll(text, "[KEYWORDSET]", KEYWORDS(aInfo.keywords));
  const std::string bytes = codepage::TextEncoder(aInfo.encodingName()).encode(text);
  // The same bytes go out twice: as the metadata file that is zipped, and beside the archive under
  // its name with the extension .eml.
  if (writeBytes(aOutputFiles[2], bytes) && writeBytes(paths::replaceExtension(cArchive, ".eml"), bytes))
    return true;
  ui().alert("Creation of Darwin Core Archive failed");
  return false;
}

bool TDarwinCore::CreateXML()
{
  std::string xml = "<?xml version='1.0' encoding='utf-8'?>"
                    "<archive xmlns='http://rs.tdwg.org/dwc/text/' "
                    "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:xs='http://www.w3.org/2001/XMLSchema' "
                    "xsi:schemaLocation='http://rs.tdwg.org/dwc/text/ http://rs.tdwg.org/dwc/text/tdwg_dwc_text.xsd'" +
                    attribute("metadata", kMetadata) + ">";
  xml += "<core" + attribute("encoding", aInfo.encodingName()) +
         " fieldsTerminatedBy='\\t' linesTerminatedBy='\\r\\n' fieldsEnclosedBy='' ignoreHeaderLines='1'" +
         attribute("rowType", std::string(kDwc) + "Occurrence") + ">";
  // Indexes count from 0, so the record's id is the fourth column, terms()[3]. Moving that term
  // means changing this number too.
  xml += "<files><location>" + std::string(kOccurrences) + "</location></files><id index='3'/>";
  xml += constant(std::string(kDwc) + "occurrenceStatus", "present") +
         constant(std::string(kDwc) + "kingdom", "Plantae") +
         constant(std::string(kDwc) + "basisOfRecord", "HumanObservation") +
         constant(std::string(kDwc) + "datasetID", aInfo.datasetId) +
         constant(std::string(kDc) + "language", aInfo.languageCode()) +
         constant(std::string(kDwc) + "institutionCode", aInfo.institutionCode) +
         constant(std::string(kDwc) + "geodeticDatum", "EPSG:4326");
  // The index is the term's place in terms(), so the cells of each written line must keep that
  // same order.
  for (size_t i = 0; i < terms().size(); ++i)
    xml += "<field index='" + std::to_string(i) + "'" +
           attribute("term", (terms()[i] == "modified" ? kDc : kDwc) + terms()[i]) + "/>";
  xml += "</core></archive>";
  // The descriptor is UTF-8, as its first line declares, whatever encoding the occurrence file
  // has; that one is named in the core element.
  return writeBytes(aOutputFiles[1], codepage::TextEncoder("UTF-8").encode(xml));
}

bool TDarwinCore::Zip()
{
  bool zipped = false;
  ui().waitMessage("Compressing Darwin Core Archive...", {}, [&](WaitMessage&) {
    zipped = zip_archive::write(cArchive, aOutputFiles, "");
  });
  return zipped;
}

void TDarwinCore::SendMail()
{
  MailMessage message;
  message.subject = "Quadrell Darwin Core Archive";
  message.body = "This message is automatically generated by Quadrell";
  message.attachments = {cArchive, paths::replaceExtension(cArchive, ".eml")};
  const GLOBAL* g = OGLOBAL();
  // The message file goes into the configured temporary folder, or into a private one when none is
  // set. A failure here only alerts: the archive stays and Close still announces it.
  const std::string folder = g && !g->cTempDir.empty() ? g->cTempDir : paths::privateTempDir();
  if (folder.empty() || !handToMailClient(message, paths::join(folder, "darwin-core-mail.eml"), mailClient))
    ui().alert("The e-mail is not sent");
}
