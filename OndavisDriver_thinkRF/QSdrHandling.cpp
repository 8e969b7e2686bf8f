// The ThinkRF driver's handling thread (see QSdrHandling.h).
#include "QSdrHandling.h"

#include "DriverServices.h"
#include "SdrCapabilities.h"
#include "SystemClock.h"

#include <QMutexLocker>
#include <algorithm>
#include <cstring>

namespace
{
// Least time a receiver added during a running search gets to answer; Raw_Event_Device moves the
// search deadline out by this much if needed.
constexpr int kLateAnswerMs = 5000;
// Bounds each wait of a caller for this thread's acknowledgement, so a stuck handling thread
// cannot block it for good.
constexpr int kAckWaitMs = 5000;
constexpr int kWatchDogMs = 1000;

// Links the published receivers in aList; the head, null for none. Called
// under mtxData.
StructZynSdrDevice *Link_Published(const StructSdrHandlingData &d,
                                   std::array<StructZynSdrDevice, SdrSlotCount> &aList)
{
  StructZynSdrDevice *pFirst = nullptr;
  StructZynSdrDevice *pLast = nullptr;
  for (size_t i = 0; i < aList.size(); ++i)
  {
    if (!d.abPublished[i])
      continue;
    // The copy may carry an old link, so pNext is cleared before linking; the last entry then
    // always ends the list. The order is that of the slots.
    aList[i] = d.aPublished[i];
    aList[i].pNext = nullptr;
    if (pLast)
      pLast->pNext = &aList[i];
    else
      pFirst = &aList[i];
    pLast = &aList[i];
  }
  return pFirst;
}
} // namespace

QSdrHandling::QSdrHandling()
{
  // Made once for the object's life, while Start makes the start and timeout connections anew.
  // Queued, so the timer is stopped in the thread it belongs to.
  connect(this, &QSdrHandling::Signal_WatchDog_Stop, &m_clWatchDog, &QTimer::stop, Qt::QueuedConnection);
}

QSdrHandling::~QSdrHandling()
{
  Stop();
}

bool QSdrHandling::Raw_Signal(int iEvent)
{
  return m_pData && m_pData->evtWork.SetEvent(m_pData->aiEvent[iEvent]);
}

bool QSdrHandling::Raw_Search_Running() const
{
  // The deadline doubles as the running flag: SdrSearchNone, the largest qint64, means no search.
  return m_pData->tSearchEnd != SdrSearchNone;
}

bool QSdrHandling::Start()
{
  Stop();
  m_pData = std::make_unique<StructSdrHandlingData>(this);
  StructSdrHandlingData &d = *m_pData;
  bool bEvents = true;
  for (int i = 0; i < HandlingEvent_Count; ++i)
  {
    // All events but Stop reset themselves when a wait takes them. The id must equal the enum
    // value, because run() switches on the index that Wait returns; any other numbering makes
    // Start fail.
    d.aiEvent[i] = d.evtWork.CreateEvent(i != HandlingEvent_Stop);
    bEvents = bEvents && d.aiEvent[i] == i;
  }
  d.aiAck[HandlingAck_Exit] = d.evtAck.CreateEvent(false);
  d.aiAck[HandlingAck_SearchStop] = d.evtAck.CreateEvent(true);
  bEvents = bEvents && d.aiAck[HandlingAck_Exit] == HandlingAck_Exit &&
            d.aiAck[HandlingAck_SearchStop] == HandlingAck_SearchStop;
  // Every slot gets its thread object here, so later code uses pThread without a null check. The
  // threads themselves are started only when a receiver is probed.
  for (StructSdrSlot &sSlot : d.aSlots)
    sSlot.pThread = std::make_unique<QSdrMeasThread>();
  if (!bEvents)
  {
    Stop();
    return false;
  }
  // The slot only raises an event; the deadline check itself runs on the handling thread, which
  // owns the slots.
  m_clTimeoutConnection = connect(&m_clWatchDog, &QTimer::timeout, this, &QSdrHandling::Slot_Raw_ThreadWatchDog,
                                  Qt::QueuedConnection);
  m_clStartConnection = connect(this, &QSdrHandling::Signal_WatchDog_Start, &m_clWatchDog,
                                qOverload<>(&QTimer::start), Qt::QueuedConnection);
  QThread::start(QThread::NormalPriority);
  m_clWatchDog.setInterval(kWatchDogMs);
  m_clWatchDog.setSingleShot(false);
  if (!m_clStartConnection || !isRunning())
  {
    Stop();
    return false;
  }
  // Queued as well: the timer begins to tick only once its thread's event loop handles this
  // signal.
  emit Signal_WatchDog_Start();
  return true;
}

void QSdrHandling::Stop()
{
  if (!m_pData)
    return;
  StructSdrHandlingData &d = *m_pData;
  // Only a running thread can acknowledge a search stop. The timer connections go first, so that
  // no new tick is passed on during the shutdown.
  if (isRunning())
  {
    disconnect(m_clTimeoutConnection);
    disconnect(m_clStartConnection);
    emit Signal_WatchDog_Stop();
    StopSearching();
  }
  if (d.aiEvent[HandlingEvent_Stop] >= 0)
  {
    // A search stop that timed out may still be acknowledged late. Cleared here, that
    // acknowledgement is less likely to end the wait below in place of the exit one.
    d.evtAck.ResetEvent(d.aiAck[HandlingAck_SearchStop]);
    d.evtWork.SetEvent(d.aiEvent[HandlingEvent_Stop]);
    // Without an exit event the thread's state is polled instead: 50 steps of 100 ms, the same 5 s
    // as kAckWaitMs.
    if (d.aiAck[HandlingAck_Exit] < 0)
    {
      for (int i = 0; i < 50 && isRunning(); ++i)
        QThread::msleep(100);
    }
    else if (isRunning())
    {
      d.evtAck.Wait(kAckWaitMs);
    }
  }
  // Comes before the events are closed and the slots torn down, since run() works on both.
  DriverServices::FinishThread(*this);
  for (StructSdrSlot &sSlot : d.aSlots)
  {
    if (sSlot.pThread)
    {
      // Disconnected before the device threads are stopped below, so that their last signals are
      // no longer passed to this object.
      disconnect(sSlot.pThread.get(), &QSdrThread::Signal_SdrLost, this, &QSdrHandling::Slot_SdrLost);
      disconnect(sSlot.pThread.get(), &QSdrThread::Signal_SearchEnd, this, &QSdrHandling::Slot_SearchEnd);
    }
  }
  d.evtWork.CloseAllEvents();
  d.evtAck.CloseAllEvents();
  d.aiEvent.fill(-1);
  d.aiAck.fill(-1);
  d.tSearchEnd = SdrSearchNone;
  for (StructSdrSlot &sSlot : d.aSlots)
  {
    if (sSlot.pThread)
      sSlot.pThread->Stop(false);
    sSlot.pThread.reset();
  }
  // From here on Running() is false and the queue methods refuse. Device lists handed out earlier
  // lie in this data and end with it.
  m_pData.reset();
}

// Raises the event and waits until Raw_Event_SearchStop acknowledges it. It must not be called
// from the search callback: that runs on the handling thread, which would wait the full 5 s for
// itself.
void QSdrHandling::StopSearching()
{
  if (!m_pData)
    return;
  StructSdrHandlingData &d = *m_pData;
  // Drops an acknowledgement left by an earlier call that timed out; otherwise this call would
  // return before its own stop was done.
  d.evtAck.ResetEvent(d.aiAck[HandlingAck_SearchStop]);
  if (d.evtWork.SetEvent(d.aiEvent[HandlingEvent_SearchStop]))
    d.evtAck.Wait(kAckWaitMs);
}

bool QSdrHandling::Queue_SearchRequest(const StructZynSearchRequest &sRequest, int lSearchNr)
{
  if (!m_pData)
    return false;
  {
    QMutexLocker clLock(&m_pData->mtxData);
    for (const StructSdrSearchItem &sItem : m_pData->lstSearch)
    {
      const StructZynSearchRequest &s = sItem.sRequest;
      // A request equal to a waiting one counts as queued, and its search number is not used. The
      // running search has left the list, so the same request made during it is queued for another
      // round. The text comparison stays within the field.
      if (s.iVersion == sRequest.iVersion && s.pUserData == sRequest.pUserData &&
          s.pfnCallback == sRequest.pfnCallback && std::strncmp(s.szText, sRequest.szText, sizeof(s.szText)) == 0)
        return true;
    }
    StructSdrSearchItem sItem{};
    sItem.sRequest = sRequest;
    sItem.lSearchNr = lSearchNr;
    m_pData->lstSearch.append(sItem);
  }
  // Raised after the lock is released, so the woken thread does not at once block on mtxData.
  return Raw_Signal(HandlingEvent_Search);
}

bool QSdrHandling::Queue_DeviceRequest(const QString &clstrAddress, uchar ucValue, bool bAdd, bool *pbNoSlot)
{
  if (pbNoSlot)
    *pbNoSlot = false;
  if (!m_pData)
    return false;
  {
    QMutexLocker clLock(&m_pData->mtxData);
    QStringList &lstAdmitted = m_pData->lstAdmitted;
    // A delete frees its place at once. Requests are carried out in order, so with 16 receivers a
    // delete followed by an add of a new address is admitted and finds the slot free.
    if (!bAdd)
      lstAdmitted.removeAll(clstrAddress);
    else if (!lstAdmitted.contains(clstrAddress))
    {
      // Decided here, in the caller's order: taking a slot over from a
      // receiver added earlier would leave that one never asked.
      if (lstAdmitted.size() >= SdrSlotCount)
      {
        // With 16 addresses admitted, a new 17th is refused here, while adding one of the 16 again
        // is still queued.
        if (pbNoSlot)
          *pbNoSlot = true;
        return false;
      }
      lstAdmitted.append(clstrAddress);
    }
    m_pData->lstDevices.append(StructSdrDeviceRequest{clstrAddress, ucValue, uchar(bAdd ? 1 : 0)});
  }
  return Raw_Signal(HandlingEvent_Device);
}

// True means only that the job is queued. A later rejection by the handling thread reaches the
// caller as a record event.
bool QSdrHandling::Queue_StartRecord(const StructZynRecordCfg &sCfg, int lHandle)
{
  if (!m_pData)
    return false;
  {
    QMutexLocker clLock(&m_pData->mtxData);
    StructSdrJob sJob{};
    sJob.sCfg = sCfg;
    sJob.lHandle = lHandle;
    m_pData->lstJobs.append(sJob);
  }
  return Raw_Signal(HandlingEvent_JobStart);
}

// A job still waiting is taken out here and never reaches a device thread; any other handle is
// queued once for Raw_Event_Job_Stop. Handle 0 skips the search of the waiting jobs.
void QSdrHandling::Queue_StopRecord(int lHandle)
{
  if (!m_pData)
    return;
  {
    QMutexLocker clLock(&m_pData->mtxData);
    bool bRemoved = false;
    if (lHandle != 0)
    {
      for (qsizetype i = 0; i < m_pData->lstJobs.size() && !bRemoved; ++i)
      {
        if (m_pData->lstJobs[i].lHandle == lHandle)
        {
          m_pData->lstJobs.removeAt(i);
          bRemoved = true;
        }
      }
    }
    // Widened through 32 unsigned bits, so a negative handle is not sign-extended: -1 becomes
    // 4294967295. Raw_Event_Job_Stop compares in the same form.
    const quint64 ullHandle = quint64(uint32_t(lHandle));
    if (!bRemoved && !m_pData->lstStop.contains(ullHandle))
      m_pData->lstStop.append(ullHandle);
  }
  Raw_Signal(HandlingEvent_JobStop);
}

// Works from the published copy, not from the slots, so it may be called while the handling thread
// changes them. Null also when no receiver is registered.
const StructZynSdrDevice *QSdrHandling::Get_DeviceList()
{
  if (!m_pData)
    return nullptr;
  QMutexLocker clLock(&m_pData->mtxData);
  Raw_Build_DeviceList();
  return m_pData->pDeviceList;
}

void QSdrHandling::Slot_SdrLost(QString clstrIpAddress)
{
  Q_UNUSED(clstrIpAddress);
  // Only wakes the handling thread to look at its queue; without a waiting search request no
  // receiver is probed.
  Raw_Signal(HandlingEvent_Search);
}

void QSdrHandling::Slot_SearchEnd(QString clstrIpAddress)
{
  // The signal is queued and may arrive after Stop has released the data.
  if (m_pData)
    Raw_Add_SearchEnd(clstrIpAddress);
}

void QSdrHandling::Slot_Raw_ThreadWatchDog()
{
  if (m_pData && isRunning())
    Raw_Signal(HandlingEvent_WatchDog);
}

// Called from the signal's slot and from the handling thread itself, hence the lock. An address is
// held once, however often its end is reported before it is handled.
void QSdrHandling::Raw_Add_SearchEnd(const QString &clstrAddress)
{
  {
    QMutexLocker clLock(&m_pData->mtxData);
    if (!m_pData->lstSearchEnd.contains(clstrAddress))
      m_pData->lstSearchEnd.append(clstrAddress);
  }
  Raw_Signal(HandlingEvent_SearchEnd);
}

void QSdrHandling::run()
{
  StructSdrHandlingData *pD = m_pData.get();
  if (!pD)
    return;
  while (true)
  {
    // The returned index is the event. Several requests may be covered by one raised event, so the
    // handlers take one entry each and raise the event again while their list is not empty.
    const int iEvent = pD->evtWork.Wait(-1);
    if (iEvent == HandlingEvent_Stop || iEvent == QWaitForMultipleObjects::Wait_Failed ||
        iEvent == QWaitForMultipleObjects::Wait_Aborted)
      break;
    switch (iEvent)
    {
    case HandlingEvent_Search:
      Raw_Event_Search();
      break;
    case HandlingEvent_SearchEnd:
      Raw_Event_SearchEnd();
      break;
    case HandlingEvent_SearchStop:
      Raw_Event_SearchStop();
      break;
    case HandlingEvent_JobStart:
      Raw_Event_Job_Start();
      break;
    case HandlingEvent_JobStop:
      Raw_Event_Job_Stop();
      break;
    case HandlingEvent_Device:
      Raw_Event_Device();
      break;
    case HandlingEvent_WatchDog:
      Raw_Event_WatchDog();
      break;
    default:
      break;
    }
    // Done after every event, so handlers that return early need not publish their slot changes
    // themselves.
    Raw_Publish_Slots();
  }
  // The last use of the shared data in this thread, as Stop waits for this before it goes on to
  // close the events.
  if (pD->aiAck[HandlingAck_Exit] >= 0)
    pD->evtAck.SetEvent(pD->aiAck[HandlingAck_Exit]);
  QThread::exit(0);
}

StructSdrSlot *QSdrHandling::Find_Slot(const QString &clstrAddress, bool bCreate)
{
  StructSdrHandlingData &d = *m_pData;
  for (StructSdrSlot &sSlot : d.aSlots)
    if ((sSlot.ucFlags & SlotFlag_Registered) && sSlot.clstrAddress == clstrAddress)
      return &sSlot;
  if (!bCreate)
    return nullptr;
  // A free slot only: the receivers that hold one keep it (the queue admits
  // no more receivers than there are slots).
  int iIndex = -1;
  for (int i = 0; i < SdrSlotCount && iIndex < 0; ++i)
    if (!(d.aSlots[i].ucFlags & SlotFlag_Registered))
      iIndex = i;
  if (iIndex < 0)
    return nullptr;
  StructSdrSlot &sSlot = d.aSlots[iIndex];
  // Connected once per thread object, which outlives the receivers using the slot. A second
  // connection would deliver each signal twice.
  if (!sSlot.bConnected)
  {
    const bool bLost = bool(connect(sSlot.pThread.get(), &QSdrThread::Signal_SdrLost, this,
                                    &QSdrHandling::Slot_SdrLost, Qt::QueuedConnection));
    const bool bEnd = bool(connect(sSlot.pThread.get(), &QSdrThread::Signal_SearchEnd, this,
                                   &QSdrHandling::Slot_SearchEnd, Qt::QueuedConnection));
    if (!bLost || !bEnd)
    {
      Raw_Reset_Slot(sSlot, true);
      return nullptr;
    }
    sSlot.bConnected = true;
  }
  const int32_t iOldId = sSlot.sDescriptor.iDeviceId;
  sSlot.pThread->Stop(true);
  sSlot.ucFlags = SlotFlag_Registered;
  std::memset(&sSlot.sDescriptor, 0, sizeof(sSlot.sDescriptor));
  sSlot.clstrAddress = clstrAddress;
  sSlot.sDescriptor.iDeviceKind = 6;
  // The id carries the slot: (id - 1) % 16 is its index, which Raw_Event_Job_Start relies on.
  // Index 2 gives id 3; 16 more gives 19, which still leads to index 2.
  sSlot.sDescriptor.iDeviceId = iOldId > 0 ? iOldId + SdrSlotCount : iIndex + 1;
  const QByteArray clText = QStringLiteral("ThinkRF: %1").arg(clstrAddress).toUtf8();
  // Longer text is cut to leave the last byte, which the memset above has made zero, as the
  // terminator.
  const size_t ulLength = std::min<size_t>(size_t(clText.size()), sizeof(sSlot.sDescriptor.szAddress) - 1);
  std::memcpy(sSlot.sDescriptor.szAddress, clText.constData(), ulLength);
  sSlot.sDescriptor.ucAddressKey = 1;
  return &sSlot;
}

// The thread object and its connections stay, so the slot can take another receiver without
// connecting again.
void QSdrHandling::Raw_Reset_Slot(StructSdrSlot &sSlot, bool bNotifyJobs)
{
  sSlot.pThread->Stop(bNotifyJobs);
  sSlot.ucFlags = 0;
  std::memset(&sSlot.sDescriptor, 0, sizeof(sSlot.sDescriptor));
  sSlot.clstrAddress.clear();
}

void QSdrHandling::Raw_Build_DeviceList()
{
  StructSdrHandlingData &d = *m_pData;
  // The caller holds mtxData, which guards the published copy.
  d.pDeviceList = Link_Published(d, d.aDeviceList);
}

// Handling thread only: it alone changes the slots.
void QSdrHandling::Raw_Publish_Slots()
{
  StructSdrHandlingData &d = *m_pData;
  QMutexLocker clLock(&d.mtxData);
  for (size_t i = 0; i < d.aSlots.size(); ++i)
  {
    // An unregistered slot keeps its old descriptor in the copy; the flag alone keeps it out of
    // the lists.
    d.abPublished[i] = (d.aSlots[i].ucFlags & SlotFlag_Registered) != 0;
    if (d.abPublished[i])
      d.aPublished[i] = d.aSlots[i].sDescriptor;
  }
}

// Called with mtxData held. The slots stay registered, so a later probe can start their threads
// again.
void QSdrHandling::Raw_Stop_Listed()
{
  for (StructSdrSlot *pSlot : std::as_const(m_pData->lstSlotsToStop))
    pSlot->pThread->Stop(true);
  m_pData->lstSlotsToStop.clear();
}

void QSdrHandling::Raw_Finish_Search()
{
  StructSdrHandlingData &d = *m_pData;
  const StructZynSdrDevice *pFirst = nullptr;
  StructSdrSearchItem sActive{};
  // The callback's list is built from the published copy, which must first take in what the
  // current event changed; run() would publish only afterwards.
  Raw_Publish_Slots();
  {
    QMutexLocker clLock(&d.mtxData);
    pFirst = Link_Published(d, d.aSearchList);
    sActive = d.sActive;
  }
  // Called without the lock: the callback may queue requests or fetch the device list, which lock
  // mtxData and would otherwise deadlock. After a search stop, or for a probe outside a search,
  // there is no callback to call.
  if (sActive.sRequest.pfnCallback)
    sActive.sRequest.pfnCallback(sActive.sRequest.pUserData, pFirst);
  QMutexLocker clLock(&d.mtxData);
  d.sActive = StructSdrSearchItem{};
  Raw_Stop_Listed();
}

// True means the probe is queued, not that the receiver answered; the outcome is handled in
// Raw_Event_SearchEnd. The probe is an empty job with the search number as its handle.
bool QSdrHandling::Raw_Identify(StructSdrSlot &sSlot, int lSearchNr)
{
  if (!sSlot.pThread->isRunning() || !sSlot.pThread->Context())
  {
    if (!sSlot.pThread->Start(sSlot.clstrAddress))
    {
      sSlot.ucFlags &= uchar(~SlotFlag_Identified);
      return false;
    }
  }
  StructSdrJob sRequest{};
  {
    QMutexLocker clLock(&m_pData->mtxData);
    m_pData->sCurrentJob = StructSdrJob{};
    sRequest = m_pData->sCurrentJob;
  }
  sSlot.pThread->lSearchNr = lSearchNr;
  if (sSlot.pThread->Add_Job(&sRequest.sCfg, lSearchNr))
    return true;
  sSlot.pThread->Stop(false);
  sSlot.ucFlags &= uchar(~SlotFlag_Identified);
  return false;
}

void QSdrHandling::Raw_Event_Search()
{
  StructSdrHandlingData &d = *m_pData;
  // The request stays in its list; the end of the running search raises this event again.
  if (Raw_Search_Running())
    return;
  // Receivers added before the search was asked for take part in it, although
  // the search event wakes this thread first.
  while (true)
  {
    {
      // Each pass carries out one device request. The lock is released in between because
      // Raw_Event_Device takes it itself.
      QMutexLocker clLock(&d.mtxData);
      if (d.lstSearch.isEmpty() || d.lstDevices.isEmpty())
        break;
    }
    Raw_Event_Device();
  }
  bool bTaken = false;
  {
    QMutexLocker clLock(&d.mtxData);
    if (!d.lstSearch.isEmpty())
    {
      d.sActive = d.lstSearch.takeFirst();
      bTaken = true;
    }
    // Entries left from earlier would stop threads that this search is about to probe.
    d.lstSlotsToStop.clear();
  }
  bool bPending = false;
  if (bTaken)
  {
    for (StructSdrSlot &sSlot : d.aSlots)
    {
      if (!(sSlot.ucFlags & SlotFlag_Registered))
        continue;
      // A receiver whose probe cannot be queued is not waited for, so it does not hold the search
      // open.
      if (Raw_Identify(sSlot, d.sActive.lSearchNr))
      {
        sSlot.ucFlags |= SlotFlag_SearchPending;
        bPending = true;
      }
    }
  }
  d.tSearchEnd = bPending ? SystemClock::Steady_Ms() + kSearchTimeOutMs : SdrSearchNone;
  // With nothing to wait for, the search ends at once, and its callback gets the registered
  // receivers, or null if there are none.
  if (!Raw_Search_Running() && bTaken)
  {
    Raw_Finish_Search();
    QMutexLocker clLock(&d.mtxData);
    if (!d.lstSearch.isEmpty())
      Raw_Signal(HandlingEvent_Search);
  }
}

void QSdrHandling::Raw_Event_SearchEnd()
{
  StructSdrHandlingData &d = *m_pData;
  QString clstrAddress;
  bool bHad = false;
  {
    QMutexLocker clLock(&d.mtxData);
    if (!d.lstSearchEnd.isEmpty())
    {
      clstrAddress = d.lstSearchEnd.takeFirst();
      bHad = true;
    }
  }
  if (bHad)
  {
    // The receiver may be gone: deleting one under search reports its end too, so that the check
    // further down still runs.
    if (StructSdrSlot *pSlot = Find_Slot(clstrAddress, false))
    {
      pSlot->ucFlags &= uchar(~SlotFlag_SearchPending);
      StructSdrIdentity sIdentity;
      const bool bHaveIdentity = pSlot->pThread->Get_Identity(sIdentity);
      const bool bWasIdentified = pSlot->ucFlags & SlotFlag_Identified;
      if (CSdrCapabilities::Raw_Update_Descriptor(bHaveIdentity ? &sIdentity : nullptr, bWasIdentified,
                                                  pSlot->sDescriptor) &&
          pSlot->pThread->Set_Device(pSlot->sDescriptor))
      {
        pSlot->ucFlags |= SlotFlag_Identified;
      }
      else
      {
        // The device thread is stopped; the next probe starts it afresh, so
        // one failed identification does not shut the receiver out.
        pSlot->ucFlags &= uchar(~SlotFlag_Identified);
        QMutexLocker clLock(&d.mtxData);
        if (!d.lstSlotsToStop.contains(pSlot))
          d.lstSlotsToStop.append(pSlot);
      }
    }
  }
  bool bMore = false;
  {
    QMutexLocker clLock(&d.mtxData);
    bMore = !d.lstSearchEnd.isEmpty();
  }
  // The end check is left to the event that takes the last address.
  if (bMore)
  {
    Raw_Signal(HandlingEvent_SearchEnd);
    return;
  }
  // One receiver still pending keeps the search open.
  for (const StructSdrSlot &sSlot : d.aSlots)
    if ((sSlot.ucFlags & SlotFlag_Registered) && (sSlot.ucFlags & SlotFlag_SearchPending))
      return;
  // Also reached when a receiver was identified outside a search. The active request is then
  // empty, so finishing only publishes the slots and stops the listed threads.
  d.tSearchEnd = SdrSearchNone;
  Raw_Finish_Search();
  QMutexLocker clLock(&d.mtxData);
  if (!d.lstSearch.isEmpty())
    Raw_Signal(HandlingEvent_Search);
}

void QSdrHandling::Raw_Event_SearchStop()
{
  StructSdrHandlingData &d = *m_pData;
  {
    QMutexLocker clLock(&d.mtxData);
    d.lstSearch.clear();
    d.lstSearchEnd.clear();
    // Without an active request no callback is made for the dropped search.
    d.sActive = StructSdrSearchItem{};
    if (Raw_Search_Running())
    {
      for (StructSdrSlot &sSlot : d.aSlots)
      {
        // Receivers that have already answered keep their threads; those still being probed are
        // stopped.
        if ((sSlot.ucFlags & SlotFlag_Registered) && (sSlot.ucFlags & SlotFlag_SearchPending))
        {
          sSlot.ucFlags &= uchar(~SlotFlag_SearchPending);
          if (!d.lstSlotsToStop.contains(&sSlot))
            d.lstSlotsToStop.append(&sSlot);
        }
      }
      d.tSearchEnd = SdrSearchNone;
    }
    Raw_Stop_Listed();
  }
  // Sent also when no search was running, since StopSearching waits for it either way.
  d.evtAck.SetEvent(d.aiAck[HandlingAck_SearchStop]);
}

void QSdrHandling::Raw_Send_Event(const StructSdrJob &sJob, int iCode, const char *pszText)
{
  // The event is built in one shared buffer, so this is for the handling thread only.
  DriverServices::SendEvent(sJob.sCfg, sJob.lHandle, iCode, pszText, m_pData->sEvent);
}

void QSdrHandling::Raw_Event_Job_Start()
{
  StructSdrHandlingData &d = *m_pData;
  StructSdrJob sJob{};
  {
    QMutexLocker clLock(&d.mtxData);
    d.sCurrentJob = StructSdrJob{};
    if (!d.lstJobs.isEmpty())
      d.sCurrentJob = d.lstJobs.takeFirst();
    sJob = d.sCurrentJob;
  }
  // Handle 0 means the list was empty, for example because the job was withdrawn after the event
  // was raised.
  if (sJob.lHandle != 0)
  {
    const int32_t iId = sJob.sCfg.iDeviceId;
    // Ids start at 1: an id of 0 or below names no slot.
    StructSdrSlot *pSlot = iId > 0 ? &d.aSlots[size_t((iId - 1) % SdrSlotCount)] : nullptr;
    // The index alone is not enough: id 19 leads to index 2, but if that slot now holds id 3 the
    // job is rejected as not present.
    if (pSlot && (pSlot->ucFlags & SlotFlag_Identified) && pSlot->sDescriptor.iDeviceId == iId)
    {
      const char *pszMessage = nullptr;
      if (!pSlot->pThread->Check_RecordCfg(&sJob.sCfg, &pSlot->sDescriptor, &pszMessage))
        Raw_Send_Event(sJob, ZynDriver_GeneralError, pszMessage);
      else if (!pSlot->pThread->Add_Job(&sJob.sCfg, sJob.lHandle))
        Raw_Send_Event(sJob, ZynDriver_GeneralError, "Rejected to add job");
    }
    else
    {
      Raw_Send_Event(sJob, ZynDriver_UnknownDriverHandle, "Reject job, not present SDR");
    }
  }
  QMutexLocker clLock(&d.mtxData);
  if (!d.lstJobs.isEmpty())
    Raw_Signal(HandlingEvent_JobStart);
}

void QSdrHandling::Raw_Event_Job_Stop()
{
  StructSdrHandlingData &d = *m_pData;
  bool bTaken = false;
  quint64 ullHandle = 0;
  {
    QMutexLocker clLock(&d.mtxData);
    if (!d.lstStop.isEmpty())
    {
      ullHandle = d.lstStop.takeFirst();
      bTaken = true;
      // A waiting job with this handle is dropped, and the device threads are then not asked.
      for (qsizetype i = 0; i < d.lstJobs.size(); ++i)
      {
        if (quint64(uint32_t(d.lstJobs[i].lHandle)) == ullHandle)
        {
          d.lstJobs.removeAt(i);
          bTaken = false;
          break;
        }
      }
    }
  }
  if (bTaken)
  {
    // No record says which receiver runs a handle: every running device
    // thread is offered it and ignores handles it does not hold.
    for (StructSdrSlot &sSlot : d.aSlots)
      if (sSlot.pThread && sSlot.pThread->isRunning() && sSlot.pThread->Context())
        sSlot.pThread->Stop_Job(int(uint32_t(ullHandle)));
  }
  QMutexLocker clLock(&d.mtxData);
  if (!d.lstStop.isEmpty())
    Raw_Signal(HandlingEvent_JobStop);
}

void QSdrHandling::Raw_Event_Device()
{
  StructSdrHandlingData &d = *m_pData;
  StructSdrDeviceRequest sRequest;
  {
    QMutexLocker clLock(&d.mtxData);
    if (!d.lstDevices.isEmpty())
      sRequest = d.lstDevices.takeFirst();
  }
  // Raw_Event_Search may have emptied the list already, so the event can find nothing to do.
  if (sRequest.clstrAddress.isEmpty())
    return;
  if (sRequest.bAdd)
  {
    // p stays null for a receiver that is new, which decides below whether it joins the running
    // search.
    StructSdrSlot *p = Find_Slot(sRequest.clstrAddress, false);
    StructSdrSlot *s = p ? p : Find_Slot(sRequest.clstrAddress, true);
    // A known receiver is probed only on request, a new one also while a search runs. Otherwise it
    // is just registered and waits for the next search.
    if (s && (sRequest.ucValue != 0 || (!p && Raw_Search_Running())))
    {
      const int lSearchNr = Raw_Search_Running() ? d.sActive.lSearchNr : 0;
      if (Raw_Identify(*s, lSearchNr) && !p && Raw_Search_Running())
      {
        s->ucFlags |= SlotFlag_SearchPending;
        // Never shortens the search: added 28 s into the 30 s, a receiver moves the end to 33 s;
        // added at 10 s, it leaves it at 30 s.
        d.tSearchEnd = std::max(d.tSearchEnd, SystemClock::Steady_Ms() + kLateAnswerMs);
      }
    }
  }
  else if (StructSdrSlot *p = Find_Slot(sRequest.clstrAddress, false))
  {
    // Read before the reset clears them; needed for the pending check below.
    const uchar ucFlags = p->ucFlags;
    {
      QMutexLocker clLock(&d.mtxData);
      // Left in the list, the slot could be given to another receiver, whose thread would then be
      // stopped when the search ends.
      d.lstSlotsToStop.removeAll(p);
    }
    Raw_Reset_Slot(*p, true);
    // A search waiting only for this receiver would otherwise stay open until its deadline.
    if (ucFlags & SlotFlag_SearchPending)
      Raw_Add_SearchEnd(sRequest.clstrAddress);
  }
  QMutexLocker clLock(&d.mtxData);
  if (!d.lstDevices.isEmpty())
    Raw_Signal(HandlingEvent_Device);
}

void QSdrHandling::Raw_Event_WatchDog()
{
  StructSdrHandlingData &d = *m_pData;
  // Checked about once a second, so a search can run over its deadline by roughly that long.
  if (!Raw_Search_Running() || d.tSearchEnd >= SystemClock::Steady_Ms())
    return;
  for (StructSdrSlot &sSlot : d.aSlots)
  {
    if ((sSlot.ucFlags & SlotFlag_Registered) && (sSlot.ucFlags & SlotFlag_SearchPending))
    {
      // Silent receivers stay registered, but jobs for them are rejected until a later probe
      // identifies them.
      sSlot.ucFlags &= uchar(~(SlotFlag_SearchPending | SlotFlag_Identified));
      sSlot.pThread->Stop(true);
    }
  }
  d.tSearchEnd = SdrSearchNone;
  Raw_Finish_Search();
  QMutexLocker clLock(&d.mtxData);
  if (!d.lstSearch.isEmpty())
    Raw_Signal(HandlingEvent_Search);
}
