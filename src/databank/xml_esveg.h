#pragma once
// XML_ESVEG: the writer of the vegetation-survey exchange file, element by element over three walks of the selection.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "databank/exp_xml_esveg.h"
#include "foundation/dictionary/tcover.h"

class ErrorBatch;
class WorkArea;
struct SelectedReleve;

class XML_ESVEG
{
public:
  // New: the options, field lists and mapping of one run; the text is built in memory.
  XML_ESVEG(Meter& progress, ErrorBatch& log, const EsvegOptions& options, const std::vector<DbfField>& cumHab,
            const std::vector<DbfField>& cumAbu, const EsvegMapping& mapping);

  // The walks and elements; false when the user cancelled.
  bool Export();
  // The whole file as it is written: ISO-8859-1 bytes.
  std::string Close() const;

  // The names of the fields that travel as user-defined pairs.
  const std::vector<std::string>& nonMappedHabFields() const { return aNonMappedHabFields; }
  const std::vector<std::string>& nonMappedAbuFields() const { return aNonMappedAbuFields; }

  // Validates the file at `path` against the schema beside it; shows what
  // is wrong. True when it is valid.
  static bool Validate(const std::string& path);
  // Replaces the schema beside `path` by the installation's copy; false when there is none.
  static bool CopySchemaFile(const std::string& path);

private:
  enum class Walk { Plots, Observations, Covers };

  void Write(const std::string& line);
  bool Loop(Walk walk);
  void UserDefined();
  void Project();
  void Plot(WorkArea& hab, WorkArea& abu);
  void Reference();
  void Observation(WorkArea& hab);
  void Taxon();
  void Cover(WorkArea& hab, WorkArea& abu);
  void CoverIndex();
  std::string PlotCode(long releveNr) const;
  std::string ObservationCode(WorkArea& hab) const;
  std::string Date(WorkArea& hab) const;
  std::string GetReference(const std::string& code) const;
  void GetNonMappedFields();
  std::string ExportMappedElement(const EsvegMappingRow& row, const WorkArea& area) const;

  std::string standardPlotElement(const std::string& name, WorkArea& hab, long releveNr) const;
  std::string standardObservationElement(const std::string& name, WorkArea& hab) const;
  std::string mappedElement(const std::string& name, const std::string& table, const WorkArea& hab) const;
  void userDefinedPairs(const WorkArea& area, const std::vector<std::string>& fields);
  void collect(WorkArea& hab, WorkArea& abu);
  bool included(const SelectedReleve& row) const;

  Meter& m_progress;
  ErrorBatch& m_log;
  std::string m_text;
  long m_releveNr = 0;
  std::string m_database;
  std::set<std::pair<std::string, long>> m_leftOut;  // relevés whose plot code came twice
  std::set<std::string> m_plotCodes;

  std::vector<int> aSpecies;
  std::vector<std::string> aCoverIndices;
  std::vector<std::pair<std::string, std::string>> aReferences;  // {code, reference code written}
  std::string cSpeciesList;
  std::string cProjectCode;
  const std::vector<DbfField>& aCumHabFlds;
  const std::vector<DbfField>& aCumAbuFlds;
  const std::vector<EsvegMappingRow>& aMapping;
  const std::vector<EsvegMappingRow>& aMapping_;
  const std::vector<std::string>& aPlotElements;
  const std::vector<std::string>& aObservationElements;
  std::vector<std::string> aNonMappedHabFields;
  std::vector<std::string> aNonMappedAbuFields;
  TCOVER oCover;
};
