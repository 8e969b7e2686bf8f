// Private data of COndavisScheduler, shared by the files that implement it.
#pragma once

#include "CCardevoEventEvaluate.h"
#include "CLocalSettings.h"
#include "COndavisSaveResult.h"
#include "FileTransfer.h"
#include "QSystemSignalling.h"
#include "QWaitForMultipleObjects.h"
#include "RecordJobs.h"
#include "RecordStatusText.h"
#include "RecordTypes.h"
#include "RecorderClock.h"
#include "ResultPace.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <climits>
#include <deque>
#include <memory>
#include <vector>

class COndavisScheduler;
class CVirtualMonitorFileFormat;
class QCoreApplication;
class QOndavisNetCom;

struct StructSchedulerData
{
  // Status reports. Lock order: none of these mutexes is taken while another
  // recorder lock is held.
  QString clstrStatusFile;
  QMutex clStatusFileMutex; // one writer at a time takes the next number and writes
  quint32 ulStatusSequence = 0;
  QMutex clStatusMutex; // the error texts
  QString aclstrErrors[RecordActionCount];
  QMutex clSnapshotMutex; // the worker's last copy of its lists for the summary
  StructStatusSnapshot stSnapshot;

  QWaitForMultipleObjects clEvents;
  QWaitForMultipleObjects clAcknowledge; // set by the worker when its loop has ended
  int aiEvents[SchedulerEvent_Count];
  int iAcknowledgeEvent = -1;
  QTimer clWatchDog; // main thread, 1000 ms

  COndavisScheduler *pclOwner = nullptr;
  QCoreApplication *pclApp = nullptr;
  QStringList clstrlDriverFiles;
  // Scheduling times are steady times of this clock; records carry its wall clock.
  CRecorderClock clClock;
  CClockStepRun clStepRun; // the clock's steps told (watchdog)
  std::atomic<int> iAppExitCode{0}; // 6 ends the application after the worker
  quint32 ulVersion = 0;

  // The worker's copy of "ondavislocation.ini", filled by the location settings reload.
  CLocalSettings clLocal;
  // clLocal came from a file that could be read: the recorder knows its own
  // location, which the device configuration is checked and stamped against.
  bool bLocalSettings = false;

  // Driver table, in binding order; entries stay at one address while bound.
  std::vector<std::unique_ptr<StructZynDriverEntry>> clDrivers;
  int iSearchCountdown = -1;
  int iServerCountdown = 30;
  int iServerCheckTicks = 30; // ticks between two checks of the TCP server

  // The viewer's TCP server (main thread); the worker only reads whether it is open.
  std::unique_ptr<QOndavisNetCom> pclNetCom; // the viewer link; pclLink points at it

  std::atomic<bool> bServerOpen{false};

  // The job list (worker thread) and what the device configuration reload keeps.
  std::vector<StructRecordJob> clJobs;
  std::vector<StructRecordJob> clNewJobs; // built by a reload, merged into clJobs
  QString clstrConfigFile;                // "record.zyncfg" in the settings folder
  StructMonitorHeader stConfigHeader{};
  bool bConfigHeader = false;   // stConfigHeader holds the last header that passed the check
  quint64 uiJobSequence = 0;    // last job sequence number handed out
  quint32 ulSchedulerFlags = 0; // bit 0 job errors changed, bit 1 a receiver was lost
  QList<int> clCandidates;

  QMutex clSchedulerMutex; // the queues
  QList<int> clCommands;   // EnumSchedulerCommand
  struct StructSearchResult
  {
    QString clstrKey;
    const StructZynSdrDevice *pFirst = nullptr;
  };
  QList<StructSearchResult> clSearchResults;
  std::deque<StructQueuedResult> clDriverResults;
  std::deque<StructQueuedEvent> clDriverEvents;
  quint64 ullDroppedResults = 0; // not yet reported
  quint64 ullDroppedEvents = 0;
  // Results a job's pace shows missing (worker thread): not yet reported,
  // the longest gap among them with its period and job, and the total of
  // late and dropped results since the start, which the status shows.
  CResultPace clResultPace;
  quint64 ullLateResults = 0;
  quint64 uiUnmeasuredJobSeq = 0; // the run whose result with unmeasured bins was last reported (worker)
  qint64 tLateGapMs = 0;
  quint32 ulLatePeriodMs = 0;
  QString clstrLateJob;
  // Results measured with the receiver's input beyond its range (worker
  // thread): not yet reported, counted for each receiver and job in the order
  // they were first overloaded, and when the last report went out (at most
  // one a minute).
  struct StructOverloadCount
  {
    QString clstrReceiver; // "hardware:serial"
    QString clstrJob;
    quint64 ullResults = 0;
  };
  std::vector<StructOverloadCount> clOverloads;
  qint64 tOverloadReported = 0;
  std::atomic<quint64> ullResultsLostTotal{0};
  std::atomic<bool> bCallbacksOpen{false}; // driver callbacks queue only while the worker may take them

  // Worker thread: the items being handled and the record being built.
  StructQueuedResult stCurrentResult;
  StructQueuedEvent stCurrentEvent;
  std::unique_ptr<StructMonitorFileFormat> pstRecord = std::make_unique<StructMonitorFileFormat>();
  std::atomic<quint64> ullDeliveredRecords{0};
  StructSpectrumAnalysis stAnalysis{}; // cleared and filled for every evaluated record

  // Event assignments: the entries a configuration load builds, and those
  // handed to the jobs' evaluators (they outlive reloads).
  std::vector<StructEventList> clNewEvents;
  std::vector<StructEventList> clActiveEvents;
  std::atomic<quint64> ullEventRecords{0}; // finished events handed on by Raw_Event_Callback

  // Result saver (its own thread); the object belongs to the main thread.
  std::unique_ptr<COndavisSaveResult> pclSaver;
  quint32 ulDeliveredState = 0; // StateGroup_* bits of the last whole-state replay
  QMutex clFileSendMutex;       // one file in segments at a time

  std::unique_ptr<QSystemSignalling> pclSignals;
  QString clstrConfigError; // collected during a configuration reload, reported with action 3

  // Records from the viewer (worker thread).
  CVirtualMonitorFileFormat *pclLink = nullptr;
  std::unique_ptr<StructMonitorFileFormat> pstReceived = std::make_unique<StructMonitorFileFormat>();
  CFileTransfer clTransfer;
  std::vector<StructMonitorFileFormat> clTempJob; // at most a record configuration and its assignment
  std::atomic<bool> bViewerGone{false};           // set in the main thread when the client went away
  bool bTempJobRuns = false;
  bool bStopForced = false; // a stop terminated a thread
  std::unique_ptr<StructMonitorFileFormat> pstTempStop = std::make_unique<StructMonitorFileFormat>();
};
