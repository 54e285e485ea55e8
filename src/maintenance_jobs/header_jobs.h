#pragma once
// The maintenance jobs on header tables, relevé databases and provenance tables.

#include <string>
#include <vector>

#include "maintenance_jobs/job_tables.h"

using JobArguments = std::vector<std::string>;

// RSA <header>: LONGITUDE and LATITUDE (ddmmss) into __LNG and __LAT (decimal, latitude negated).
JobResult RSA(const JobArguments& args);
// GPSPOSITION <header>: LONGITUDE and LATITUDE from characters 14-23 and 2-11 of GPS.
JobResult GPSPOSITION(const JobArguments& args);
// DOLMFPQS <header>: HERHALING = the relevés sharing the first 11 characters of SLEUTEL_ZH.
JobResult DOLMFPQS(const JobArguments& args);
// MTBQUADRANT <header> <map sheets>: the position of a map-sheet quadrant code (MTB_NO).
JobResult MTBQUADRANT(const JobArguments& args);
// DOAUSTRIA <header> <second header> <out>: relevé numbers of the first that the second lacks.
JobResult DOAUSTRIA(const JobArguments& args);
// COUNTRYSHARE <data folder>: the share of relevés without COUNTRY per database.
JobResult COUNTRYSHARE(const JobArguments& args);
// DOBELGIUM <header> <syntaxon list>: NAME_ASS and NAME_ALL from the SYNTAXON code.
JobResult DOBELGIUM(const JobArguments& args);
// SCANSETTINGS <folder> <out>: species list, dictionary and longitude format of every database below.
JobResult SCANSETTINGS(const JobArguments& args);
// DOGERMANY <database folder>: cover codes of the Braun-Blanquet scales put right.
JobResult DOGERMANY(const JobArguments& args);
// PROVENANCEMAP <old provenance> <new provenance> <out>: each old relevé number and its new one by GUID.
JobResult PROVENANCEMAP(const JobArguments& args);
