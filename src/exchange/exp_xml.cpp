/*
 * Exports the selected relevés to an XML file and, if asked, uploads it or hands it to the mail
 * client. EXP_XML writes through an XmlExchangeWriter into a temporary file while a
 * SelectionWalker supplies the rows, and renames the file once it is complete. Only then does
 * passOn() make archives from it. XmlExportOptions carries the settings between the option array
 * and the export.
 */
#include "exchange/exp_xml.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "exchange/xml_exchange_writer.h"
#include "exchange/xml_transfer.h"
#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "releves/selection_walker.h"

namespace {

// Option slots (1-based) of the XML export.
constexpr size_t kFolderSlot = 1;
constexpr size_t kFileSlot = 2;
constexpr size_t kSkipSlot = 3;
constexpr size_t kCharacterSetSlot = 5;
constexpr size_t kMembersSlot = 7;
constexpr size_t kDescriptionSlot = 8;
constexpr size_t kEmailSlot = 9;
constexpr size_t kMailSlot = 10;
constexpr size_t kSubmitSlot = 11;
constexpr size_t kRemarksSlot = 12;
constexpr size_t kDescriptionWidth = 80;

// Returns a reference into the array or to a shared nil, so a short option array reads as unset
// options. The reference must not be kept across a resize of the array.
const XbValue& slot(const std::vector<XbValue>& info, size_t n)
{
  static const XbValue nil;
  return n >= 1 && n <= info.size() ? info[n - 1] : nil;
}

// The fallback is for a slot that holds no text; an empty text counts as given.
std::string textSlot(const std::vector<XbValue>& info, size_t n, const std::string& fallback = {})
{
  const XbValue& v = slot(info, n);
  return v.isText() ? v.asText() : fallback;
}

bool flagSlot(const std::vector<XbValue>& info, size_t n)
{
  const XbValue& v = slot(info, n);
  return v.isLogical() && v.asLogical();
}

// Grows the array as needed and never shortens it. Slots 4 and 6 are not written by this export,
// so values already there survive toInfo().
void put(std::vector<XbValue>& info, size_t n, XbValue value)
{
  if (info.size() < n)
    info.resize(n);
  info[n - 1] = std::move(value);
}

// Compresses and uploads, then compresses and mails, as the options ask; the XML file stays.
void passOn(const XmlExportOptions& options, const std::string& path, Meter& progress)
{
  // The upload has an archive of its own, which is removed before the mail archive is made. In the
  // reverse order the removal could take the attachment with it if both had the same name.
  if (options.submit) {
    const std::string zip = paths::replaceExtension(path, ".zip");
    bool zipped = false;
    ui().waitMessage("Compressing export file...", {}, [&](WaitMessage&) {
      zipped = zipFile(path, zip, paths::fileName(path));
    });
    if (zipped) {
      UPLOADXMLFILE(zip, &progress);
      std::remove(zip.c_str());
    } else {
      ui().alert("Unable to compress export file");
    }
  }
  // The mail client reads the attachment after it has been started, at a
  // time of its own: the archive stays beside the file.
  if (options.sendMail) {
    const std::string zip = ZIPXMLFILE(path, &progress);
    if (!zip.empty())
      SENDEMAIL(zip);
  }
}

} // namespace

XmlExportOptions XmlExportOptions::fromInfo(const std::vector<XbValue>& info)
{
  XmlExportOptions o;
  o.folder = xbase_text::trim(textSlot(info, kFolderSlot));
  o.file = xbase_text::trim(textSlot(info, kFileSlot, o.file));
  o.skipWithoutSpecies = flagSlot(info, kSkipSlot);
  o.characterSet = xbase_text::trim(textSlot(info, kCharacterSetSlot, o.characterSet));
  o.membersOnly = flagSlot(info, kMembersSlot);
  o.description = xbase_text::left(textSlot(info, kDescriptionSlot), kDescriptionWidth);
  o.emailAddress = textSlot(info, kEmailSlot);
  o.sendMail = flagSlot(info, kMailSlot);
  o.submit = flagSlot(info, kSubmitSlot);
  o.excludeRemarks = flagSlot(info, kRemarksSlot);
  return o;
}

void XmlExportOptions::toInfo(std::vector<XbValue>& info) const
{
  put(info, kFolderSlot, XbValue::text(folder));
  put(info, kFileSlot, XbValue::text(file));
  put(info, kSkipSlot, XbValue::logical(skipWithoutSpecies));
  put(info, kCharacterSetSlot, XbValue::text(characterSet));
  put(info, kMembersSlot, XbValue::logical(membersOnly));
  put(info, kDescriptionSlot, XbValue::text(xbase_text::left(description, kDescriptionWidth)));
  put(info, kEmailSlot, XbValue::text(emailAddress));
  put(info, kMailSlot, XbValue::logical(sendMail));
  put(info, kSubmitSlot, XbValue::logical(submit));
  put(info, kRemarksSlot, XbValue::logical(excludeRemarks));
}

// Takes the name in front of a bracketed remark: "UTF-8 (Unicode)" gives "UTF-8". Without " (" the
// search returns npos and the whole text is used.
std::string XmlExportOptions::encodingName() const
{
  const size_t at = characterSet.find(" (");
  return xbase_text::trim(characterSet.substr(0, at));
}

// The file name is put in lower case, the folder keeps its spelling.
std::string XmlExportOptions::outputPath() const
{
  const std::string dir = paths::withSlash(paths::fromDos(xbase_text::trim(folder)));
  return dir + codepage::lower(xbase_text::trimRight(file));
}

std::string EXP_XML(Meter& progress, const XmlExportOptions& options, const std::vector<DbfField>& aCumHabFlds,
                    const std::vector<DbfField>& aCumAbuFlds)
{
  const std::string path = options.outputPath();
  // Written under a temporary name and renamed at the end: a failed or
  // cancelled export leaves no half file and keeps an older one in place.
  const std::string onDisk = paths::toDisk(path);
  // The temporary file lies in the target folder, so the final rename stays within one directory.
  const std::string temporary = onDisk + ".part";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  if (!out) {
    ui().alert("Unable to create file " + codepage::upper(path));
    return {};
  }
  XmlExchangeWriter writer(out, options, aCumHabFlds, aCumAbuFlds);
  if (!writer.encodingKnown()) {
    // Closed first, because Windows does not remove a file that is still open.
    out.close();
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    ui().alert("Unknown character set " + options.encodingName());
    return {};
  }
  writer.writeHead();
  SelectionWalker walker(&progress);
  const bool completed = walker.walk([&](const SelectedReleve& row, const DbEntry&, bool first) {
    // The writer is told of a newly opened database before that database's first relevé is
    // written.
    if (first)
      writer.databaseOpened();
    writer.writeReleve(row);
  });
  writer.writeTail();
  // Closing flushes the last buffered output, so the stream can be tested for write errors only
  // after this.
  out.close();
  std::error_code error;
  if (!completed || !out) {
    std::filesystem::remove(temporary, error);
    // A cancelled export ends without a message; only a failed write is reported.
    if (completed)
      ui().alert("Unable to write file " + codepage::upper(path));
    return {};
  }
  std::filesystem::rename(temporary, onDisk, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    ui().alert("Unable to create file " + codepage::upper(path));
    return {};
  }
  // The archives are made from the finished file, so this follows the rename. Trouble in passing
  // it on does not change the result: the path is returned.
  passOn(options, path, progress);
  return path;
}
