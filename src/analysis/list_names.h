#pragma once
// Species names as the current species list shows them, for the analyses' tables and messages.

#include <string>

class FLORA;

// The name of species `species` with the suffix of `layer` (0: none), as the
// list shows it (ANSI, trimmed); empty when the list lacks the number.
std::string listName(FLORA& flora, int species, int layer = 0);
// Whether the current list holds the number.
bool inList(FLORA& flora, int species);
