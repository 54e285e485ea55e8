/*
 * Holds the fixed list that ties each job name to its function, and the dispatcher that runs one
 * of them. The dispatcher looks the name up, empties the shared list of refused numbers, runs the
 * job and adds what was refused meanwhile to the job's message.
 */
#include "maintenance_jobs/maintenance_jobs.h"

#include "maintenance_jobs/header_jobs.h"
#include "maintenance_jobs/job_tables.h"
#include "platform/codepage/codepage.h"
#include "maintenance_jobs/sophy_job.h"
#include "maintenance_jobs/spatial_jobs.h"
#include "maintenance_jobs/species_jobs.h"

const std::vector<MaintenanceJob>& maintenanceJobs()
{
  // Names must stand here in capitals: the dispatcher raises only the name it is given before
  // comparing.
  static const std::vector<MaintenanceJob> jobs = {
      {"KLUSJE", "<folder of shapefiles>", KLUSJE},
      {"KMHOK_BODEMTYPE", "<libpq connection> <out table>", KMHOK_BODEMTYPE},
      {"RSA", "<header table>", RSA},
      {"DRENTHE", "<from species list> <to species list>", DRENTHE},
      {"RUBUSLIJST", "<bramble table> <species list>", RUBUSLIJST},
      {"GPSPOSITION", "<header table>", GPSPOSITION},
      {"DOLMFPQS", "<header table>", DOLMFPQS},
      {"MTBQUADRANT", "<header table> <map-sheet table>", MTBQUADRANT},
      {"THREEWORDS", "<species list>", THREEWORDS},
      {"DOSOPHY", "<database folder> <archive file>...", DOSOPHY},
      {"DOAUSTRIA", "<header table> <second header table> <out file>", DOAUSTRIA},
      {"DOVEGITALY", "<species list>", DOVEGITALY},
      {"DOTURKEY", "<species list>", DOTURKEY},
      {"COUNTRYSHARE", "<data folder>", COUNTRYSHARE},
      {"DOBELGIUM", "<header table> <syntaxon list>", DOBELGIUM},
      {"SCANSETTINGS", "<folder> <out file>", SCANSETTINGS},
      {"DOGERMANY", "<database folder>", DOGERMANY},
      {"PROVENANCEMAP", "<old provenance table> <new provenance table> <out file>", PROVENANCEMAP},
  };
  return jobs;
}

JobResult runMaintenanceJob(const std::string& name, const JobArguments& args)
{
  for (const MaintenanceJob& job : maintenanceJobs()) {
    if (codepage::upper(name) != job.name)
      continue;
    // Drops refusals left from earlier work, so that those collected below belong to this job
    // alone.
    jobs::takeRefusals();
    JobResult result = job.run(args);
    // Numbers a field could not hold follow the job's own last word, one a line.
    for (const std::string& refused : jobs::takeRefusals())
      result.message += "\n" + refused;
    // Refusals lengthen the message but leave `ok` as the job set it, so a job can succeed and
    // still list numbers that were not stored.
    return result;
  }
  return JobResult::failed("Unknown job " + name);
}
