#pragma once
// CONVERTCURRENTRELEVE2UTM and CONVERT2UTM: the UTM square code of header rows from their national grid kilometres.

// Sets UTM of the current row of the header table (hab) from KM_HOK_X and
// KM_HOK_Y: the square code, or empty outside the lettered squares; a row
// whose two values are 0 is left alone. True when UTM changed.
bool CONVERTCURRENTRELEVE2UTM();

// Every row of the open database's header table, under its file lock; the
// relevés whose UTM changed get their provenance updated. Alerts "Ready".
void CONVERT2UTM();
