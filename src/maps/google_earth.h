#pragma once
// GoogleEarth: relevés as placemarks of a KML file (or a KMZ archive of it) for a globe viewer, and the online map page.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "maps/coordinate_conversions.h"
#include "platform/xbase/xb_value.h"

class Meter;
class WorkArea;

class GoogleEarth
{
public:
  // New: the file "qdgoogleearth" in the temporary folder, the document head, no placemarks, no compression.
  GoogleEarth();

  // Adds the current row of the open database's header table when a position is found; true when it added one.
  bool AddPlacemark();
  // The same for any header row.
  bool AddPlacemark(const WorkArea& hab);
  // The placemark text of one relevé; the coordinates as written.
  static std::string Placemark(const std::string& longitude, const std::string& latitude, const std::string& name);
  // Sets the path (its extension is dropped) when given; returns cFile.
  const std::string& FileName(const std::optional<std::string>& path = std::nullopt);
  bool Compress(std::optional<bool> flag = std::nullopt);
  // Writes the .kml (or the .kmz holding it); false after an alert when
  // nothing was written: no placemarks, or the file could not be made.
  bool Close();
  // Opens the written file with the desktop's program for it.
  void Show() const;
  // The path of the file Close writes.
  std::string path() const;

  std::string cFile;
  std::string cXML;
  long nPlacemarks = 0;
  bool lCompress = false;
};

struct GoogleEarthOptions
{
  std::string folder;            // slot 1
  std::string file = "qdexport"; // slot 2; its extension is dropped
  bool compress = true;          // slot 3
  bool show = true;              // slot 4

  static GoogleEarthOptions fromInfo(const std::vector<XbValue>& info);
};

// The export of the selected relevés; the path written, empty when none was.
std::string EXP_GOOGLEEARTH(Meter& progress, const GoogleEarthOptions& options);
// Adds every relevé of the selected-relevé set; false when cancelled.
bool GOOGLEEARTHMAP(GoogleEarth& earth, Meter& progress);
// The current relevé of the open database shown in the globe viewer.
void SHOWGOOGLEEARTH();
// The online map page of the maker's web site in the browser.
void GOOGLEMAPS();

namespace google_earth {
// A coordinate as KML writes it: "." as decimal sign whatever the locale.
std::string coordinateText(double value);
// The position of a header row by the first source whose fields it has
// filled: national grid, DEG_, DEC_, then the longitude and latitude
// texts; as the coordinate texts written. Nothing when that source gives no
// position within -180..180 and -90..90.
std::optional<std::pair<std::string, std::string>> positionOf(const WorkArea& hab);
// Hands a file or web page to the desktop's opener (an argument vector,
// started without waiting); tests install a recorder.
std::function<bool(const std::vector<std::string>&)>& desktopOpener();
// Puts the opener of the desktop back.
void resetDesktopOpener();
} // namespace google_earth
