#pragma once
// MERGELAYERS: every relevé's vegetation layers combined into one.

// The command: permission, the question, exclusive use and the merge.
void MERGELAYERS();
// Rebuilds the species table of the exclusively open database with one
// record per species and relevé (layer 0, covers combined); false when the
// table could not be rebuilt (nothing changed then, and the user was told).
// The database is closed afterwards.
bool MERGELAYERS_();
