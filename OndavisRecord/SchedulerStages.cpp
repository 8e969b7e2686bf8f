// Steps of the worker that belong to the job list, the result saver and the
// viewer link. Until those parts are present, each does what a recorder
// without them does: no location settings file is read (the defaults apply),
// no job is loaded, no result arrives and nothing is sent.
#include "COndavisScheduler.h"
#include "SchedulerData.h"

QString COndavisScheduler::Raw_Server_Address() const
{
  // Empty until a reload has read the location settings: the default then.
  if (d->clLocal.clstrServerAddress.isEmpty())
    return CLocalSettings().clstrServerAddress;
  return d->clLocal.clstrServerAddress;
}

void COndavisScheduler::Raw_Reload_Location_Settings() {}

bool COndavisScheduler::Raw_Load_Record_Settings()
{
  return false;
}

void COndavisScheduler::Raw_Job_Stop_All() {}

void COndavisScheduler::Raw_Job_Scheduler(qint64, int) {}

bool COndavisScheduler::Raw_Process_Results()
{
  return true;
}

bool COndavisScheduler::Raw_Process_Events()
{
  return true;
}

// The temporary job's place in the job list: until the job list and the
// device table are here, no receiver is found for it and none runs.
bool COndavisScheduler::Raw_TempJob_Start(const StructMonitorRecordCfg &, StructMonitorAssignRecord &)
{
  return false;
}

void COndavisScheduler::Raw_TempJob_Stop() {}

void COndavisScheduler::Raw_Fill_Status_Snapshot(StructStatusSnapshot &) const {}
