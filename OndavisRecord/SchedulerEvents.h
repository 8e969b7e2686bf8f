// Event assignments of the device configuration: building the scheduler's
// entries from the configuration records, handing them to the evaluators of
// their jobs, and the log line of an entry. Plain functions over what the job
// list lends them, so the scheduler calls them from its configuration load.
#pragma once

#include "CCardevoEventEvaluate.h"

#include <QString>
#include <QStringList>
#include <vector>

class CCardevoEvent;
struct StructZynRecordResult;

namespace SchedulerEvents
{
// What the building and the merge need of one job of the new job list.
struct StructEventJob
{
  const StructMonitorRecordCfg *pstRecordCfg;
  const StructMonitorAssignRecord *pstAssignRecord;
  const StructMonitorSdrInfo *pstSdrInfo; // the job's receiver description, or null
  CCardevoEvent *pclEvent;                // the job's evaluator, or null
};

// Builds one entry per event assignment, in file order. Receiver
// descriptions of GPS and receiver-temperature events get bit 6 of their
// flags set in clSdrInfos; their indexes go to pclChanged. Empty on success,
// else the first error (the load fails with it).
QString Raw_Build_Events(const std::vector<StructMonitorAssignEvent> &clAssignments,
                         const std::vector<StructMonitorEventCfg> &clEventCfgs,
                         std::vector<StructMonitorSdrInfo> &clSdrInfos, const std::vector<StructEventJob> &clJobs,
                         std::vector<StructEventList> &clNewEvents, std::vector<size_t> *pclChanged = nullptr);

// Hands every new entry to the evaluator of its job (by AssignRecordNr),
// keeps clActive up to date and logs each change ("New", "Running",
// "Unassigned", "Remove"). Items of an evaluator that no entry names are
// removed, and an evaluator left empty stops its checks. clNewEvents keeps
// the entries no job took.
void Raw_Events_Merge(std::vector<StructEventList> &clNewEvents, std::vector<StructEventList> &clActive,
                      const std::vector<StructEventJob> &clJobs, CCardevoEvent::EventCallback pCallback, void *pUser);

// What the evaluation reads of a driver result: the temperature in whole
// degrees (the driver gives tenths, the event limits are degrees), the GPS
// state byte and the duration.
StructEventInput Raw_Event_Input(const StructZynRecordResult &stResult);

// The evaluator's timed check, for a thread without an event loop (the
// worker calls it from its watchdog tick): closes windows, periods and
// pending events that ended EVENT_CHECK_DELAY_MS before tNow.
void Raw_Close_Windows(CCardevoEvent &clEvent, qint64 tNow);

// The description of an entry as the log shows it.
QString Raw_Event_Description(const StructEventList &stEvent);
// "<action>: <description>": level 0 information, 2 critical, others debug.
void Raw_Event_Print(const StructEventList &stEvent, const QString clstrAction, const signed char cLevel);
} // namespace SchedulerEvents
