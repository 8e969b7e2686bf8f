// The recorder's worker: one object that owns everything the recorder runs and
// one worker thread that sleeps on an event set and does all scheduling work
// when woken. The object lives in the main thread, so its slots run there and
// only wake the worker, except for opening the TCP server, saving a status
// report and the stop sequence, which run in the main thread itself.
#pragma once

#include "MonitorRecords.h"
#include "ZynDriver.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

class CVirtualMonitorFileFormat;
class QCoreApplication;
struct StructMonitorAssignRecord;
struct StructMonitorFileFormat;
struct StructMonitorRecordCfg;
struct StructSchedulerData;
struct StructStatusSnapshot;
struct StructRecordJob;
struct StructZynDriverEntry;

class COndavisScheduler : public QThread
{
  Q_OBJECT
public:
  // Registers the named signals "OndavisRecord_Quit" and
  // "CardevoRecord_ClearError" unless bNamedSignals is false (another
  // recorder holds them; taking them over would remove that recorder's).
  explicit COndavisScheduler(bool bNamedSignals = true);
  // Stop sequence, then the resources; the named-signal waiters end here.
  ~COndavisScheduler() override;

  // Main thread. Binds the drivers of clstrlDriverFiles and starts the worker
  // and the 1000 ms watchdog. false only when the worker cannot run; with no
  // driver bound it returns true and the recorder stays up without a worker.
  bool Raw_Start(unsigned uiVersion, QCoreApplication *pclApp, const QStringList &clstrlDriverFiles);

  // Appends a command for the worker (with bUnique only when it is not queued
  // yet) and wakes it. Any thread.
  void Raw_Queue_Command(int eCommand, bool bUnique);

  // The summary of jobs and receivers that starts every status report. The
  // worker (or the main thread while no worker runs) reads its lists; any
  // other caller gets the summary of the worker's last snapshot.
  QString Raw_Status_Text();

  QString Raw_Status_File() const;

  // The viewer link the worker reads records from and sends to; null for
  // none. Owned by the caller, who keeps it until it attaches another.
  void Raw_Attach_Link(CVirtualMonitorFileFormat *pclLink);

  // The callback of every job's evaluator (user value: the scheduler): a
  // finished event goes to the viewer and into the result file. Worker thread.
  static void Raw_Event_Callback(void *pUser, const StructMonitorFileFormat &stEvent,
                                 const StructMonitorFileFormat *pstMeasurement);

  // Worker thread steps.
  bool Raw_Process_Commands();
  void Raw_WatchDog_Tick();
  // Reads up to 64 records the viewer sent and acts on each.
  bool Raw_Event_Receive();
  void Raw_Event_Receive_Record(const StructMonitorFileFormat &stRecord);

  // The identity header of this recorder, filled now (main thread and worker).
  bool Raw_Fill_Stream_Header(StructMonitorFileFormat &stRecord);
  // Rewrites the device configuration at clstrPath under the identity stOwn
  // (the previous file kept as .bak) and says so in the log.
  void Raw_Take_Over_Config(const QString &clstrPath, quint32 ulFromNr, const StructMonitorHeader &stOwn);
  // Hands one record to the result saver; results wake it, whole-state
  // records (bNoWake) wait for the next result. Worker thread.
  void Raw_Save_Record(const StructMonitorFileFormat &stRecord, bool bNoWake = false);
  // Sends a file to the viewer in segments. Any thread; calls do not overlap.
  void Raw_Send_File(unsigned char ucType, const QByteArray &clData);

  // A stop had to terminate a thread (the scheduler's or the saver's): what
  // it held may be lost, so the stop is no clean one.
  bool Raw_Stop_Forced() const;

signals:
  void Signal_Raw_Open_Stream_File();
  void Signal_Save_Status(const QString &clstrMessage, const int eAction, const int eResult);

public slots:
  void Slot_StopThread();
  // Keeps a standing error text per action (a report with result 0 withdraws
  // it), writes the status file and sends the report to the viewer. Any thread.
  void Slot_Save_Status(const QString &clstrMessage, const int eAction, const int eResult);
  void Slot_Raw_Open_Stream_File();
  void Slot_Raw_Receive_Data();
  void Slot_Raw_ThreadWatchDog();
  void Slot_Raw_QSystemSignalling_Trigger(const QString &clstrName = QString());
  // The viewer link's status: a client that has gone ends what it started.
  void Slot_Raw_Link_Status(bool bWrite, uint ulStatus);

protected:
  void run() override;

private:
  bool Raw_Create_Resources(bool bNamedSignals);
  void Raw_Free_Resources();
  bool Raw_Owns_Lists() const;
  void Raw_Refresh_Status_Snapshot();
  void Raw_Reload_Config();
  void Raw_Clear_Errors();
  void Raw_Write_Status_File(qint32 iAction, qint32 iResult, const QString &clstrMessage);

  // Driver binding and search (SchedulerDrivers.cpp).
  bool Raw_Load_Drivers();
  void Raw_Unload_Drivers();
  void Raw_Driver_Search();
  static void Raw_Driver_SearchCallback(void *pUserData, const StructZynSdrDevice *pFirst);
  void Raw_Driver_StoreSearchResult(const StructZynSdrDevice *pFirst, const QString &clstrKey);
  bool Raw_Driver_Process_SearchResults();
  bool Raw_Find_Device(const StructMonitorSdrInfo &stSdr, int &iDriver, int &iDevice) const;
  int Raw_Find_Job_Index(unsigned int ulAssignNr) const;
  void Raw_Add_Devices();

  // Location settings and receiver records (SchedulerSettings.cpp).
  bool Raw_Load_Local_Settings();
  void Raw_Create_Default_Local_Settings(const QString &clstrFile);
  bool Raw_Fill_SdrInfo(const StructZynSdrDevice &stDevice, StructMonitorSdrInfo &stSdr) const;
  void Raw_Send_SdrInfos(bool bRefresh);

  // The job list and the job scheduler (SchedulerJobs.cpp).
  bool Raw_Load_Record_Settings();
  bool Raw_Jobs_Merge();
  bool Raw_Job_Set_State(int iJob, unsigned char ucState, signed char cSend);
  bool Raw_Job_Delete(int iJob);
  // tNow: steady time of the scheduler's clock (CRecorderClock::Steady).
  void Raw_Job_Scheduler(qint64 tNow, unsigned int ulFlags);
  // The wall clock was stepped by tStepMs: told once, and the waiting
  // periodic starts are placed anew.
  void Raw_Clock_Stepped(qint64 tStepMs);
  int Raw_Job_Select(qint64 tNow);
  qint64 Raw_Job_Next_Periodic(int iJob, qint64 tNow);

  // Job start and stop (SchedulerJobStart.cpp).
  void Raw_Job_Start(int iJob, int iDriver, int iDevice, qint64 tNow);
  // Fills the receiver's record of the job and the record configuration its
  // run iDevice of iDriver starts with, under sequence number uiJobSeq.
  bool Raw_Job_Fill_RecordCfg(int iJob, int iDriver, int iDevice, quint64 uiJobSeq);
  // The record configuration of stJob on stDevice of stDriver (stSdr: its
  // record) as ZynDriver_StartRecord gets it; a start and a driver's check
  // both take it from here.
  bool Raw_Job_Build_RecordCfg(const StructRecordJob &stJob, StructZynDriverEntry &stDriver,
                               const StructZynSdrDevice &stDevice, const StructMonitorSdrInfo &stSdr, quint64 uiJobSeq,
                               StructZynRecordCfg &stCfg);
  // Empty when the driver can run stCfg on stDevice or has no check of its
  // own; the driver's reason otherwise.
  static QString Raw_Driver_Check_Record(const StructZynDriverEntry &stDriver, const StructZynRecordCfg &stCfg,
                                         const StructZynSdrDevice &stDevice);
  // The driver's planned time of one result of stCfg (ms); 0 when it plans
  // none (a driver without the plan export, or an unknown plan version).
  static quint32 Raw_Driver_Plan_Record(const StructZynDriverEntry &stDriver, const StructZynRecordCfg &stCfg,
                                        const StructZynSdrDevice &stDevice);
  // The driver check of a job on its receiver as the site has it now; empty
  // when the receiver is not present (nothing to ask) or its driver agrees.
  QString Raw_Driver_Check_Job(const StructRecordJob &stJob);
  void Raw_Job_Start_HandleReturn(const int iJob, const int iDriver, const int iDevice, const int iReturn,
                                  const QString &clstrDetail);
  bool Raw_Job_Stop_by_Index(const int iJob, const unsigned char ucReason);
  void Raw_Job_Stop_Clean_Lonly_SdrAssignment(const unsigned int ulAssignNr);
  void Raw_Job_Stop_All();
  bool Raw_Find_Job(quint64 uiJobSeq, int *piDriver, int *piDevice, int *piJob) const;

  // Driver results and events (SchedulerResults.cpp).
  static void Raw_Driver_ResultCallback(void *pUserData, uint64_t uiJobSeq, const StructZynRecordResult *pResult);
  static void Raw_Driver_EventCallback(void *pUserData, uint64_t uiJobSeq, const StructZynRecordEvent *pEvent);
  bool Raw_Process_Results();
  void Raw_Process_Result();
  bool Raw_Process_Events();
  void Raw_Report_Dropped();
  void Raw_Check_Result_Pace(int iJob, const StructZynRecordResult &stResult);
  // False (reported once per run) when a used block holds a bin the driver did not measure.
  bool Raw_Check_Measured(int iJob, const StructZynRecordResult &stResult, quint8 ucDetector);
  // Marks running jobs that deliver nothing, and clears the mark of those
  // that deliver again; the viewer's job row and the status follow.
  void Raw_Check_Silent_Jobs(qint64 tNow);
  void Raw_Publish_Silence(int iJob, qint64 tNow);
  // The name of the job that keeps stJob's receiver.
  QString Raw_Holder_Name(const StructRecordJob &stJob) const;
  quint64 Raw_Job_Visible_Status(const StructRecordJob &stJob) const;
  void Raw_Job_Send_Assignment(const StructRecordJob &stJob);

  // Steps whose full form comes with the result saver and the viewer link;
  // see SchedulerStages.cpp.
  QString Raw_Server_Address() const;
  bool Raw_Start_Saver();
  void Raw_Saver_Apply_Settings(quint8 ucChangeMask);
  void Raw_Send_State();
  // Hands the identity header and the jobs' configuration records to the
  // result saver, so that a file never holds a job's measurements without
  // them, whether a viewer is connected or not.
  void Raw_Save_State();
  void Raw_Send_Status_Text(const QString &clstrText);
  bool Raw_State_Delivered() const;
  bool Raw_Link_Write(const StructMonitorFileFormat &stRecord);
  void Raw_Link_Refresh(bool bBegin);
  void Raw_Deliver_Record(const StructMonitorFileFormat &stRecord);
  void Raw_Fill_Status_Snapshot(StructStatusSnapshot &stSnapshot) const;

  // The jobs' event assignments and evaluators (SchedulerJobEvents.cpp).
  // Builds the entries of a configuration being loaded from its event
  // configurations and assignments (for the jobs of clNewJobs); receiver
  // descriptions an event watches get their mark in clSdrs and go to the
  // viewer. false (the error in the configuration error text) fails the load.
  bool Raw_Events_Build(const QList<StructMonitorEventCfg> &clEventCfgs,
                        const QList<StructMonitorAssignEvent> &clAssignEvents, QList<StructMonitorSdrInfo> &clSdrs);
  // Hands the built entries to the evaluators of the merged job list.
  void Raw_Events_Merge();
  // The job's event evaluator; false drops the job.
  bool Raw_Job_Create_Evaluator(StructRecordJob &stJob);
  // Clears the evaluation state of a stopped job.
  void Raw_Job_Reset_Evaluator(StructRecordJob &stJob);
  // Evaluates the job's events on one measurement record of the result and
  // writes the spectrum's noise level into it.
  void Raw_Evaluate_Events(int iJob, const StructZynRecordResult &stResult, StructMonitorFileFormat &stRecord,
                           qint64 tNow);
  // The evaluators' timed check, done by the worker (it runs no event loop).
  void Raw_Close_Event_Windows(qint64 tNow);

  friend class CSchedulerProbe; // tests drive the worker's steps from their own thread

  // The temporary job (numbers -1) in the job list (SchedulerJobs.cpp): started or restarted on
  // the assignment's receiver, the assignment getting the job's run type,
  // priority and visible status; false when the receiver is not present.
  bool Raw_TempJob_Start(const StructMonitorRecordCfg &stRecordCfg, StructMonitorAssignRecord &stAssign);
  // Stops and removes the temporary job, if one exists.
  void Raw_TempJob_Stop();

  // Records from the viewer (SchedulerReceive.cpp).
  void Raw_Event_Receive_ClearError();
  void Raw_Event_Receive_TempJob(const StructMonitorFileFormat &stRecord);
  void Raw_Event_Receive_TempJob_Answer(bool bHeld);
  void Raw_Event_Receive_File(const StructMonitorFileFormat &stRecord);
  void Raw_Event_Receive_File_Store();
  bool Raw_Event_Receive_File_Store_Replace(const QString &clstrPath);
  bool Raw_Event_Receive_File_Store_Replace(const QString &clstrSource, const QString &clstrTarget) const;
  bool Raw_Check_Alignment_File();

  StructSchedulerData *d = nullptr;
};
