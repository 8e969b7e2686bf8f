// A location stored in the open measurement database, behind the data-source
// interface: its configuration items as read from the database, one job per
// stored record that has measurements, and a replay that feeds a job's data
// set at wall-clock pace. Every operation that would change a recorder is
// refused.
//
// Locks: the database lock serialises the reader between the GUI thread, the
// prefetch thread and the wait thread; the data lock guards the job store, the
// replay queue and the texts shown. The database lock is always taken first.
// Both threads are stopped before the GUI thread takes the database lock,
// never while it holds either lock.
//
// A load or replay start that finds the database locked by another program
// is not given up: the GUI thread says that it waits and hands it to the wait
// thread, which tries again until the lock is gone (SqlRead_Waiting).
#pragma once

#include "QVirtualDeviceInstance.h"

#include <QMutex>
#include <QThread>
#include <functional>
#include <memory>

class CSQLget;
class QDeviceInstanceSql;
struct StructSqlInstanceData;
struct StructAsyncSqlData;

// The replay's prefetch thread: loads the next window of stored measurements
// into its owner's replay queue when the replay timer asks for it. Runs only
// while a replay runs.
class QAsyncSqlAccess : public QThread
{
  Q_OBJECT
public:
  explicit QAsyncSqlAccess(QDeviceInstanceSql *pclOwner);
  ~QAsyncSqlAccess() override;

public slots:
  void StartThread();
  // Ignored while stopped, or when tTimeStart is the start already pending.
  void TriggerUpdate(uint ulLocationNr, uint ulAssigendRecordNr, qlonglong tTimeStart, qlonglong tTimeEnd);
  // Asks the thread to end and waits for it. A load in progress is one
  // bounded query, so the thread is waited for, never cut off inside the
  // database. Never call it holding the owner's locks.
  void StopThread();

protected:
  void run() override;

private:
  QDeviceInstanceSql *m_pclOwner;
  std::unique_ptr<StructAsyncSqlData> m_pData;
};

class QDeviceInstanceSql : public QVirtualDeviceInstance
{
  Q_OBJECT
public:
  QDeviceInstanceSql(uint ulDeviceNr, const QString &clstrAddress, const QString &clstrName, COndavisDoc *pclDoc);
  ~QDeviceInstanceSql() override;

  int Get_InstanceType() override;
  QString Set_IpAddress(const QString &clstrIpAddress) override;
  void Set_StatusText(const CDeferredText &clText) override;
  bool Raw_Poll() override;
  bool Raw_RequestUpdate() override;
  bool Set_PermanentConnection(bool bOn) override;
  bool Is_Connected() override;
  bool Is_IpAddress(const QString &clstrIpAddress) override;
  bool Is_DeviceNr(uint ulDeviceNr) override;
  bool Is_LocationNr(uint ulLocationNr) override;
  EnumDeviceState Get_State() override;
  uint Get_DeviceNr() override;
  quint16 Get_RequestFlags() override;
  QString Get_StatusText() override;
  QString Get_Name() override;
  QString Get_IpAddress() override;
  void Get_CfgItems(QList<StructMonitorFileFormat> &clItems) override;
  using QVirtualDeviceInstance::Get_JobData;
  void Get_JobData(uint ulAssignNr, CJobRecords &clItems) override;
  void Set_JobFreeze(uint ulAssignNr, bool bOn) override;
  bool Is_JobFrozen(uint ulAssignNr) override;
  void Get_SdrItems(uint ulSdrNr, QList<StructMonitorFileFormat> &clItems) override;
  void Get_JobItems(uint ulAssignNr, QList<StructMonitorFileFormat> &clItems) override;
  void Get_CfgFileData(QByteArray &clData, uchar ucType) override;
  void Clear_JobData(uint ulAssignNr, bool bAll) override;
  bool Is_CfgLoaded() override;
  bool Delete_Sdr(uint ulSdrNr) override;
  bool Delete_Job(uint ulAssignNr) override;
  bool Add_Job(const StructMonitorAssignRecord &stAssign, const StructMonitorRecordCfg &stRecordCfg) override;
  bool Change_Job(const StructMonitorAssignRecord &stAssign, const StructMonitorRecordCfg &stRecordCfg) override;
  bool Start_TempJob(const StructMonitorAssignRecord &stAssign, const StructMonitorRecordCfg &stRecordCfg) override;
  bool End_TempJob(bool bKeepConnection) override;
  bool Delete_Event(uint ulAssignEventNr, bool bBackup) override;
  bool Add_Event(const StructMonitorAssignEvent &stAssignEvent, const StructMonitorEventCfg &stEventCfg,
                 bool bBackup) override;
  bool Restore_Backup() override;
  bool Queue_Upload(uchar ucType, const QByteArray &clData) override;
  bool Queue_ClearError(bool bSend) override;

  // Attaches a reader (null detaches) and loads the stored location; a
  // load that finds the database busy goes on in the wait thread.
  void Set_Database(CSQLget *pclReader, uint ulLocationNr);
  // A load or replay start waits out another program's lock.
  bool Is_Waiting();
  // The stored location it serves; 0 while detached.
  uint Get_SqlLocationNr();
  // Builds the configuration items; true when an assignment (the wanted one,
  // when not 0) loaded completely. Both locks held by the caller.
  bool Raw_Load_Config(uint ulLocationNr, uint ulWantedAssignNr);
  // Rebuilds the job store from the configuration items and the pending
  // first measurements. Both locks held by the caller.
  void Raw_Build_Jobs();
  // Removes a job and what only it used. Both locks held by the caller.
  bool Raw_Drop_EmptyJob(uint ulAssignNr);

  // Replay. tTime absolute: a MeasureTime, the smallest 64-bit value for the
  // first stored one; relative: a signed step from the newest shown. False
  // also while the start waits out another program's lock: its end is told
  // by Signal_Play_Status.
  bool Raw_Play_Start(uint ulAssignNr, qint64 tTime, bool bAbsolute);
  bool Raw_Play_Toggle();
  void Raw_Play_Stop();
  uint Get_PlayRecordNr();
  bool Is_Playing();

  // The prefetch thread's query: the window of the replayed record appended
  // to the replay queue, or the next 20 after it when the window is empty.
  // pbBusy, when given, is set when it failed on another program's lock.
  bool Raw_Load_Ahead(uint ulLocationNr, uint ulAssignNr, qint64 tStart, qint64 tEnd, bool *pbBusy = nullptr);
  // The prefetch thread waits out another program's lock: the status says so
  // until the next load succeeds.
  void Raw_Say_Waiting(bool bWaiting);

  // Measurements waiting in the replay queue (tests and diagnostics).
  int Get_QueueSize();

signals:
  void Signal_Play_Status(uint ulDeviceNr, bool bPlaying);
  // The loaded jobs or the status text changed outside a call of the
  // document (a load that waited, a wait begun or ended).
  void Signal_Location_Changed(uint ulDeviceNr);

public slots:
  void Slot_Replay_Timer();

private slots:
  void Slot_Wait_Done(quint64 ullRun, bool bOk);

private:
  void Raw_Reset(bool bStopped);
  void Raw_Clear_Job(uint ulAssignNr, bool bAll);
  bool Raw_Decode(const QByteArray &clFrame, EnumMonitorFileFormat eKind);
  bool Raw_Query_Window(uint ulAssignNr, qint64 tFrom, qint64 tTo, quint32 ulCount);
  void Raw_Stop_Replay();
  // Starts the timer and the prefetch thread when something is queued.
  bool Raw_Begin_Replay(qint64 tNewest);
  // The location's configuration, first measurements and jobs. Both locks
  // held by the caller; bBusy set when another program's lock failed it.
  bool Raw_Load_Location(bool &bBusy);
  // The reads of a replay start and of a resume: the shown history and the
  // queue. True when the replay may begin from tNewest. Both locks held.
  bool Raw_Play_Prepare(uint ulAssignNr, qint64 tTime, bool bAbsolute, qint64 &tNewest, bool &bBusy);
  bool Raw_Play_Resume(qint64 &tNewest, bool &bBusy);
  // A start or resume: fnPrepare under both locks, on this thread or, when
  // it finds the database busy, in the wait thread.
  bool Raw_Play_Run(const std::function<bool(qint64 &, bool &)> &fnPrepare, bool bUpdate);
  // The GUI thread's end of a replay start, prepared now or after a wait.
  bool Raw_Play_Begin(bool bPrepared, qint64 tNewest, bool bUpdate);
  // Hands a try that found the database busy to the wait thread.
  void Raw_Wait_Out(int ePending, const std::function<bool(bool &)> &fnTry);
  void Raw_Stop_Wait();
  // A read of the reader failed: was another program's lock the cause?
  bool Raw_Busy() const;

  std::unique_ptr<StructSqlInstanceData> m_pData;
  QMutex m_clDbMutex;   // taken first
  QMutex m_clDataMutex; // job store and replay queue
};
