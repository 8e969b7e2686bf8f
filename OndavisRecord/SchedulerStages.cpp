// Steps of the worker that belong to the result saver and the viewer link.
// Until those parts are present, each does what a recorder without them
// does: nothing is saved or sent, and a delivered measurement record is only
// counted.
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

// Hands a measurement record to the viewer link and the result saver.
void COndavisScheduler::Raw_Deliver_Record(const StructMonitorFileFormat &)
{
  ++d->ullDeliveredRecords;
}
