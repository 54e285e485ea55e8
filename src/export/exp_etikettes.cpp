/*
 * Writes plain-text labels for the selected relevés, each repeated for the wanted number of
 * copies. EXP_ETIKETTES opens the output, walks the selection and puts "hab" on each relevé;
 * ETIKETTE then builds the label from that current record. The hemisphere letters come from the
 * options, so all labels of a run carry the same pair.
 */
#include "export/exp_etikettes.h"

#include <cmath>
#include <optional>

#include "export/text_export.h"
#include "foundation/files/option_slots.h"
#include "foundation/text/degree_values.h"
#include "foundation/text/text_functions.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/remarks.h"
#include "releves/selection_walker.h"

namespace {

using namespace text_export;

const char* const kEol = "\r\n";
constexpr char kFormFeed = '\f';
// Works together with the fixed label height: five labels of fourteen lines fill 70 lines, so a
// change to ETIKETTE's lines affects the page.
constexpr long kLabelsPerPage = 5;

// The label's "dd-mm-ss" of a coordinate: a degree text ddmmss cut into its
// pairs, decimal degrees written in degrees, minutes and seconds without
// sign (the letter after it gives the hemisphere). Nothing for a header
// table without the field or a value beyond +-limit, which is no position.
std::string degreeText(const WorkArea& hab, const char* field, double limit)
{
  if (!hasField(hab, field))
    return {};
  const std::string stored = xbase_text::trim(hab.getString(field));
  if (const std::optional<double> decimal = degree_values::decimalDegrees(stored))
    return degree_values::within(*decimal, limit) ? degree_values::joined(std::fabs(*decimal), "-") : std::string();
  // Padding lets the cuts work on short texts: "253015" gives "25-30-15" and "2530" gives "25-30-"
  // with two blanks.
  const std::string text = padRight(stored, 6);
  return text.substr(0, 2) + "-" + text.substr(2, 2) + "-" + text.substr(4, 2);
}

std::string dateText(const WorkArea& hab)
{
  // Padded to eight so that substr stays within the text: "19870514" gives "1987-05-14", an empty
  // date only the dashes between blanks.
  const std::string date = padRight(storedField(hab, "DATE"), 8);
  return date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2);
}

} // namespace

LabelOptions LabelOptions::fromInfo(const std::vector<XbValue>& info)
{
  LabelOptions o;
  o.folder = option_slots::text(info, 1);
  o.file = xbase_text::trim(option_slots::text(info, 2, o.file));
  o.latitude = option_slots::number(info, 3, o.latitude);
  o.longitude = option_slots::number(info, 4, o.longitude);
  o.copies = option_slots::number(info, 5, o.copies);
  o.title = option_slots::text(info, 6, o.title);
  return o;
}

std::string ETIKETTE(const std::string& title, const std::string& latitudeLetter, const std::string& longitudeLetter)
{
  const WorkArea* hab = Workspace::instance().area("hab");
  if (!hab)
    return {};
  // Only the first two parts are used; text after a second ";" does not reach the label.
  const std::vector<std::string> remarks = CDADELIMIT(codepage::oemToAnsi(GETREMARKS()), ";");
  std::string label = title + kEol;
  label += "no: QD" + xbase_text::trim(storedField(*hab, "RELEVE_NR")) + "/" + kEol;
  // These empty lines, like those after "Det.:", count towards the fourteen.
  label += std::string(kEol) + kEol + kEol;
  label += "Loc.: " + remarks.front() + kEol;
  label += "Habitat: " + (remarks.size() > 1 ? xbase_text::trimLeft(remarks[1]) : std::string()) + kEol;
  label += "Alt.: " + xbase_text::trim(storedField(*hab, "ALTITUDE")) + kEol;
  label += "Coordinates: " + degreeText(*hab, "LATITUDE", degree_values::kLatitudeLimit) + " " + latitudeLetter +
           "   " + degreeText(*hab, "LONGITUDE", degree_values::kLongitudeLimit) + " " + longitudeLetter + kEol;
  label += "Date: " + dateText(*hab) + kEol;
  label += std::string("Leg.:") + kEol + "Det.:" + kEol + kEol + kEol;
  return label;
}

std::string EXP_ETIKETTES(Meter& progress, const LabelOptions& options)
{
  const std::string path = outputPath(options.folder, options.file);
  const std::unique_ptr<AsideFile> out = createOutput(path);
  if (!out)
    return {};
  progress.setText("Writing labels...");
  // Any value other than 2 gives North, and likewise East below.
  const std::string latitude = options.latitude == 2 ? "S" : "N";
  const std::string longitude = options.longitude == 2 ? "W" : "E";
  long written = 0;
  SelectionWalker walker(&progress);
  walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) {
    if (!seekReleve(row.releveNr))
      return;
    const std::string label = ETIKETTE(options.title, latitude, longitude);
    // A copy count of 0 or less writes no label for the relevé.
    for (int copy = 0; copy < options.copies; ++copy) {
      out->stream() << label;
      // Counts labels, not relevés, so a page can end between two copies: with three copies each,
      // the first form feed follows the second copy of the second relevé.
      if (++written % kLabelsPerPage == 0)
        out->stream() << kFormFeed;
    }
  });
  return out->commit() ? path : std::string();
}
