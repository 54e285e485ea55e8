#pragma once
// TNdffXml: the selected relevés as species observations in the loader files of the national flora and fauna databank (NDFF), zipped and mailed to its help desk.

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/xbase/xb_value.h"

class Meter;
class TCOVER;
class WorkArea;

// The databank's addresses: settings of section "NDFF" of the program's ini
// file. None is built in; the export needs the three bases.
struct NdffSettings
{
  std::string registerBase;  // "Register base": the databank's register address
  std::string codeListBase;  // "Code-list base": its code lists, also the base of the data owners' contacts
  std::string ownBase;       // "Own base": the maker's address followed by "/quadrell"
  std::string helpDesk;      // "Help desk": the mail address the archive goes to

  static NdffSettings fromSettings();
  // The register base with "www." in front of its host, for the namespaces.
  std::string wwwRegisterBase() const;
};

// The options of export 36 and their slots in the export's option array.
struct NdffOptions
{
  std::string folder;       // slot 1: the output folder (held padded)
  std::string contactUri;   // slot 2: the data owner's contact URI
  bool shapefiles = false;  // slot 3: geometries from the shapefile converter's file
  std::string linkField;    // slot 4: the header field that links a relevé to its geometry

  static NdffOptions fromInfo(const std::vector<XbValue>& info);
  void toInfo(std::vector<XbValue>& info) const;
};

// The data owners the databank knows: {name, contact URI behind the code-list base}, sorted by name.
std::vector<std::pair<std::string, std::string>> ndffOwners(const std::string& codeListBase);
// The shapefile converter's file: the temporary folder's quadrell_wkt.txt.
std::string ndffWktFile();

// One geometry of the shapefile converter's file.
struct NdffShape
{
  std::string checksum;
  std::string wkt;
  int selected = 0;  // times used in this run
};

// A relevé's place as the loader takes it.
struct NdffGeometry
{
  std::string uri;
  std::string plain;  // BOX((...)) or the shape's text
  std::string ewkt;   // with its reference system; empty for the databank's own grid squares
  bool point = false;
  std::string code;   // the shape's link code
};

class TNdffXml
{
public:
  // New: the output folder and the owner's contact URI.
  TNdffXml(const std::string& folder, const std::string& contactUri, NdffSettings settings);
  ~TNdffXml();
  TNdffXml(const TNdffXml&) = delete;
  TNdffXml& operator=(const TNdffXml&) = delete;

  // Erases qdexport*.xml and qdexport.zip in the output folder.
  void ClearDir();
  // The translation table of the species list in use; false when it is missing or does not open.
  bool LoadSpecies();
  // Reads the shapefile converter's file; false when it is missing or not in its layout.
  bool GetWKTs();
  // Drops the geometries and erases the converter's file.
  void CloseWKT();
  // Writes the files of the selection; false when cancelled.
  bool Export(Meter& progress, bool shapefiles, const std::string& linkField);
  // Zips this run's files into the owner's archive and erases them; false when the archive was not made.
  bool CompressFiles();
  // Hands the archive to the mail client; "Unable to send e-mail" when it fails.
  bool SendFile(const std::vector<std::string>& mailClient);

  // The start date ("yyyy-mm-dd") of a DATE (yyyymmdd; a missing month or
  // day is "01") and the day after it.
  static std::pair<std::string, std::string> NextDay(const std::string& date);
  // The loader's coding of a countable value: `scale`'s databank code
  // identifier when it is a number above 0, else that identifier, "/" and
  // the cover converted back to the scale's code.
  static std::string Bedekking(TCOVER& scale, double cover);

  std::string cDir;
  std::string cFile;
  std::map<std::string, std::string> hSpecies;
  int nObservations = 0;
  int nTotObservations = 0;
  int nLocations = 0;
  int nFolders = 0;
  std::string cMyURI;
  std::vector<int> aSpeciesRefused;
  std::set<std::string> aUriLocations;
  std::string cContactUri;
  std::string cFolderUri;
  std::string cFolderUri2;
  std::string cParentFolderUri;
  bool lWKTFromShapefiles = false;
  std::string cShapefileLinkField;
  std::string cWKTFile;
  int nWidthWKTCode = 0;
  std::string cWKTCode;
  std::map<std::string, NdffShape> aWKTs;
  // The files this run wrote, in order.
  std::vector<std::string> aWritten;
  // The archive CompressFiles made.
  std::string cArchive;

private:
  void XMLFolders();
  // The three data files of a set, opened at the next sequence numbers with
  // their wrapper element, and closed with their closing tags.
  void OpenXMLLocations();
  void OpenXMLFolders();
  void OpenXMLObservations();
  void CloseXMLLocations();
  void CloseXMLFolders();
  void CloseXMLObservations();
  void openSet();
  void closeSet();
  bool openFile(std::ofstream& out, int sequence, bool nil);
  void openData(std::ofstream& out, const char* wrapper);
  void closeFile(std::ofstream& out, const char* wrapper);
  std::string fileName(int sequence) const;
  std::string skipReason(const WorkArea& hab, long releveNr, NdffGeometry& geometry);
  bool Geometry(const WorkArea& hab, NdffGeometry& geometry);
  bool gridGeometry(const WorkArea& hab, NdffGeometry& geometry);
  bool WithInTheNetherlands(const NdffGeometry& geometry, long releveNr);
  void WriteLocation(const NdffGeometry& geometry);
  void WriteObservations(long releveNr, TCOVER& scale, const NdffGeometry& geometry, const std::string& date);
  void WriteFolder(const WorkArea& hab, const std::string& guid, TCOVER& scale, const std::string& locationUri,
                   const std::pair<std::string, std::string>& days);
  std::string CustomField(const std::string& nameUri, const std::string& value) const;
  void log(long releveNr, const std::string& message);

  NdffSettings m_settings;
  std::ofstream nHandleLocations, nHandleFolders, nHandleObservations;
  int m_sequence = 0;
  class ErrorBatch* m_log = nullptr;
  // Scales of this run whose missing databank code has been logged.
  std::set<std::string> m_scalesWithoutIdentifier;
};

// A species number as the translation table's key: five digits, zeros in front.
std::string ndffSpeciesKey(long number);
// The GUID of the current relevé's provenance row without its braces; empty when it has none.
std::string ndffGuid();

// Export 36 under the dialog's meter: nothing for a user above the manager
// level or without an output folder.
void EXP_NDFF(Meter& progress, const NdffOptions& options, const NdffSettings& settings = NdffSettings::fromSettings(),
              const std::vector<std::string>& mailClient = {"xdg-email"});
