#include "species/flora_export.h"

#include <algorithm>

#include "foundation/files/aside_file.h"
#include "foundation/text/cdencode.h"
#include "foundation/tables/area_place.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/get_file.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "species/flora.h"
#include "species/flora_dialogs.h"
#include "species/species_list_table.h"

namespace {

std::string fieldText(const WorkArea& area, const char* field)
{
  const int i = area.fieldIndex(field);
  if (i < 0)
    return {};
  std::string text;
  if (area.fields()[static_cast<size_t>(i)].type == 'M')
    return area.getMemo(i, text).isOk() ? text : std::string();
  return area.getString(i);
}

// A line break inside a value would split the row: each CR and LF becomes a blank.
std::string oneLine(std::string text)
{
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

std::string number5(const WorkArea& area)
{
  const std::string n = std::to_string(intField(area, "SPECIES_NR"));
  return std::string(n.size() < 5 ? 5 - n.size() : 0, ' ') + n;
}

// Layout 1: every row, in number order, converted to ANSI.
std::string fullLine(const WorkArea& area, const std::string& name)
{
  std::string line = std::string(area.getBool("SYNONYM") ? "S" : " ") + " " + number5(area) + " " +
                     area.getString("LETTERCODE") + " " + name + " ";
  for (const char* field : {"PRECIS_GEN", "PRECIS_SPE", "NATIVENAME"})
    if (area.fieldIndex(field) >= 0)
      line += area.getString(field) + " ";
  line += oneLine(fieldText(area, "AUTHOR")) + oneLine(fieldText(area, "REMARKS"));
  return codepage::oemToAnsi(line);
}

// Layouts 2 and 3, as stored (OEM).
std::string limitedLine(const WorkArea& area, const std::string& name, int layout)
{
  const std::string code = xbase_text::padRight(area.getString("LETTERCODE"), 7);
  if (layout == 2)
    return number5(area) + code + xbase_text::padRight(xbase_text::trim(name), 38);
  return code.substr(0, 4) + "." + code.substr(4, 3) + "  " + xbase_text::trim(name);
}

} // namespace

bool EXPORTFLORA_(WorkArea& list, bool scrambled, const std::string& file, int layout, Meter* meter)
{
  AsideFile out(file);
  if (!out.isOpen())
    return false;
  const AreaPlace keep(list);
  const bool full = layout == 1;
  list.setOrder(full ? kNumberOrder : kLetterCodeOrder);
  if (meter)
    meter->setTotal(static_cast<long>(list.recCount()));
  long done = 0;
  for (list.goTop(); !list.eof(); list.skip()) {
    if (meter)
      meter->set(++done);
    const bool synonym = list.getBool("SYNONYM");
    if (!full && !synonym && xbase_text::trim(list.getString("LETTERCODE")).empty())
      continue;
    const std::string stored = list.getString("ABBREVIAT");
    const std::string name = scrambled ? CDDECODE(stored, kScramblerKey) : stored;
    out.stream() << (full ? fullLine(list, name) : limitedLine(list, name, layout)) << "\r\n";
  }
  return out.commit();
}

bool FLORA::Export()
{
  WorkArea* area = list();
  int layout = 1;
  if (!area || !floraDialogs().exportLayout(layout))
    return false;
  const std::string file = paths::fromDos(GETFILE("Text files (*.txt) |*.txt|", "Save species list as..."));
  if (file.empty())
    return false;
  bool written = false;
  ui().meter("Export to " + codepage::lower(file), "", [&](Meter& meter) {
    written = EXPORTFLORA_(*area, flags(cAlias).lIsProtected, file, layout, &meter);
  });
  return written;
}
