#include "export/exp_etikettes.h"

#include "export/text_export.h"
#include "foundation/files/option_slots.h"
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
constexpr long kLabelsPerPage = 5;

// A degree text ddmmss as "dd-mm-ss"; nothing for a header table without the field.
std::string pairs(const WorkArea& hab, const char* field)
{
  if (!hasField(hab, field))
    return {};
  const std::string text = padRight(xbase_text::trim(hab.getString(field)), 6);
  return text.substr(0, 2) + "-" + text.substr(2, 2) + "-" + text.substr(4, 2);
}

std::string dateText(const WorkArea& hab)
{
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
  const std::vector<std::string> remarks = CDADELIMIT(codepage::oemToAnsi(GETREMARKS()), ";");
  std::string label = title + kEol;
  label += "no: QD" + xbase_text::trim(storedField(*hab, "RELEVE_NR")) + "/" + kEol;
  label += std::string(kEol) + kEol + kEol;
  label += "Loc.: " + remarks.front() + kEol;
  label += "Habitat: " + (remarks.size() > 1 ? xbase_text::trimLeft(remarks[1]) : std::string()) + kEol;
  label += "Alt.: " + xbase_text::trim(storedField(*hab, "ALTITUDE")) + kEol;
  label += "Coordinates: " + pairs(*hab, "LATITUDE") + " " + latitudeLetter + "   " + pairs(*hab, "LONGITUDE") + " " +
           longitudeLetter + kEol;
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
  const std::string latitude = options.latitude == 2 ? "S" : "N";
  const std::string longitude = options.longitude == 2 ? "W" : "E";
  long written = 0;
  SelectionWalker walker(&progress);
  walker.walk([&](const SelectedReleve& row, const DbEntry&, bool) {
    if (!seekReleve(row.releveNr))
      return;
    const std::string label = ETIKETTE(options.title, latitude, longitude);
    for (int copy = 0; copy < options.copies; ++copy) {
      out->stream() << label;
      if (++written % kLabelsPerPage == 0)
        out->stream() << kFormFeed;
    }
  });
  return out->commit() ? path : std::string();
}
