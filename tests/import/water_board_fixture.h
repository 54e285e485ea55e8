#pragma once
// The water board's code tables for the list "Oldcodes": the species conversion table daduvuz.dbf and the cover table of the popup folder.

#include <string>

namespace water_board {
// Writes daduvuz.dbf into the list's folder `listFolder` (trailing separator):
// CALL_VUL CALLVULG, ERIC_TET ERICTETR, FEST_RUB FESTRUBR, MOLI_LIT MOLILITO.
void writeConversion(const std::string& listFolder);
// Writes daduvuz_bedekkingschalen.dbf into `popupFolder`: scale "01" codes
// "3" (EB_CODE "3", class 4) and "+" (no EB_CODE, so the scale's own form is used).
void writeCoverTable(const std::string& popupFolder);
} // namespace water_board
