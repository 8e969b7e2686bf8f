// Steps of the worker that belong to the result saver, the event evaluation
// and the viewer link. Until those parts are present, each does what a
// recorder without them does: nothing is saved, evaluated or sent, and a
// delivered measurement record is only counted.
#include "COndavisScheduler.h"
#include "SchedulerData.h"

QString COndavisScheduler::Raw_Server_Address() const
{
  // Empty until a reload has read the location settings: the default then.
  if (d->clLocal.clstrServerAddress.isEmpty())
    return CLocalSettings().clstrServerAddress;
  return d->clLocal.clstrServerAddress;
}

// Without a saver there is nothing that could fail to start: the jobs run.
bool COndavisScheduler::Raw_Start_Saver()
{
  return true;
}

// The saver's file settings (mask bits 0x08, 0x10) and the link's stream
// options (0x40) after a location settings reload.
void COndavisScheduler::Raw_Saver_Apply_Settings(quint8) {}

// The temporary job's place in the job list: until the job list and the
// device table are here, no receiver is found for it and none runs.
bool COndavisScheduler::Raw_TempJob_Start(const StructMonitorRecordCfg &, StructMonitorAssignRecord &)
{
  return false;
}

void COndavisScheduler::Raw_TempJob_Stop() {}

void COndavisScheduler::Raw_Send_State() {}

void COndavisScheduler::Raw_Send_Status_Text(const QString &) {}

void COndavisScheduler::Raw_Save_Record(const StructMonitorFileFormat &) {}


// Whether the last whole state reached the viewer (delivered-state flag 0x01).
bool COndavisScheduler::Raw_State_Delivered() const
{
  return false;
}

// Writes one record to the viewer link; true when written (or no viewer).
bool COndavisScheduler::Raw_Link_Write(const StructMonitorFileFormat &)
{
  return true;
}

// Begins (true) or ends (false) a receiver-list refresh on the link.
void COndavisScheduler::Raw_Link_Refresh(bool) {}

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

// Hands a measurement record to the viewer link and the result saver.
void COndavisScheduler::Raw_Deliver_Record(const StructMonitorFileFormat &)
{
  ++d->ullDeliveredRecords;
}
