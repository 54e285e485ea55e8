#pragma once
// TSORT: the import of a vegetation table exported by the table program SORT ("Tabulator Tabelle") into an empty database (IMP_SORT).

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class Meter;

// A header row of the file and the field it goes to.
struct SortField
{
  std::string label;   // ANSI
  std::string target;  // field name, empty: not imported
  char type = 'C';
  int length = 0;
  int decimals = 0;
};

struct SortSpecies
{
  std::string name;      // the SORT name without its layer code (ANSI)
  long number = 0;       // 0: not mapped
  std::string userName;  // the species chosen by the user
};

struct SortLayer
{
  std::string code;
  int layer = 0;  // 0 to 9, -1 to exclude the rows
};

struct SortCover
{
  std::string value;
  std::string target;  // code of the scale; empty: absent
};

class TSORT
{
public:
  // New: reads the file and checks its header (lCorrectFile).
  explicit TSORT(const std::string& file);

  bool Open();
  void Close();
  // Finds the header and species rows; false when the file has no table or
  // the user cancelled the choice of the first species row.
  bool Scan();
  bool CorrectFile();
  // Reads the mappings and rows, then runs the dialog; true when imported.
  bool Dialog();
  void LoadFields();
  void LoadSpecies(Meter* meter = nullptr);
  void SetCover(const std::string& scaleCode);
  // The refusal of a typed target name for header row `row`; empty when accepted.
  std::string CorrectFieldName(size_t row, const std::string& name) const;
  bool Import();
  void LoadMapping();
  void SaveMapping();
  bool MappingOke() const { return true; }
  bool ExtendDb();
  bool DoImport();

  // The non-empty rows after the preamble: {line number, first cell}.
  std::vector<std::pair<long, std::string>> rowsAfterPreamble() const;
  // The scales offered: {code, description}, the count scales left out.
  static std::vector<std::pair<std::string, std::string>> scales();
  // The mapping file in the local data folder; empty when there is none.
  static std::string mappingFile();

  std::string cFile;
  bool lCorrectFile = false;
  std::vector<SortField> aFields;
  long nReleves = 0;
  std::vector<SortSpecies> aSpecies;
  std::vector<SortLayer> aLayers;
  std::vector<SortCover> aCover;
  std::map<std::string, std::string> hFields;
  std::map<std::string, std::pair<long, std::string>> hSpecies;
  std::map<std::string, int> hLayers;
  bool lLoaded = false;
  std::string cScale;
  long nTotalLines = 0;
  long nStartLineSpecies = 0;   // 1-based
  long nStartColReleves = 0;    // 1-based
  long nHeaderEnd = 0;          // 1-based line after the last header row

private:
  std::vector<std::string> cells(long line) const;
  bool releveNumbers(std::vector<long>& numbers) const;
  void writeHeaders(const std::vector<long>& numbers);
  // Name and layer code of a species row's first cell: "name^code".
  static std::pair<std::string, std::string> SpeciesAttributes(const std::string& firstCell);
  void SpeciesCover(const std::vector<long>& numbers);

  std::vector<std::string> m_lines;
  long m_dashLine = 0;  // 1-based
  bool m_open = false;
};

namespace tsort {
// Splits a line at tabs.
std::vector<std::string> splitTabs(const std::string& line);
// The species number of a SORT name in the current list; 0 when none matches.
long GETSPECIESNR(const std::string& name);
// The layer choices: "0 - No layer" ... "-1 - Exclude layer", and their values.
extern const std::vector<std::pair<int, std::string>> kLayerChoices;
// The dialog IMPORT_SORT: true when the user asked for the import.
// Without one installed nothing is imported.
std::function<bool(TSORT&)>& dialog();
// The dialog IMPORT_SORT_SCAN: the line number of the first species row, 0
// on Cancel. Without one installed the shared list picker asks.
std::function<long(const TSORT&)>& scanDialog();
} // namespace tsort

// The Import menu's "SORT export table ('Tabulator Tabelle') ".
void IMP_SORT();
