#pragma once
// LmfRun: one run of the monitoring-network check over the open database, its reference tables, work records and findings.

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "analysis/checklmf.h"
#include "foundation/dictionary/tcover.h"

class ERRORS;
class FLORA;
class WorkArea;

// What the species records of one relevé showed.
struct LmfSpeciesFacts
{
  long records = 0;
  std::set<int> distinct;
  std::array<bool, 10> layers{};  // layers 0 to 9 present
  std::array<bool, 11> groups{};  // species groups 1 to 10 present
  double coverSum = 0;            // percentages of the valid codes
};

// A relevé with coordinates, as the distance and quadrat passes compare them.
struct LmfWorkRecord
{
  long releveNr = 0;
  std::string pq;     // PQ_NR, trimmed
  std::string date;   // DATE, yyyymmdd
  double x = 0, y = 0;  // metres
  std::string fgr, plotType, ipi, startYear;
  bool ended = false;   // this record's own EINDE
  // The values of the fields that must not differ (6 to 14) and should not differ (15 to 23) within a quadrat.
  std::vector<std::string> values;
};

class LmfRun
{
public:
  LmfRun(const LmfCheckOptions& options, ERRORS& log);
  bool run(Meter& progress);

  // The work fields by their position in the monitoring header layout: 9 that must not differ, then 9 that should not.
  static const std::array<int, 18>& workPositions();

private:
  // Reference tables.
  void loadGeography();
  void loadPlotTypes();
  // One relevé (the current record of "hab").
  void checkReleve();
  LmfSpeciesFacts speciesPass();
  void replaceSynonyms(const std::vector<uint32_t>& records);
  void headerPass(const LmfSpeciesFacts& facts);
  void dictionaryChecks();
  void dateAndSlopeChecks();
  void layerCoverChecks(const LmfSpeciesFacts& facts);
  void plotSizeChecks();
  void codeChecks();
  void speciesCoverChecks(const LmfSpeciesFacts& facts);
  void cryptogamChecks(const LmfSpeciesFacts& facts);
  void speciesCountCheck(const LmfSpeciesFacts& facts);
  void geographyCheck();
  void keepWorkRecord();
  // The passes over the work records after the walk.
  void distancePass();
  void quadratPass();
  void compareWithReference(const LmfWorkRecord& reference, const LmfWorkRecord& previous, const LmfWorkRecord& r);

  // A finding of the current relevé, or of a work record. Level 'F', 'W' or 'A' (always written).
  void write(int number, char level, const std::string& text);
  void writeFor(const LmfWorkRecord& r, int number, char level, const std::string& text);
  bool wanted(char level) const;
  // Field values of the current relevé ("" and 0 when the table lacks the field).
  std::string text(const char* field) const;
  double number(const char* field) const;
  // Writes a field of the current relevé under a lock, when the user may edit; true when written.
  bool correct(const char* field, const std::string& value);
  bool mayCorrect() const { return m_editRight; }
  std::string speciesName(int species) const;
  bool speciesKnown(int species) const;

  LmfCheckOptions m_options;
  ERRORS& m_log;
  WorkArea* m_hab = nullptr;
  WorkArea* m_abu = nullptr;
  FLORA* m_flora = nullptr;
  TCOVER m_scale;
  bool m_editRight = false;
  bool m_ended = false;
  std::string m_releveKey;
  std::set<long> m_corrected;
  std::multimap<std::string, std::string> m_regions;  // grid key -> region code
  size_t m_gridKeyLength = 0;
  bool m_geography = false;
  std::set<std::string> m_plotTypes;  // IPI_CODE + BEGR_TYPE as stored
  bool m_plotTypeTable = false;
  std::vector<LmfWorkRecord> m_work;
};
