/*
 * Exports the selected relevés as observation records in sets of three loader files that are open
 * at the same time. EXP_NDFF sets the order: clear the old output, load the species translation,
 * read the shapefile geometries when asked for, then Export, CompressFiles and SendFile. Export
 * takes each relevé through skipReason and WithInTheNetherlands before it reaches the writers.
 * Checks and writers read the current records of shared work areas, so they belong inside the
 * walk, after the seek in the header table.
 */
#include "databank/tndffxml.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "databases/tadmin.h"
#include "foundation/dictionary/tcover.h"
#include "foundation/files/option_slots.h"
#include "foundation/files/program_ini.h"
#include "foundation/log/errors.h"
#include "foundation/settings/access.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "releves/releve_species.h"
#include "releves/selection_walker.h"
#include "species/flora.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "NDFF";
constexpr const char* kTranslationTable = "ndff_taxa_translation";
constexpr const char* kTranslationAlias = "ndfftaxa";
// A new set of files starts before a relevé when one of them is full.
constexpr int kMaxLocations = 500;
constexpr int kMaxFolders = 1000;
constexpr int kMaxObservations = 500;

// The databank quality of the relevé's provenance row; 1 is "refused for the databank".
int databankQuality()
{
  // Without an open provenance table, a current row or the field NDFF_QUAL the answer is 0, so
  // skipReason does not refuse the relevé on quality.
  const TADMIN* admin = OADMIN();
  const WorkArea* a = admin && admin->lOpen ? Workspace::instance().area(admin->cAlias) : nullptr;
  if (!a || a->eof() || a->fieldIndex("NDFF_QUAL") < 0)
    return 0;
  return static_cast<int>(a->getDouble("NDFF_QUAL"));
}

} // namespace

std::string ndffSpeciesKey(long number)
{
  // Pads to at least five digits: 42 gives "00042", while 123456 stays whole. LoadSpecies stores
  // its URIs under this key, so a lookup must form it in the same way.
  char text[32];
  std::snprintf(text, sizeof text, "%05ld", number);
  return text;
}

std::string ndffGuid()
{
  TADMIN* admin = OADMIN();
  if (!admin || !admin->lOpen)
    return {};
  std::string guid = xbase_text::trim(admin->cGuid());
  guid = xbase_text::replaceAll(guid, "{", "");
  return xbase_text::replaceAll(guid, "}", "");
}

namespace {

bool startsWithQdexport(const std::string& name)
{
  return codepage::lower(name).rfind("qdexport", 0) == 0;
}

} // namespace

NdffOptions NdffOptions::fromInfo(const std::vector<XbValue>& info)
{
  NdffOptions o;
  o.folder = xbase_text::trim(option_slots::text(info, 1));
  o.contactUri = option_slots::text(info, 2);
  o.shapefiles = option_slots::flag(info, 3);
  o.linkField = xbase_text::trim(option_slots::text(info, 4));
  return o;
}

void NdffOptions::toInfo(std::vector<XbValue>& info) const
{
  // Slot 1 is not written back, so the folder in the array stays as the caller holds it.
  option_slots::put(info, 2, XbValue::text(contactUri));
  option_slots::put(info, 3, XbValue::logical(shapefiles));
  option_slots::put(info, 4, XbValue::text(linkField));
}

std::vector<std::pair<std::string, std::string>> ndffOwners(const std::string& codeListBase)
{
  std::vector<std::pair<std::string, std::string>> owners = {{"Kelmora, Dalvenrijk", "contacts/kelmora"},
                                                             {"Rijkswaterstaat", "contacts/rijkswaterstaat"}};
  for (const char* province : {"Drenthe", "Flevoland", "Friesland", "Gelderland", "Groningen", "Limburg",
                               "Noord-Brabant", "Noord-Holland", "Overijssel", "Utrecht", "Zeeland", "Zuid-Holland"})
    owners.emplace_back(std::string("Provincie ") + province, "contacts/provincie/" + codepage::lower(province));
  // Sorted as pairs, so every name keeps its own address.
  std::sort(owners.begin(), owners.end());
  // The base is added after sorting; being equal for all owners, it could not change their order.
  for (auto& owner : owners)
    owner.second = codeListBase + "/" + owner.second;
  return owners;
}

std::string ndffWktFile()
{
  const GLOBAL* g = OGLOBAL();
  return paths::withSlash(g && !g->cTempDir.empty() ? g->cTempDir : paths::privateTempDir()) + "quadrell_wkt.txt";
}

NdffSettings NdffSettings::fromSettings()
{
  NdffSettings s;
  const std::string& ini = programIniPath();
  if (ini.empty())
    return s;
  const IniFile file(ini);
  const auto base = [&](const char* key) {
    // Trailing slashes are removed because the addresses are later joined with a "/" of their own.
    // A missing ini file leaves all settings empty, which EXP_NDFF reports before anything is
    // written.
    std::string value = file.get(kSection, key);
    while (value.ends_with("/"))
      value.pop_back();
    return value;
  };
  s.registerBase = base("Register base");
  s.codeListBase = base("Code-list base");
  s.ownBase = base("Own base");
  s.helpDesk = file.get(kSection, "Help desk");
  return s;
}

std::string NdffSettings::wwwRegisterBase() const
{
  const size_t scheme = registerBase.find("://");
  const size_t host = scheme == std::string::npos ? 0 : scheme + 3;
  if (registerBase.compare(host, 4, "www.") == 0)
    return registerBase;
  return registerBase.substr(0, host) + "www." + registerBase.substr(host);
}

// Members are initialised in the order of their declaration: cDir must stay declared before cFile,
// and m_settings after cMyURI and cFolderUri2, which still read the settings that it moves away.
TNdffXml::TNdffXml(const std::string& folder, const std::string& contactUri, NdffSettings settings)
    : cDir(paths::withSlash(folder)), cFile(cDir + "qdexport"), cMyURI(settings.ownBase + "/"),
      cContactUri(contactUri), cFolderUri2(settings.ownBase + "/folders/"), m_settings(std::move(settings))
{
  // A contact URI ending in "/contacts/provincie/utrecht" becomes the own base plus
  // "/folders/provincie/utrecht". The 9 below is the length of "/folders/", so the parent folder
  // ends in "/folders/lvd/start/provincie/utrecht".
  const std::string folders = xbase_text::replaceAll(contactUri, "contacts", "folders");
  const size_t at = folders.find("/folders/");
  cFolderUri = m_settings.ownBase + (at == std::string::npos ? std::string() : folders.substr(at));
  const size_t own = cFolderUri.find("/folders/");
  cParentFolderUri = m_settings.registerBase + "/folders/lvd/start/" +
                     (own == std::string::npos ? std::string() : cFolderUri.substr(own + 9));
  cWKTFile = paths::replaceExtension(ndffWktFile(), "");
}

// This also runs after Export has closed its last set and for a writer that never opened one, so
// the three closing methods must accept files that are not open.
TNdffXml::~TNdffXml() { closeSet(); }

void TNdffXml::log(long releveNr, const std::string& message)
{
  // Messages are dropped outside Export, which sets m_log only for the length of its walk.
  if (m_log)
    m_log->write(ReleveSpecies::key(releveNr), message);
}

void TNdffXml::openSet()
{
  OpenXMLLocations();
  OpenXMLFolders();
  OpenXMLObservations();
}

void TNdffXml::closeSet()
{
  CloseXMLLocations();
  CloseXMLFolders();
  CloseXMLObservations();
}

void TNdffXml::ClearDir()
{
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(paths::toDisk(cDir), ec)) {
    const std::string name = paths::fromDisk(entry.path().filename().string());
    const std::string lower = codepage::lower(name);
    if ((startsWithQdexport(name) && lower.ends_with(".xml")) || lower == "qdexport.zip")
      fs::remove(entry.path(), ec);
  }
}

bool TNdffXml::LoadSpecies()
{
  FLORA* flora = OFLORA();
  if (!flora || flora->cAlias.empty())
    return false;
  const std::string table = flora->listFolder(flora->cAlias) + kTranslationTable;
  if (!paths::isFile(paths::resolve(table + ".dbf")) || !OPENDBASE(table, kTranslationAlias, true, true, false, true))
    return false;
  WorkArea& taxa = *Workspace::instance().area(kTranslationAlias);
  taxa.setOrder("");
  for (taxa.goTop(); !taxa.eof(); taxa.skip()) {
    const std::string uri = codepage::oemToAnsi(xbase_text::trim(taxa.getString("IDENTITY")));
    const long number = static_cast<long>(taxa.getDouble("SPECIES_NR"));
    // Rows without a URI or with a number of 0 or less are passed over. When a species number
    // occurs twice, the later row replaces the earlier one.
    if (!uri.empty() && number > 0)
      hSpecies[ndffSpeciesKey(number)] = uri;
  }
  Workspace::instance().close(kTranslationAlias);
  return true;
}

// The tests run in a fixed order and the first failure gives the logged reason. The caller may use
// geometry only when the answer is empty, since earlier failures return before it is filled.
std::string TNdffXml::skipReason(const WorkArea& hab, long releveNr, NdffGeometry& geometry)
{
  WorkArea* abu = Workspace::instance().area("abu");
  if (databankQuality() == 1)
    return "Opname niet geexporteerd; is afgekeurd voor de NDFF";
  if (!abu || !ReleveSpecies::has(*abu, releveNr))
    return "Opname niet geexporteerd; bevat geen soorten";
  if (xbase_text::trim(hab.getString("DATE")).empty())
    return "Opname niet geexporteerd; datum ontbreekt";
  if (!Geometry(hab, geometry))
    return "Opname niet geexporteerd; geometrie ontbreekt";
  if (ndffGuid().empty())
    return "Opname niet geexporteerd; guid ontbreekt";
  return {};
}

bool TNdffXml::Export(Meter& progress, bool shapefiles, const std::string& linkField)
{
  lWKTFromShapefiles = shapefiles;
  cShapefileLinkField = linkField;
  progress.setText("Exporting data...");
  XMLFolders();
  openSet();
  ErrorBatch batch;
  // The batch is local to this method, so the pointer is cleared again before the return;
  // otherwise log would write to a destroyed object.
  m_log = &batch;
  m_scalesWithoutIdentifier.clear();
  const GLOBAL* g = OGLOBAL();
  const CoverScaleList none;
  TCOVER scale(g ? g->aCoverScales : none);
  long count = 0;
  const bool completed = SelectionWalker(&progress).walk([&](const SelectedReleve& row, const DbEntry&, bool) {
    progress.setText("Exporteren gegevens...(Opname: " + std::to_string(++count) +
                     "/Soort: " + std::to_string(nTotObservations) + ")");
    WorkArea* hab = Workspace::instance().area("hab");
    if (!hab)
      return;
    hab->setOrder("releve_nr");
    // The order has to be set before the seek, which searches by the relevé number's key. A relevé
    // that is not found is passed over without a log line.
    hab->seek(ReleveSpecies::key(row.releveNr));
    if (!hab->found())
      return;
    NdffGeometry geometry;
    if (const std::string reason = skipReason(*hab, row.releveNr, geometry); !reason.empty()) {
      log(row.releveNr, reason);
      return;
    }
    if (!WithInTheNetherlands(geometry, row.releveNr))
      return;
    // The limits are tested between relevés, so one relevé is not split over two sets and a file
    // may exceed its limit: with 499 observations, a relevé adding 40 still goes in and makes 539.
    if (nLocations >= kMaxLocations || nFolders >= kMaxFolders || nObservations >= kMaxObservations) {
      closeSet();
      openSet();
    }
    scale.Set(ReleveSpecies::coverScaleOf(*hab));
    WriteLocation(geometry);
    WriteObservations(row.releveNr, scale, geometry, xbase_text::trim(hab->getString("DATE")));
  });
  closeSet();
  m_log = nullptr;
  return completed;
}

void EXP_NDFF(Meter& progress, const NdffOptions& options, const NdffSettings& settings,
              const std::vector<std::string>& mailClient)
{
  const ACCESS* access = OACCESS();
  if (!access || access->nLevel > 0 || xbase_text::trim(options.folder).empty())
    return;
  const GLOBAL* g = OGLOBAL();
  if (g && !g->cDefDict.empty()) {
    ui().stop("The database is not connected to the default database dictionary");
    return;
  }
  // Tested before the writer exists, because its constructor builds addresses from the bases, and
  // before ClearDir, so that missing settings leave an earlier export in place.
  if (settings.registerBase.empty() || settings.codeListBase.empty() || settings.ownBase.empty()) {
    ui().stop("The addresses of the flora and fauna databank are not set (section [NDFF] of the ini file)");
    return;
  }
  TNdffXml writer(xbase_text::trim(options.folder), options.contactUri, settings);
  writer.ClearDir();
  if (!writer.LoadSpecies()) {
    ui().stop("Unable to open the translation table '" + std::string(kTranslationTable) + "' of the species list");
    return;
  }
  if (options.shapefiles) {
    bool loaded = false;
    ui().waitMessage("Geometrien worden geladen...", "", [&](WaitMessage&) { loaded = writer.GetWKTs(); });
    if (!loaded) {
      ui().stop("Geometrien kunnen NIET worden geladen");
      return;
    }
  }
  const bool completed = writer.Export(progress, options.shapefiles, options.linkField);
  // The converter's file is dropped before the test for cancelling, so a cancelled run erases it
  // too and the next one needs it made again.
  if (options.shapefiles)
    writer.CloseWKT();
  // A cancelled run ends without an archive or mail.
  if (!completed)
    return;
  if (!writer.CompressFiles())
    return;
  ui().info("Aantal geexporteerde soortobserbaties: " + std::to_string(writer.nTotObservations));
  writer.SendFile(mailClient);
}
