#pragma once
// The maintenance jobs on spatial data: shapefile extents and soil types per kilometre square from PostGIS.

#include <string>
#include <vector>

#include "maintenance_jobs/job_tables.h"

using JobArguments = std::vector<std::string>;

// KLUSJE <folder>: for every shapefile, a workbook of the same name listing each shape's left (whole) and bottom.
JobResult KLUSJE(const JobArguments& args);
// KMHOK_BODEMTYPE <connection> <out table>: the share of each soil type (bodem50) in each kilometre square (kmhokcode).
JobResult KMHOK_BODEMTYPE(const JobArguments& args);
