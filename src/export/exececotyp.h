#pragma once
// EXECECOTYP: the run settings of the ecotype program VEGTOOL (ecotyp.stu) and its start.

// Writes ecotyp.stu into the VEGTOOL folder for the relevés 1 to
// `lastReleve` of the relevé file and starts the ecotype program there
// without waiting for it. The file names in it are those the program sees
// under its C: drive. False, after a message, when the file cannot be
// written or the program cannot be started.
bool EXECECOTYP(long lastReleve);
