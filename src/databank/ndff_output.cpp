/*
 * Writes the export as numbered XML files, packs them into one zip archive and hands that to the
 * mail client. openFile() writes the XML head and root element and notes the file in aWritten;
 * closeFile() ends the root. The Open and Close pairs and XMLFolders() share these two and the
 * counter m_sequence, so file numbers follow the order of the calls. CompressFiles() must come
 * after the files are closed, and before SendFile(), which attaches the archive named in cArchive.
 */
#include "databank/tndffxml.h"

#include <algorithm>
#include <cstdio>

#include "databank/ndff_xml.h"
#include "foundation/files/zip_archive.h"
#include "foundation/settings/global.h"
#include "foundation/settings/sendemail.h"
#include "foundation/ui/ui.h"
#include "platform/paths/paths.h"
#include "species/flora.h"

using ndff::element;
using ndff::kLineEnd;
using ndff::nil;

namespace {

// The three data files of a set: locations, folders, observations.
constexpr const char* kLocations = "ns:Locations";
constexpr const char* kFolders = "ns:Folders";
constexpr const char* kObservations = "ns:Observations";

// The text after the last slash, trailing slashes ignored: "contacts/12/" gives "12". A text
// without a slash comes back whole, one of slashes alone as empty.
std::string lastPathElement(const std::string& uri)
{
  std::string text = uri;
  while (text.ends_with("/"))
    text.pop_back();
  const size_t slash = text.rfind('/');
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

} // namespace

std::string TNdffXml::fileName(int sequence) const
{
  // Sequence 7 becomes "00007". The buffer has room for seven digits and the terminator; snprintf
  // cuts a longer number instead of writing past the end.
  char number[8];
  std::snprintf(number, sizeof number, "%05d", sequence);
  return cFile + number + ".xml";
}

bool TNdffXml::openFile(std::ofstream& out, int sequence, bool nil)
{
  const std::string file = fileName(sequence);
  // Binary mode keeps the CR LF of kLineEnd from being translated on Windows. An existing file of
  // the same name is emptied.
  out.open(paths::toDisk(file), std::ios::binary | std::ios::trunc);
  if (!out.is_open()) {
    ui().alert("Unable to create '" + file + "'");
    return false;
  }
  // Noted only once the file is open, since CompressFiles() archives and then deletes what this
  // list holds.
  aWritten.push_back(file);
  const std::string base = m_settings.wwwRegisterBase();
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << kLineEnd << "<ns:loadObservations xmlns:ns=\""
      << ndff::escaped(base + "/loader/service/1.0") << "\" xmlns:ns1=\"" << ndff::escaped(base + "/loader/types/1.0")
      << "\"";
  // Elements made by ndff::nil() use the xsi prefix, which has to be declared on the root or the
  // XML is not namespace-valid. The parameter hides that function's name here.
  if (nil)
    out << " xmlns:xsi=\"" << ndff::kSchemaInstance << "\"";
  out << ">" << kLineEnd;
  return true;
}

void TNdffXml::closeFile(std::ofstream& out, const char* wrapper)
{
  // After a failed openFile() the stream is not open, so callers may close without checking.
  if (!out.is_open())
    return;
  // A null wrapper is for callers that have written their own closing tag.
  if (wrapper)
    out << "</" << wrapper << ">" << kLineEnd;
  out << "</ns:loadObservations>" << kLineEnd;
  out.close();
}

void TNdffXml::openData(std::ofstream& out, const char* wrapper)
{
  // The number is taken before the file is opened, so a failed attempt uses it up too.
  if (openFile(out, ++m_sequence, true))
    out << "<" << wrapper << ">" << kLineEnd;
}

void TNdffXml::OpenXMLLocations()
{
  openData(nHandleLocations, kLocations);
  nLocations = 0;
}

void TNdffXml::OpenXMLFolders()
{
  openData(nHandleFolders, kFolders);
  nFolders = 0;
}

void TNdffXml::OpenXMLObservations()
{
  openData(nHandleObservations, kObservations);
  nObservations = 0;
}

void TNdffXml::CloseXMLLocations() { closeFile(nHandleLocations, kLocations); }

void TNdffXml::CloseXMLFolders() { closeFile(nHandleFolders, kFolders); }

void TNdffXml::CloseXMLObservations() { closeFile(nHandleObservations, kObservations); }

// Writes two files of its own, independent of the three data handles: the project folder, then the
// role of the contact person in it.
void TNdffXml::XMLFolders()
{
  const std::string& registerBase = m_settings.registerBase;
  std::ofstream out;
  if (openFile(out, ++m_sequence, true)) {
    // The project folder stays on one line.
    out << "<ns:Folders><ns:Folder>" << element("folderUri", cFolderUri)
        << element("folderName", lastPathElement(cFolderUri))
        << element("parentFolderUri", registerBase + "/folders/lvd/start")
        << element("folderTypeUri", registerBase + "/folders/foldertypes/1") << element("xmlExtra", "")
        << element("duration", "0");
    // Elements without a value are still written, marked nil, so this file is opened with the xsi
    // namespace and the next one without it.
    for (const char* name : {"timeStart", "timeStop", "temporalSamplingTypeUri", "researchDescription", "code",
                             "locationUri", "spatialSamplingTypeUri", "locationName", "protocolUri", "referenceUri"})
      out << nil(name);
    out << "</ns:Folder></ns:Folders>" << kLineEnd;
    closeFile(out, nullptr);
  }
  if (openFile(out, ++m_sequence, false)) {
    out << "<ns:FolderRoles>" << kLineEnd << "  <ns:FolderRole>" << kLineEnd << "    "
        << element("folderUri", cFolderUri) << kLineEnd << "    " << element("personUri", cContactUri) << kLineEnd
        << "    " << element("roleTypeUri", " " + registerBase + "/contacts/roletypes/61") << kLineEnd
        << "  </ns:FolderRole>" << kLineEnd << "</ns:FolderRoles>" << kLineEnd;
    closeFile(out, nullptr);
  }
}

bool TNdffXml::CompressFiles()
{
  // The name is put straight behind cDir, which must therefore end in its separator.
  cArchive = cDir + lastPathElement(cContactUri) + ".zip";
  bool zipped = false;
  std::string error;
  ui().waitMessage("Comprimeren XML-bestanden...", "", [&](WaitMessage&) {
    zipped = zip_archive::write(cArchive, aWritten, "", &error);
  });
  // On failure the XML files stay on disk, as they are removed only below.
  if (!zipped) {
    ui().alert("Unable to create '" + cArchive + "'");
    return false;
  }
  // Only this run's files: others of the folder stay as they are.
  for (const std::string& file : aWritten)
    std::remove(paths::toDisk(file).c_str());
  return true;
}

bool TNdffXml::SendFile(const std::vector<std::string>& mailClient)
{
  MailMessage message;
  message.to = m_settings.helpDesk;
  message.subject = "Quadrell-export voor NDFF";
  message.attachments = {cArchive};
  if (!aSpeciesRefused.empty()) {
    // Sorted in a copy, so the member keeps its own order.
    std::vector<int> refused = aSpeciesRefused;
    std::sort(refused.begin(), refused.end());
    FLORA* flora = OFLORA();
    message.body = "NDFF-vreemde soorten: \r\n\r\n";
    for (const int number : refused)
      message.body += std::to_string(number) + "\t" + (flora ? flora->GetSpeciesName(number) : std::string()) + "\r\n";
  }
  const GLOBAL* g = OGLOBAL();
  const std::string folder = g && !g->cTempDir.empty() ? g->cTempDir : paths::privateTempDir();
  // With no folder for the message file the mail client is not tried, and the alert below follows.
  const bool sent = !folder.empty() && handToMailClient(message, paths::join(folder, "ndff-export-mail.eml"), mailClient);
  if (!sent)
    ui().alert("Unable to send e-mail");
  return sent;
}
