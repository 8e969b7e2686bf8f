// The ThinkRF device thread: its lifetime, its loop, jobs and their ending,
// identification requests and the watchdog. The HiSLIP session is in
// HiSlipSession.cpp, SCPI programming in ScpiProgram.cpp.
#include "QSdrThread.h"

#include "DriverServices.h"
#include "OndavisPlatform.h"
#include "QSdrHandling.h"
#include "QTcpSocketEx.h"

#include <QMutexLocker>
#include <algorithm>
#include <new>

namespace
{
// Together these two bound Stop: up to 5000 ms for the acknowledgement, 100 ms for run() to
// return, then 100 ms after each of at most two terminate() calls, about 5.3 s in the worst case.
constexpr int kAckWaitMs = 5000;
constexpr int kExitWaitMs = 100;
constexpr int kWatchDogMs = 1000;
// A longer command queue is worked off in portions, so that stops, jobs and channel events get
// their turn in between. Raw_Event_Command signals itself again for the rest.
constexpr int kCommandsPerWakeUp = 64;
// Bounds the notification loop of Raw_End_Jobs, which releases the queue during each callback, so
// jobs can be added while it runs.
constexpr int kJobsNotifiedAtMost = 1000;
// Ten minutes, during which a request is answered from the known identification instead of a new
// session.
constexpr qint64 kIdentificationValidMs = 600000;
} // namespace

StructSdrContext::StructSdrContext(QSdrThread *pOwner)
{
  for (int i = 0; i < HiSlipChannelCount; ++i)
  {
    // Index i holds the channel of kind i + 1, because kind 0 stands for no channel.
    StructHiSlipChannel &sChannel = aChannel[size_t(i)];
    sChannel.pOwner = pOwner;
    sChannel.ucKind = uint8_t(Channel_Sync + i);
    sChannel.pSocket = std::make_unique<QTcpSocketEx>();
    // The field holds the id of the last message sent and HiSLIP ids advance by 2, so starting two
    // below makes the first message carry 0xFFFFFF00, the protocol's initial id.
    sChannel.uiMessageId = 0xFFFFFF00u - 2;
  }
}

// Defaulted here and not in the header, where QTcpSocketEx is only declared: destroying the
// sockets needs the complete type.
StructSdrContext::~StructSdrContext() = default;

QSdrThread::QSdrThread(QObject *pParent) : QThread(pParent)
{
  m_clWatchDog.setInterval(kWatchDogMs);
  m_clWatchDog.setSingleShot(false);
  // Made once for the object's lifetime, unlike the two connections that Start makes and Stop
  // removes. Being queued, the timer is stopped in its own thread, whichever thread emits.
  connect(this, &QSdrThread::Signal_WatchDog_Stop, &m_clWatchDog, &QTimer::stop, Qt::QueuedConnection);
}

QSdrThread::~QSdrThread()
{
  // A derived class has to stop the thread in its own destructor as well: by the time this runs,
  // virtual calls reach only the versions of this class. After such an earlier Stop the context is
  // null and this call returns at once.
  Stop(false);
}

bool QSdrThread::Start(const QString &clstrIpAddress)
{
  // A restart ends the previous run first, and its jobs are told, so the code below begins with a
  // fresh context and new connections.
  Stop(true);
  if (!m_pContext)
  {
    auto *pContext = new (std::nothrow) StructSdrContext(this);
    if (!pContext)
      return false;
    // Indices follow creation order on a fresh set.
    bool bEvents = true;
    // The index returned must equal the enum value, since run() switches on the index that Wait
    // reports. CreateEvent stands before the && so that the remaining events are still created
    // after a mismatch. ThreadEvent_Stop alone gets false, for a manual reset.
    for (int i = 0; i < ThreadEvent_Count; ++i)
      bEvents = pContext->evtThread.CreateEvent(i != ThreadEvent_Stop) == i && bEvents;
    bEvents = pContext->evtAck.CreateEvent(false) == ThreadAck_Exit && bEvents;
    if (!bEvents)
    {
      qWarning("Error: Can not create internal resources'!");
      delete pContext;
      return false;
    }
    m_pContext = pContext;
  }

  m_clTimeoutConnection =
      connect(&m_clWatchDog, &QTimer::timeout, this, &QSdrThread::Slot_Raw_ThreadWatchDog, Qt::QueuedConnection);
  m_clStartConnection = connect(this, &QSdrThread::Signal_WatchDog_Start, &m_clWatchDog, qOverload<>(&QTimer::start),
                                Qt::QueuedConnection);
  if (!m_clStartConnection)
  {
    Stop(true);
    return false;
  }

  StructSdrContext *pC = m_pContext;
  pC->clstrAddress = clstrIpAddress;
  QString clstrHost;
  QString clstrBind;
  int lPort = -1;
  int bIpV6 = 0;
  int lKind = 0;
  int bBind = 0;
  // With an address that can't be split, the context stays allocated without a thread. Add_Job
  // refuses work in that state because nothing runs, and the next Stop frees the context.
  if (!QSdrHandling::Split_Address(clstrIpAddress, clstrHost, lPort, bIpV6, lKind, false, bBind, clstrBind) ||
      clstrHost.isEmpty())
    return false;
  pC->clstrHost = clstrHost;
  pC->lPort = lPort;

  // Address, host and port must be stored before this: run() uses the context from its first lines
  // without a lock.
  start(QThread::HighPriority);
  emit Signal_WatchDog_Start();
  if (!isRunning())
  {
    qWarning("Error: Can not start thread'!");
    Stop(false);
    return false;
  }
  return true;
}

void QSdrThread::Stop(bool bNotifyJobs)
{
  StructSdrContext *pC = m_pContext;
  if (!pC)
    return;
  disconnect(m_clTimeoutConnection);
  disconnect(m_clStartConnection);
  emit Signal_WatchDog_Stop();
  if (isRunning())
  {
    // The device thread leaves its loop on this event, closes its connection itself and only then
    // acknowledges, so a normal stop never touches the sockets from here while they are in use.
    pC->evtThread.SetEvent(ThreadEvent_Stop);
    if (pC->evtAck.Wait(kAckWaitMs) != ThreadAck_Exit)
      qWarning("QSdrThread::Stop(): the device thread did not acknowledge the stop");
    if (!wait(kExitWaitMs))
    {
      qWarning("QSdrThread::Stop(): terminating the device thread");
      terminate();
      if (!wait(kExitWaitMs))
      {
        terminate();
        wait(kExitWaitMs);
      }
    }
  }
  if (isRunning())
  {
    // Freeing what a live thread uses would be worse than losing it.
    qWarning("QSdrThread::Stop(): the device thread still runs, its context is left allocated");
    m_pContext = nullptr;
    return;
  }
  // The device thread has ended, so its Raw_ methods may run on the caller's thread here. They
  // work through m_pContext, which is therefore cleared only afterwards.
  Raw_Reset_Context(bNotifyJobs);
  m_pContext = nullptr;
  delete pC;
}

bool QSdrThread::Add_Job(const StructZynRecordCfg *pCfg, int lHandle)
{
  StructSdrContext *pC = m_pContext;
  if (!pC || !pCfg || !isRunning())
    return false;
  QMutexLocker clLock(&pC->mtxQueue);
  // One non-zero field is enough to make it a job: iVersion 0 with iRecordType 2 is queued, and
  // only 0 and 0 asks for an identification.
  if (pCfg->iVersion != 0 || pCfg->iRecordType != 0)
  {
    if (!pC->sDevice.ucValid)
      return false;
    // Appended before the event is set and under the same mutex, so the device thread finds the
    // job when it wakes.
    pC->lstJobs.append(StructSdrJob{*pCfg, lHandle, 0});
    return pC->evtThread.SetEvent(ThreadEvent_JobStart);
  }
  StructSdrCommand sCommand;
  sCommand.uiKind = SdrCommand_Identify;
  sCommand.ullValue = uint32_t(lHandle);
  pC->lstCommands.append(sCommand);
  return pC->evtThread.SetEvent(ThreadEvent_Command);
}

void QSdrThread::Stop_Job(int lHandle)
{
  StructSdrContext *pC = m_pContext;
  if (!pC)
    return;
  QMutexLocker clLock(&pC->mtxQueue);
  if (lHandle != 0)
  {
    // A job that has not begun can be dropped right here under the mutex; the device thread never
    // sees it.
    for (qsizetype i = 0; i < pC->lstJobs.size(); ++i)
    {
      if (pC->lstJobs[i].lHandle == lHandle)
      {
        pC->lstJobs.removeAt(i);
        return;
      }
    }
  }
  // The current job belongs to the device thread, so its handle is only left here for
  // Raw_Event_JobStop. Zero and unknown handles go the same way; an unknown one matches nothing
  // there and is discarded.
  pC->lstStopHandles.append(lHandle);
  pC->evtThread.SetEvent(ThreadEvent_JobStop);
}

bool QSdrThread::Set_Device(const StructZynSdrDevice &sDevice)
{
  StructSdrContext *pC = m_pContext;
  if (!pC)
    return false;
  QMutexLocker clLock(&pC->mtxQueue);
  pC->sDevice = sDevice;
  return true;
}

bool QSdrThread::Get_Identity(StructSdrIdentity &sIdentity)
{
  StructSdrContext *pC = m_pContext;
  if (!pC)
    return false;
  QMutexLocker clLock(&pC->mtxQueue);
  sIdentity = pC->sIdentity;
  return true;
}

void QSdrThread::Slot_Raw_ThreadWatchDog()
{
  // Runs in the timer's thread and only passes the tick on; all judging is done by
  // Raw_Event_WatchDog on the device thread. A queued tick can still arrive after Stop, when the
  // context is null.
  if (m_pContext && isRunning())
    m_pContext->evtThread.SetEvent(ThreadEvent_WatchDog);
}

void QSdrThread::Raw_Prepare_Buffers()
{
  if (!Raw_Reads_Apart())
  {
    Raw_Prepare_Receive_Buffer();
    return;
  }
  // The pump outlives a Stop and is reused by the next Start, while Prepare runs at each start of
  // the thread.
  if (!m_pPump)
  {
    m_pPump = std::make_unique<CSdrPacketPump>(
        [this](const char *pPacket, uint32_t uiLength, uint32_t uiStreamId)
        { return Raw_Take_Packet(pPacket, uiLength, uiStreamId); },
        // The context stays while a socket thread runs: Stop ends them first.
        [this] { m_pContext->evtThread.SetEvent(ThreadEvent_DataReadyRead); });
  }
  m_pPump->Prepare();
}

void QSdrThread::run()
{
  OndavisPlatform::ApplyThreadPriorityOrTell(priority());
  StructSdrContext *pC = m_pContext;
  Raw_Prepare_Buffers();
  for (;;)
  {
    // Done before each wait and not only on a time-out, because a steady flow of events would
    // otherwise put the deadlines off.
    const int iTimeOut = Raw_Timed_Work();
    const int iEvent = pC->evtThread.Wait(iTimeOut);
    // Checked before the range test below, which ends the thread for a value that is not one of
    // its events. A time-out only means that timed work has come due.
    if (iEvent == QWaitForMultipleObjects::Wait_TimeOut && iTimeOut >= 0)
      continue;
    if (iEvent < 0 || iEvent == ThreadEvent_Stop || iEvent >= ThreadEvent_Count)
      break;
    switch (iEvent)
    {
    case ThreadEvent_JobStart:
      Raw_Event_JobStart();
      break;
    case ThreadEvent_JobStop:
      Raw_Event_JobStop();
      break;
    case ThreadEvent_Data:
      Raw_Event_Data();
      break;
    case ThreadEvent_Command:
      Raw_Event_Command();
      break;
    case ThreadEvent_WatchDog:
      Raw_Event_WatchDog();
      break;
    default:
    {
      // The event order within a channel differs from the numbering of the command kinds, where
      // disconnected comes before read and write, so a table translates.
      static const uint32_t s_auiKind[ThreadEventsPerChannel] = {SdrCommand_Connected, SdrCommand_ReadMore,
                                                                 SdrCommand_WriteMore, SdrCommand_Disconnected};
      // For ThreadEvent_DataReadyRead the offset is 15 - 6 = 9: 9 / 4 = 2 selects Channel_Data and
      // 9 % 4 = 1 selects SdrCommand_ReadMore. This relies on the channels having consecutive
      // blocks of four events.
      const int iOffset = iEvent - ThreadEvent_SyncConnected;
      Raw_Event_Channel(uint8_t(Channel_Sync + iOffset / ThreadEventsPerChannel),
                        s_auiKind[iOffset % ThreadEventsPerChannel]);
      break;
    }
    }
  }
  // Closed before the acknowledgement: Stop frees the sockets right after it.
  Raw_Abort(Abort_Quiet);
  // The last use of the context on this thread; Stop goes on towards freeing it once this is
  // signalled.
  pC->evtAck.SetEvent(ThreadAck_Exit);
}

// Work due at a time rather than on an event: the end of a session whose
// channel was lost, and the next lock query. Done whatever else keeps the
// thread busy; returns the ms until the next such time, -1 for none.
int QSdrThread::Raw_Timed_Work()
{
  StructSdrContext *pC = m_pContext;
  qint64 tNow = SystemClock::Steady_Ms();
  if (pC->sSession.tLostDeadline != 0 && tNow >= pC->sSession.tLostDeadline)
  {
    // Cleared before the abort, so that the same deadline can't fire a second time.
    pC->sSession.tLostDeadline = 0;
    Raw_Abort(Abort_ConnectionLost);
  }
  if (pC->sProgram.tLockRetry != 0 && tNow >= pC->sProgram.tLockRetry)
    Raw_Lock_Retry();
  // Read again because an abort or a lock query above may have taken time.
  tNow = SystemClock::Steady_Ms();
  qint64 llNext = -1;
  for (const qint64 tDue : {pC->sSession.tLostDeadline, pC->sProgram.tLockRetry})
  {
    if (tDue != 0)
      llNext = llNext < 0 ? tDue - tNow : std::min(llNext, tDue - tNow);
  }
  // With 400 ms and 250 ms left the result is 250; with 5000 ms left it is 1000, and the loop
  // simply works out the rest anew.
  return llNext < 0 ? -1 : int(std::clamp<qint64>(llNext, 0, kWatchDogMs));
}

bool QSdrThread::Raw_Job_Current() const
{
  return m_pContext->sCurrentJob.lHandle != 0;
}

void QSdrThread::Raw_Event_JobStart()
{
  StructSdrContext *pC = m_pContext;
  const char *pszMessage = nullptr;
  bool bChecked = false;
  {
    QMutexLocker clLock(&pC->mtxQueue);
    // A running identification closes the connection when it ends, so a job
    // waits for it (its end signals ThreadEvent_JobStart).
    if (pC->lstJobs.isEmpty() || Raw_Job_Current() || pC->ucSearching)
      return;
    // Taking the job and checking it share one lock, because the descriptor is written by the
    // handling thread under this mutex.
    pC->sCurrentJob = pC->lstJobs.takeFirst();
    if (pC->sCurrentJob.sCfg.pfnEvent)
      bChecked = Check_RecordCfg(&pC->sCurrentJob.sCfg, &pC->sDevice, &pszMessage);
  }
  if (!pC->sCurrentJob.sCfg.pfnEvent)
  {
    Raw_End_CurrentJob(true); // nobody to tell
  }
  else
  {
    bool bStarted = bChecked;
    // Handle 0 marks the absence of a current job, so a job carrying it could be neither
    // recognised as running nor stopped by its handle.
    if (bStarted && pC->sCurrentJob.lHandle == 0)
    {
      pszMessage = "thinkRF: No handle";
      bStarted = false;
    }
    // Planning comes first because the step is worked out from the plan it fills. Both run after
    // the lock is released: Raw_Program_Step takes mtxQueue itself and would deadlock on it.
    if (bStarted)
      bStarted = Raw_Prepare_Measurement(&pszMessage) && Raw_Program_Step(&pszMessage);
    if (!bStarted)
    {
      const StructSdrJob sJob = pC->sCurrentJob;
      // Sent before the job is cleared, since clearing wipes the callback and the handle the event
      // needs.
      Raw_Send_Event(sJob, ZynDriver_RecordFailed, pszMessage);
      Raw_End_CurrentJob(true);
    }
  }
  // One call starts at most one job. If that job failed at once, the next is tried through a new
  // event, so stops and other events are handled in between.
  QMutexLocker clLock(&pC->mtxQueue);
  if (!Raw_Job_Current() && !pC->lstJobs.isEmpty())
    pC->evtThread.SetEvent(ThreadEvent_JobStart);
}

void QSdrThread::Raw_Event_JobStop()
{
  StructSdrContext *pC = m_pContext;
  int32_t lHandle = 0;
  {
    QMutexLocker clLock(&pC->mtxQueue);
    if (pC->lstStopHandles.isEmpty())
      return;
    lHandle = pC->lstStopHandles.takeFirst();
  }
  if (lHandle == 0)
  {
    // Ends the current job, the queue and the remaining stop requests without events. No job start
    // is signalled, as nothing is left to start.
    Raw_End_Jobs(false, 0, nullptr);
  }
  else
  {
    bool bQueued = false;
    {
      QMutexLocker clLock(&pC->mtxQueue);
      for (qsizetype i = 0; i < pC->lstJobs.size() && !bQueued; ++i)
      {
        if (pC->lstJobs[i].lHandle == lHandle)
        {
          pC->lstJobs.removeAt(i);
          bQueued = true;
        }
      }
    }
    if (!bQueued && pC->sCurrentJob.lHandle == lHandle)
    {
      Raw_End_CurrentJob(true);
      // The receiver is free again, so the next queued job gets its turn.
      pC->evtThread.SetEvent(ThreadEvent_JobStart);
    }
  }
  QMutexLocker clLock(&pC->mtxQueue);
  if (!pC->lstStopHandles.isEmpty())
    pC->evtThread.SetEvent(ThreadEvent_JobStop);
}

void QSdrThread::Raw_Event_Command()
{
  StructSdrContext *pC = m_pContext;
  for (int i = 0; i < kCommandsPerWakeUp; ++i)
  {
    StructSdrCommand sCommand;
    {
      QMutexLocker clLock(&pC->mtxQueue);
      if (pC->lstCommands.isEmpty())
        break;
      // Taken out under the lock but handled without it, because the handlers lock mtxQueue
      // themselves.
      sCommand = pC->lstCommands.takeFirst();
    }
    if (sCommand.uiKind == SdrCommand_None)
      break;
    if (sCommand.uiKind == SdrCommand_Identify)
      Raw_Event_Identify();
    else if (sCommand.uiKind >= SdrCommand_Connected && sCommand.uiKind <= SdrCommand_WriteMore &&
             sCommand.ucChannel >= Channel_Sync && sCommand.ucChannel <= Channel_Data)
      Raw_Event_Channel(sCommand.ucChannel, sCommand.uiKind);
  }
  QMutexLocker clLock(&pC->mtxQueue);
  if (!pC->lstCommands.isEmpty())
    pC->evtThread.SetEvent(ThreadEvent_Command);
}

void QSdrThread::Raw_Event_Identify()
{
  StructSdrContext *pC = m_pContext;
  // The running identification answers this request as well.
  if (pC->ucSearching)
    return;
  qint64 tIdentified = 0;
  {
    QMutexLocker clLock(&pC->mtxQueue);
    tIdentified = pC->sIdentity.tIdentified;
  }
  const qint64 tNow = SystemClock::Steady_Ms();
  // Needs an earlier success as well: a ready channel alone does not mean that the receiver has
  // been identified.
  if (tIdentified > 0 && Raw_Channel_Ready(Channel_Sync))
  {
    // A live connection counts as a fresh identification.
    tIdentified = tNow;
    QMutexLocker clLock(&pC->mtxQueue);
    pC->sIdentity.tIdentified = tNow;
  }
  // An identification ends by closing the connection, which a job in progress
  // needs: the receiver is reported as it is known.
  if (Raw_Job_Current() || (tIdentified > 0 && tNow - tIdentified < kIdentificationValidMs))
  {
    // No query is sent on this path, yet the signal is still emitted, so the requester gets its
    // answer. An identification 599999 ms old is reused; at 600000 ms a new one is made.
    pC->lSearchStep = 0;
    emit Signal_SearchEnd(pC->clstrAddress);
    return;
  }

  {
    QMutexLocker clLock(&pC->mtxQueue);
    // Cleared while the search runs, so that Get_Identity does not hand out the previous result as
    // the new one. Results are collected in sSearch, which only this thread uses and which needs
    // no lock.
    pC->sIdentity = StructSdrIdentity();
  }
  pC->sSearch = StructSdrIdentity();
  pC->ucSearching = 1;
  pC->lSearchStep = 0;
  switch (Raw_Open_Channels())
  {
  case 1:
    Raw_Send_Next();
    break;
  case 255:
    Raw_End_Search(false);
    break;
  default:
    break; // the first query goes out when the channels are ready
  }
}

void QSdrThread::Raw_Event_WatchDog()
{
  StructSdrContext *pC = m_pContext;
  const qint64 tNow = SystemClock::Steady_Ms();
  // A deadline is judged on what has arrived, not on what this thread has got
  // round to: on a busy machine the answer can wait in the socket past the
  // deadline, and this event comes before those of the channels.
  const auto fnChannelLate = [this, tNow](uint8_t ucChannel)
  {
    // An idle channel or a deadline of 0 is never late.
    const StructHiSlipChannel &sChannel = Raw_Channel(ucChannel);
    return sChannel.eHiSLIPState != HiSLIP_Idle && sChannel.tDeadline != 0 && tNow >= sChannel.tDeadline;
  };
  const auto fnReplyLate = [this, pC, tNow] {
    return Raw_Channel_Ready(Channel_Sync) && pC->sSession.tReplyDeadline != 0 && tNow >= pC->sSession.tReplyDeadline;
  };
  for (uint8_t ucChannel = Channel_Sync; ucChannel <= Channel_Data; ++ucChannel)
  {
    if (!fnChannelLate(ucChannel))
      continue;
    // Reads what is waiting and then asks again: if an answer was there, its handling may have
    // moved the deadline or the state, and only a channel that is still late times out.
    Raw_Event_Channel(ucChannel, SdrCommand_ReadMore);
    if (fnChannelLate(ucChannel))
      Raw_HiSLIP_TimeOut(ucChannel);
  }
  if (fnReplyLate())
  {
    Raw_Event_Channel(Channel_Sync, SdrCommand_ReadMore);
    if (fnReplyLate())
      Raw_Reply_TimeOut();
  }

  if (Raw_Job_Current())
  {
    const auto fnDataLate = [this, pC, tNow]
    {
      qint64 tLastData = 0;
      {
        // The time is written by whichever thread reads the stream, hence the mutex.
        QMutexLocker clLock(&pC->mtxSamples);
        tLastData = pC->tLastData;
      }
      // While a step is programmed the receiver was told to stop its stream
      // and the stream is restarted at the sequence's end (which counts as
      // data): the silence is ours, bounded by the reply deadlines.
      return Raw_Channel_Ready(Channel_Data) && pC->sApplied.iStreaming == 1 && pC->sProgram.iSequence == 0 &&
             SdrDataLost(tLastData, tNow);
    };
    bool bLost = fnDataLate();
    if (bLost)
    {
      Raw_Event_Channel(Channel_Data, SdrCommand_ReadMore);
      // Handling the waiting bytes can itself end the job, and then there is no loss left to
      // report.
      bLost = Raw_Job_Current() && fnDataLate();
    }
    // Read apart, the stream's packets wait in the socket while its reading
    // thread gets no processor time: they have arrived, the receiver is not
    // lost.
    if (bLost && Raw_Channel(Channel_Data).bDrained && Raw_Channel(Channel_Data).pSocket->bytesAvailable() > 0)
      bLost = false;
    if (bLost)
    {
      qint64 tLastData = 0;
      {
        QMutexLocker clLock(&pC->mtxSamples);
        tLastData = pC->tLastData;
      }
      const StructHiSlipChannel &sData = Raw_Channel(Channel_Data);
      const CSdrPacketPump::StructReadState sRead = m_pPump ? m_pPump->Read_State() : CSdrPacketPump::StructReadState();
      qWarning("thinkRF %s: no sample data for %lld ms; the stream's reader last took bytes %lld ms ago, %llu bytes "
               "of its last read not yet framed, %lld bytes waiting in the socket",
               qPrintable(pC->clstrAddress), static_cast<long long>(tNow - tLastData),
               static_cast<long long>(sRead.tLastTaken ? SystemClock::Steady_Ms() - sRead.tLastTaken : -1),
               static_cast<unsigned long long>(sRead.ullTaken - sRead.ullFramed),
               static_cast<long long>(sData.pSocket ? sData.pSocket->bytesAvailable() : -1));
      // Queued jobs get the code alone, the current one also the text. A job that was already
      // asked to stop gets nothing.
      Raw_End_Jobs(true, ZynDriver_UnknownDriverHandle, "thinkRF: SDR lost");
      Raw_Abort(Abort_NoResponse);
      emit Signal_SdrLost(pC->clstrAddress);
    }
    else
    {
      Raw_Report_Losses(tNow, true);
    }
    // Programming in progress is bounded by its reply deadlines.
    return;
  }
  // No job: a connection left open (streaming or not) is closed after a while.
  if (pC->ucSearching || Raw_Channel(Channel_Sync).eHiSLIPState == HiSLIP_Idle)
    return;
  // The idle time normally begins in Raw_End_CurrentJob; this covers a connection that has had no
  // job yet. Idle since 10000, a tick at 12000 still keeps the connection, and one at 13000 closes
  // it.
  if (pC->tIdleSince == 0)
    pC->tIdleSince = tNow;
  else if (tNow - pC->tIdleSince > kIdleCloseMs)
    Raw_Abort(Abort_Quiet);
}

void QSdrThread::Raw_Report_Losses(qint64, bool) {}

void QSdrThread::Raw_Send_Event(const StructSdrJob &sJob, int iCode, const char *pszText)
{
  // Must be called without mtxQueue: the callback may call Add_Job or Stop_Job, which lock it.
  DriverServices::SendEvent(sJob.sCfg, sJob.lHandle, iCode, pszText, m_pContext->sEvent);
}

void QSdrThread::Raw_End_CurrentJob(bool bClear)
{
  StructSdrContext *pC = m_pContext;
  if (bClear)
  {
    pC->sCurrentJob = StructSdrJob{};
    Raw_Clear_Measurement();
  }
  // Starts the idle time after which the watchdog closes the connection, so a job that follows
  // soon can still use it.
  pC->tIdleSince = SystemClock::Steady_Ms();
}

void QSdrThread::Raw_End_Jobs(bool bNotifyJobs, int iCode, const char *pszText)
{
  StructSdrContext *pC = m_pContext;
  if (bNotifyJobs)
  {
    bool bCurrentStopped = false;
    {
      QMutexLocker clLock(&pC->mtxQueue);
      // Jobs the caller has already stopped (handle 0: all) end without a word.
      const QList<int32_t> lstStopped = pC->lstStopHandles;
      const bool bAllStopped = lstStopped.contains(0);
      // With stop requests for 7 and jobs 5, 7 and 9 queued, 7 disappears silently while 5 and 9
      // get the event below.
      pC->lstJobs.removeIf([&lstStopped, bAllStopped](const StructSdrJob &sJob)
                           { return bAllStopped || lstStopped.contains(sJob.lHandle); });
      bCurrentStopped = bAllStopped || lstStopped.contains(pC->sCurrentJob.lHandle);
      for (int i = 0; i < kJobsNotifiedAtMost && !pC->lstJobs.isEmpty(); ++i)
      {
        // Copied out of the list before unlocking, as the list may change during the callback. The
        // queue is looked at afresh after each relock.
        const StructSdrJob sJob = pC->lstJobs.takeFirst();
        clLock.unlock();
        Raw_Send_Event(sJob, iCode, nullptr);
        clLock.relock();
      }
    }
    if (Raw_Job_Current() && !bCurrentStopped)
    {
      const StructSdrJob sJob = pC->sCurrentJob;
      Raw_Send_Event(sJob, iCode, pszText);
    }
  }
  Raw_End_CurrentJob(true);
  QMutexLocker clLock(&pC->mtxQueue);
  // Drops what the loop above did not reach, which is the whole queue when nobody is to be
  // notified.
  pC->lstJobs.clear();
  pC->lstStopHandles.clear();
}

void QSdrThread::Raw_Reset_Context(bool bNotifyJobs)
{
  StructSdrContext *pC = m_pContext;
  // Called by Stop once the device thread has ended, so the fields that belong to that thread are
  // reset here without locks. Those shared under a mutex still take it.
  pC->evtThread.ResetEvents();
  pC->evtAck.ResetEvents();
  {
    QMutexLocker clLock(&pC->mtxQueue);
    pC->sIdentity = StructSdrIdentity();
  }
  pC->sSearch = StructSdrIdentity();
  pC->ucSearching = 0;
  pC->lSearchStep = 0;
  pC->sApplied = StructSdrApplied();
  pC->uiStreamStartId = 0;
  pC->sProgram = StructScpiProgram();
  Raw_End_Jobs(bNotifyJobs, ZynDriver_RecordFailed, nullptr);
  {
    // The block releases mtxQueue before mtxSamples is taken further down; the two are never held
    // together.
    QMutexLocker clLock(&pC->mtxQueue);
    pC->sDevice = StructZynSdrDevice{};
    pC->lstCommands.clear();
  }
  for (uint8_t ucChannel = Channel_Sync; ucChannel <= Channel_Data; ++ucChannel)
    Raw_Channel_Reset(ucChannel);
  pC->sSession = StructHiSlipSession();
  Raw_Forget_Stream();
  // Raw_Reset_Samples expects this mutex to be held by its caller.
  QMutexLocker clLock(&pC->mtxSamples);
  Raw_Reset_Samples();
  pC->tLastData = 0;
  pC->tIdleSince = 0;
}

// --- the measurement side until the data path is wired in ---

bool QSdrThread::Check_RecordCfg(const StructZynRecordCfg *pCfg, const StructZynSdrDevice *pDevice,
                                 const char **ppszMessage)
{
  const char *pszMessage = nullptr;
  if (!pCfg || !pDevice || pCfg->iRecordType != 2)
    pszMessage = "thinkRF: Record type not supported";
  else if (!pCfg->pfnResult || !pCfg->pfnEvent)
    pszMessage = "thinkRF: No result/event return callback function";
  // The caller's text is written only on failure; after a success it keeps its earlier value.
  if (pszMessage && ppszMessage)
    *ppszMessage = pszMessage;
  return pszMessage == nullptr;
}

bool QSdrThread::Raw_Prepare_Measurement(const char **ppszMessage)
{
  // Without an override each job is refused here, and Raw_Event_JobStart passes this text on in
  // the failure event.
  if (ppszMessage)
    *ppszMessage = "thinkRF: Unsupported job type";
  return false;
}

bool QSdrThread::Raw_Parse_Vrt(const char *pPacket, uint32_t uiLength, uint32_t uiStreamId)
{
  // The packet handler only returns a verdict, since it may run on a socket thread. Acting on it,
  // by a reconnect or an abort, is left to the device thread, which runs this method. After false
  // the caller must not go on with the channel's old receive data.
  switch (Raw_Take_Packet(pPacket, uiLength, uiStreamId))
  {
  case CSdrPacketPump::Stop_Reconnect:
    Raw_Channel_Reconnect(Channel_Data);
    return false;
  case CSdrPacketPump::Stop_Incompatible:
    Raw_Abort(Abort_Incompatible);
    return false;
  default:
    return true;
  }
}

bool QSdrThread::Raw_Reads_Apart() const
{
  return false;
}

CSdrPacketPump::EnumStop QSdrThread::Raw_Take_Packet(const char *, uint32_t, uint32_t uiStreamId)
{
  // Only this stream counts as a sign of life: a receiver that sends other packets but no samples
  // is still found lost by the watchdog.
  if (uiStreamId == Vrt::Stream_IfData)
  {
    QMutexLocker clLock(&m_pContext->mtxSamples);
    m_pContext->tLastData = SystemClock::Steady_Ms();
  }
  return CSdrPacketPump::Stop_None;
}

// This class keeps no samples or spectra, so these hooks are empty; the loop, the reset and the
// end of a job can call them without asking whether a measurement exists.
void QSdrThread::Raw_Event_Data() {}

void QSdrThread::Raw_Reset_Samples() {}

void QSdrThread::Raw_Forget_Stream() {}

void QSdrThread::Raw_Clear_Measurement() {}
