// Steps of the worker that belong to the event evaluation and the temporary
// job. Until those parts are present, each does what a recorder without them
// does: nothing is evaluated and no temporary job runs.
#include "COndavisScheduler.h"
#include "SchedulerData.h"

QString COndavisScheduler::Raw_Server_Address() const
{
  // Empty until a reload has read the location settings: the default then.
  if (d->clLocal.clstrServerAddress.isEmpty())
    return CLocalSettings().clstrServerAddress;
  return d->clLocal.clstrServerAddress;
}

// The temporary job's place in the job list: until the job list and the
// device table are here, no receiver is found for it and none runs.
bool COndavisScheduler::Raw_TempJob_Start(const StructMonitorRecordCfg &, StructMonitorAssignRecord &)
{
  return false;
}

void COndavisScheduler::Raw_TempJob_Stop() {}

// The event lists of a device configuration being loaded (its event
// configurations and assignments); false ends the load as failed.
bool COndavisScheduler::Raw_Events_Build(const QList<StructMonitorEventCfg> &, const QList<StructMonitorAssignEvent> &)
{
  return true;
}

// Merges the event lists built by Raw_Events_Build after the jobs were merged.
void COndavisScheduler::Raw_Events_Merge() {}

// The job's event evaluator; false drops the job.
bool COndavisScheduler::Raw_Job_Create_Evaluator(StructRecordJob &)
{
  return true;
}

// Clears the evaluation state of a stopped job.
void COndavisScheduler::Raw_Job_Reset_Evaluator(StructRecordJob &) {}

// Evaluates the job's events on one measurement record.
void COndavisScheduler::Raw_Evaluate_Events(int, const StructZynRecordResult &, const StructMonitorFileFormat &, qint64)
{
}
