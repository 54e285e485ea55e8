#include "make_sample/sample_demo.h"

#include <fstream>
#include <vector>

#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/remarks.h"
#include "databases/newdatabase.h"
#include "databases/opendatabase.h"
#include "databases/tadmin.h"
#include "species/flora.h"

namespace {

// The header field of the remarks holds this many characters; the rest goes to the remarks table.
constexpr size_t kHeaderRemarks = 56;

// The fields of a source line; the last of `count` fields takes the rest of
// the line, so that a remark may hold semicolons.
std::vector<std::string> split(const std::string& line, size_t count)
{
  std::vector<std::string> parts;
  size_t start = 0;
  while (parts.size() + 1 < count) {
    const size_t semicolon = line.find(';', start);
    if (semicolon == std::string::npos)
      break;
    parts.push_back(line.substr(start, semicolon - start));
    start = semicolon + 1;
  }
  parts.push_back(line.substr(start));
  return parts;
}

class NullMeter : public Meter
{
public:
  void setTotal(long) override {}
  void set(long) override {}
  void setText(const std::string&) override {}
  bool cancelled() const override { return false; }
  void cancel() override {}
};

// Writes the relevés and species of the source into the open database.
bool writeReleves(std::istream& in, std::string& error)
{
  Workspace& ws = Workspace::instance();
  WorkArea* hab = ws.area("hab");
  WorkArea* abu = ws.area("abu");
  long releve = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#')
      continue;
    const std::vector<std::string> f = split(line, line[0] == 'R' ? 11 : 5);
    if (f[0] == "R" && f.size() >= 11) {
      releve = std::stol(f[1]);
      hab->appendBlank();
      hab->putDouble("RELEVE_NR", static_cast<double>(releve));
      hab->putString("DATE", f[2]);
      hab->putString("SYNTAXON", f[3]);
      hab->putString("AUTHOR", f[4]);
      hab->putString("ALTITUDE", f[5]);
      hab->putString("COVERSCALE", f[6]);
      hab->putString("COV_TOTAL", f[7]);
      hab->putString("KM_HOK_X", f[8]);
      hab->putString("KM_HOK_Y", f[9]);
      hab->putString("REMARKS", f[10].substr(0, kHeaderRemarks));
      hab->commit();
      SAVEREMARKS(releve, codepage::OemText::stored(f[10]));
      if (TADMIN* admin = OADMIN())
        admin->Append(releve);
    } else if (f[0] == "S" && f.size() >= 4 && releve > 0) {
      abu->appendBlank();
      abu->putDouble("RELEVE_NR", static_cast<double>(releve));
      abu->putString("SPECIES_NR", f[1]);
      abu->putString("COVER_CODE", f[2]);
      abu->putString("LAYER", f[3]);
      abu->commit();
    } else {
      error = "Unreadable line in the demo source: " + line;
      return false;
    }
  }
  return true;
}

} // namespace

std::string demoDatabaseSource() { return std::string(QD_SAMPLE_DIR) + "demo/demo_releves.txt"; }

bool buildDemoDatabase(const std::string& root, const std::string& source, std::string& error)
{
  const std::string data = paths::withSlash(root) + "DATA/";
  if (paths::isFile(data + "demo/qdhabita.dbf"))
    return true;
  std::ifstream in(source);
  if (!in) {
    error = "Unable to read " + source;
    return false;
  }
  ACCESS access(root);
  access.cPopUpDir = paths::withSlash(root) + "POPUP/";
  access.cFloraDir = paths::withSlash(root) + "SPECIES/";
  access.cLocQdDir = data;
  access.cRemQdDir = data;
  access.nLevel = 0;
  // The run's own objects, when there is a run, are stood in for while the
  // database is written, so that it takes the sample's list whatever is current.
  ACCESS* const previousAccess = OACCESS();
  GLOBAL* const previousGlobal = OGLOBAL();
  TADMIN* const previousAdmin = OADMIN();
  FLORA* const previousFlora = OFLORA();
  GLOBAL global;
  TADMIN admin;
  FLORA flora;
  setOACCESS(&access);
  setOGLOBAL(&global);
  setOADMIN(&admin);
  setOFLORA(&flora);
  flora.New();
  flora.Scan();
  NullMeter meter;
  bool ok = global.ReadDictionary(meter);
  NewDatabaseChoice choice{"Demo", "", "W_europe", "Default dictionary", "Nederlnd", 1, 9999, 1, false};
  ok = ok && createDatabase(choice) && !global.aDbfSels.empty();
  // Written with the tables held exclusively: nobody else uses them yet.
  DbEntry demo = ok ? global.aDbfSels.front() : DbEntry();
  ok = ok && OPENDATABASE_(demo, true);
  ok = ok && writeReleves(in, error);
  CLOSEDATABASE();
  // The scan takes the relevé numbers present into the settings file.
  global.ReadDatabases();
  setOFLORA(previousFlora);
  setOADMIN(previousAdmin);
  setOGLOBAL(previousGlobal);
  setOACCESS(previousAccess);
  if (!ok && error.empty())
    error = "Unable to create the demo database in " + data;
  return ok;
}
