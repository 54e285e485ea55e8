#pragma once
// DOSOPHY: a database's species table filled anew from the fixed-width files of an outside relevé archive.

#include <string>
#include <vector>

#include "maintenance_jobs/job_tables.h"

using JobArguments = std::vector<std::string>;

// DOSOPHY <database folder> <archive file>...: the species table built from
// the files aside and swapped in whole; the header table finds each block's
// first relevé by REFERENCE and TABLE_NR.
JobResult DOSOPHY(const JobArguments& args);
