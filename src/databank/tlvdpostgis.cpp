/*
 * Uploads the selected relevés into a PostGIS databank, with their place on the map and possible
 * duplicates. EXP_LVD_POSTGIS checks the user's level, opens both connections and calls Export.
 * That first adds a missing duplicate field to the local databases, creates the tables when
 * starting from scratch, walks the selection and builds the indexes last. For each relevé
 * exportReleve turns the grid position into a polygon, asks a gid for it, gathers the columns and
 * hands them to insertRows. The log, the current relevé number and the write permission are kept
 * as members during the walk.
 */
#include "databank/tlvdpostgis.h"

#include <algorithm>
#include <memory>
#include <set>

#include <sys/stat.h>

#include "databank/lvd_values.h"
#include "databases/database_extension.h"
#include "databases/opendatabase.h"
#include "foundation/files/program_ini.h"
#include "foundation/log/errors.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/text_functions.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/table/work_area.h"
#include "releves/releve_species.h"
#include "releves/remarks.h"
#include "releves/selection_walker.h"

namespace {

constexpr const char* kSection = "LVD PostGIS";
constexpr const char* kDuplicateField = "DOUBLE_REL";

// The header's cover fields and the databank columns they fill.
const std::pair<const char*, const char*> kCovers[] = {
    {"COV_TOTAL", "bedekking_totaal"}, {"COV_TREES", "bedekking_bomen"}, {"COV_SHRUBS", "bedekking_struiken"},
    {"COV_HERBS", "bedekking_kruiden"}, {"COV_MOSSES", "bedekking_mossen"}, {"COV_ALGAE", "bedekking_algen"},
    {"COV_LITTER", "bedekking_strooisel"}};

// The header table may be written: opened for writing and not marked read-only on disk.
bool writable(const WorkArea& hab)
{
  // Both tests are needed: how the table was opened, and the owner's write bit of the file. A file
  // that cannot be examined counts as not writable.
  struct stat st;
  return !hab.readOnly() && ::stat(hab.path().c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
}

double numberField(const WorkArea& hab, const char* name)
{
  // A field the table lacks reads as 0, the same as one not filled in, so callers need no test of
  // their own.
  const int at = hab.fieldIndex(name);
  return at < 0 ? 0 : hab.getDouble(at);
}

// The precision class and polygon of the relevé's position; class 0 has no polygon.
int locate(const WorkArea& hab, lvd::GridPosition& position, std::string& polygon)
{
  const std::string blok = lvd::optionalField(hab, "BLOK");
  // One "*" or blank anywhere in the code makes the position too vague for a square. The
  // coordinates are still scaled by 1000, 155.5 becoming 155500, but the class is 0 and the
  // polygon stays untouched.
  if (blok.find_first_of("* ") != std::string::npos) {
    position = {numberField(hab, "KM_HOK_X") * 1000, numberField(hab, "KM_HOK_Y") * 1000, blok};
    return 0;
  }
  position = lvd::completedPosition(numberField(hab, "KM_HOK_X"), numberField(hab, "KM_HOK_Y"), blok);
  // A precision class is worked out only for positive coordinates and a code of at least four
  // characters; anything else is class 0.
  const int precision = position.x > 0 && position.y > 0 && position.code.size() >= 4
                            ? RESOLUTIE(position.code, position.x, position.y)
                            : 0;
  // Without corners the class falls back to 0, whatever was worked out above. A class above 0
  // therefore always comes with a polygon, on which exportReleve relies.
  const auto corners = lvd::squareCorners(position, precision);
  if (!corners)
    return 0;
  // Joins the corners with commas. A polygon in this text form must end on its first point and
  // nothing is added here, so the corner list has to repeat that point itself.
  std::string ring;
  for (const std::string& corner : *corners)
    ring += (ring.empty() ? "" : ",") + corner;
  polygon = "POLYGON((" + ring + "))";
  return precision;
}

} // namespace

LvdPostGisSettings LvdPostGisSettings::fromSettings()
{
  LvdPostGisSettings s;
  const std::string& ini = programIniPath();
  // Without an ini file the built-in defaults stand.
  if (ini.empty())
    return s;
  const IniFile file(ini);
  s.host = file.get(kSection, "Host", s.host);
  s.port = static_cast<int>(file.getInt(kSection, "Port", s.port));
  s.database = file.get(kSection, "Database", s.database);
  s.spatialDatabase = file.get(kSection, "Spatial database", s.spatialDatabase);
  s.user = file.get(kSection, "User", s.user);
  s.password = file.get(kSection, "Password", s.password);
  s.requireTls = file.getInt(kSection, "Require TLS", 0) != 0;
  return s;
}

TLvdPostGIS::TLvdPostGIS(LvdPostGisSettings settings) : m_settings(std::move(settings)) {}

bool TLvdPostGIS::Connect()
{
  // Both connections share everything but the database name. "prefer" tries TLS and goes on
  // without it when the server has none, while "require" refuses such a server. The timeout is in
  // seconds.
  const auto keywords = [this](const std::string& database) {
    return std::vector<std::pair<std::string, std::string>>{
        {"host", m_settings.host},         {"port", std::to_string(m_settings.port)},
        {"dbname", database},              {"user", m_settings.user},
        {"password", m_settings.password}, {"sslmode", m_settings.requireTls ? "require" : "prefer"},
        {"connect_timeout", "10"}};
  };
  // The databank's tables are those of its schema public.
  std::vector<std::pair<std::string, std::string>> databank = keywords(m_settings.database);
  databank.emplace_back("options", "-c search_path=public");
  // The second connection is tried only when the first is open. If either fails both are closed,
  // so a caller never holds half a pair.
  const bool ok = oServer1.open(databank) && oServer3.open(keywords(m_settings.spatialDatabase));
  if (!ok)
    Disconnect();
  return ok;
}

void TLvdPostGIS::Disconnect()
{
  oServer1.close();
  oServer3.close();
}

void TLvdPostGIS::log(long releveNr, const std::string& message)
{
  // Number 0 marks a message about no particular relevé, which is logged with an empty key.
  if (m_log)
    m_log->write(releveNr ? ReleveSpecies::key(releveNr) : std::string(), message);
}

bool TLvdPostGIS::addDuplicateField()
{
  // The field is added before the walk, one database at a time, so the walk
  // never has a table rebuilt under it.
  std::vector<SelectedReleve> lacking;
  SelectionWalker(nullptr).walkDatabases([&](const SelectedReleve& row, const DbEntry&, bool) {
    const WorkArea* hab = Workspace::instance().area("hab");
    if (hab && hab->fieldIndex(kDuplicateField) < 0)
      lacking.push_back(row);
  });
  for (const SelectedReleve& row : lacking) {
    DbEntry entry;
    // A database that cannot be opened for writing is passed over and keeps its table without the
    // field; the upload still goes on.
    if (!SelectionWalker::openWritable(row, entry))
      continue;
    const WorkArea* hab = Workspace::instance().area("hab");
    bool goOn = true;
    // The extender is itself a callable that may be unset, so it is tested before it is called.
    if (hab && writable(*hab) && databaseExtender()) {
      std::vector<DbfField> fields = hab->fields();
      // The new field goes last, so existing fields keep their positions. Six digits without
      // decimals hold relevé numbers up to 999999.
      fields.push_back({kDuplicateField, 'N', 6, 0});
      goOn = databaseExtender()(entry, fields, 1);
    }
    // The database is closed before the answer is looked at, so a stop does not leave it open.
    CLOSEDATABASE(true);
    if (!goOn)
      return false;
  }
  return true;
}

int TLvdPostGIS::Export(bool append, Meter& progress)
{
  ErrorBatch batch;
  m_log = &batch;
  // A scope guard, not an owner: its deleter only sets m_log to null, on every way out. It is
  // declared after the batch and so runs before the batch is destroyed.
  const std::unique_ptr<ErrorBatch*, void (*)(ErrorBatch**)> detach(&m_log, [](ErrorBatch** p) { *p = nullptr; });
  // Done before the tables are created, so a stop here leaves the databank as it was. The result
  // -1 means that no data went out; 0 or more counts the failed relevés.
  if (!addDuplicateField())
    return -1;
  if (!append) {
    progress.setText("Creating tables...");
    if (!SQLBEGIN(oServer1, true)) {
      ui().stop("Unable to create the tables of the databank\r\n" + oServer1.lastError());
      return -1;
    }
  }
  progress.setText("Exporting data...");
  const GLOBAL* g = OGLOBAL();
  const CoverScaleList none;
  TCOVER scale(g ? g->aCoverScales : none);
  int failed = 0;
  std::set<std::string> unwritable;
  // The walk opens the databases for writing because DOUBLE_REL and NAT2000GEB are written back
  // into the header table.
  SelectionWalker(&progress).writable().walk([&](const SelectedReleve& row, const DbEntry& entry, bool first) {
    ui().processEvents();
    const WorkArea* hab = Workspace::instance().area("hab");
    if (!hab)
      return;
    if (first) {
      OPENASSOCIA(entry.folder);
      m_writable = writable(*hab);
      // The set keeps the warning to one for each folder, even if the walk enters the same
      // database again.
      if (!m_writable && unwritable.insert(entry.folder).second)
        log(0, "No write access to " + entry.name + ": DOUBLE_REL and NAT2000GEB are not written");
    }
    if (!exportReleve(row, scale))
      ++failed;
  });
  CLOSEASSOCIA();
  // Indexes are built after the rows are in, which is quicker than updating them at each insert. A
  // failure is only logged, as the rows are already there.
  if (!append) {
    progress.setText("Creating indexes...");
    ui().processEvents();
    if (!SQLEND(oServer1, true))
      log(0, "Error creating indexes: " + oServer1.lastError());
  }
  return failed;
}

bool TLvdPostGIS::exportReleve(const SelectedReleve& row, TCOVER& scale)
{
  WorkArea& hab = *Workspace::instance().area("hab");
  WorkArea* abu = Workspace::instance().area("abu");
  hab.setOrder("releve_nr");
  hab.seek(ReleveSpecies::key(row.releveNr));
  // A relevé that cannot be found is skipped and returns true, so it is not counted as failed.
  if (!hab.found() || !abu)
    return true;
  m_releveNr = row.releveNr;
  scale.Set(ReleveSpecies::coverScaleOf(hab));

  const std::string date = xbase_text::trimRight(lvd::optionalField(hab, "DATE"));
  const std::string year = xbase_text::trim(xbase_text::left(date, 4));
  bool before1900 = false;
  const std::string decade = lvd::decade(year, &before1900);
  if (before1900)
    log(row.releveNr, "Year before 1900: decade 00");

  const std::vector<lvd::SyntaxonResult> results = lvd::identificationResults(row.releveNr);
  // The first result is taken as the best. Without results a default one takes its place, so the
  // columns below can be filled in the same way.
  const lvd::SyntaxonResult best = results.empty() ? lvd::SyntaxonResult{} : results.front();

  lvd::GridPosition position;
  std::string polygon;
  const int precision = locate(hab, position, polygon);
  // A relevé without species gets no row. The test comes before GetGid so that no gid is asked for
  // it.
  if (!ReleveSpecies::has(*abu, row.releveNr))
    return true;
  // A gid above 0 is a known location, 0 means there is no polygon and a negative one is an error.
  // After an error the relevé is still exported, without its location columns.
  const long long gid = precision > 0 ? GetGid(polygon) : 0;
  if (gid < 0)
    log(row.releveNr, "Error exporting location: " + oServer1.lastError());
  // DoubleReleve answers in text, with "NULL" for no duplicate; below, that word becomes a real
  // null value instead of a string.
  const std::string duplicate =
      gid > 0 ? DoubleReleve(gid, precision, date, best.syntaxon, best.values[2]) : std::string("NULL");

  std::vector<std::string> columns = {"releve_nr", "double_releve_nr", "qd_database", "coverscale", "datum", "jaar",
                                      "decade", "kmhok", "uurhok", "resolutie", "associa_01",
                                      "normalised_likelyhood_01", "incompleteness_01", "weirdness_01", "opmerkingen"};
  // Matched to the column names by position, so the two lists must change together. The grid code
  // is cut twice: "321245" gives "321245" for kmhok and "3212" for uurhok.
  std::vector<PgValue> values = {std::to_string(row.releveNr),
                                 duplicate == "NULL" ? PgValue() : PgValue(duplicate),
                                 codepage::oemToAnsi(xbase_text::trimRight(row.database)),
                                 hab.getString("COVERSCALE"),
                                 codepage::oemToAnsi(date),
                                 year,
                                 decade,
                                 codepage::oemToAnsi(xbase_text::left(position.code, 6)),
                                 codepage::oemToAnsi(xbase_text::left(position.code, 4)),
                                 std::to_string(precision),
                                 best.syntaxon,
                                 lvd::numberText(best.values[1]),
                                 lvd::numberText(best.values[2]),
                                 lvd::numberText(best.values[3]),
                                 lvd::remarksCode(GETREMARKS())};
  // Adds name and value together, which keeps both lists equally long. A column that is not added
  // stays out of the insert.
  const auto add = [&](const char* column, const std::string& value) {
    columns.push_back(column);
    values.push_back(value);
  };
  // A positive gid implies a class above 0, so the polygon is certain to be filled here.
  if (gid > 0) {
    add("gid", std::to_string(gid));
    if (const std::string regions = FGR(polygon); !regions.empty())
      add("fgr", regions);
    if (const long area = N2k(polygon); area != 0)
      add("n2k_id", std::to_string(area));
  }
  // Takes the larger of length times width and the recorded area: 10 by 10 with no area gives 100,
  // while a missing length with area 25 gives 25. When both are 0 the column is left out.
  const double surface = std::max(numberField(hab, "LENGTH") * numberField(hab, "WIDTH"), numberField(hab, "SURF_AREA"));
  if (surface > 0)
    add("oppervlakte", lvd::numberText(surface));
  if (const int at = hab.fieldIndex("NEW_SYNTAX"); at >= 0 && !xbase_text::trim(hab.getString(at)).empty())
    add("syntaxon_onderzoeker", lvd::fieldText(hab, at));
  // A cover of 0 is treated as not recorded, so its column is left out instead of being filled
  // with 0.
  for (const auto& [field, column] : kCovers)
    if (const int at = hab.fieldIndex(field); at >= 0 && hab.getDouble(at) != 0)
      add(column, lvd::numberText(hab.getDouble(at)));
  return insertRows(row.releveNr, columns, values, scale);
}

void EXP_LVD_POSTGIS(Meter& progress, bool fromScratch, bool, const LvdPostGisSettings& settings)
{
  const ACCESS* access = OACCESS();
  if (!access || access->nLevel > 0)
    return;
  TLvdPostGIS upload(settings);
  if (!upload.Connect()) {
    ui().stop("Unable to connect to the database (localhost)");
    return;
  }
  // Export asks whether to append, the opposite of starting from scratch, hence the negation.
  const int failed = upload.Export(!fromScratch, progress);
  upload.Disconnect();
  // The result -1 is no count of relevés and raises no alert here.
  if (failed > 0)
    ui().alert(std::to_string(failed) + " releves not exported!");
}
