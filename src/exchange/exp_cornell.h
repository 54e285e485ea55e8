#pragma once
// EXP_CORNELL: the writer of the Cornell condensed species file of the selected relevés.

#include <optional>
#include <string>
#include <vector>

#include "exchange/cornell_layout.h"
#include "platform/table/dbf_file.h"
#include "platform/xbase/xb_value.h"
#include "releves/layer_combination.h"

class Meter;

// The options of the condensed file, as the dialogs fill the option array.
struct CornellExportOptions
{
  std::string folder;                              // slot 1
  std::string file = "qdexport.cc!";               // slot 2
  CornellVariant variant = CornellVariant::Classic;  // slot 3
  // Slot 4: 1 percentages, 2 ordinal classes, 3 logarithmic, 4 square root,
  // 5 standardised to the relevé total, 6 presence/absence.
  int transformation = 1;
  std::string labelField;                          // slot 5: header field that labels the relevés
  std::string title;                               // slot 6
  LayerCombination combine;                        // slot 7
  bool skipEmpty = true;                           // slot 8
  int parameter = 1;                               // slot 9: 1 the cover, n the species field n + 3 of slot 10
  std::vector<DbfField> speciesFields;             // slot 10
  bool eightCharacterCodes = false;                // slot 11: 1 seven characters plus layer, 2 eight
  SpeciesExclusion exclusion;                      // slot 12
  bool dummySpecies = false;                       // slot 13

  // The option array and back. Slot 7 holds {combine, {nine flags}}, slot 10
  // the field names, slot 12 {field, {values}, numeric} or nil.
  static CornellExportOptions fromInfo(const std::vector<XbValue>& info);
  void toInfo(std::vector<XbValue>& info) const;
  // The folder normalised, followed by the trimmed file name.
  std::string outputPath() const;
};

// Writes the condensed file of the selected relevés. `progress` counts the
// selection rows, then the species codes; its cancel flag stops the walk and
// leaves no file. Per-relevé problems go to the message log. Returns the path
// written, empty when cancelled or not written (the user was told).
std::string EXP_CORNELL(Meter& progress, const CornellExportOptions& options);

// Species-list lookups of the code lines; the program reads the current list, tests give their own.
class CornellSpeciesNames
{
public:
  virtual ~CornellSpeciesNames() = default;
  // LETTERCODE of the species, right-trimmed; nullopt when the list lacks the number.
  virtual std::optional<std::string> letterCode(int species) = 0;
  // SHORTNAME of the species; nullopt when the list lacks the number.
  virtual std::optional<std::string> shortName(int species) = 0;
  // Whether the list has old eight-character codes.
  virtual bool oldCodes() = 0;
  // Whether the list records layers.
  virtual bool layers() = 0;
};
CornellSpeciesNames& currentCornellNames();
// nullptr restores the program's lookups.
void setCornellNames(CornellSpeciesNames* names);
