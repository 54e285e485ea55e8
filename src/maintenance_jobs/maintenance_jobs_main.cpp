// maintenance-jobs: one-off repairs and enrichments of particular data sets, for developers.
//   maintenance-jobs <job> <arguments...>
#include <iostream>

#include "maintenance_jobs/maintenance_jobs.h"

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::cerr << "usage: maintenance-jobs <job> <arguments...>\n";
    for (const MaintenanceJob& job : maintenanceJobs())
      std::cerr << "  " << job.name << " " << job.arguments << "\n";
    return 2;
  }
  const JobArguments args(argv + 2, argv + argc);
  const JobResult result = runMaintenanceJob(argv[1], args);
  (result.ok ? std::cout : std::cerr) << result.message << "\n";
  return result.ok ? 0 : 1;
}
