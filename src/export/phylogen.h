#pragma once
// The phylogeny of the species list (phylogen.dbf in the popup folder): its opening, node codes, distances, and the mean phylogenetic distance of every relevé of the open database.

#include <string>
#include <vector>

// Opens phylogen.dbf of the popup folder shared and read-only under the alias
// "phylo" with its tags species_nr (Str(SPECIES_NR, 5), the first) and
// phylogen (PHYLOGEN, unique); true when it is open.
bool OPENPHYLOGENDB();
void CLOSEPHYLOGENDB();
// Per species number that the phylogeny places, its node code right-trimmed,
// in list order. A species has one row per node on its path; its own node is
// the longest (deepest) code of its rows.
std::vector<std::string> GETDATA(const std::vector<int>& numbers);
// The characters of both codes after their longest common beginning, plus 1.
int DISTANCE(const std::string& code1, const std::string& code2);
// The sample standard deviation of `values` around `mean`; the values are
// replaced by their deviations. 0 for fewer than two values.
double STDEV(std::vector<double>& values, double mean);
// The cover class 1 to 9 of a percentage: bounds 1, 2, 3, 4, 8, 18, 38, 68, then above.
int TRANSCOVER(double percentage);

namespace phylogen {
// The node codes of every row of a species in the open phylogeny, right-trimmed, in index order.
std::vector<std::string> nodesOf(int species);
// The number of distinct nodes of the phylogeny.
long poolSize();
} // namespace phylogen

// Stores PHYLO_DIST and PHYLO_STDV, the mean and the deviation of the
// distances between the species of each relevé, in every header row of the
// open database, adding the two fields first when they are missing. Rows with
// fewer than two placed species keep their values. False when nothing was
// computed (no phylogeny, no lock, fields missing).
bool MEANPHYLOGENETICDISTANCE();
