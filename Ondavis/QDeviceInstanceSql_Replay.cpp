// Replay of a stored record at wall-clock pace, and the prefetch thread that
// keeps the replay queue some seconds deep without stalling the GUI thread.
#include "DeviceItems.h"
#include "QDeviceInstanceSql.h"
#include "QDeviceInstanceSqlPrivate.h"

#include <QDateTime>
#include <QMutexLocker>
#include <limits>

using namespace DeviceItems;

namespace
{
// Replays a record by moving measurements from a time-ordered queue into the shown job as they
// fall due. A start or resume is prepared by Raw_Play_Run under the database and data mutexes, and
// Raw_Begin_Replay then ties stored time to the wall clock and starts the timer and the prefetch
// thread. Each tick takes at most one measurement and asks QAsyncSqlAccess for more when the queue
// runs short; its thread appends rows through Raw_Load_Ahead. If another program holds the
// database, a start is repeated on the wait thread and a prefetch waits on its own thread.
qint64 Now()
{
  return QDateTime::currentMSecsSinceEpoch();
}

// The newest measurement time of a job data set; false without measurements.
bool NewestTime(const CJobRecords &clJob, qint64 &tNewest)
{
  // Searches from the back and stops at the first hit, which relies on the job keeping its
  // measurements in ascending time. Indexes 0 to 3 hold the fixed items.
  for (qsizetype i = clJob.size() - 1; i >= 4; --i)
    if (clJob[i].eKind == MonitorFileFormat_Measurement)
    {
      tNewest = clJob[i].stMeasurement.tMeasureTime;
      return true;
    }
  return false;
}
} // namespace

// The rows land in the shared clMeasureRows, so the caller must hold the database mutex until it
// has finished with them, and must have checked pclReader.
bool QDeviceInstanceSql::Raw_Query_Window(uint ulAssignNr, qint64 tFrom, qint64 tTo, quint32 ulCount)
{
  m_pData->clMeasureRows.clear();
  return m_pData->pclReader->GetList_Measurement(m_pData->clMeasureRows, tFrom, tTo, ulCount, m_pData->ulLocationNr,
                                                 ulAssignNr, false);
}

bool QDeviceInstanceSql::Raw_Begin_Replay(qint64 tNewest)
{
  StructSqlInstanceData &d = *m_pData;
  if (d.clReplayQueue.isEmpty())
    return false;
  // Stored time runs at wall-clock pace from the newest shown measurement.
  d.tDataOrigin = tNewest;
  d.tWallOrigin = Now();
  // The thread must be running before the first tick, as TriggerUpdate discards requests while it
  // is not.
  d.pclPrefetch->StartThread();
  // A QTimer may only be started from the thread it lives in, so this method must not be called
  // from the wait or prefetch thread.
  d.clReplayTimer.start(ReplayTickMs);
  return true;
}

// Picks the play time tPlay, reads a window around it and splits the rows into shown history and
// queue. Both mutexes are held by the caller. On success tNewest is the newest shown time, from
// which the replay clock runs.
bool QDeviceInstanceSql::Raw_Play_Prepare(uint ulAssignNr, qint64 tTime, bool bAbsolute, qint64 &tNewest, bool &bBusy)
{
  StructSqlInstanceData &d = *m_pData;
  bBusy = false;
  if (!d.pclReader)
    return false;
  d.pclReader->ClearLastError();
  // A read that fails on another program's lock leaves the job as it was
  // shown: the start is tried again once the lock is gone.
  const auto fnFailed = [&]()
  {
    bBusy = Raw_Busy();
    return false;
  };
  if (!Raw_Load_Config(d.ulLocationNr, ulAssignNr))
    return fnFailed();
  StructJobEntry *pstEntry = Raw_Find_Job(d.clJobStore, ulAssignNr);
  // Also the way out for a number that is not in the location, or whose record was dropped for
  // having no measurements.
  if (!pstEntry)
    return false;
  // Past the first range, a failure for another reason leaves the job empty.
  const auto fnDropped = [&]()
  {
    // fnFailed is called to set bBusy and itself always returns false, so the job is cleared only
    // when no lock was involved.
    if (!fnFailed() && !bBusy)
    {
      d.clReplayQueue.clear();
      Raw_Clear_JobData(*pstEntry, true);
    }
    return false;
  };
  qint64 tFirst = -1;
  qint64 tLast = -1;
  auto ReadRange = [&]()
  { return d.pclReader->GetData_Time_MinMax_LocationRecord(d.ulLocationNr, ulAssignNr, tFirst, tLast); };
  const bool bHasData = NewestTime(pstEntry->clJobData, tNewest);
  qint64 tPlay = 0;
  qint64 tW0 = 0;
  qint64 tW1 = 0;
  if (!bAbsolute && bHasData)
  {
    if (!ReadRange())
      return fnFailed();
    // Relative jump, kept inside the record. With tNewest 100000, tTime -5000 and a range of 20000
    // to 400000, tPlay is 95000 and the window 35000 to 105000; a jump past the end stops at
    // 399000. In a record shorter than a second, tFirst wins.
    tPlay = qMax(qMin(tNewest + tTime, tLast - 1000), tFirst);
    tW0 = tPlay - ReplayHistoryMs;
    tW1 = tPlay + ReplayAheadMs;
  }
  else if (bAbsolute && tTime != std::numeric_limits<qint64>::min())
  {
    tPlay = tTime;
    tW0 = tPlay - ReplayHistoryMs;
    tW1 = tPlay + ReplayAheadMs;
  }
  else
  {
    if (!ReadRange())
      return fnFailed();
    tPlay = tFirst;
    tW0 = tFirst;
    tW1 = tFirst + ReplayAheadMs;
  }
  if (!Raw_Query_Window(ulAssignNr, tW0, tW1, ReplayStartRows))
    return fnDropped();
  // Nothing stored near the wanted time: before the record, play from its first measurement; after
  // it, show the last minute and leave the final second to replay; in a gap, keep tPlay and read
  // the whole range, up to 2000 rows.
  if (d.clMeasureRows.isEmpty())
  {
    if (!ReadRange())
      return fnDropped();
    if (tPlay < tFirst)
    {
      tPlay = tFirst;
      tW0 = tFirst;
      tW1 = tFirst + ReplayAheadMs;
    }
    else if (tPlay >= tLast)
    {
      tW0 = tLast - ReplayHistoryMs;
      tW1 = tLast;
      tPlay = tLast - 1000;
    }
    else
    {
      tW0 = tFirst;
      tW1 = tLast;
    }
    if (!Raw_Query_Window(ulAssignNr, tW0, tW1, ReplayStartRows))
      return fnDropped();
  }
  // Only now, with every row read, is the shown job replaced.
  d.clReplayQueue.clear();
  Raw_Clear_JobData(*pstEntry, true);
  // Set after all reads have succeeded, so a failed or waiting start keeps the number of the
  // former record.
  d.ulPlayRecordNr = ulAssignNr;
  for (const StructSqlMeasureItem &stRow : std::as_const(d.clMeasureRows))
  {
    if (!Raw_Decode(stRow.MeasureData, MonitorFileFormat_Measurement))
      continue;
    // A measurement exactly at tPlay is shown at once, later ones are queued. Appending keeps the
    // queue ascending as long as the rows arrive in time order.
    if (d.pstScratch->stMeasurement.tMeasureTime > tPlay)
      d.clReplayQueue.append(*d.pstScratch);
    else
      Raw_Insert_Measurement(*d.pstScratch, pstEntry->clJobData);
  }
  d.clMeasureRows.clear();
  // Without a measurement at or before tPlay the replay clock has no origin, and the start counts
  // as not prepared.
  return NewestTime(pstEntry->clJobData, tNewest);
}

// Continues after the newest shown measurement and leaves the shown job as it is. An empty result
// still returns true; Raw_Begin_Replay then refuses to start on the empty queue.
bool QDeviceInstanceSql::Raw_Play_Resume(qint64 &tNewest, bool &bBusy)
{
  StructSqlInstanceData &d = *m_pData;
  bBusy = false;
  StructJobEntry *pstEntry =
      d.pclReader && d.ulPlayRecordNr != 0 ? Raw_Find_Job(d.clJobStore, d.ulPlayRecordNr) : nullptr;
  if (!pstEntry || !NewestTime(pstEntry->clJobData, tNewest))
    return false;
  d.pclReader->ClearLastError();
  // Starts one millisecond later so the newest shown row is not read again: after 100000 the
  // window is 100001 to 110001.
  if (!Raw_Query_Window(d.ulPlayRecordNr, tNewest + 1, tNewest + ReplayAheadMs + 1, ReplayStartRows))
  {
    bBusy = Raw_Busy();
    if (!bBusy)
    {
      d.clReplayQueue.clear();
      Raw_Clear_JobData(*pstEntry, true);
    }
    return false;
  }
  d.clReplayQueue.clear();
  for (const StructSqlMeasureItem &stRow : std::as_const(d.clMeasureRows))
    if (Raw_Decode(stRow.MeasureData, MonitorFileFormat_Measurement))
      d.clReplayQueue.append(*d.pstScratch);
  d.clMeasureRows.clear();
  return true;
}

// The mutex covers just the start, and both signals go out after its release. The view is told
// even when the start failed, because preparing may have cleared or replaced the shown job.
bool QDeviceInstanceSql::Raw_Play_Begin(bool bPrepared, qint64 tNewest, bool bUpdate)
{
  StructSqlInstanceData &d = *m_pData;
  bool bResult = false;
  if (bPrepared)
  {
    QMutexLocker clDataLock(&m_clDataMutex);
    bResult = Raw_Begin_Replay(tNewest);
  }
  emit Signal_Play_Status(d.ulDeviceNr, bResult);
  if (bUpdate)
    emit Signal_ViewMeasurement_Update(d.ulDeviceNr, d.ulPlayRecordNr);
  return bResult;
}

// Tries once on the calling thread. If the database is locked, it leaves the repeats to the wait
// thread and returns false, which then means "not yet" rather than "failed".
bool QDeviceInstanceSql::Raw_Play_Run(const std::function<bool(qint64 &, bool &)> &fnPrepare, bool bUpdate)
{
  StructSqlInstanceData &d = *m_pData;
  // fnPrepare is captured by value because the waiting copy of this lambda is used after
  // Raw_Play_Run has returned.
  const auto fnTry = [this, fnPrepare](qint64 &tNewest, bool &bBusy)
  {
    QMutexLocker clDbLock(&m_clDbMutex);
    QMutexLocker clDataLock(&m_clDataMutex);
    const bool bOk = fnPrepare(tNewest, bBusy);
    // A repeated try has no caller to give tNewest to, so it is kept here under the data mutex for
    // whoever begins the replay afterwards.
    m_pData->tPendingNewest = tNewest;
    return bOk;
  };
  qint64 tNewest = 0;
  bool bBusy = false;
  const bool bPrepared = fnTry(tNewest, bBusy);
  if (!bBusy)
    return Raw_Play_Begin(bPrepared, tNewest, bUpdate);
  d.bPendingUpdate = bUpdate;
  Raw_Wait_Out(SqlPending_Play,
               [fnTry](bool &bBusyAgain)
               {
                 qint64 tWaitedNewest = 0;
                 return fnTry(tWaitedNewest, bBusyAgain);
               });
  return false;
}

bool QDeviceInstanceSql::Raw_Play_Start(uint ulAssignNr, qint64 tTime, bool bAbsolute)
{
  Raw_Stop_Replay();
  // The location itself is still being read: its jobs are not there yet.
  if (m_pData->ePending == SqlPending_Load)
    return false;
  // Ends an earlier start that is still waiting for the database, so that the latest request wins.
  Raw_Stop_Wait();
  return Raw_Play_Run([this, ulAssignNr, tTime, bAbsolute](qint64 &tNewest, bool &bBusy)
                      { return Raw_Play_Prepare(ulAssignNr, tTime, bAbsolute, tNewest, bBusy); },
                      true);
}

bool QDeviceInstanceSql::Raw_Play_Toggle()
{
  StructSqlInstanceData &d = *m_pData;
  Raw_Stop_Replay();
  if (d.ePending == SqlPending_Load)
    return false;
  Raw_Stop_Wait();
  // Decided in a block of its own, since Raw_Play_Start and Raw_Play_Run take both mutexes again.
  bool bFromFirst = false;
  {
    QMutexLocker clDbLock(&m_clDbMutex);
    QMutexLocker clDataLock(&m_clDataMutex);
    StructJobEntry *pstEntry =
        d.pclReader && d.ulPlayRecordNr != 0 ? Raw_Find_Job(d.clJobStore, d.ulPlayRecordNr) : nullptr;
    qint64 tNewest = 0;
    bFromFirst = pstEntry && !NewestTime(pstEntry->clJobData, tNewest);
  }
  // Nothing shown to resume after: the replay starts from the first stored.
  if (bFromFirst)
    return Raw_Play_Start(d.ulPlayRecordNr, std::numeric_limits<qint64>::min(), false);
  return Raw_Play_Run([this](qint64 &tNewest, bool &bBusy) { return Raw_Play_Resume(tNewest, bBusy); }, false);
}

void QDeviceInstanceSql::Raw_Play_Stop()
{
  Raw_Stop_Replay();
  emit Signal_Play_Status(m_pData->ulDeviceNr, false);
}

uint QDeviceInstanceSql::Get_PlayRecordNr()
{
  QMutexLocker clLock(&m_clDataMutex);
  return m_pData->ulPlayRecordNr;
}

// The timer is the playing state: a start that still waits for the database counts as not playing.
bool QDeviceInstanceSql::Is_Playing()
{
  QMutexLocker clLock(&m_clDataMutex);
  return m_pData->clReplayTimer.isActive();
}

int QDeviceInstanceSql::Get_QueueSize()
{
  QMutexLocker clLock(&m_clDataMutex);
  return int(m_pData->clReplayQueue.size());
}

// Runs every 10 ms and shows at most one measurement per tick, so several that are due together
// appear over successive ticks.
void QDeviceInstanceSql::Slot_Replay_Timer()
{
  StructSqlInstanceData &d = *m_pData;
  if (!d.clReplayTimer.isActive())
    return; // a tick queued before the stop
  {
    QMutexLocker clLock(&m_clDataMutex);
    if (d.clReplayQueue.isEmpty())
    {
      // Released before stopping, because the prefetch thread may be waiting for this mutex in
      // Raw_Load_Ahead and could not end while it is held here.
      clLock.unlock();
      Raw_Stop_Replay();
      emit Signal_Play_Status(d.ulDeviceNr, false);
      return;
    }
    const qint64 tFirst = d.clReplayQueue.first().stMeasurement.tMeasureTime;
    // Compares elapsed wall time with elapsed stored time. With tDataOrigin 50000, a measurement
    // at 50250 is due 250 ms after tWallOrigin.
    if (Now() - d.tWallOrigin < tFirst - d.tDataOrigin)
      return;
    if (StructJobEntry *pstEntry = Raw_Find_Job(d.clJobStore, d.ulPlayRecordNr))
      Raw_Insert_Measurement(d.clReplayQueue.takeFirst(), pstEntry->clJobData);
    if (!d.clReplayQueue.isEmpty())
    {
      const qint64 tHead = d.clReplayQueue.first().stMeasurement.tMeasureTime;
      const qint64 tTail = d.clReplayQueue.last().stMeasurement.tMeasureTime;
      // With the head at 100000 and the tail at 108000 the queue spans 8000 ms, less than 9000, so
      // 108001 to 110000 is requested. Later ticks repeat the request until rows arrive;
      // TriggerUpdate filters out the repeats.
      if (tTail - tHead < ReplayRefillBelowMs)
        d.pclPrefetch->TriggerUpdate(d.ulLocationNr, d.ulPlayRecordNr, tTail + 1, tHead + ReplayAheadMs);
    }
  }
  emit Signal_ViewMeasurement_Update(d.ulDeviceNr, d.ulPlayRecordNr);
}

// Runs on the prefetch thread. The query holds the database mutex alone, and the data mutex is
// added just for the append, so timer ticks go on while the database is being read.
bool QDeviceInstanceSql::Raw_Load_Ahead(uint ulLocationNr, uint ulAssignNr, qint64 tStart, qint64 tEnd, bool *pbBusy)
{
  StructSqlInstanceData &d = *m_pData;
  QMutexLocker clDbLock(&m_clDbMutex);
  if (pbBusy)
    *pbBusy = false;
  // A request for a location or record that has been changed meanwhile is dropped and does not
  // count as busy.
  if (!d.pclReader || ulLocationNr != d.ulLocationNr || ulAssignNr != d.ulPlayRecordNr)
    return false;
  d.pclReader->ClearLastError();
  bool bQuery = Raw_Query_Window(ulAssignNr, tStart, tEnd, PrefetchRows);
  // Bridges gaps in the record: if nothing lies between 108001 and 110000, up to 20 rows from
  // 110000 onwards are taken, however late they are. After a lock there is no second query, as the
  // caller repeats the whole load.
  if ((!bQuery && !Raw_Busy()) || (bQuery && d.clMeasureRows.isEmpty()))
    bQuery = Raw_Query_Window(ulAssignNr, tEnd, SqlNoBound, PrefetchFallbackRows);
  if (!bQuery)
  {
    if (pbBusy)
      *pbBusy = Raw_Busy();
    return false;
  }
  QMutexLocker clDataLock(&m_clDataMutex);
  for (const StructSqlMeasureItem &stRow : std::as_const(d.clMeasureRows))
    if (Raw_Decode(stRow.MeasureData, MonitorFileFormat_Measurement))
    {
      // A row the queue already holds (the fallback may reach back into it)
      // would be shown twice.
      const qint64 tTime = d.pstScratch->stMeasurement.tMeasureTime;
      if (d.clReplayQueue.isEmpty() || tTime > d.clReplayQueue.last().stMeasurement.tMeasureTime)
        d.clReplayQueue.append(*d.pstScratch);
    }
  d.clMeasureRows.clear();
  return true;
}

// Prefetch thread -----------------------------------------------------------

QAsyncSqlAccess::QAsyncSqlAccess(QDeviceInstanceSql *pclOwner)
    : m_pclOwner(pclOwner), m_pData(std::make_unique<StructAsyncSqlData>())
{
  StructAsyncSqlData &d = *m_pData;
  // Stop is a manual-reset event, so a stop set during a load is still there at the next Wait. The
  // trigger resets itself and wakes the thread once.
  d.iEventStop = d.clRequests.CreateEvent(false);
  d.iEventTrigger = d.clRequests.CreateEvent(true);
  d.iEventStopAck = d.clAcks.CreateEvent(false);
  d.clRequests.ResetEvents();
  d.clAcks.ResetEvents();
}

// The thread uses m_pData and the owner, so it has to end before either goes away.
QAsyncSqlAccess::~QAsyncSqlAccess()
{
  StopThread();
}

void QAsyncSqlAccess::StartThread()
{
  if (isRunning())
    return;
  StructAsyncSqlData &d = *m_pData;
  // A stop event left set would end the new thread at its first Wait.
  d.clRequests.ResetEvents();
  d.clAcks.ResetEvents();
  {
    QMutexLocker clLock(&d.clRequestMutex);
    d.ulLocationNr = 0;
    d.ulAssignNr = 0;
    d.tStart = -1;
    d.tEnd = -1;
  }
  start(QThread::InheritPriority);
}

void QAsyncSqlAccess::TriggerUpdate(uint ulLocationNr, uint ulAssigendRecordNr, qlonglong tTimeStart,
                                    qlonglong tTimeEnd)
{
  if (!isRunning())
    return;
  StructAsyncSqlData &d = *m_pData;
  {
    QMutexLocker clLock(&d.clRequestMutex);
    // Ticks repeat the same tail time until its rows are in, and one request for it is enough. A
    // different start time overwrites the pending request, so there is never a backlog.
    if (tTimeStart == d.tStart)
      return;
    d.ulLocationNr = ulLocationNr;
    d.ulAssignNr = ulAssigendRecordNr;
    d.tStart = tTimeStart;
    d.tEnd = tTimeEnd;
  }
  // Set after the request is complete, so the woken thread cannot read a half-written one.
  d.clRequests.SetEvent(d.iEventTrigger);
}

// Returns once the thread has ended. The caller must hold neither of the owner's mutexes, or a
// load waiting for one would never finish. The acknowledgement is awaited for 5 seconds at most,
// but the join after it has no limit.
void QAsyncSqlAccess::StopThread()
{
  if (!m_pData)
    return;
  StructAsyncSqlData &d = *m_pData;
  if (isRunning())
  {
    d.clRequests.SetEvent(d.iEventStop);
    d.clAcks.Wait(5000);
    // A load is one bounded query; cutting the thread off inside SQLite or
    // while it holds the owner's lock would leave both broken.
    wait();
  }
  d.clRequests.ResetEvents();
  d.clAcks.ResetEvents();
  QMutexLocker clLock(&d.clRequestMutex);
  d.ulLocationNr = 0;
  d.ulAssignNr = 0;
  d.tStart = -1;
  d.tEnd = -1;
}

void QAsyncSqlAccess::run()
{
  StructAsyncSqlData &d = *m_pData;
  // Any result other than the trigger, such as a stop, ends the thread.
  while (d.clRequests.Wait(-1) == d.iEventTrigger)
  {
    quint32 ulLocationNr, ulAssignNr;
    qint64 tStart, tEnd;
    {
      // Copied out so that the load runs without this mutex. TriggerUpdate is called with the data
      // mutex held and must not have to wait for a query.
      QMutexLocker clLock(&d.clRequestMutex);
      ulLocationNr = d.ulLocationNr;
      ulAssignNr = d.ulAssignNr;
      tStart = d.tStart;
      tEnd = d.tEnd;
    }
    // Location number 0 marks an empty request, as after a wake-up whose request has already been
    // served.
    if (ulLocationNr != 0)
    {
      // Another program's lock is waited out here, off the GUI thread; a
      // trigger meanwhile stays pending, a stop ends the wait.
      bool bTriggered = false;
      bool bSaid = false;
      StructSqlWaitHooks stHooks;
      stHooks.fnSayWaiting = [&]()
      {
        bSaid = true;
        m_pclOwner->Raw_Say_Waiting(true);
      };
      stHooks.fnWait = [&](int iMs)
      {
        return SqlWait_OnEvents(d.clRequests, iMs,
                                [&](int iEvent)
                                {
                                  // Waiting on the trigger consumes it, so it is remembered here
                                  // and set again after the load; otherwise the newer request
                                  // would lie unnoticed.
                                  bTriggered = bTriggered || iEvent == d.iEventTrigger;
                                  return iEvent == d.iEventTrigger;
                                });
      };
      const EnumSqlWait eResult = SqlRead_Waiting(
          [&](bool &bBusy) { return m_pclOwner->Raw_Load_Ahead(ulLocationNr, ulAssignNr, tStart, tEnd, &bBusy); },
          stHooks);
      // Taken back before the stop is checked, so the waiting notice does not outlive the thread.
      if (bSaid)
        m_pclOwner->Raw_Say_Waiting(false);
      if (eResult == SqlWait_Stopped)
        break;
      if (bTriggered)
        d.clRequests.SetEvent(d.iEventTrigger);
    }
    QMutexLocker clLock(&d.clRequestMutex);
    // A newer request that came in during the load stays pending.
    if (d.tStart == tStart)
    {
      d.ulLocationNr = 0;
      d.ulAssignNr = 0;
      d.tStart = 0;
      d.tEnd = 0;
    }
  }
  d.clAcks.SetEvent(d.iEventStopAck);
}
