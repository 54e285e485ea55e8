#pragma once
// Header columns computed from each relevé's species: diversity indices, mean indicator values, species-group spectra and stenocity.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/table/dbf_file.h"

class BatchLog;
class Meter;
class WorkArea;

// The relevés a worker writes: {lowest, highest} existing relevé numbers.
struct ReleveRange
{
  long lowest = 0;
  long highest = 0;
};

// "add_diversity": richness, Shannon, evenness, Simpson.
struct DiversityChoice
{
  std::array<bool, 4> indices{};
  ReleveRange range;
};

// Cover scaling of the indicator columns: "B", "O" and "P" in the column names.
enum class IndicatorScaling { Presence = 1, Ordinal = 2, Percentages = 3 };

// "_Replace_Item_Extra".
struct IndicatorChoice
{
  IndicatorScaling scaling = IndicatorScaling::Presence;
  std::vector<int> items;                          // positions in the usable ecological items
  std::array<bool, 4> statistics{true, false, false, false};  // Mea, StD, Med, Obs
  bool combine = true;
  std::vector<int> excludedLayers;
  std::array<bool, 6> groups{true, true, true, true, true, true};
  ReleveRange range;
};

// "Add_Species_Groups": positions in kSpeciesGroups.
struct SpeciesGroupChoice
{
  std::vector<int> groups;
  ReleveRange range;
};

// An ecological item as the indicator dialog lists it.
struct IndicatorItem
{
  std::string code;     // the side table's field
  std::string caption;  // its long alias
  int width = 0;
  int decimals = 0;
};

// The dialogs, installed by the GUI; each false on Cancel. The range comes
// preset and is checked by `validRange`.
struct DerivedColumnDialogs
{
  std::function<bool(DiversityChoice&)> diversity;
  std::function<bool(const std::vector<IndicatorItem>& items, bool speciesGroups, IndicatorChoice&)> indicators;
  std::function<bool(SpeciesGroupChoice&)> speciesGroups;
};
DerivedColumnDialogs& derivedColumnDialogs();

// The groups of the side table offered for spectra.
extern const std::array<const char*, 4> kSpeciesGroups;

// The columns of each command, in the order they are added.
std::vector<DbfField> diversityColumns();
std::vector<DbfField> indicatorColumns(const std::vector<IndicatorItem>& items, const IndicatorChoice& choice);
std::vector<DbfField> speciesGroupColumns(const std::vector<int>& groups);
std::vector<DbfField> stenocityColumns();
// Both bounds are relevé numbers of the open database and lowest <= highest.
bool validRange(const ReleveRange& range);

// Adds the columns the header table lacks (one rebuild); false after the
// stop box when a name is no legal field name or the rebuild failed.
bool addColumns(const std::vector<DbfField>& columns, Meter* meter);

// Writes a value into a numeric column of the current row of `hab`, rounded
// to the column's decimals; a value that does not fit is left out and
// written to `log`.
void writeColumnValue(WorkArea& hab, const std::string& field, double value, BatchLog* log);

// The menu commands.
void ADDDIVERSITYINDEXVALUES();
void ADDINDICATORVALUES();
void ADDSPECIESGROUPS();
void ADDSTENOCITY();

// The workers: the values of every relevé in the range, written under a file lock of "hab".
bool ADDDIVERSITYINDEXVALUES_(const DiversityChoice& choice, Meter* meter);
bool EXTRA_(const std::vector<IndicatorItem>& items, const IndicatorChoice& choice, Meter* meter);
bool EXTRA2_(const SpeciesGroupChoice& choice, Meter* meter);

// The seven stenocity values of a relevé's distinct species: HYPEROEK,
// EURYOEK, MESOEK, OLIGOEK (percentages of the classed species, whole
// numbers), NR_OF_STEN, NR_OF_VASC and HEMO_INDEX. `stenocity` gives a
// species' value (none when the table lacks it), `vascular` whether it is a vascular plant.
std::array<double, 7> GETSTENOVALUES(const std::vector<long>& species,
                                     const std::function<std::optional<double>(long)>& stenocity,
                                     const std::function<bool(long)>& vascular);
