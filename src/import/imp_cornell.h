#pragma once
// CORNELL and IMP_CORNELL: the import of a Cornell condensed species file into the open database, with its species matching, value translation and resumable state.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/dictionary/tcover.h"
#include "import/cornell_format.h"

class Meter;
class CornellShadow;

// One species code of the file (row n stands for species n of the data).
struct CornellSpeciesRow
{
  std::string code;   // eight characters, upper case
  std::string name;   // SHORTNAME of the matched species
  int number = 0;     // 0: not matched
  int layer = 0;
};

// One distinct value of the file and the cover code it becomes.
struct CornellValue
{
  double value = 0;
  std::string code;
};

// How the wizard lets the user edit a translated code.
enum class CornellCodeEdit
{
  ReadOnly,  // number scales: the value is the count
  Typed,     // the percentage scale
  Choice,    // one of the scale's codes
};

class CORNELL
{
public:
  CORNELL();
  ~CORNELL();
  CORNELL(const CORNELL&) = delete;
  CORNELL& operator=(const CORNELL&) = delete;

  CORNELL& New();
  // Resumes a kept import or asks for a file; opens it, reads its format and
  // prepares the shadow list and the work tables. False ends the import (the user was told).
  bool Start();
  // Reads a new import's data, codes and labels into the work tables; false
  // (after the message) when the file is not a whole condensed file.
  bool Load();
  // Shows the wizard through the installed one.
  void Wizard();
  // Translates every value into a code of the scale with `scaleCode`.
  void SetCover(const std::string& scaleCode);
  // Keeps the work tables and the translation for another time unless imported or discarded.
  void Close();
  // Imports the file's relevés: `labelField` is the header field position
  // (from 36) that takes the labels, `parameter` 1 for the cover or the
  // position of another species field, `defaultLayer` the layer of species
  // without one. False when nothing was imported (told; the wizard stays).
  bool Import(int labelField, int parameter, int defaultLayer, Meter& progress);

  // CHANGE_SPECIES's result: the row's species becomes `number` (and layer).
  void setSpecies(size_t row, int number, int layer);
  // A code typed or chosen for value `row`; false when the scale refuses it.
  bool setCode(size_t row, const std::string& code);
  CornellCodeEdit codeEdit() const;
  // Writes the species rows to a text file, each field padded to its width and followed by two blanks.
  bool EXPORT_LIST(const std::string& file) const;
  // The user's answer on Cancel: keep the import for another time or discard it.
  void finishLater(bool keep);

  std::string cFile;
  FORMAT oFormat;
  std::vector<CornellValue> aCover;
  std::vector<CornellSpeciesRow> oSpecies;
  std::vector<std::string> aLabels;
  TCOVER oCoverScale;
  std::string cScale;
  bool lOrdinal = false;
  bool lImported = false;
  bool lNew = true;
  int cField1 = kRemarksLabelField;
  int cField2 = 1;
  bool lLayers = false;

  // The header field position that stands for the remarks.
  static constexpr int kRemarksLabelField = 36;

private:
  std::string folder() const;
  bool resume();
  bool openTables();
  bool readData(long& highestReleve, int& highestSpecies, std::vector<double>& values);
  bool readCodes(int highestSpecies);
  bool readLabels(long highestReleve);
  void translate(const std::vector<double>& values);
  void resolve(CornellSpeciesRow& row);
  void storeRows();
  void storeLabels();
  // Erases the work tables and the translation kept for another time.
  void eraseKept() const;
  bool importLines(int labelField, int parameter, int defaultLayer, Meter& progress);
  // The file read again from its first data line.
  void startData();
  // The number the file's last relevé gets when numbering starts after `base`.
  long lastNumber(long base);
  void updateShadow();

  std::unique_ptr<CornellLines> m_file;
  std::unique_ptr<CornellShadow> m_shadow;
  bool m_discard = false;
  bool m_tablesOpen = false;
};

// The Import menu's "Cornell condensed species file".
void IMP_CORNELL();

namespace imp_cornell {
// The wizard "Import_Cornell32"; installed by the GUI, scripted in tests.
// Without one the import is kept for another time.
std::function<void(CORNELL&)>& wizard();
// The names of the cover scales and their codes, in the order of the list.
std::vector<std::pair<std::string, std::string>> coverScales();
// The loaded cover-scale list (empty before start-up).
const CoverScaleList& scaleList();
// The code of an ordinal class value: the larger of 1 and its whole part.
std::string ordinalText(double value);
// The scales the import falls back on: percentages, and the ordinal classes of values up to 9.
inline constexpr const char* kPercentageScale = "00";
inline constexpr const char* kOrdinalScale = "05";
} // namespace imp_cornell
