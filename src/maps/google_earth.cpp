/*
 * Builds a KML document of relevé positions, writes it plain or zipped as KMZ, and can open it in
 * the desktop's viewer; it also opens a web map page in the browser. Placemarks gather as text in
 * a GoogleEarth object, and nothing reaches the disk until Close. The file name and the compress
 * flag together give the path, so they must be set before Close and left alone until Show. The
 * batch export walks the whole selection, while the quick display takes only the current header
 * record.
 */
#include "foundation/text/text_functions.h"
#include "maps/google_earth.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "foundation/files/aside_file.h"
#include "foundation/settings/global.h"
#include "foundation/office/myrun.h"
#include "foundation/files/option_slots.h"
#include "foundation/ui/ui.h"
#include "foundation/text/xbase_text.h"
#include "foundation/files/zip_archive.h"
#include "maps/degree_texts.h"
#include "maps/map_output.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "releves/selection_walker.h"

namespace {

using map_output::filled;

constexpr const char* kDefaultFile = "qdgoogleearth";
// The document head, lines ended by CR LF, and its end without one.
constexpr const char* kHead = "<?xml version='1.0' encoding='UTF-8'?>\r\n"
                              "<kml xmlns=\"http://earth.google.com/kml/2.0\">\r\n"
                              "<Document>\r\n"
                              "<name>Quadrell relev&#233;(s)</name>\r\n"
                              "<open>1</open>\r\n";
// Kept out of cXML and added by Close, so that placemarks can be appended to the text up to then.
constexpr const char* kTail = "</Document></kml>";
// Decimals of the coordinates the conversions compute.
constexpr int kComputedDecimals = 7;
// Joined directly to the server address, so the separating slash has to come from there.
constexpr const char* kMapPage = "googlemaps.aspx?lat=0&lng=0&zoom=2&mark=1";

// A value as stored that is a plain decimal number; nothing otherwise.
std::optional<double> plainNumber(const std::string& text)
{
  // Letters and blanks are refused here, so "52N" and "1e5" are no plain numbers.
  if (text.find_first_not_of("0123456789+-.") != std::string::npos)
    return std::nullopt;
  return decimalNumber(text);
}

// The limits themselves are valid: 180 and -90 pass.
bool inRange(double longitude, double latitude)
{
  return std::isfinite(longitude) && std::isfinite(latitude) && std::fabs(longitude) <= 180 &&
         std::fabs(latitude) <= 90;
}

using Coordinates = std::optional<std::pair<std::string, std::string>>;

Coordinates computed(const std::optional<LongLat>& p)
{
  if (!p || !inRange(p->first, p->second))
    return std::nullopt;
  return std::make_pair(google_earth::coordinateText(p->first), google_earth::coordinateText(p->second));
}

// The numbers are parsed only to check them; the stored text is returned, so "5.1" stays "5.1"
// where computed would give "5.1000000".
Coordinates asStored(const WorkArea& hab, const std::string& lonField, const std::string& latField)
{
  const std::string lon = map_output::fieldText(hab, lonField), lat = map_output::fieldText(hab, latField);
  const std::optional<double> x = plainNumber(lon), y = plainNumber(lat);
  if (!x || !y || !inRange(*x, *y))
    return std::nullopt;
  return std::make_pair(lon, lat);
}

bool startDetached(const std::vector<std::string>& arguments)
{
  // setsid forks the opener off, so the program does not wait for the viewer.
  std::vector<std::string> command = {"setsid", "-f"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return MYRUN(command);
}

void removeQuietly(const std::string& path)
{
  // With an error code the removal does not throw, and a file that is absent is no problem.
  std::error_code error;
  std::filesystem::remove(path, error);
}

} // namespace

namespace google_earth {

// The number is laid out in 20 places and then trimmed: 5.25 becomes "5.2500000".
std::string coordinateText(double value)
{
  std::string text;
  xbnum::appendFixed(text, value, 20, kComputedDecimals);
  return xbase_text::trim(text);
}

// Tries the field pairs in a fixed order, and the first pair with both fields filled decides. If
// its values give no valid position the result is empty; later pairs are not tried.
Coordinates positionOf(const WorkArea& hab)
{
  if (filled(hab, "KM_HOK_X") && filled(hab, "KM_HOK_Y"))
    return computed(AMERSFRT2LONGLAT(hab.getDouble("KM_HOK_X") * 1000, hab.getDouble("KM_HOK_Y") * 1000,
                                     map_output::fieldText(hab, "BLOK")));
  for (const char* prefix : {"DEG_", "DEC_"}) {
    const std::string lon = std::string(prefix) + "LON", lat = std::string(prefix) + "LAT";
    if (filled(hab, lon) && filled(hab, lat))
      return asStored(hab, lon, lat);
  }
  for (const auto& [lon, lat] : {std::pair{"LONG", "LAT"}, {"LON", "LAT"}, {"LNG", "LAT"}, {"LONGITUDE", "LATITUDE"}})
    if (filled(hab, lon) && filled(hab, lat))
      return computed(LONGLATCONVERSION(map_output::fieldText(hab, lon), map_output::fieldText(hab, lat)));
  return std::nullopt;
}

// Returns a reference, so a caller can put another opener in place for the whole program;
// resetDesktopOpener restores the usual one.
std::function<bool(const std::vector<std::string>&)>& desktopOpener()
{
  static std::function<bool(const std::vector<std::string>&)> opener = startDetached;
  return opener;
}

void resetDesktopOpener() { desktopOpener() = startDetached; }

} // namespace google_earth

// Without global settings the default name has no folder and is relative to the working directory.
GoogleEarth::GoogleEarth() : cXML(kHead)
{
  const GLOBAL* global = OGLOBAL();
  cFile = (global ? paths::withSlash(global->cTempDir) : std::string()) + kDefaultFile;
}

// KML wants longitude before latitude. The name goes in as markup, so the caller must have escaped
// it, as AddPlacemark does with its &#233;.
std::string GoogleEarth::Placemark(const std::string& longitude, const std::string& latitude, const std::string& name)
{
  return "<Placemark>\r\n<name>" + name + "</name>\r\n<Point>\r\n<coordinates>" + longitude + "," + latitude +
         "</coordinates>\r\n</Point>\r\n</Placemark>\r\n";
}

bool GoogleEarth::AddPlacemark()
{
  // Works on the current header record, so a caller that wants another relevé must seek it first,
  // as GOOGLEEARTHMAP does.
  const WorkArea* hab = map_output::header();
  return hab && !hab->eof() && AddPlacemark(*hab);
}

bool GoogleEarth::AddPlacemark(const WorkArea& hab)
{
  const auto position = google_earth::positionOf(hab);
  if (!position)
    return false;
  // Counted only once a position is known; Close and Show depend on this number to tell whether
  // there is anything to show.
  ++nPlacemarks;
  const long number = xbnum::toCount(hab.getDouble("RELEVE_NR"));
  cXML += Placemark(position->first, position->second, "relev&#233; " + std::to_string(number));
  return true;
}

const std::string& GoogleEarth::FileName(const std::optional<std::string>& path)
{
  // The extension is dropped because path adds its own: "map.kml" is kept as "map". Without an
  // argument the call only reads the name.
  if (path)
    cFile = paths::replaceExtension(*path, "");
  return cFile;
}

bool GoogleEarth::Compress(std::optional<bool> flag)
{
  if (flag)
    lCompress = *flag;
  return lCompress;
}

std::string GoogleEarth::path() const { return cFile + (lCompress ? ".kmz" : ".kml"); }

bool GoogleEarth::Close()
{
  const std::string kml = cFile + ".kml";
  if (nPlacemarks == 0) {
    // An earlier file of the name would show other relevés than these.
    removeQuietly(path());
    ui().alert("Geografical coordinates (Longitude/Latitude) not available");
    return false;
  }
  {
    // The inner block ends the life of the output object before the zip step reads the finished
    // file.
    AsideFile out(kml, "Unable to create input for Google Earth ");
    if (!out.isOpen())
      return false;
    out.stream() << cXML << kTail;
    if (!out.commit())
      return false;
  }
  if (!lCompress)
    return true;
  std::string error;
  const bool packed = zip_archive::write(cFile + ".kmz", std::vector<std::string>{kml}, "", &error);
  // The KML was only the input of the archive, so it goes whether or not the packing succeeded.
  removeQuietly(kml);
  if (!packed)
    ui().alert("Unable to create input for Google Earth (" + error + ")");
  return packed;
}

void GoogleEarth::Show() const
{
  // The file is checked as well as the count, so a call without a successful Close does not start
  // the viewer on a missing file.
  if (nPlacemarks > 0 && paths::isFile(path()))
    google_earth::desktopOpener()({"xdg-open", path()});
}

GoogleEarthOptions GoogleEarthOptions::fromInfo(const std::vector<XbValue>& info)
{
  GoogleEarthOptions o;
  o.folder = option_slots::text(info, 1);
  o.file = xbase_text::trim(option_slots::text(info, 2, o.file));
  o.compress = option_slots::flag(info, 3, o.compress);
  o.show = option_slots::flag(info, 4, o.show);
  return o;
}

// Returns false if the walk did not run to its end. Relevés without a header or a usable position
// are left out without stopping it.
bool GOOGLEEARTHMAP(GoogleEarth& earth, Meter& progress)
{
  SelectionWalker walker(&progress);
  return walker.walk([&earth](const SelectedReleve& row, const DbEntry&, bool) {
    if (map_output::seekHeader(row.releveNr))
      earth.AddPlacemark();
  });
}

std::string EXP_GOOGLEEARTH(Meter& progress, const GoogleEarthOptions& options)
{
  GoogleEarth earth;
  earth.Compress(options.compress);
  const std::string folder = map_output::folderOnDisk(options.folder);
  std::error_code error;
  // A failure here is not reported at once; it shows when Close cannot open its file.
  std::filesystem::create_directories(folder, error);
  earth.FileName(folder + map_output::fileOnDisk(options.file));
  // After a cancelled walk Close is not called, so nothing is written.
  if (!GOOGLEEARTHMAP(earth, progress) || !earth.Close())
    return {};
  if (options.show)
    earth.Show();
  return earth.path();
}

void SHOWGOOGLEEARTH()
{
  GoogleEarth earth;
  // The result can be ignored: without a placemark Close tells the user and returns false.
  earth.AddPlacemark();
  if (earth.Close())
    earth.Show();
}

void GOOGLEMAPS()
{
  const GLOBAL* global = OGLOBAL();
  const std::string page = (global ? global->Webserver() : std::string()) + kMapPage;
  // Without global settings the page has no scheme and ends here with the message, instead of
  // being passed to the opener as a file name.
  if (!page.starts_with("http://") && !page.starts_with("https://")) {
    ui().alert("No web-service address: " + page + " (the hosts are set in section [Webservice] of the ini file)");
    return;
  }
  google_earth::desktopOpener()({"xdg-open", page});
}
