#pragma once
// The maintenance jobs on species lists.

#include <string>
#include <vector>

#include "maintenance_jobs/job_tables.h"

using JobArguments = std::vector<std::string>;

// DRENTHE <from list> <to list>: species below 90000 that the second list lacks, copied into it.
JobResult DRENTHE(const JobArguments& args);
// RUBUSLIJST <bramble table> <list>: the bramble names merged into the list.
JobResult RUBUSLIJST(const JobArguments& args);
// THREEWORDS <list>: names of three words become "genus species s. subspecies".
JobResult THREEWORDS(const JobArguments& args);
// DOVEGITALY <list>: short and full names rebuilt from the author texts, then letter codes and synonyms completed.
JobResult DOVEGITALY(const JobArguments& args);
// DOTURKEY <list>: hybrid names written "X Genus epithet", and the species of subspecies and varieties added.
JobResult DOTURKEY(const JobArguments& args);
