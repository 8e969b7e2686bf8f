// The scheduler's tables: bound driver libraries with the receivers they
// report, the job list, and the items the driver callbacks queue for the
// worker. Plain data; the worker thread alone changes them (binding and
// unbinding happen in the main thread while the worker is stopped).
#pragma once

#include "MonitorRecords.h"
#include "ZynDriver.h"

#include <QLibrary>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

class CCardevoEvent;
class COndavisScheduler;

constexpr quint32 ZYN_DRIVER_ENTRY_MAGIC = 0x12345678u;

// One receiver of a driver's device table.
struct StructZynDeviceEntry
{
  StructZynSdrDevice stDevice{}; // copy of the last search's descriptor, pNext cleared
  quint32 ulDeviceNr = 0;        // CRC-32 key: SdrNr of the receiver's records
  quint32 ulSearchFlags = 0;     // bit 0 reported by the last search, bit 1 by the one before
  quint32 ulRunSlot = 0;         // AssignRecordNr of the running job; 0 = idle
  qint64 tJobDeadline = 0;       // steady ms (CRecorderClock); the run is stopped after it
  StructZynRecordCfg stRecordCfg{};
  qint32 iHandle = 0; // from ZynDriver_StartRecord
};

// One bound driver library. Its address is the user data of every callback,
// so entries never move while bound (the table holds pointers).
struct StructZynDriverEntry
{
  quint32 ulMagic = ZYN_DRIVER_ENTRY_MAGIC;
  QString clstrSearchKey; // the library's path; search results are keyed by it
  COndavisScheduler *pclOwner = nullptr;
  QString clstrFilePath;
  std::unique_ptr<QLibrary> pclModule;
#define ONDAVIS_DRIVER_ENTRY_POINT(name) Pfn##name pfn##name = nullptr;
  ZYN_DRIVER_FOR_EACH_EXPORT(ONDAVIS_DRIVER_ENTRY_POINT)
  // Null when the library does not have it.
  ZYN_DRIVER_FOR_EACH_OPTIONAL_EXPORT(ONDAVIS_DRIVER_ENTRY_POINT)
#undef ONDAVIS_DRIVER_ENTRY_POINT
  StructZynDriverInfo stInfo{};
  StructZynSearchRequest stSearch{};
  qint64 tSearchDeadline = -1; // ms; -1 when no search is pending
  QList<StructZynDeviceEntry> clDevices;

  bool IsLoaded() const
  {
    return pclModule != nullptr;
  }
  QString Name() const
  {
    return QString::fromUtf8(stInfo.szName, int(qstrnlen(stInfo.szName, sizeof stInfo.szName)));
  }
};

// The visible status of a job's assignment, as the viewer reads it.
enum EnumJobVisibleStatus : quint64
{
  JobVisible_Other = 0,
  JobVisible_Active = 1, // ready or running
  JobVisible_NoSdr = 2,
  JobVisible_Loaded = 3,
  JobVisible_Failed = 4,
  JobVisible_Silent = 6, // ready or running, but no result for several periods
  // Ready, but another job has its receiver; the holder's AssignRecordNr
  // stands in bits 32..63.
  JobVisible_Waiting = 7,
  JobVisible_Paused = 8 // its receiver runs a viewer's temporary job (same holder bits)
};

// One job: a record configuration assigned to a receiver with a schedule.
struct StructRecordJob
{
  quint8 ucState = 0;        // EnumRecordJobState
  quint8 ucReloadMark = 0;   // set during a merge; still set: not in the new file
  quint8 ucFailureCount = 0; // failed starts in a row
  quint8 ucHangCount = 0;    // runs in a row stopped for never answering
  bool bRunAnswered = false; // a result came in the current run
  qint64 tEarliestStart = 0; // steady ms; the job is chosen only when below 1 or reached
  QString clstrError;        // last error message; empty when none
  qint64 tNextPeriodic = -1; // steady ms, Periodically jobs (aligned to the wall clock when computed)
  qint64 tLastStart = -1;    // ms, the time of the last start attempt
  quint8 ucStartCount = 0;   // attempts made with that same time
  // Since when the job has delivered nothing: its first start or its last
  // measurement (ms; -1: not running). Kept across the restarts of a loop.
  qint64 tQuietSince = -1;
  quint32 ulPlannedMs = 0;    // the driver's time per result, from its plan or the last result
  bool bDelivered = false;    // a measurement came since tQuietSince was first set
  qint64 tRunAllowanceMs = 0; // how long its current run may take (JobRules::Run_Allowance_Ms)
  bool bSilent = false;       // running, but quiet for longer than it may be
  // Passed over for its receiver: since when (ms; -1 not since its last
  // start), how often, and for which job (AssignRecordNr).
  qint64 tPassedOverSince = -1;
  quint8 ucPassedOver = 0;
  quint32 ulHolderNr = 0;
  bool bWaiting = false; // passed over for longer than it may wait
  bool bPaused = false;  // its receiver runs a temporary job
  StructMonitorHeader stHeader{};
  StructMonitorSdrInfo stSdr{};
  StructMonitorRecordCfg stRecordCfg{};
  StructMonitorAssignRecord stAssign{};
  std::shared_ptr<CCardevoEvent> pclEvaluator; // evaluates the job's events on every result

  bool IsTemporary() const { return stAssign.RecordCfgNr == MONITOR_NR_TEMPORARY; }
  QString Name() const
  {
    return QString::fromUtf8(stRecordCfg.szName, int(qstrnlen(stRecordCfg.szName, sizeof stRecordCfg.szName)));
  }
};

// A driver result as queued by the result callback: the record and a copy of
// its value arrays, taken before the callback returns (the driver reuses its
// arrays for its next result).
struct StructQueuedResult
{
  quint64 uiJobSeq = 0;
  StructZynRecordResult stResult{};
  std::vector<float> afValues[3];
  qint64 tClockOffset = 0; // wall clock minus steady time when it came (CRecorderClock::Offset_Now)
};

// A driver event as queued by the event callback, with a copy of its text.
struct StructQueuedEvent
{
  quint64 uiJobSeq = 0;
  StructZynRecordEvent stEvent{};
  QString clstrMessage;
};
