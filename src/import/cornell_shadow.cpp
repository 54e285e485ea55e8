#include "import/cornell_shadow.h"

#include <filesystem>

#include "foundation/settings/access.h"
#include "foundation/ui/get_file.h"
#include "foundation/tables/index_def.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"

namespace {

constexpr const char* kAlias = "ccshadow";
constexpr const char* kTable = "ccshadow.dbf";
constexpr size_t kCodeWidth = 8;

std::vector<DbfField> shadowFields() { return {{"LETTERCODE", 'C', 8, 0}, {"SPECIES_NR", 'N', 5, 0}}; }

std::string codeKey(const std::string& code)
{
  std::string key = codepage::upper(code).substr(0, kCodeWidth);
  key.resize(kCodeWidth, ' ');
  return key;
}

bool sameStructure(const WorkArea& a, const WorkArea& b)
{
  const auto& x = a.fields();
  const auto& y = b.fields();
  if (x.size() != y.size())
    return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (codepage::upper(x[i].name) != codepage::upper(y[i].name) || x[i].type != y[i].type ||
        x[i].length != y[i].length || x[i].decimals != y[i].decimals)
      return false;
  return true;
}

} // namespace

std::string CornellShadow::path()
{
  const ACCESS* access = OACCESS();
  return paths::withSlash(access ? access->cLocQdDir : std::string()) + kTable;
}

WorkArea* CornellShadow::area() const { return Workspace::instance().area(kAlias); }

bool CornellShadow::isOpen() const { return area() != nullptr; }

bool CornellShadow::open()
{
  if (isOpen())
    return true;
  const std::string file = path();
  if (!paths::isFile(file) && !WorkArea::create(file, shadowFields()).isOk())
    return false;
  const IndexDef tag{"lettercode", "lettercode", paths::replaceExtension(file, ""), ""};
  return OPENDBASE(file, kAlias, true, false, false, false, {tag}) && area()->fieldIndex("LETTERCODE") >= 0 &&
         area()->fieldIndex("SPECIES_NR") >= 0;
}

void CornellShadow::close() { Workspace::instance().close(kAlias); }

std::optional<int> CornellShadow::find(const std::string& code)
{
  WorkArea* a = area();
  if (!a || !a->setOrder("lettercode").isOk())
    return std::nullopt;
  const std::string key = codeKey(code);
  a->seek(key);
  if (!a->found())
    a->seek(key.substr(0, kCodeWidth - 1));
  if (!a->found())
    return std::nullopt;
  return static_cast<int>(a->getDouble("SPECIES_NR"));
}

bool CornellShadow::add(const std::string& code, int number)
{
  WorkArea* a = area();
  if (!a || !a->setOrder("lettercode").isOk())
    return false;
  a->seek(codeKey(code));
  if (a->found())
    return true;
  return a->appendBlank().isOk() && a->putString("LETTERCODE", codeKey(code)).isOk() &&
         a->putDouble("SPECIES_NR", number).isOk() && a->commit().isOk();
}

std::optional<std::pair<int, int>> CornellShadow::merge(WorkArea& other)
{
  WorkArea* a = area();
  if (!a || !sameStructure(*a, other))
    return std::nullopt;
  int added = 0, doubles = 0;
  a->setOrder("lettercode");
  for (other.goTop(); !other.eof(); other.skip()) {
    a->seek(codeKey(other.getString("LETTERCODE")));
    if (a->found()) {
      ++doubles;
      continue;
    }
    a->appendBlank();
    for (int i = 0; i < static_cast<int>(other.fields().size()); ++i) {
      const char type = other.fields()[static_cast<size_t>(i)].type;
      if (type == 'N' || type == 'F')
        a->putDouble(i, other.getDouble(i));
      else
        a->putString(i, other.getString(i));
    }
    a->commit();
    ++added;
  }
  return std::make_pair(added, doubles);
}

void MERGESHADOW()
{
  const std::string file = GETFILE("Dbase files (*.dbf) |*.dbf|");
  if (file.empty())
    return;
  TableStatus status;
  auto other = WorkArea::open(paths::fromDos(file), "ccmerge", {true, true}, status);
  if (!other) {
    ui().alert("Unable to open " + codepage::upper(file));
    return;
  }
  CornellShadow shadow;
  if (!shadow.open()) {
    ui().alert("Unable to open to open the shadow list\r\n" + codepage::upper(CornellShadow::path()));
    return;
  }
  const auto result = shadow.merge(*other);
  other->close();
  if (!result) {
    ui().alert(codepage::upper(file) + " is not the proper file");
    return;
  }
  ui().info("Imported codes: " + std::to_string(result->first) + "\r\nDouble codes: " + std::to_string(result->second));
}
