#pragma once
// TDarwinCore: the writer of a Darwin Core archive: the occurrence file, its descriptor meta.xml, the EML metadata from a template, the ZIP archive and its mail.

#include <array>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "databank/darwin_core_options.h"
#include "foundation/dictionary/dictionary_types.h"

namespace codepage {
class TextEncoder;
}
class ErrorBatch;
class TCOVER;
class WorkArea;

class TDarwinCore
{
public:
  // Reads a longitude and a latitude text as decimal degrees {longitude, latitude}; nothing when it cannot.
  using LongLatReader = std::function<std::optional<std::pair<double, double>>(const std::string& longitude,
                                                                               const std::string& latitude)>;

  // Init: cleans the options, fixes the folder and opens the occurrence
  // file with its header line; isOpen() tells whether that worked.
  TDarwinCore(const DarwinCoreOptions& options, const DictGroup& comHabFlds, LongLatReader geometry,
              ErrorBatch& log);
  ~TDarwinCore();
  bool isOpen() const { return m_out.is_open(); }

  // One occurrence of the current relevé ("hab", with its provenance row):
  // species number, its cover's percentage, the scale's name and the cover code.
  void Observation(int species, double percentage, const std::string& scaleName, const TCOVER& cover,
                   const std::string& coverCode);
  // Ends the run: without a cancel the archive is made, mailed when asked and announced.
  void Close(bool cancelled);

  // The value of the field at `position` of the common header fields, right-trimmed (ANSI); empty for 0.
  std::string GetFieldValue(const WorkArea& hab, int position) const;

  // The mail client the archive is handed to (a program and its first arguments).
  std::vector<std::string> mailClient = {"xdg-email"};

  const std::string& archive() const { return cArchive; }
  long count() const { return nCount; }
  const std::string& dateMin() const { return cDateMin; }
  const std::string& dateMax() const { return cDateMax; }
  // West, east, north and south bounds of the points written.
  const std::array<double, 4>& extent() const { return aGeoExtent; }

  // The 19 column terms of the occurrence file.
  static const std::vector<std::string>& terms();

private:
  std::string Header(const WorkArea& hab) const;
  std::string Day(const WorkArea& hab) const;
  std::optional<std::pair<double, double>> Geometry(const WorkArea& hab) const;
  std::string PlantCommunity(const WorkArea& hab) const;
  std::string Remarks(long releveNr) const;
  std::string Species(int species) const;
  bool CreateEML();
  bool CreateXML();
  bool Zip();
  void SendMail();
  std::string archiveName() const;
  std::string fileIn(const std::string& name) const { return m_folder + name; }
  // The cells of the current relevé that all its occurrences share; false when it writes none.
  bool releveCells(const WorkArea& hab, long releveNr);
  void writeLine(const std::vector<std::string>& cells, long releveNr);
  void eraseWorkFiles();

  DarwinCoreOptions aInfo;
  const DictGroup& aComHabFlds;
  LongLatReader m_geometry;
  ErrorBatch& m_log;
  std::string m_folder;
  std::string cDateMin;
  std::string cDateMax;
  std::ofstream m_out;
  std::array<double, 4> aGeoExtent = {180, -180, -90, 90};
  std::vector<std::string> aOutputFiles;  // the occurrences, the descriptor and the metadata
  std::string cArchive;
  long nCount = 0;
  std::string cCountry;
  std::string m_selectionName;
  long m_substitutedReleve = -1;  // the last relevé named for characters the set lacks
  std::unique_ptr<codepage::TextEncoder> m_encoder;
  // The relevé whose shared cells are kept, and whether it writes rows.
  long m_releveNr = -1;
  bool m_releveWrites = false;
  std::vector<std::string> m_cells;
  std::string m_guid;
};
