#pragma once
// THerbariumEtiquettes: herbarium labels written into the blocks of a spreadsheet template, one block per species occurrence.

#include <memory>
#include <string>
#include <vector>

class XlsxEditor;

// One species of the labels: the query species with its layer and cover bounds.
struct LabelSpecies
{
  int number = 0;
  int layer = 0;         // 0: any layer
  double lowest = 0;     // cover bounds in %, both included
  double highest = 100;
  std::string name;      // with its layer suffix
  std::string fullName;  // the name with its author, and the layer suffix
};

class THerbariumEtiquettes
{
public:
  THerbariumEtiquettes();
  ~THerbariumEtiquettes();
  THerbariumEtiquettes(const THerbariumEtiquettes&) = delete;
  THerbariumEtiquettes& operator=(const THerbariumEtiquettes&) = delete;

  THerbariumEtiquettes& New();
  // Fills the template cInputFile with the labels of the selected relevés
  // and saves it as cOutputFile; false, after the message, when it could not.
  bool Process();
  // Fills the block of label nEtiquette with the current relevé and `speciesName`.
  void WriteBlock(const std::string& speciesName);

  std::string cInputFile;
  std::string cOutputFile;
  std::unique_ptr<XlsxEditor> oSheet;
  int nCols = 0;
  int nRows = 0;
  int nRowBlockCount = 0;
  int nColBlockCount = 0;
  int nBlockCount = 0;
  int nEtiquette = 0;
  std::string cTitle;
  // Labels whose block lies beyond the template's used range: nothing of them was written.
  int nOutside = 0;

private:
  bool readParameters();
  // What a template cell holding `text` shows for the current relevé; the text itself when nothing applies.
  std::string cellValue(const std::string& text, const std::string& speciesName) const;
};

// The label species from the species list's remembered query species.
std::vector<LabelSpecies> labelSpecies();
