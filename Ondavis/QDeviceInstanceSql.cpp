// The stored location's interface operations and its reset. Loading lives in
// QDeviceInstanceSql_Load.cpp, replay and its prefetch thread in
// QDeviceInstanceSql_Replay.cpp.
#include "QDeviceInstanceSql.h"

#include "DeviceItems.h"
#include "OndavisDoc.h"
#include "QDeviceInstanceSqlPrivate.h"
#include "RecordCodec.h"

#include <QMutexLocker>
#include <cstring>

using namespace DeviceItems;

// Answers the data-source interface for a stored location from one private block, with the
// attached reader deciding whether it counts as connected. A try that finds the database locked
// goes through Raw_Wait_Out to a wait thread, whose queued end signal Slot_Wait_Done matches
// against the pending kind and run number before it finishes the work. Texts and job data shared
// with the threads are accessed under the data lock, and signals are emitted after it is released.
// Tearing down needs an order: end the wait, stop replay timer and prefetch thread, then clear the
// block.
QDeviceInstanceSql::QDeviceInstanceSql(uint ulDeviceNr, const QString &clstrAddress, const QString &clstrName,
                                       COndavisDoc *pclDoc)
    : QVirtualDeviceInstance(pclDoc), m_pData(std::make_unique<StructSqlInstanceData>())
{
  StructSqlInstanceData &d = *m_pData;
  d.ulDeviceNr = ulDeviceNr;
  d.clstrAddress = clstrAddress;
  d.clstrName = clstrName;
  std::memset(d.pstScratch.get(), 0, sizeof(StructMonitorFileFormat));
  d.pclPrefetch = std::make_unique<QAsyncSqlAccess>(this);
  d.clReplayTimer.setSingleShot(false);
  d.clReplayTimer.setTimerType(Qt::PreciseTimer);
  // Queued, so a tick already posted can still be delivered after the timer was stopped.
  connect(&d.clReplayTimer, &QTimer::timeout, this, &QDeviceInstanceSql::Slot_Replay_Timer, Qt::QueuedConnection);
  // Without a document the instance still works; its signals are just not connected to one here.
  if (pclDoc)
  {
    // Queued, so the document's slots run from its event loop, not inside the emitting function,
    // also when a worker thread emits.
    const auto eQueued = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
    connect(this, &QVirtualDeviceInstance::Signal_NewState, pclDoc, &COndavisDoc::Slot_NewState, eQueued);
    connect(this, &QVirtualDeviceInstance::Signal_ViewMeasurement_Update, pclDoc,
            &COndavisDoc::Slot_RealTime_NewDatPresent, eQueued);
    connect(this, &QDeviceInstanceSql::Signal_Play_Status, pclDoc, &COndavisDoc::Slot_Play_Status, eQueued);
    connect(this, &QDeviceInstanceSql::Signal_Location_Changed, pclDoc, &COndavisDoc::Slot_SqlLocation_Changed,
            eQueued);
  }
  connect(&d.clWaiter, &QSqlWaitThread::Signal_Done, this, &QDeviceInstanceSql::Slot_Wait_Done, Qt::QueuedConnection);
}

// The wait ends first because its try may still work on the data that Raw_Reset clears. The
// prefetch thread object goes before the members are destroyed, since it points back to this
// instance.
QDeviceInstanceSql::~QDeviceInstanceSql()
{
  Raw_Stop_Wait();
  Raw_Reset(false);
  m_pData->clReplayTimer.disconnect(this);
  m_pData->pclPrefetch.reset(); // stops the thread first
}

// The timer is what asks the thread for more data, so it stops first. Call this with neither lock
// held: StopThread waits for a thread that may need them to finish.
void QDeviceInstanceSql::Raw_Stop_Replay()
{
  m_pData->clReplayTimer.stop();
  m_pData->pclPrefetch->StopThread();
}

bool QDeviceInstanceSql::Raw_Busy() const
{
  return m_pData->pclReader && m_pData->pclReader->LastBusy();
}

// The status is set before the thread starts; done afterwards, it could overwrite a reason that
// the try itself has written. The call returns at once, and the outcome arrives in Slot_Wait_Done.
void QDeviceInstanceSql::Raw_Wait_Out(int ePending, const std::function<bool(bool &)> &fnTry)
{
  StructSqlInstanceData &d = *m_pData;
  {
    QMutexLocker clDataLock(&m_clDataMutex);
    d.clStatus = CDeferredText(SqlWait_TextContext, SqlWait_TextSource);
  }
  d.ePending = ePending;
  d.ullWaitRun = d.clWaiter.Start(fnTry);
  emit Signal_Location_Changed(d.ulDeviceNr);
}

// Call it without the locks, because the try being stopped may need them; the data lock is taken
// only after Stop. No signal is emitted here, so telling the document is left to the caller.
void QDeviceInstanceSql::Raw_Stop_Wait()
{
  StructSqlInstanceData &d = *m_pData;
  if (d.ePending == SqlPending_None)
    return;
  d.clWaiter.Stop();
  d.ePending = SqlPending_None;
  QMutexLocker clDataLock(&m_clDataMutex);
  // Only the waiting phrase is removed; any other status text stays.
  if (d.clStatus.Text() == SqlWait_Text())
    d.clStatus = CDeferredText();
}

void QDeviceInstanceSql::Slot_Wait_Done(quint64 ullRun, bool bOk)
{
  StructSqlInstanceData &d = *m_pData;
  // Both tests are needed. If run 3 was replaced by run 4, a late signal carries 3 and fails the
  // first; if run 3 was stopped with no successor, the number still matches but nothing is
  // pending.
  if (ullRun != d.ullWaitRun || d.ePending == SqlPending_None)
    return; // stopped or replaced meanwhile
  const int ePending = d.ePending;
  // Cleared before the work below, so Is_Waiting is already false there and a new wait started
  // from it is not wiped out afterwards.
  d.ePending = SqlPending_None;
  d.clWaiter.wait(); // it has signalled its end: returns at once
  qint64 tNewest = 0;
  {
    QMutexLocker clDataLock(&m_clDataMutex);
    tNewest = d.tPendingNewest;
    // A try that failed for another reason has said why; one that stayed
    // busy past the limit gives up with the lock's own error.
    if (d.clStatus.Text() == SqlWait_Text())
      d.clStatus = bOk || !d.pclReader ? CDeferredText() : CDeferredText(d.pclReader->LastError());
  }
  // A replay start is completed here even when it failed, with bOk passed on; any other wait just
  // reports that nothing is playing.
  if (ePending == SqlPending_Play)
    Raw_Play_Begin(bOk, tNewest, d.bPendingUpdate);
  else
    emit Signal_Play_Status(d.ulDeviceNr, false);
  emit Signal_Location_Changed(d.ulDeviceNr);
}

// Stays true after the thread has finished until its queued signal is handled or the wait is
// stopped.
bool QDeviceInstanceSql::Is_Waiting()
{
  return m_pData->ePending != SqlPending_None;
}

void QDeviceInstanceSql::Raw_Say_Waiting(bool bWaiting)
{
  StructSqlInstanceData &d = *m_pData;
  const CDeferredText clWaiting(SqlWait_TextContext, SqlWait_TextSource);
  {
    QMutexLocker clDataLock(&m_clDataMutex);
    // Starting to wait replaces whatever status is shown, while ending it removes only the waiting
    // phrase, so another message survives.
    if (bWaiting)
      d.clStatus = clWaiting;
    else if (d.clStatus.Text() == SqlWait_Text())
      d.clStatus = CDeferredText();
  }
  emit Signal_Location_Changed(d.ulDeviceNr);
}

// Pass true only when timer and prefetch thread are already stopped; with false they are stopped
// here, so the caller must hold neither lock. It takes no lock itself and does not end a pending
// wait. Device number and address are kept, which lets the instance be found and attached again,
// but the name is cleared.
void QDeviceInstanceSql::Raw_Reset(bool bStopped)
{
  StructSqlInstanceData &d = *m_pData;
  if (!bStopped)
    Raw_Stop_Replay();
  d.clCfgItems.clear();
  d.clReplayQueue.clear();
  d.clJobStore.clear();
  d.clLocationRows.clear();
  d.clSdrRows.clear();
  d.clAssignRecordRows.clear();
  d.clAssignEventRows.clear();
  d.clPendingFirst.clear();
  d.clMeasureRows.clear();
  d.clstrName.clear();
  d.clStatus = CDeferredText();
  d.clstrError.clear();
  d.ulPlayRecordNr = 0;
  d.ulLocationNr = 0;
  d.ucFlags = 0;
  d.pclReader = nullptr;
  d.stRecordCfgRow = StructSqlCfgItem();
  d.stEventCfgRow = StructSqlCfgItem();
  d.tWallOrigin = -1;
  d.tDataOrigin = -1;
  std::memset(d.pstScratch.get(), 0, sizeof(StructMonitorFileFormat));
}

// The decoded record stays in the one scratch buffer until the next call, so use or copy it before
// decoding again. Zeroing first keeps fields of the previous record from showing through. A frame
// that decodes well but holds another kind also gives false.
bool QDeviceInstanceSql::Raw_Decode(const QByteArray &clFrame, EnumMonitorFileFormat eKind)
{
  StructMonitorFileFormat &stScratch = *m_pData->pstScratch;
  std::memset(&stScratch, 0, sizeof stScratch);
  const uint32_t ulResult =
      Record_Decode_Frame(stScratch, reinterpret_cast<const uint8_t *>(clFrame.constData()), uint32_t(clFrame.size()));
  return Record_Result_IsOk(ulResult) && stScratch.eKind == eKind;
}

// Takes no lock because Clear_JobData already holds the data lock, and locking that mutex twice in
// one thread would deadlock. An unknown job is ignored.
void QDeviceInstanceSql::Raw_Clear_Job(uint ulAssignNr, bool bAll)
{
  if (StructJobEntry *pstEntry = Raw_Find_Job(m_pData->clJobStore, ulAssignNr))
    Raw_Clear_JobData(*pstEntry, bAll);
}

int QDeviceInstanceSql::Get_InstanceType()
{
  return InstanceType_Sql;
}

QString QDeviceInstanceSql::Set_IpAddress(const QString &clstrIpAddress)
{
  m_pData->clstrAddress = clstrIpAddress;
  return QString();
}

void QDeviceInstanceSql::Set_StatusText(const CDeferredText &clText)
{
  QMutexLocker clLock(&m_clDataMutex);
  m_pData->clStatus = clText;
}

bool QDeviceInstanceSql::Raw_Poll()
{
  return false;
}

bool QDeviceInstanceSql::Raw_RequestUpdate()
{
  return false;
}

// There is no link to keep open or close, so either request counts as fulfilled.
bool QDeviceInstanceSql::Set_PermanentConnection(bool bOn)
{
  Q_UNUSED(bOn);
  return true;
}

bool QDeviceInstanceSql::Is_Connected()
{
  return m_pData->pclReader != nullptr;
}

bool QDeviceInstanceSql::Is_IpAddress(const QString &clstrIpAddress)
{
  return m_pData->clstrAddress.compare(clstrIpAddress, Qt::CaseInsensitive) == 0;
}

bool QDeviceInstanceSql::Is_DeviceNr(uint ulDeviceNr)
{
  return ulDeviceNr == m_pData->ulDeviceNr;
}

bool QDeviceInstanceSql::Is_LocationNr(uint ulLocationNr)
{
  // Both numbers match: device 7 serving stored location 12 answers to 7 and to 12. While detached
  // it is still found by its device number.
  return ulLocationNr == m_pData->ulLocationNr || ulLocationNr == m_pData->ulDeviceNr;
}

QVirtualDeviceInstance::EnumDeviceState QDeviceInstanceSql::Get_State()
{
  // Depends on the reader alone, so neither a wait nor a running replay shows in the state.
  return m_pData->pclReader ? State_connected : State_Idle;
}

uint QDeviceInstanceSql::Get_DeviceNr()
{
  return m_pData->ulDeviceNr;
}

uint QDeviceInstanceSql::Get_SqlLocationNr()
{
  // Written by the GUI thread alone (Set_Database), read by it here.
  return m_pData->ulLocationNr;
}

quint16 QDeviceInstanceSql::Get_RequestFlags()
{
  return 0;
}

// The wait thread writes these while it loads: read under the data lock.
QString QDeviceInstanceSql::Get_StatusText()
{
  QMutexLocker clLock(&m_clDataMutex);
  // An error text hides the status, the waiting phrase included, until it is cleared.
  return m_pData->clstrError.isEmpty() ? m_pData->clStatus.Text() : m_pData->clstrError;
}

QString QDeviceInstanceSql::Get_Name()
{
  QMutexLocker clLock(&m_clDataMutex);
  return m_pData->clstrName;
}

QString QDeviceInstanceSql::Get_IpAddress()
{
  return m_pData->clstrAddress;
}

void QDeviceInstanceSql::Get_CfgItems(QList<StructMonitorFileFormat> &clItems)
{
  QMutexLocker clLock(&m_clDataMutex);
  // Emptied first, so before a completed load the caller gets an empty list, not its old content.
  clItems.clear();
  if (m_pData->ucFlags & SqlInstance_CfgLoaded)
    clItems = m_pData->clCfgItems;
}

void QDeviceInstanceSql::Get_JobData(uint ulAssignNr, CJobRecords &clItems)
{
  QMutexLocker clLock(&m_clDataMutex);
  clItems.clear();
  // A snapshot counts only with more than 4 records: with 5 the frozen copy is returned, with 4
  // the live data. Is_JobFrozen uses the same bound, so change both together.
  if (const StructJobEntry *pstEntry = Raw_Find_Job(m_pData->clJobStore, ulAssignNr))
    clItems = pstEntry->clSnapshot.size() > 4 ? pstEntry->clSnapshot : pstEntry->clJobData;
}

// The snapshot is a copy of the moment; records added to the job later do not reach it. Freezing
// again replaces it with the current data, and unfreezing drops it, so readers see the live data
// again.
void QDeviceInstanceSql::Set_JobFreeze(uint ulAssignNr, bool bOn)
{
  QMutexLocker clLock(&m_clDataMutex);
  if (StructJobEntry *pstEntry = Raw_Find_Job(m_pData->clJobStore, ulAssignNr))
  {
    if (bOn)
      pstEntry->clSnapshot = pstEntry->clJobData;
    else
      pstEntry->clSnapshot.clear();
  }
}

bool QDeviceInstanceSql::Is_JobFrozen(uint ulAssignNr)
{
  QMutexLocker clLock(&m_clDataMutex);
  const StructJobEntry *pstEntry = Raw_Find_Job(m_pData->clJobStore, ulAssignNr);
  return pstEntry && pstEntry->clSnapshot.size() > 4;
}

void QDeviceInstanceSql::Get_SdrItems(uint ulSdrNr, QList<StructMonitorFileFormat> &clItems)
{
  clItems.clear();
  // Until the configuration is loaded the result is empty; Get_JobItems follows the same rule.
  if (m_pData->ucFlags & SqlInstance_CfgLoaded)
    Raw_Get_SdrItems(m_pData->clCfgItems, ulSdrNr, clItems);
}

void QDeviceInstanceSql::Get_JobItems(uint ulAssignNr, QList<StructMonitorFileFormat> &clItems)
{
  clItems.clear();
  if (m_pData->ucFlags & SqlInstance_CfgLoaded)
    Raw_Get_JobItems(m_pData->clCfgItems, ulAssignNr, clItems);
}

void QDeviceInstanceSql::Get_CfgFileData(QByteArray &clData, uchar ucType)
{
  Q_UNUSED(ucType);
  // No file data is kept for a stored location, so the buffer is emptied for each type.
  clData.clear();
}

void QDeviceInstanceSql::Clear_JobData(uint ulAssignNr, bool bAll)
{
  QMutexLocker clLock(&m_clDataMutex);
  Raw_Clear_Job(ulAssignNr, bAll);
}

bool QDeviceInstanceSql::Is_CfgLoaded()
{
  QMutexLocker clLock(&m_clDataMutex);
  return (m_pData->ucFlags & SqlInstance_CfgLoaded) != 0;
}

// A stored location is read only: every edit and upload is refused.
bool QDeviceInstanceSql::Delete_Sdr(uint)
{
  return false;
}
bool QDeviceInstanceSql::Delete_Job(uint)
{
  return false;
}
bool QDeviceInstanceSql::Add_Job(const StructMonitorAssignRecord &, const StructMonitorRecordCfg &)
{
  return false;
}
bool QDeviceInstanceSql::Change_Job(const StructMonitorAssignRecord &, const StructMonitorRecordCfg &)
{
  return false;
}
bool QDeviceInstanceSql::Start_TempJob(const StructMonitorAssignRecord &, const StructMonitorRecordCfg &)
{
  return false;
}
bool QDeviceInstanceSql::End_TempJob(bool)
{
  return false;
}
bool QDeviceInstanceSql::Delete_Event(uint, bool)
{
  return false;
}
bool QDeviceInstanceSql::Add_Event(const StructMonitorAssignEvent &, const StructMonitorEventCfg &, bool)
{
  return false;
}
// Since edits are refused, there is never a backup to put back.
bool QDeviceInstanceSql::Restore_Backup()
{
  return false;
}
bool QDeviceInstanceSql::Queue_Upload(uchar, const QByteArray &)
{
  return false;
}
bool QDeviceInstanceSql::Queue_ClearError(bool)
{
  return false;
}
