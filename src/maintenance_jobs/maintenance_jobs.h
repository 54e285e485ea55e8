#pragma once
// The table of the maintenance jobs: one entry per job, its name, its arguments and its function.

#include <string>
#include <vector>

#include "maintenance_jobs/job_tables.h"

using JobArguments = std::vector<std::string>;

struct MaintenanceJob
{
  const char* name;
  const char* arguments;  // shown in the program's usage
  JobResult (*run)(const JobArguments& args);
};

// Every job, in the order the usage lists them.
const std::vector<MaintenanceJob>& maintenanceJobs();
// Runs the job of `name` (without regard to case); an unknown name fails with the reason.
JobResult runMaintenanceJob(const std::string& name, const JobArguments& args);
