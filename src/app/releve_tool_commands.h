#pragma once
// The commands of the relevé tools: search, species replacement, synonyms, combining and identification.

// Registers SEARCH, REPLACESPECIES, REPLACESYNONYMS, MERGERELEVES, SUBPLOTS2PLOTS
// and CLASSIFY, and lets the message log show a relevé through the search.
void registerReleveToolCommands();
