/*
 * Produces herbarium labels from an Excel template and holds two helpers for label contents.
 * EXP_ETIKETTES2 asks for the template, lets a THerbariumEtiquettes object process it into a
 * workbook in the temporary folder and reports the result. CHECKSPECIES picks the species names of
 * a relevé that meet given layer and cover limits, and LONGLATCONVERSION rewrites a stored
 * coordinate as degrees, minutes and seconds.
 */
#include "export/exp_etikettes2.h"

#include <cctype>
#include <optional>

#include "export/text_export.h"
#include "foundation/settings/access.h"
#include "foundation/ui/get_file.h"
#include "foundation/settings/global.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/text/degree_values.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"

namespace {

constexpr int kDecimalDegrees = 1;
// The degree sign of the tables' code page.
constexpr const char* kOemDegree = "\xF8";
// The name is fixed, so each run writes to the same path in the temporary folder.
constexpr const char* kOutputName = "HerbariumEtiquettes.xlsx";

// Decimal degrees in the label's degrees, minutes and seconds; nothing for a
// value beyond +-180, which is no position.
std::string decimalText(double decimal)
{
  if (!degree_values::within(decimal, degree_values::kLongitudeLimit))
    return {};
  return degree_values::written(decimal, codepage::oemToAnsi(kOemDegree), "'", "''");
}

} // namespace

std::vector<std::string> CHECKSPECIES(const std::string& releveKey, TCOVER& scale,
                                      const std::vector<LabelSpecies>& species)
{
  std::vector<std::string> names;
  text_export::forEachSpeciesRow(static_cast<long>(xbase_text::val(releveKey)), [&](WorkArea& abu) {
    const int number = static_cast<int>(abu.getDouble("SPECIES_NR"));
    const int layer = static_cast<int>(abu.getDouble("LAYER"));
    // The caller must have set the scale to that of this relevé, since the code is converted under
    // it.
    const double cover = scale.Code2Num(abu.getString("COVER_CODE"));
    // Layer 0 in an entry accepts any layer, and both cover limits are inclusive. The first
    // matching entry wins, so a row adds at most one name, but a species present in two layers can
    // be listed twice.
    for (const LabelSpecies& s : species)
      if (s.number == number && (s.layer == 0 || s.layer == layer) && cover >= s.lowest && cover <= s.highest) {
        names.push_back(s.fullName);
        break;
      }
  });
  return names;
}

namespace herbarium {

std::string LONGLATCONVERSION(const std::string& value)
{
  const GLOBAL* g = OGLOBAL();
  const ACCESS* access = OACCESS();
  if (!g || g->nFormatLongLat == kDecimalDegrees || !access)
    return value;
  // The default of blanks trims to an empty format, so without the setting the value is returned
  // unchanged.
  const std::string format =
      xbase_text::trimRight(IniFile::read(access->cIniFile, "User", "Formatstring long/lat", std::string(56, ' ')));
  if (format.empty())
    return value;
  // Decimal degrees, unless the format string has its own point where the value has one.
  if (const std::optional<double> decimal = degree_values::decimalDegrees(value)) {
    // "5.25" under "DDMMSS" has its point where the format has a D, so it is taken as decimal
    // degrees. "521530.5" under "DDMMSS.S" has both points at the same place and is read by
    // position below. A value without a point gives npos, which also counts as decimal.
    const size_t point = xbase_text::trim(value).find('.');
    if (point >= format.size() || format[point] != '.')
      return decimalText(*decimal);
  }
  std::string degrees, minutes, seconds;
  // Value and format are read side by side, up to the end of the shorter. Separators are dropped
  // but keep their place: "52 15 30" under "DD MM SS" gives 52, 15 and 30. A point in the format
  // belongs to the seconds, so "521530.5" yields 30.5 there.
  for (size_t i = 0; i < value.size() && i < format.size(); ++i) {
    const char c = value[i];
    const bool figure = std::isdigit(static_cast<unsigned char>(c)) || c == '.';
    if (format[i] == 'D' && figure)
      degrees += c;
    else if (format[i] == 'M' && figure)
      minutes += c;
    else if ((format[i] == 'S' || format[i] == '.') && figure)
      seconds += c;
  }
  return degrees + codepage::oemToAnsi(kOemDegree) + minutes + "'" + seconds + "''";
}

} // namespace herbarium

void EXP_ETIKETTES2()
{
  const GLOBAL* g = OGLOBAL();
  const ACCESS* access = OACCESS();
  // Without the settings the file dialog gets an empty start folder.
  const std::string folder = access && g ? paths::join(access->BaseDir(g->cProgDir), "Herbarium") : std::string();
  const std::string file = GETFILE("Excel files (*.xlsx) |*.xlsx|", "Select a template file...", folder);
  if (file.empty())
    return;
  THerbariumEtiquettes labels;
  labels.New();
  labels.cInputFile = file;
  // Both paths must be set before Process runs.
  labels.cOutputFile = paths::join(paths::fromDos(g ? g->cTempDir : std::string()), kOutputName);
  bool written = false;
  ui().waitMessage("Creating etiquettes from template...", "", [&](WaitMessage&) { written = labels.Process(); });
  // A failed run ends here without the closing message.
  if (!written)
    return;
  std::string message = "The herbarium etiquettes are stored in '" + labels.cOutputFile + "'";
  // Reports labels that had no place in the template, so that a successful run does not hide them.
  if (labels.nOutside > 0)
    message += "\r\n" + std::to_string(labels.nOutside) + " of " + std::to_string(labels.nEtiquette) +
               " etiquettes found no block in the template and are missing";
  ui().info(message);
}
