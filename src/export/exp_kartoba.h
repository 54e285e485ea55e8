#pragma once
// EXP_KARTOBA: the export to the vegetation catalogue program, not adapted to this version of the program.

// Says so in a stop box; true, so that the dialog closes.
bool EXP_KARTOBA();
