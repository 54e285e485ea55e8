#pragma once
// The dialogs of the global settings object, run against the settings object of the run (OGLOBAL).

#include <string>

class GLOBAL;

// Asks the species list, dictionary and map of database `name`; the default
// dictionary comes back as an empty text.
bool runDefFlora(const std::string& name, std::string& list, std::string& dictionary, std::string& map);
// The format dialog; true when the choice was stored.
bool runDefFormat();
// The percentage-to-ordinal dialog; true when the bounds were stored.
bool runPerc2Ord();
// Lets the settings object ask with the species-list dialog.
void installGlobalDialogs(GLOBAL& global);
