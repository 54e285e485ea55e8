#pragma once
// SPECTABLE: the import of a species-by-relevé table (IMP_SPECTABLE) and the state of its four-step wizard.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "import/scanned_table.h"

class SpeciesMatcher;
class TCOVER;

// One species matched by hand in this run.
struct ShadowRow
{
  std::string cell;  // the source name
  std::string name;  // the chosen species
  long number = 0;
  int layer = 0;
};

// The answer to the cover question: the scale code for every cell of this
// code, an empty code to ignore them all, nothing on Cancel.
using CoverAnswer = std::optional<std::string>;

class SPECTABLE
{
public:
  SPECTABLE();

  // Reads the chosen file (a workbook, a dBase table or text); false, after
  // the message, when it cannot be imported.
  bool Load(const std::string& file);

  // Wizard steps. Next and Previous return whether the step changed; a
  // refusal has been shown to the user.
  bool Next();
  bool Previous();
  bool canPrevious() const { return nWizard > 1 && !lDbase; }
  bool canComplete() const { return nWizard == 4; }
  std::string title() const;

  // Step 2: relevé marks of source columns (0-based) and unmappable rows.
  void ToggleReleve(int column);
  bool isReleve(int column) const;
  void ToggleUnmappable(size_t row);
  // Step 3: the species picker on a row, a cell edited in place, and names
  // rewritten with a capital first letter.
  bool PickSpecies(size_t row);
  void EditCell(size_t row, int column, const std::string& text);
  void ProperNames();

  // Names to species numbers; the number of names the list matched.
  int CheckSpecies();
  // Cover codes to the chosen scale; false when the user cancelled.
  bool CheckCover();
  // Writes the relevés; false when nothing was written.
  bool Complete();
  void Clean();

  // The choices of the cover scale and additional-value field lists (first item empty).
  std::vector<std::string> scaleChoices() const;
  std::vector<std::string> addFieldChoices() const;
  // The scale code of a scale choice.
  std::string scaleCodeOf(int choice) const;

  int nWizard = 1;
  std::string cFile;
  bool lDbase = false;
  ScannedTable source;
  // Per source row: 0 not matched, -1 unmappable, else the species number; and the layer.
  std::vector<long> speciesNr;
  std::vector<int> layer;
  std::vector<bool> releveMarks;  // per source column
  std::string cScale;             // chosen cover scale code
  std::string cAddField;          // species-table field for additional values
  int nColSpec = 0;               // 1-based; 0: not given
  int nColLayer = 0;
  std::vector<std::pair<std::string, std::string>> aCover;
  std::vector<ShadowRow> aShadow;
  bool lRemoveDoubleSpaces = true;
  bool lContainaAddValues = false;
  char cSeparator = '.';
  // The relevé numbers Complete gave, in column order.
  std::vector<long> written;

private:
  void Load2();
  bool matchRow(size_t row, SpeciesMatcher& matcher);
  std::string coverKey(const std::string& cell, bool codeScale) const;
  std::optional<std::string> storedCover(const std::string& cell, const TCOVER& scale, std::string& extra) const;
  const std::string* coverOf(const std::string& key) const;
  void writeReleve(int column, long number, const TCOVER& scale, const std::vector<std::string>& sourceNames);
  std::vector<int> marked() const;
};

namespace spectable {
// The cover question (Import_Scanned_Cover) for one code of the scale.
// Without one installed the shared list picker asks.
std::function<CoverAnswer(const std::string& code, const TCOVER& scale)>& coverQuestion();
// The wizard (Import_Scanned_Species); false when the user cancelled.
// Without one installed nothing is imported.
std::function<bool(SPECTABLE&)>& wizard();
// The name as the matching and the name memory take it: trimmed, upper
// case, blanks collapsed on request, a lone genus with " SPECIES", and the
// rank abbreviations shortened.
std::string normalisedName(const std::string& cell, bool removeDoubleSpaces);
// The layer of a layer text: its place in t1 t2 t3 s1 s2 hl jl sl ml (1 to
// 9), else a number 1 to 9, else 0.
int layerOfText(const std::string& text);
// The name memory of hand-matched species, opened as "shad" (created when missing).
bool OpenShadow();
// Closes the name memory.
void CloseShadow();
// The whole name memory as {normalised name -> {number, layer}}; empty when
// it cannot be opened (the user was told). The memory is closed afterwards.
std::map<std::string, std::pair<long, int>> readShadowMemory();
// Stores hand-matched species in the name memory under the normalised form
// of their source name; a name already there takes the new choice.
void SaveShadow(const std::vector<ShadowRow>& rows, bool removeDoubleSpaces);
// The stored cover of a count ("98", "99") or percentage ("00") value: counts
// are rounded and held to what the scale's two bytes take.
std::string storedNumberCover(double value, const TCOVER& scale);
} // namespace spectable

// The Import menu's "Free format species data table".
void IMP_SPECTABLE();
