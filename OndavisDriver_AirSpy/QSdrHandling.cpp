// The Airspy driver's handling thread (see QSdrHandling.h).
#include "QSdrHandling.h"

#include "DriverServices.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <algorithm>
#include <cstring>

namespace
{
constexpr int AckWaitMs = 5000;
// Each further change restarts the timer, so the table counts as changed only after this long
// without one: writes at 0 s and 2 s mark it at 5 s.
constexpr int AlignmentSettleMs = 3000;
constexpr int WatchDogMs = 1000;

// The values are the indices of the events in clEvents. Start creates them in this order and fails
// when an index differs, so a new event goes before HandlingEvent_Count and needs its case in
// run().
enum EnumHandlingEvent
{
  HandlingEvent_Exit = 0,
  HandlingEvent_Search,
  HandlingEvent_SearchStop,
  HandlingEvent_JobStart,
  HandlingEvent_RecordStop,
  HandlingEvent_Count
};

enum EnumHandlingAck
{
  HandlingAck_Exit = 0,
  HandlingAck_SearchStop = 1,
};

// Two requests are the same only when callback and user data match too, so different callers with
// equal text are both served. The comparison is bounded by the array and needs no terminator.
bool SameRequest(const StructZynSearchRequest &stA, const StructZynSearchRequest &stB)
{
  return stA.iVersion == stB.iVersion && stA.pUserData == stB.pUserData && stA.pfnCallback == stB.pfnCallback &&
         std::strncmp(stA.szText, stB.szText, sizeof stA.szText) == 0;
}

// The file's change times as the watcher compares them.
struct StructFileTimes
{
  QDateTime clMetadata;
  QDateTime clModified;
};

// A missing file gives two null times. These compare equal to each other but not to real times, so
// a file that appears or vanishes counts as a change and one that stays absent does not.
StructFileTimes FileTimes(const QString &clstrPath)
{
  const QFileInfo clInfo(clstrPath);
  if (!clInfo.exists())
    return {};
  return {clInfo.fileTime(QFileDevice::FileMetadataChangeTime), clInfo.lastModified()};
}
} // namespace

// Lives from Start to Stop; outside that span m_pData is null. stProbe, stJob and stReject are
// work areas of the handling thread alone and need no lock, while clLock also covers changes to
// the slots' flags and descriptors after start-up.
struct QSdrHandling::StructData
{
  QWaitForMultipleObjects clEvents;
  QWaitForMultipleObjects clAck;
  QMutex clLock; // the three queues
  std::deque<StructZynSearchRequest> clSearches;
  std::deque<StructAirspyJob> clJobs;
  std::deque<qint64> clStops;
  uint64_t aullSerials[AirspyMaxSerials] = {};
  int lSerials = 0;
  StructAirspyProbe stProbe{};
  StructZynSdrDevice *pstListHead = nullptr;
  StructAirspyJob stJob{};
  StructZynRecordEvent stReject{};
  std::array<StructAirspySlot, AirspySlotCount> aSlots;

  // The alignment table: shared with the device threads that correct with
  // one of its entries, so a reload never frees what they read.
  std::shared_ptr<CAlignmentFile> pclTable = std::make_shared<CAlignmentFile>(AirspyTableType);
  QString clstrAlignmentPath;
  std::atomic<bool> bAlignmentChanged{false};
  StructFileTimes stTimes;
};

QSdrHandling::QSdrHandling()
{
  m_clAlignmentTimer.setSingleShot(true);
  m_clAlignmentTimer.setInterval(AlignmentSettleMs);
  connect(&m_clAlignmentTimer, &QTimer::timeout, this, &QSdrHandling::Slot_AlignmentTimer);
  connect(&m_clWatcher, &QFileSystemWatcher::directoryChanged, this, &QSdrHandling::Slot_AlignmentChanged,
          Qt::QueuedConnection);
  for (QTimer &clTimer : m_aclWatchDogs)
  {
    clTimer.setInterval(WatchDogMs);
    clTimer.setSingleShot(false);
  }
}

QSdrHandling::~QSdrHandling()
{
  Stop();
}

// Timers and the file watcher may only be used on the thread they live in. From another thread the
// call is merely queued and runs later, so the caller cannot count on its effect, and fn must
// capture by value whatever may be gone by then.
void QSdrHandling::Raw_InOwnerThread(const std::function<void()> &fn)
{
  if (QThread::currentThread() == thread())
    fn();
  else
    QMetaObject::invokeMethod(this, fn, Qt::QueuedConnection);
}

QString QSdrHandling::AlignmentPath() const
{
  return m_pData ? m_pData->clstrAlignmentPath : QString();
}

// Also restarts: whatever ran before is stopped and its data dropped first. Every failure after
// the allocation goes through Stop, so a failed start leaves m_pData null.
bool QSdrHandling::Start()
{
  Stop();
  m_pData.reset(new (std::nothrow) StructData);
  if (!m_pData)
    return false;
  StructData &d = *m_pData;
  for (int i = 0; i < HandlingEvent_Count; ++i)
    if (d.clEvents.CreateEvent(i != HandlingEvent_Exit) != i)
    {
      Stop();
      return false;
    }
  if (d.clAck.CreateEvent(false) != HandlingAck_Exit || d.clAck.CreateEvent(true) != HandlingAck_SearchStop)
  {
    Stop();
    return false;
  }
  // Every slot gets its thread object here, although the object is started only once a receiver is
  // found. Raw_Search and Raw_Find_Slot rely on it and use pclThread without a null check.
  for (StructAirspySlot &stSlot : d.aSlots)
  {
    stSlot.pclThread = std::make_unique<QSdrThread>();
    // Their watchdog slots run where the timers live, also when this start
    // runs on a thread that ends soon after.
    stSlot.pclThread->moveToThread(thread());
  }

  // Loaded before the handling thread starts, so the first search already finds the table and no
  // lock is needed.
  Raw_Load_Alignment(false);
  const QString clstrFolder = QFileInfo(d.clstrAlignmentPath).absolutePath();
  Raw_InOwnerThread(
      [this, clstrFolder]
      {
        // The folder is watched rather than the file, so a file that is replaced or created later
        // is noticed as well. Old paths go first, since a restart may find another folder.
        if (!m_clWatcher.directories().isEmpty())
          m_clWatcher.removePaths(m_clWatcher.directories());
        if (QFileInfo::exists(clstrFolder))
          m_clWatcher.addPath(clstrFolder);
      });

  QThread::start(QThread::NormalPriority);
  if (!isRunning())
  {
    Stop();
    return false;
  }
  return true;
}

// The order matters. The handling thread is ended first, because a search on it could start device
// threads again; then the device threads are stopped, and only then is the data freed that both
// work on. Does nothing when not started.
void QSdrHandling::Stop()
{
  if (!m_pData)
    return;
  StructData &d = *m_pData;
  if (isRunning())
  {
    // The search stop empties the queue, so that waiting searches do not delay the exit. Both
    // waits are bounded by AckWaitMs.
    d.clEvents.SetEvent(HandlingEvent_SearchStop);
    d.clAck.Wait(AckWaitMs);
    d.clAck.ResetEvent(HandlingAck_SearchStop);
    d.clEvents.SetEvent(HandlingEvent_Exit);
    d.clAck.Wait(AckWaitMs);
  }
  DriverServices::FinishThread(*this);
  for (StructAirspySlot &stSlot : d.aSlots)
    if (stSlot.pclThread && stSlot.bConnected)
      disconnect(stSlot.pclThread.get(), &QSdrThread::Signal_SdrLost, this, &QSdrHandling::Slot_SdrLost);
  d.clEvents.CloseAllEvents();
  d.clAck.CloseAllEvents();
  for (StructAirspySlot &stSlot : d.aSlots)
    if (stSlot.pclThread)
      stSlot.pclThread->Stop(false);
  Raw_InOwnerThread([this] { m_clAlignmentTimer.stop(); });
  m_pData.reset();
}

// ---- the exports' side ----

void QSdrHandling::Queue_Search(const StructZynSearchRequest &stRequest)
{
  if (!m_pData)
    return;
  StructData &d = *m_pData;
  bool bAppended = false;
  {
    QMutexLocker clLock(&d.clLock);
    // A request that is already waiting is not queued twice. One that is being served has left the
    // queue, so the same request can be queued again meanwhile.
    if (std::none_of(d.clSearches.begin(), d.clSearches.end(),
                     [&](const StructZynSearchRequest &stQueued) { return SameRequest(stQueued, stRequest); }))
    {
      StructZynSearchRequest stCopy{};
      stCopy.iVersion = stRequest.iVersion;
      // Text without a terminator is cut to one byte less than the array, and the zeroed copy then
      // supplies the terminator.
      const void *pEnd = std::memchr(stRequest.szText, '\0', sizeof stRequest.szText);
      const size_t uiLength =
          pEnd ? size_t(static_cast<const char *>(pEnd) - stRequest.szText) : sizeof stRequest.szText - 1;
      std::memcpy(stCopy.szText, stRequest.szText, uiLength); // the rest stays zero
      stCopy.pUserData = stRequest.pUserData;
      stCopy.pfnCallback = stRequest.pfnCallback;
      d.clSearches.push_back(stCopy);
      bAppended = true;
    }
  }
  if (bAppended)
    d.clEvents.SetEvent(HandlingEvent_Search);
}

// Drops the waiting requests but does not interrupt a running search: the handling thread answers
// only once that search and its callback have returned. The wait ends after AckWaitMs at the
// latest.
void QSdrHandling::StopSearching()
{
  if (!Running())
    return;
  m_pData->clEvents.SetEvent(HandlingEvent_SearchStop);
  m_pData->clAck.Wait(AckWaitMs);
}

// True only means that the job is queued. Raw_Event_Job_Start checks it later and reports a
// refusal as an event to the job's configuration. Handle 0 must not be used, since it stands for
// an empty queue there.
bool QSdrHandling::Queue_StartRecord(const StructZynRecordCfg &stCfg, qint32 lHandle)
{
  if (!Running())
    return false;
  StructData &d = *m_pData;
  {
    QMutexLocker clLock(&d.clLock);
    StructAirspyJob stJob{};
    stJob.stCfg = stCfg;
    stJob.lHandle = lHandle;
    d.clJobs.push_back(stJob);
  }
  return d.clEvents.SetEvent(HandlingEvent_JobStart);
}

void QSdrHandling::Queue_StopRecord(qint32 lHandle)
{
  if (!Running())
    return;
  StructData &d = *m_pData;
  {
    QMutexLocker clLock(&d.clLock);
    if (Airspy_RemoveQueuedJob(d.clJobs, lHandle))
      return; // never dispatched: gone without an event
    // A handle is queued for stopping once, however often the stop is asked for.
    if (std::find(d.clStops.begin(), d.clStops.end(), qint64(lHandle)) == d.clStops.end())
      d.clStops.push_back(lHandle);
  }
  d.clEvents.SetEvent(HandlingEvent_RecordStop);
}

// ---- slots on the owner's thread ----

void QSdrHandling::Slot_SdrLost(unsigned long long ullSerialNumber)
{
  Q_UNUSED(ullSerialNumber);
  if (Running())
    m_pData->clEvents.SetEvent(HandlingEvent_Search);
}

void QSdrHandling::Slot_AlignmentChanged(const QString &clstrFile)
{
  Q_UNUSED(clstrFile);
  if (!Running())
    return;
  // The watcher reports any change in the folder, so the table's own times decide. They are
  // compared with those noted at the last load.
  const StructFileTimes stNow = FileTimes(m_pData->clstrAlignmentPath);
  if (stNow.clMetadata != m_pData->stTimes.clMetadata || stNow.clModified != m_pData->stTimes.clModified)
    m_clAlignmentTimer.start();
}

void QSdrHandling::Slot_AlignmentTimer()
{
  // Marked here, not by an event of the handling thread: a job queued after
  // the change has settled is started with the table read again, however
  // late that thread wakes.
  if (Running())
    m_pData->bAlignmentChanged = true;
}

// ---- the thread ----

void QSdrHandling::run()
{
  StructData &d = *m_pData;
  for (;;)
  {
    // One event is served at a time, so searches, job starts and stops never overlap. A negative
    // result ends the loop just as the exit event does.
    const int iEvent = d.clEvents.Wait(-1);
    if (iEvent < 0 || iEvent == HandlingEvent_Exit)
      break;
    switch (iEvent)
    {
    case HandlingEvent_Search:
      Raw_Event_Search();
      break;
    case HandlingEvent_SearchStop:
      Raw_Event_SearchStop();
      break;
    case HandlingEvent_JobStart:
      Raw_Event_Job_Start();
      break;
    case HandlingEvent_RecordStop:
      Raw_Event_Record_Stop();
      break;
    default:
      break;
    }
  }
  d.clAck.SetEvent(HandlingAck_Exit);
}

// Serves one request per wake and sets the event again while more wait, so a search stop can come
// in between and clear them. With an empty queue the request stays zeroed, and its null callback
// skips the listing.
void QSdrHandling::Raw_Event_Search()
{
  StructData &d = *m_pData;
  StructZynSearchRequest stRequest{};
  bool bMore = false;
  {
    QMutexLocker clLock(&d.clLock);
    if (!d.clSearches.empty())
    {
      stRequest = d.clSearches.front();
      d.clSearches.pop_front();
    }
    bMore = !d.clSearches.empty();
  }
  if (stRequest.pfnCallback)
  {
    const StructAirspyApi &stApi = AirspyApi();
    // A missing library or a failed listing counts as no receivers. The search still runs, so the
    // caller gets its callback and the receivers present so far are probed before they are given
    // up.
    const int lCount = stApi.pModule ? stApi.airspy_list_devices(d.aullSerials, AirspyMaxSerials) : -1;
    d.lSerials = std::clamp(lCount, 0, AirspyMaxSerials);
    Raw_Search(stRequest, d.aullSerials, d.lSerials);
  }
  if (bMore)
    d.clEvents.SetEvent(HandlingEvent_Search);
}

// Works in two passes under the lock. The first marks all slots as not seen, clears the mark for
// each listed serial and probes and starts what is new. The second probes the present receivers
// that are still marked, drops those that fail and links the rest into the list for the callback.
void QSdrHandling::Raw_Search(const StructZynSearchRequest &stRequest, const uint64_t *pullSerials, int lCount)
{
  StructData &d = *m_pData;
  std::vector<StructAirspySlot *> clLost;
  StructZynSdrDevice *pstHead = nullptr;
  {
    QMutexLocker clLock(&d.clLock);
    for (StructAirspySlot &stSlot : d.aSlots)
      stSlot.ucFlags |= SlotFlag_NotSeen;
    for (int i = 0; i < lCount; ++i)
    {
      StructAirspySlot *pstSlot = Raw_Find_Slot(pullSerials[i]);
      if (!pstSlot)
        break;
      StructAirspySlot &stSlot = *pstSlot;
      stSlot.ucFlags &= quint8(~SlotFlag_NotSeen);
      // A receiver whose thread is running is not probed again and keeps its descriptor.
      if ((stSlot.ucFlags & (SlotFlag_Known | SlotFlag_Present)) == (SlotFlag_Known | SlotFlag_Present) &&
          stSlot.pclThread->Running())
        continue;
      // The mark is set again, so a receiver that was present gets a second probe in the second
      // pass. A new one stays known but not present and is left out of the list.
      if (!stSlot.pclThread->Raw_Probe(&d.stProbe, stSlot.ullSerial))
      {
        stSlot.ucFlags |= SlotFlag_NotSeen;
        continue;
      }
      stSlot.ucFlags = SlotFlag_Known | SlotFlag_Present;
      // The slot's own id is passed back in, so refilling the descriptor does not change it.
      Airspy_FillDescriptor(stSlot.stDevice, d.stProbe, stSlot.stDevice.iDeviceId);
      Raw_Apply_Alignment(stSlot);
      if (!stSlot.pclThread->Running())
      {
        const size_t uiIndex = size_t(&stSlot - d.aSlots.data());
        stSlot.pclThread->Start(stSlot.ullSerial, &stSlot.stDevice, Raw_Alignment_Of(stSlot), &m_aclWatchDogs[uiIndex]);
      }
    }
    StructZynSdrDevice *pstTail = nullptr;
    for (StructAirspySlot &stSlot : d.aSlots)
    {
      // The links are rebuilt at every search; clearing them first keeps the last entry's pNext
      // null and cuts off receivers that are gone.
      stSlot.stDevice.pNext = nullptr;
      if (stSlot.ucFlags & SlotFlag_NotSeen)
      {
        stSlot.ucFlags &= quint8(~SlotFlag_NotSeen);
        if ((stSlot.ucFlags & (SlotFlag_Known | SlotFlag_Present)) == (SlotFlag_Known | SlotFlag_Present) &&
            !stSlot.pclThread->Raw_Probe(&d.stProbe, stSlot.ullSerial))
        {
          // Only the present flag goes. The slot stays known with its serial, so the receiver gets
          // the same slot and id when it returns, unless the slot has been reused by then.
          stSlot.ucFlags &= quint8(~SlotFlag_Present);
          clLost.push_back(&stSlot);
        }
      }
      if ((stSlot.ucFlags & (SlotFlag_Known | SlotFlag_Present)) != (SlotFlag_Known | SlotFlag_Present))
        continue;
      if (pstTail)
        pstTail->pNext = &stSlot.stDevice;
      else
        pstHead = &stSlot.stDevice;
      pstTail = &stSlot.stDevice;
    }
    d.pstListHead = pstHead;
  }
  // Called without the lock, because the callback may queue a job or a stop, and these take the
  // same mutex. It runs on the handling thread, which serves no other event until it returns.
  stRequest.pfnCallback(stRequest.pUserData, pstHead);
  for (StructAirspySlot *pstSlot : clLost)
    pstSlot->pclThread->Stop(true);
}

// A known serial keeps its slot. A new one takes the first slot never used, else the first whose
// receiver is absent, else the last one not yet seen in this search; null when there is none. The
// caller holds clLock, and a reused slot loses its old receiver's state.
StructAirspySlot *QSdrHandling::Raw_Find_Slot(quint64 ullSerial)
{
  StructData &d = *m_pData;
  for (StructAirspySlot &stSlot : d.aSlots)
    if ((stSlot.ucFlags & SlotFlag_Known) && stSlot.ullSerial == ullSerial)
      return &stSlot;
  StructAirspySlot *pstSlot = nullptr;
  for (StructAirspySlot &stSlot : d.aSlots)
    if (!(stSlot.ucFlags & SlotFlag_Known))
    {
      pstSlot = &stSlot;
      break;
    }
  for (size_t i = 0; !pstSlot && i < d.aSlots.size(); ++i)
    if (!(d.aSlots[i].ucFlags & SlotFlag_Present))
      pstSlot = &d.aSlots[i];
  for (size_t i = d.aSlots.size(); !pstSlot && i-- > 0;)
    if (d.aSlots[i].ucFlags & SlotFlag_NotSeen)
      pstSlot = &d.aSlots[i];
  if (!pstSlot)
    return nullptr;

  StructAirspySlot &stSlot = *pstSlot;
  const qint32 lIndex = qint32(pstSlot - d.aSlots.data());
  if (!stSlot.bConnected)
  {
    stSlot.bConnected = bool(connect(stSlot.pclThread.get(), &QSdrThread::Signal_SdrLost, this,
                                     &QSdrHandling::Slot_SdrLost, Qt::QueuedConnection));
    if (!stSlot.bConnected)
    {
      stSlot.pclThread->Stop(true);
      stSlot.ucFlags = 0;
      return nullptr;
    }
  }
  // The thread was started with the address of this slot's descriptor, so it must stop before the
  // descriptor is overwritten.
  stSlot.pclThread->Stop(true);
  const qint32 lPrevious = stSlot.stDevice.iDeviceId;
  stSlot.ucFlags = SlotFlag_Known;
  stSlot.ullSerial = ullSerial;
  stSlot.pstAlignment = nullptr;
  stSlot.stDevice = StructZynSdrDevice{};
  stSlot.stDevice.iDeviceKind = 6;
  // Adding the slot count keeps the slot recoverable from the id while old ids become invalid.
  // Slot index 2 hands out 3, then 51, then 99, and (id - 1) % 48 is 2 for each.
  stSlot.stDevice.iDeviceId = lPrevious > 0 ? lPrevious + AirspySlotCount : lIndex + 1;
  return pstSlot;
}

void QSdrHandling::Raw_Apply_Alignment(StructAirspySlot &stSlot)
{
  StructData &d = *m_pData;
  // The entry points into the current table, so this must run again for every known slot once
  // pclTable is replaced.
  stSlot.pstAlignment = Airspy_ApplyAlignment(stSlot.stDevice, d.pclTable.get(), &d.pclTable->Primary());
}

// Hands out the entry together with a share in its table, which keeps the entry valid for as long
// as the receiver of it holds on. Without an entry both stay empty.
StructAirspyAlignment QSdrHandling::Raw_Alignment_Of(const StructAirspySlot &stSlot) const
{
  StructAirspyAlignment stAlignment;
  if (stSlot.pstAlignment)
  {
    stAlignment.pclTable = m_pData->pclTable;
    stAlignment.pstEntry = stSlot.pstAlignment;
  }
  return stAlignment;
}

void QSdrHandling::Raw_Load_Alignment(bool bReload)
{
  StructData &d = *m_pData;
  d.clstrAlignmentPath = DriverServices::AlignmentFilePath(AirspyTableType);
  const QByteArray clName = QFile::encodeName(d.clstrAlignmentPath);
  auto pclNew = std::make_shared<CAlignmentFile>(AirspyTableType);
  QFile clProbe(d.clstrAlignmentPath);
  // Opened once just to tell a file that cannot be opened from one that opens but cannot be read
  // as a table; the two are treated differently below.
  const bool bOpens = clProbe.open(QIODevice::ReadOnly);
  clProbe.close();
  const int iResult = pclNew->Read(clName.constData(), pclNew->Primary());
  if (iResult == AlignError_Ok)
  {
    pclNew->SetFileName(clName);
    d.pclTable = pclNew;
    qInfo("Load alignment table (AirSpy): [OK]");
  }
  else
  {
    // A file that cannot be opened keeps what was loaded; a damaged one
    // leaves no table.
    if (!(bReload && !bOpens))
      d.pclTable = std::make_shared<CAlignmentFile>(AirspyTableType);
    qWarning("Load alignment table (AirSpy): [Failed]");
  }
  ++m_iAlignmentLoads;
  // Noted after a failed load too, so an unchanged bad file is not tried again at the next change
  // in the folder.
  d.stTimes = FileTimes(d.clstrAlignmentPath);
}

void QSdrHandling::Raw_Event_SearchStop()
{
  StructData &d = *m_pData;
  {
    QMutexLocker clLock(&d.clLock);
    d.clSearches.clear();
  }
  // Answered even when nothing was queued, because StopSearching and Stop wait for it.
  d.clAck.SetEvent(HandlingAck_SearchStop);
}

void QSdrHandling::Raw_Reject(const StructAirspyJob &stJob, qint32 lCode, const char *pszMessage)
{
  DriverServices::SendEvent(stJob.stCfg, stJob.lHandle, lCode, pszMessage, m_pData->stReject);
}

void QSdrHandling::Raw_Event_Job_Start()
{
  StructData &d = *m_pData;
  // The mark is cleared before the file is read, so a change during the load sets it again for the
  // next job. Reading comes before the job is taken, so the job is checked against the gains of
  // the new table.
  if (d.bAlignmentChanged.exchange(false))
  {
    Raw_Load_Alignment(true);
    QMutexLocker clLock(&d.clLock); // the device list is read under it
    for (StructAirspySlot &stSlot : d.aSlots)
      if (stSlot.ucFlags & SlotFlag_Known)
        Raw_Apply_Alignment(stSlot);
  }
  bool bMore = false;
  {
    QMutexLocker clLock(&d.clLock);
    // Handle 0 remains when the queue is empty, for instance because Queue_StopRecord removed the
    // job after its event was set.
    d.stJob = StructAirspyJob{};
    if (!d.clJobs.empty())
    {
      d.stJob = d.clJobs.front();
      d.clJobs.pop_front();
    }
    bMore = !d.clJobs.empty();
  }
  const StructAirspyJob &stJob = d.stJob;
  if (stJob.lHandle != 0)
  {
    // No slot is derived from an id that no search handed out.
    const qint32 lId = stJob.stCfg.iDeviceId;
    // Id 51 leads to slot index 2, as does the older id 3. The comparison with the slot's current
    // id then refuses a job for a receiver that the slot no longer holds.
    StructAirspySlot *pstSlot = lId > 0 ? &d.aSlots[size_t((lId - 1) % AirspySlotCount)] : nullptr;
    const char *pszMessage = nullptr;
    if (!pstSlot || !(pstSlot->ucFlags & SlotFlag_Present) || pstSlot->stDevice.iDeviceId != lId)
      Raw_Reject(stJob, ZynDriver_UnknownDriverHandle, "Reject job, not present SDR");
    else if (!QSdrThread::Raw_Check_Record(&stJob.stCfg, &pstSlot->stDevice, &pszMessage))
      Raw_Reject(stJob, ZynDriver_GeneralError, pszMessage);
    else if (!pstSlot->pclThread->Queue_Job(stJob, pstSlot->stDevice, Raw_Alignment_Of(*pstSlot)))
      Raw_Reject(stJob, ZynDriver_GeneralError, "Rejected to add job");
  }
  if (bMore)
    d.clEvents.SetEvent(HandlingEvent_JobStart);
}

void QSdrHandling::Raw_Event_Record_Stop()
{
  StructData &d = *m_pData;
  qint32 lHandle = 0;
  bool bMore = false;
  {
    QMutexLocker clLock(&d.clLock);
    if (d.clStops.empty())
      return;
    lHandle = qint32(d.clStops.front());
    d.clStops.pop_front();
    bMore = !d.clStops.empty();
    // Queue_StopRecord found no such job, so one found now was queued after the stop. Removing it
    // settles the stop, and -1 keeps it from the device threads.
    if (Airspy_RemoveQueuedJob(d.clJobs, lHandle))
      lHandle = -1;
  }
  // A stop reaches its job on whichever receiver runs it: every device thread
  // drops a handle it does not know.
  if (lHandle >= 0)
    for (StructAirspySlot &stSlot : d.aSlots)
      if ((stSlot.ucFlags & SlotFlag_Known) && stSlot.pclThread->Running())
        stSlot.pclThread->Queue_Stop(lHandle);
  if (bMore)
    d.clEvents.SetEvent(HandlingEvent_RecordStop);
}
