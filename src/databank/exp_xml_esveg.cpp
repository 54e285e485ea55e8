/*
 * Takes the export from its option array to a finished file, and holds the helpers that form
 * single element values. EXP_XML_ESVEG opens a side file first, so a folder that can't be written
 * shows before the long walk; XML_ESVEG then builds the document, which is written out in one
 * piece and renamed. Until that rename an earlier file of the same name stays as it was. The
 * schema copy and the validation work on the final path and so come last.
 */
#include "databank/exp_xml_esveg.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "databank/xml_esveg.h"
#include "foundation/files/option_slots.h"
#include "foundation/log/errors.h"
#include "foundation/text/xbase_text.h"
#include "foundation/text/xml_text.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"

namespace {

// Option slots (1-based).
constexpr size_t kFolderSlot = 1;
constexpr size_t kFileSlot = 2;
constexpr size_t kProjectSlot = 3;
constexpr size_t kValidateSlot = 5;
constexpr size_t kProjectWidth = 6;

// The sixteen compass points of the aspect list with their bearings in degrees.
struct Bearing
{
  const char* point;
  double degrees;
};
const Bearing kBearings[] = {{"N", 0},       {"NNE", 22.5}, {"NE", 45},   {"ENE", 67.5}, {"E", 90},   {"ESE", 112.5},
                             {"SE", 135},    {"SSE", 157.5}, {"S", 180},  {"SSW", 202.5}, {"SW", 225}, {"WSW", 247.5},
                             {"W", 270},     {"WNW", 292.5}, {"NW", 315}, {"NNW", 337.5}};

void removeFile(const std::string& path)
{
  // With an error code given, remove() reports a failure instead of throwing; the result is
  // dropped, so a side file that stays behind doesn't change what the export returns.
  std::error_code error;
  std::filesystem::remove(paths::toDisk(path), error);
}

} // namespace

EsvegOptions EsvegOptions::fromInfo(const std::vector<XbValue>& info)
{
  EsvegOptions o;
  o.folder = xbase_text::trim(option_slots::text(info, kFolderSlot));
  o.file = xbase_text::trim(option_slots::text(info, kFileSlot, o.file));
  o.projectCode = xbase_text::left(xbase_text::trim(option_slots::text(info, kProjectSlot, o.projectCode)),
                                   kProjectWidth);
  o.validate = option_slots::flag(info, kValidateSlot, o.validate);
  return o;
}

void EsvegOptions::toInfo(std::vector<XbValue>& info) const
{
  option_slots::put(info, kFolderSlot, XbValue::text(folder));
  option_slots::put(info, kFileSlot, XbValue::text(file));
  option_slots::put(info, kProjectSlot, XbValue::text(projectCode));
  option_slots::put(info, kValidateSlot, XbValue::logical(validate));
}

std::string EsvegOptions::outputPath() const
{
  return paths::withSlash(paths::fromDos(xbase_text::trim(folder))) + xbase_text::trim(file);
}

std::string TAG(const std::string& name, const std::string& value, bool minusOneEmpty, bool always)
{
  // Trimming comes before the tests, so a value of blanks counts as empty. `always` overrides both
  // tests: with it even "-1" is written.
  const std::string text = xbase_text::trim(value);
  if (!always && (text.empty() || (minusOneEmpty && text == "-1")))
    return {};
  return "<" + name + ">" + xml_text::escape(text) + "</" + name + ">";
}

double PERCCOVER(double cover) { return std::clamp(cover, 0.0, 100.0); }

std::string STRATUM(int layer)
{
  static const char* const kStrata[] = {"t1", "t2", "t3", "s1", "s2", "hl", "jl", "sl", "ml"};
  return layer >= 1 && layer <= 9 ? kStrata[layer - 1] : "";
}

double EXPOSITION(const std::string& aspect)
{
  // Upper case makes the match with the table independent of how the point was typed: "ssw" gives
  // 202.5.
  const std::string text = codepage::upper(xbase_text::trim(aspect));
  if (text.empty())
    return -1;
  for (const Bearing& b : kBearings)
    if (text == b.point)
      return b.degrees;
  // A sign is not among the accepted characters, so "-5" gives -1 like any other unreadable text.
  // The empty text has to be gone by now, since all_of is true for it.
  const bool numeric = std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
  return numeric ? xbase_text::val(text) : -1;
}

std::string EXP_XML_ESVEG(Meter& progress, const EsvegOptions& options, const std::vector<DbfField>& aCumHabFlds,
                          const std::vector<DbfField>& aCumAbuFlds, const EsvegMapping& mapping)
{
  const std::string path = options.outputPath();
  // Written aside and renamed when complete: a cancel leaves no half file.
  const std::string building = path + ".part";
  std::ofstream out(paths::toDisk(building), std::ios::binary | std::ios::trunc);
  if (!out) {
    ui().stop("Unable to create '" + path + "'");
    return {};
  }
  ErrorBatch log;
  XML_ESVEG writer(progress, log, options, aCumHabFlds, aCumAbuFlds, mapping);
  if (!writer.Export()) {
    out.close();
    removeFile(building);
    return {};
  }
  out << writer.Close();
  // Closing flushes the buffer, so a write that fails late shows in the stream's state before the
  // rename is tried.
  out.close();
  std::error_code error;
  if (out)
    std::filesystem::rename(paths::toDisk(building), paths::toDisk(path), error);
  if (!out || error) {
    removeFile(building);
    ui().stop("Unable to create '" + path + "'");
    return {};
  }
  XML_ESVEG::CopySchemaFile(path);
  if (options.validate) {
    progress.setText("Validating XML file..");
    XML_ESVEG::Validate(path);
  }
  return path;
}
