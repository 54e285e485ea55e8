#pragma once
// SpeciesEntry: the species data of one relevé while the species entry dialog edits them (rows, covers, layers, extra values, remarks).

#include <optional>
#include <string>
#include <vector>

#include "foundation/dictionary/tcover.h"
#include "releves/species_row.h"

class WorkArea;

// Field k (1-based) of the current species record as a row value: texts in
// ANSI without trailing blanks, numbers, dates and logicals as stored; nil
// for an empty number or date.
XbValue speciesFieldValue(const WorkArea& abu, int k);

class SpeciesEntry
{
public:
  SpeciesEntry();

  // One extra species-table field (5 to 19): its dictionary type, width,
  // picture and label; `present` false when the table lacks it.
  struct ExtraField
  {
    bool present = false;
    char type = 'C';
    int width = 0;
    int decimals = 0;
    std::string name;  // the species table's field
    std::string picture;
    std::string label;
    XbValue blank() const;
    // The value of the text typed into the field's entry, of the field's type:
    // a number, a date dd/mm/yyyy, a logical T, Y or J for true, or the text.
    XbValue parse(const std::string& text) const;
  };

  // Prepares the current relevé of "hab": its cover scale (false with the
  // alert "Unknow cover scale [..]" when unknown), the extra fields, the
  // layer choices and, unless `isNew`, its rows sorted by name.
  bool Releve(bool isNew);
  // "Edit species data releve n     [Cover scale = name]".
  std::string caption() const;

  // The labels of the layer combo; the first character of a monitoring-network label is its layer.
  const std::vector<std::string>& layerChoices() const { return m_layers; }
  // The layer of choice `index` as stored in a row ("" without layers).
  std::string layerOf(int index) const;
  // The choice that shows a row's layer.
  int choiceOf(const std::string& layer) const;

  // Adds the species `number` (named `name`) with the entered values, or
  // replaces row `replacing` (-1: add). A typed dummy name is added to the
  // species list first. False, with its alert, when the row is refused.
  bool AddButton(long number, const std::string& name, int layerChoice, std::string cover,
                 const std::vector<XbValue>& extra, int replacing = -1, const std::string& dummyName = {});
  // Checks and completes a cover code ("=" becomes "+ "); a code the scale
  // does not know is chosen from the scale's list where it allows one.
  bool ValidCover(std::string& cover) const;
  static bool ValidDummySpecies(const std::string& name);
  // Adds the dummy species `name` to the list, or finds the row that holds
  // it already; its number, 0 when none could be given.
  static long CheckDummySpecies(const std::string& name);
  void remove(int row);

  // The rows to return: the empty row when there are none.
  std::vector<SpeciesRow> result() const;
  bool changed() const { return m_changed; }

  // The relevé's remarks (ANSI) and their immediate save under a file lock.
  std::string Remarks() const;
  bool RemarksSave(const std::string& text);

  std::vector<SpeciesRow> aSpecies;
  std::vector<ExtraField> extraFields;
  bool lIsLayer = false;
  bool lLmfVersion = false;
  // The list is the one that allows dummy species.
  bool lWAVersion = false;
  TCOVER oCover;

private:
  std::string readableName(long number) const;
  void loadRows();
  bool duplicate(long number, const std::string& layer, int replacing) const;

  std::vector<std::string> m_layers;
  long m_releveNr = 0;
  std::string m_scaleName;
  bool m_changed = false;
};
