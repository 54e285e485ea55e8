#pragma once
// SpeciesDB: the import of a species occurrence list (IMP_SPECIESDB), one line per occurrence: relevé; species; layer; cover.

#include <functional>
#include <string>
#include <vector>

#include "import/spectable.h"

class TCOVER;

// One distinct species name of the list (a row of the work table tmpspec).
struct TmpSpecRow
{
  long speciesNr = 0;      // SPECIES_NR: 0 while not matched
  std::string nameSource;  // NAME_SOURC: the whole source name
  std::string nameQd;      // NAME_QD: the matched name of the species list
};

// A source code and what it is mapped to (a layer text, a cover code).
struct CodeMapping
{
  std::string source;
  std::string target;
};

class SpeciesDB
{
public:
  SpeciesDB& New(const std::string& file);
  ~SpeciesDB();

  // Scans, translates and shows the dialog; false when the file could not be used.
  bool Import();
  // Collects the distinct names, layer codes and cover codes; false, after
  // the message, for a file that cannot be read as an occurrence list.
  bool ScanFile();
  void TransSpecies();
  bool Dialog();
  // Maps every cover code for scale `code` as far as the scale allows.
  void SelectScale(const std::string& code);
  // The species picker on a work-table row; true when a species was picked.
  bool PickSpecies(size_t row);
  // Checks the cover mapping for the chosen scale; false after the refusal.
  bool InputOke() const;
  // Writes the relevés; false when nothing was written.
  bool Complete();
  void Close();

  void SaveShadow() const;

  // The cells of a line: each trimmed and freed of one pair of enclosing quotes.
  static std::vector<std::string> CleanArray(const std::vector<std::string>& cells);
  // Whether a text consists of digits, "-", "+" and "." only; `decimals` gets
  // the number of characters after the point.
  static bool IsNum(const std::string& text, int* decimals = nullptr);
  // Mode 1 writes the rank words in the list's short form ("ssp." "s.",
  // "var" and "var." "v.", "sp." "species", "agg." "ag."); mode 2 drops the
  // words "s." and "v.". Whole words only, case as given.
  static std::string TransName(const std::string& name, int mode);
  // The scales offered: code + " - " + description, every scale of the cover-scale list.
  static std::vector<std::string> scaleChoices();

  std::string cFile;
  std::string cDelim = ";";
  int nHandle = -1;
  std::vector<ShadowRow> aShadow;
  std::vector<CodeMapping> aLayer;
  std::vector<CodeMapping> aCover;
  std::vector<TmpSpecRow> tmpspec;
  std::string cScale;  // the chosen scale's code; empty while none is chosen

private:
  bool readLine(std::vector<std::string>& cells);
  const std::string* targetOf(const std::vector<CodeMapping>& map, const std::string& source) const;
  std::string storedCover(const std::string& code, const TCOVER& scale) const;
  bool importLines(const TCOVER& scale);
};

namespace speciesdb {
// The dialog Import_SpeciesDB; false when closed without Complete. Without
// one installed nothing is imported.
std::function<bool(SpeciesDB&)>& dialog();
// The layer texts the layer mapping offers: "0 - No layer" to "9 - Moss layer (ml)".
const std::vector<std::string>& layerTexts();
} // namespace speciesdb

// Import code 11: fills an empty database from a species occurrence list.
void IMP_SPECIESDB();
