#pragma once
// Builds the sample species list of the sample installation from its text source.

#include <string>

// The name of the sample list (its folder under the species folder).
extern const char* const kSampleSpeciesList;

// Builds the list in `speciesFolder` from the text source `source` (lines
// "number;status;name;author;group;vernacular name", "#" lines are comments)
// through the species-list manager: rows in the shared-number synonym model,
// letter codes made by the manager, then the conversion to the own-number
// model and the tags. An existing list is left as it is. False with `error`
// set when the source cannot be read or the list cannot be written.
// The text source of the sample list's indicator values.
std::string sampleIndicatorSource();
bool buildSampleSpeciesList(const std::string& speciesFolder, const std::string& source, std::string& error);
// The text source kept in the repository.
std::string sampleSpeciesSource();
