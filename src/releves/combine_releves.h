#pragma once
// Combining relevés of the open database into new ones: selected relevés into one area-weighted relevé, subplots into plots.

#include <functional>
#include <string>
#include <vector>

#include "platform/xbase/xb_value.h"
#include "releves/layer_combination.h"

// ---- The arithmetic -------------------------------------------------------------

// One relevé to merge: its plot area and its species as percentages.
struct WeightedReleve
{
  double area = 0;
  WorkSpeciesList species;
};

struct MergedReleve
{
  double totalArea = 0;       // the sum of the weights
  bool areaMissing = false;   // some area was 0: every relevé weighed 1
  WorkSpeciesList species;    // by key; value = the merged percentage
};

// The area-weighted mean cover of each species and layer (at least 0.1).
MergedReleve mergeCovers(const std::vector<WeightedReleve>& releves);

// Header values and species covers of subplots summed per plot.
class SubplotCombiner
{
public:
  // `types`: the header fields' types in table order; `plotField` and
  // `subplotField` 1-based; `missing`: the mark of a missing number.
  SubplotCombiner(std::vector<char> types, int plotField, int subplotField, double missing, bool sum);

  // One subplot: its header values in table order and its species {number, percentage}.
  void add(const std::string& plot, const std::vector<XbValue>& header, const std::vector<std::pair<int, double>>& species);

  struct Plot
  {
    std::string value;                            // the plot identifier
    int subplots = 0;
    std::vector<XbValue> header;                  // numbers averaged over the values present, others the first's
    std::vector<std::pair<int, double>> species;  // in order of first appearance
  };
  // The plots in order of first appearance.
  std::vector<Plot> plots() const;

private:
  struct Sums
  {
    std::string value;
    int subplots = 0;
    std::vector<XbValue> first;
    std::vector<double> sums;
    std::vector<int> counts;
    std::vector<std::pair<int, double>> species;
  };
  bool numeric(size_t field) const;

  std::vector<char> m_types;
  int m_plotField;
  int m_subplotField;
  double m_missing;
  bool m_sum;
  std::vector<Sums> m_plots;
};

// ---- The commands -----------------------------------------------------------------

// Merges the selected relevés of the open database into a new relevé;
// `preserveLayers` keeps layers apart. Its number, 0 when nothing was written.
long MERGERELEVES_(bool preserveLayers);
void MERGERELEVES();
// Installed by the GUI: the dialog "Merge_Releves"; false on Cancel.
std::function<bool(int selected, bool& preserveLayers)>& mergeRelevesDialog();

struct SubplotRequest
{
  int plotField = 0;      // 1-based header field numbers
  int subplotField = 0;
  bool sum = false;       // false: average
  double missing = -999;
};
// Makes one plot relevé per plot value; the number of plots written, -1 when stopped.
long SUBPLOTS2PLOTS_(const SubplotRequest& request);
void SUBPLOTS2PLOTS();
// The items of the subplot dialog: {field number, caption}.
std::vector<std::pair<int, std::string>> subplotItems();
// Installed by the GUI: the dialog "Subplot2Plot"; false on Cancel.
std::function<bool(SubplotRequest& request)>& subplotDialog();
