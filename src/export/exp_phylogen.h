#pragma once
// EXP_PHYLOGEN: per relevé of the selection, the spread of its taxa over the nodes of the phylogeny (phylogen.csv) and over nine cover classes (cover.csv).

#include <string>

// Writes phylogen.csv and cover.csv into `folder` (";" after every value,
// CR LF). Without the phylogeny nothing is written. False when nothing was
// written.
bool EXP_PHYLOGEN(const std::string& folder);

// The export's command: asks the folder and writes under a wait message.
void runPhylogenExport();
