// The rules of a data source's item lists, as plain functions on lists so
// they can be checked without a link: merging received configuration records,
// the job store with its 60 s window per job, matching measurements to jobs,
// the read operations and the local edits of jobs, receivers and events.
// The callers hold the data source's mutex.
//
// A configuration item list holds the location header first, then records of
// kinds 2 to 6, items of one kind kept together. Records are identified within
// a location by their number (Record_Key).
#pragma once

#include "QVirtualDeviceInstance.h"

#include <QList>

namespace DeviceItems
{
using ItemList = QList<StructMonitorFileFormat>;

// The window of measurements a job keeps, in ms before its newest.
constexpr qint64 JobWindowMs = 60000;

// A record of all zeros: the filler of a job data set's items 1 to 3.
const StructMonitorFileFormat &Blank();

// Header, assignment, record configuration and receiver description at 0 to 3.
bool Is_JobDataValid(const ItemList &clJobData);
bool Is_JobDataValid(const CJobRecords &clJobData);
// The receiver's driver search reports it now; edits never remove such a one.
bool Is_Detected(const StructMonitorSdrInfo &stSdr);
// The recorder reports the job held while a viewer's job editor measures on
// its receiver.
bool Is_PausedForEditor(const StructMonitorAssignRecord &stAssign);
// The recorder reports the job failed: settings it or the receiver's driver
// refuses to measure.
bool Is_Failed(const StructMonitorAssignRecord &stAssign);

// Merges one received record of kinds 1 to 6. A record configuration of type
// "Stop" is not stored: it removes the stopped configuration, its assignments
// and their event assignments. True when the stored items changed (a record
// new or different, or items removed): what the device rows show may differ.
bool Raw_Store_CfgItem(ItemList &clCfg, const StructMonitorFileFormat &stItem);

// Re-validates the job store against the configuration, adds a job for every
// new assignment, re-filters stored measurements and takes the pending
// measurements that fit a job out of clPending.
void Raw_Update_JobData(const ItemList &clCfg, QList<StructJobEntry> &clStore, ItemList &clPending);

// Hands the measurement to the first valid job that accepts it (removing
// invalid entries on the way). False when no job took it.
bool Raw_Store_Measurement(QList<StructJobEntry> &clStore, const StructMonitorFileFormat &stItem);

// Inserts a measurement in time order into a job data set, dropping it when
// one of the same time is stored and removing those more than the window
// older than it. A measurement older than the newest stored one by more than
// the window (the recorder's clock stepped back) restarts the job's
// measurements. False when it was dropped.
bool Raw_Insert_Measurement(const StructMonitorFileFormat &stItem, CJobRecords &clJobData);

// Whether the measurement belongs to the job of this receiver, assignment and
// record configuration.
bool Raw_Is_JobMeasurement(const StructMonitorSdrInfo &stSdr, const StructMonitorAssignRecord &stAssign,
                           const StructMonitorRecordCfg &stRecordCfg, const StructMonitorMeasurement &stMeasure);

// Removes the invalid entries and returns the entry of ulAssignNr, or null.
StructJobEntry *Raw_Find_Job(QList<StructJobEntry> &clStore, uint ulAssignNr);
// bAll: drops all measurements, else all but the newest; drops the snapshot.
void Raw_Clear_JobData(StructJobEntry &stEntry, bool bAll);

// Every header, then the receiver descriptions numbered ulSdrNr (0: all);
// empty with fewer than two items.
void Raw_Get_SdrItems(const ItemList &clCfg, uint ulSdrNr, ItemList &clOut);
// Every header, then the job's record configuration, receiver description and
// assignment; empty when one of them is missing.
void Raw_Get_JobItems(const ItemList &clCfg, uint ulAssignNr, ItemList &clOut);

// A record of the same kind and number is overwritten in place; a new one
// goes behind the last item of its kind, or to the end.
void Raw_Insert_Or_Overwrite(ItemList &clCfg, const StructMonitorFileFormat &stItem);

// Local edits; see QVirtualDeviceInstance. None of them makes a backup.
bool Raw_Delete_Sdr(ItemList &clCfg, uint ulSdrNr);
void Raw_Delete_Job(ItemList &clCfg, uint ulAssignNr);
void Raw_Delete_Event(ItemList &clCfg, uint ulAssignEventNr);
bool Raw_Add_Event(ItemList &clCfg, const StructMonitorAssignEvent &stAssignEvent,
                   const StructMonitorEventCfg &stEventCfg);
bool Raw_Add_Job(ItemList &clCfg, const StructMonitorAssignRecord &stAssign, const StructMonitorRecordCfg &stRecordCfg);
bool Raw_Change_Job(ItemList &clCfg, const StructMonitorAssignRecord &stAssign,
                    const StructMonitorRecordCfg &stRecordCfg);
// Removes the temporary job's record configurations and assignments.
void Raw_Remove_TempItems(ItemList &clCfg);

// Equal in every field an operator can set: all but the version, AddTime and
// the recorder's visible job state.
bool Raw_Is_SameAssignment(const StructMonitorAssignRecord &stA, const StructMonitorAssignRecord &stB);

// A record of the given kind, all other bytes zero.
StructMonitorFileFormat Raw_Make_Item(EnumMonitorFileFormat eKind);
// A number no item of the kind uses, neither 0 nor the temporary -1: one
// above the highest, so numbers of deleted items come back as late as
// possible; the lowest free one once the top is reached.
uint Raw_New_Number(const ItemList &clItems, EnumMonitorFileFormat eKind);
} // namespace DeviceItems
