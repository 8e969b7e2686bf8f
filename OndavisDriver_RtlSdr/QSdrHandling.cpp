/*
 * Searches for RTL-SDR receivers on a thread of its own and keeps the linked list of contexts, one
 * per receiver, that the device threads work on. run() sleeps on an event set and turns a signal
 * into one task: a search, the removal of lost receivers or a reload of the alignment table. A
 * search goes through BeginSearch, QueueSearch and Raw_Search to the caller's callback, and a
 * one-token semaphore keeps two from overlapping. Separate mutexes guard the list, the descriptors
 * and the alignment table; where they nest, they are taken in that order.
 */
#include "QSdrHandling.h"

#include "DriverServices.h"
#include "QSampleThread.h"
#include "QSdrThread.h"
#include "RtlSdrDescription.h"
#include "RtlSdrLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <cstring>
#include <vector>

// Serves two callers: a search passes a closed context, while QSdrThread::Raw_Open passes an open
// one, which stays open whether the probe succeeds or fails. pOpened tells the two cases apart at
// the end.
bool RtlSdr_Probe(StructRtlSdrContext &stContext)
{
  const StructRtlSdrLibrary &stLib = RtlSdr();
  if (!RtlSdr_IsBound())
    return false;
  rtlsdr_dev_t *pOpened = nullptr;
  if (!stContext.pDevice)
  {
    int lIndex = -1;
    if (RtlSdr_DeviceIndex(stContext.ulUsbAddress, lIndex) != 0 || lIndex < 0)
      return false;
    if (stLib.pfn_rtlsdr_open(&pOpened, uint32_t(lIndex)) != 0 || !pOpened)
      return false;
    stContext.pDevice = pOpened;
  }
  bool bOk = stLib.pfn_rtlsdr_get_usb_strings(stContext.pDevice, stContext.szManufacturer, stContext.szProduct,
                                              stContext.szSerial) == 0;
  // Written even if the read failed, so that string functions used on these texts later stop at
  // index 255 at the latest.
  stContext.szManufacturer[255] = stContext.szProduct[255] = stContext.szSerial[255] = 0;
  if (bOk)
  {
    stContext.lTunerType = int32_t(stLib.pfn_rtlsdr_get_tuner_type(stContext.pDevice));
    // With a null array the library only returns the number of gains; the second call fills an
    // array of that size.
    const int lCount = stLib.pfn_rtlsdr_get_tuner_gains(stContext.pDevice, nullptr);
    if (lCount < 1)
      bOk = false;
    else
    {
      std::vector<int> aGains(size_t(lCount), 0);
      const int lRead = stLib.pfn_rtlsdr_get_tuner_gains(stContext.pDevice, aGains.data());
      if (lRead < 1)
        bOk = false;
      else
      {
        // The smallest of the three bounds the copy: 29 gains read give 29, while 200 would give
        // 128, which still fits the 8-bit count.
        const int lKept = std::min({lRead, lCount, 128});
        stContext.ucGainCount = uint8_t(lKept);
        for (int i = 0; i < lKept; ++i)
          stContext.alGains[i] = aGains[size_t(i)];
        stContext.lExtendedRange = (stContext.lTunerType == RTLSDR_TUNER_E4000 &&
                                    std::strcmp(stContext.szProduct, "RTL2838UHIDIR") == 0 && stContext.ucGainCount)
                                       ? 1
                                       : 0;
      }
    }
  }
  if (pOpened)
  {
    stLib.pfn_rtlsdr_close(pOpened);
    stContext.pDevice = nullptr;
  }
  return bOk;
}

QSdrHandling::QSdrHandling(QObject *pclParent) : QThread(pclParent), m_clAlignment(SdrType_RtlSdr)
{
  m_clstrAlignmentPath = QFileInfo(DriverServices::AlignmentFilePath(SdrType_RtlSdr)).absoluteFilePath();
  {
    QMutexLocker clLock(&m_mtxAlignment);
    Raw_LoadAlignment();
  }
  // Queued, so the slot runs later from the event loop of the thread that owns this object and not
  // inside the watcher's signal.
  connect(&m_clWatcher, &QFileSystemWatcher::directoryChanged, this, &QSdrHandling::Slot_AlignmentChanged,
          Qt::QueuedConnection);
  connect(&m_clWatcher, &QFileSystemWatcher::fileChanged, this, &QSdrHandling::Slot_AlignmentChanged,
          Qt::QueuedConnection);
  connect(&m_clAlignmentTimer, &QTimer::timeout, this, &QSdrHandling::Slot_AlignmentTimer);
  m_clAlignmentTimer.setInterval(3000);
  m_clAlignmentTimer.setSingleShot(true);
  Raw_Watch();
}

// The thread must be gone before the table is cleared, since a reload or a device thread could
// still be using it.
QSdrHandling::~QSdrHandling()
{
  StopThread();
  QMutexLocker clLock(&m_mtxAlignment);
  CAlignmentFile::ClearList(m_clAlignment.Primary());
}

// The folder, and the file itself for writers that change it in place.
void QSdrHandling::Raw_Watch()
{
  const QFileInfo clInfo(m_clstrAlignmentPath);
  const QString clstrFolder = clInfo.absolutePath();
  // Called again after each reported change, because QFileSystemWatcher drops a file that was
  // removed or replaced. The contains() checks keep a path from being added twice.
  if (QFileInfo::exists(clstrFolder) && !m_clWatcher.directories().contains(clstrFolder))
    m_clWatcher.addPath(clstrFolder);
  if (clInfo.exists() && !m_clWatcher.files().contains(m_clstrAlignmentPath))
    m_clWatcher.addPath(m_clstrAlignmentPath);
}

// Under the alignment lock: loads the table (empty on any failure), logs the
// outcome and remembers the file's times.
bool QSdrHandling::Raw_LoadAlignment()
{
  CAlignmentFile::ClearList(m_clAlignment.Primary());
  m_clAlignment.SetSdrType(SdrType_RtlSdr);
  const QByteArray clPath = QFile::encodeName(m_clstrAlignmentPath);
  const bool bOk = m_clAlignment.Read(clPath.constData(), m_clAlignment.Primary()) == AlignError_Ok;
  if (bOk)
  {
    m_clAlignment.SetFileName(clPath);
    qInfo("Load alignment table (RTL-SDR): [OK]");
  }
  else
  {
    // A read that fails halfway may leave entries behind; clearing again gives an empty table
    // instead of a partial one.
    CAlignmentFile::ClearList(m_clAlignment.Primary());
    qWarning("Load alignment table (RTL-SDR): [Failed]");
  }
  // Remembered after a failure too, so a file that could not be read is not tried again until it
  // changes.
  Raw_RememberTimes();
  return bOk;
}

void QSdrHandling::Raw_RememberTimes()
{
  const QFileInfo clInfo(m_clstrAlignmentPath);
  m_clMetadataTime = clInfo.exists() ? clInfo.metadataChangeTime() : QDateTime();
  m_clModifiedTime = clInfo.exists() ? clInfo.lastModified() : QDateTime();
}

bool QSdrHandling::StartThread()
{
  m_lStop = m_clEventsA.CreateEvent(false);
  m_lSearch = m_clEventsA.CreateEvent(true);
  m_lAbort = m_clEventsA.CreateEvent(true);
  m_lLost = m_clEventsA.CreateEvent(true);
  m_lAlignment = m_clEventsA.CreateEvent(true);
  m_lExitAck = m_clEventsB.CreateEvent(false);
  for (int lIndex : {m_lStop, m_lSearch, m_lAbort, m_lLost, m_lAlignment, m_lExitAck})
    if (lIndex < 0 || lIndex >= QWaitForMultipleObjects::MaxEvents)
      return false;
  m_bAbort.store(false);
  start(QThread::NormalPriority);
  return isRunning();
}

// Asks first and forces later: the stop event, up to 5 s for the acknowledgement, a short join,
// then terminate(). Contexts are freed last, when the handling thread no longer walks the list.
void QSdrHandling::StopThread()
{
  if (isRunning())
  {
    // A timer may only be stopped from its own thread; AutoConnection calls directly there and
    // queues the call from elsewhere.
    QMetaObject::invokeMethod(&m_clAlignmentTimer, "stop", Qt::AutoConnection);
    if (IsSearching())
    {
      qCritical("OndavisDriver_RtlSdr: Stop searching...");
      m_bAbort.store(true);
    }
    m_clEventsA.SetEvent(m_lStop);
    m_clEventsB.Wait(5000);
    wait(100);
    if (isRunning())
    {
      qWarning("OndavisDriver_RtlSdr: handling thread does not end, terminated");
      terminate();
      wait(100);
    }
  }
  if (isRunning())
  {
    terminate();
    wait(100);
  }
  // A search that was queued but never ran, or was cut off, still holds the token. Without giving
  // it back, BeginSearch would fail after the next StartThread.
  if (m_clSearch.available() == 0)
    m_clSearch.release();
  m_clEventsA.CloseAllEvents();
  m_clEventsB.CloseAllEvents();
  m_lStop = m_lSearch = m_lAbort = m_lLost = m_lAlignment = m_lExitAck = -1;
  Raw_RemoveAll();
}

// The flag is what ends the search, as its loops poll it. The event merely wakes run(), which has
// no branch for it and goes back to waiting.
void QSdrHandling::StopSearching()
{
  if (isRunning() && IsSearching())
  {
    qCritical("OndavisDriver_RtlSdr: Stop searching...");
    m_bAbort.store(true);
    m_clEventsA.SetEvent(m_lAbort);
  }
}

bool QSdrHandling::BeginSearch()
{
  return m_clSearch.tryAcquire();
}

// The request is written without a lock: the caller holds the search token, and Raw_Search reads
// the request only after the search event set at the end.
void QSdrHandling::QueueSearch(const StructZynSearchRequest &stRequest)
{
  m_stRequest = stRequest;
  // An abort left over from an earlier search would end this one without its callback.
  m_bAbort.store(false);
  m_clEventsA.ResetEvent(m_lAbort);
  m_clEventsA.ResetEvent(m_lSearch);
  m_clEventsA.SetEvent(m_lSearch);
}

// Only signals, because the caller is a device thread: removing its context there would mean
// waiting for itself to end.
void QSdrHandling::SignalLostDevices()
{
  m_clEventsA.SetEvent(m_lLost);
}

StructRtlSdrContext *QSdrHandling::FindById(int32_t lId) const
{
  for (StructRtlSdrContext *p = m_pHead; p; p = p->pNext)
    if (int32_t(p->ulId) == lId)
      return p;
  return nullptr;
}

// Matches the running job as well as one still waiting to be taken over. Zero means no job and is
// refused, since it would match an idle context.
StructRtlSdrContext *QSdrHandling::FindByHandle(int32_t lHandle) const
{
  if (lHandle == 0)
    return nullptr;
  for (StructRtlSdrContext *p = m_pHead; p; p = p->pNext)
    if (p->lHandle.load() == lHandle || p->lHandlePending.load() == lHandle)
      return p;
  return nullptr;
}

// The copy is made before the lock is released. Its pNext still points at a descriptor inside the
// list, so following that needs the list to stay unchanged.
StructZynSdrDevice QSdrHandling::DescriptorOf(const StructRtlSdrContext &stContext)
{
  QMutexLocker clLock(&m_mtxDescriptor);
  return stContext.stDevice;
}

// The order matters: the device thread stops first because it starts reads, then the sample
// thread, and the receiver is closed once neither can use it. Waits for both threads, so the
// caller must not hold the descriptor or alignment lock, which a device thread may need before it
// can end.
void QSdrHandling::StopContext(StructRtlSdrContext &stContext)
{
  stContext.ucState.store(RtlState_Idle);
  if (stContext.pThread && stContext.pThread->isRunning())
  {
    stContext.lHandlePending.store(0);
    stContext.pThread->StopThread();
  }
  if (stContext.pSampleThread)
  {
    stContext.pSampleThread->StopThread();
    delete stContext.pSampleThread;
    stContext.pSampleThread = nullptr;
  }
  if (stContext.pThread)
  {
    // Deleted after the sample thread, because pWake in the context points at an event set inside
    // this object.
    stContext.pThread->StopThread();
    delete stContext.pThread;
    stContext.pThread = nullptr;
  }
  if (stContext.pDevice && RtlSdr_IsBound())
    RtlSdr().pfn_rtlsdr_close(stContext.pDevice);
  stContext.pDevice = nullptr;
  stContext.stCfg = StructZynRecordCfg();
  stContext.stCfgPending = StructZynRecordCfg();
  stContext.lHandle.store(0);
  stContext.lHandlePending.store(0);
  stContext.lResult.store(-1);
  stContext.pszMessage.store("");
  stContext.ucState.store(RtlState_Idle);
}

// The list lock must be held. Frees the context, so callers fetch the next pointer before the call
// or start again at the head.
void QSdrHandling::Raw_Remove(StructRtlSdrContext *pContext)
{
  StopContext(*pContext);
  if (pContext->pPrev)
    pContext->pPrev->pNext = pContext->pNext;
  else
    m_pHead = pContext->pNext;
  if (pContext->pNext)
    pContext->pNext->pPrev = pContext->pPrev;
  delete pContext;
}

void QSdrHandling::Raw_RemoveAll()
{
  QMutexLocker clLock(&m_mtxList);
  while (m_pHead)
    Raw_Remove(m_pHead);
  m_ulIdCounter = 0;
}

void QSdrHandling::run()
{
  for (;;)
  {
    const int lEvent = m_clEventsA.Wait(-1);
    if (lEvent < 0 || lEvent == m_lStop)
      break;
    if (lEvent == m_lSearch)
      Raw_Search();
    else if (lEvent == m_lLost)
      Raw_RemoveLost();
    else if (lEvent == m_lAlignment)
      Raw_ReloadAlignment();
  }
  // Sent when the loop is left, so StopThread can stop waiting before its time limit.
  m_clEventsB.SetEvent(m_lExitAck);
}

// Works in two passes under the list lock: the first marks known receivers as seen and adds new
// ones, the second removes unseen ones and chains the descriptors. With contexts 3, 2 and 1 in the
// list, the callback gets the chain 3, 2, 1; with none it gets null.
void QSdrHandling::Raw_Search()
{
  const StructZynSdrDevice *pFirst = nullptr;
  {
    QMutexLocker clLock(&m_mtxList);
    for (StructRtlSdrContext *p = m_pHead; p && !Raw_Aborted(); p = p->pNext)
      p->bSeen = false;
    const uint32_t ulCount = RtlSdr_IsBound() ? RtlSdr().pfn_rtlsdr_get_device_count() : 0;
    for (uint32_t i = 0; i < ulCount && !Raw_Aborted(); ++i)
    {
      uint32_t ulAddress = 0;
      if (RtlSdr_DeviceAddress(i, ulAddress) != 0)
        continue;
      StructRtlSdrContext *pKnown = nullptr;
      // A lost context is passed over even at the same address, so a receiver plugged in again
      // gets a new context and a new id.
      for (StructRtlSdrContext *p = m_pHead; p && !pKnown; p = p->pNext)
        if (p->ulUsbAddress == ulAddress && !p->bLost.load())
          pKnown = p;
      if (pKnown)
      {
        pKnown->bSeen = true;
        continue;
      }
      // The number is used up even if the allocation or the probe fails, so ids can have gaps but
      // are not reused while the thread runs.
      const uint32_t ulId = ++m_ulIdCounter;
      StructRtlSdrContext *pNew = new (std::nothrow) StructRtlSdrContext;
      if (!pNew)
        continue;
      pNew->ulUsbAddress = ulAddress;
      pNew->ulId = ulId;
      pNew->bSeen = true;
      pNew->pNext = m_pHead;
      if (m_pHead)
        m_pHead->pPrev = pNew;
      m_pHead = pNew;
      if (!RtlSdr_Probe(*pNew))
        Raw_Remove(pNew);
    }
    const StructRtlSdrSettings stSettings = RtlSdr_ReadSettings(RtlSdr_SettingsPath());
    StructZynSdrDevice *pLast = nullptr;
    StructRtlSdrContext *p = m_pHead;
    // The abort check also protects the list: after an abort in the first pass, receivers still
    // plugged in may be unmarked and would be removed here.
    while (p && !Raw_Aborted())
    {
      StructRtlSdrContext *pNext = p->pNext;
      if (p->bLost.load())
      {
        p = pNext;
        continue;
      }
      if (!p->bSeen)
      {
        Raw_Remove(p);
        p = pNext;
        continue;
      }
      StructRtlSdrIdentity stIdentity;
      stIdentity.ulId = p->ulId;
      stIdentity.pszProduct = p->szProduct;
      stIdentity.pszSerial = p->szSerial;
      stIdentity.bExtendedRange = p->lExtendedRange != 0;
      stIdentity.ucGainCount = p->ucGainCount;
      {
        QMutexLocker clDescriptorLock(&m_mtxDescriptor);
        QMutexLocker clAlignmentLock(&m_mtxAlignment);
        p->pAlignDevice = RtlSdr_Describe(p->stDevice, stIdentity, stSettings, &m_clAlignment);
        p->ulSettleCount = stSettings.ulSettleCount;
        // Cuts the link left from the previous search, so the last descriptor ends the chain.
        p->stDevice.pNext = nullptr;
        if (pLast)
          pLast->pNext = &p->stDevice;
        else
          pFirst = &p->stDevice;
      }
      pLast = &p->stDevice;
      p = pNext;
    }
  }
  // Contexts are freed only by this thread: the chain stays valid for the
  // callback without a lock.
  if (m_stRequest.pfnCallback && !Raw_Aborted())
    m_stRequest.pfnCallback(m_stRequest.pUserData, pFirst);
  // Given back after the callback, so BeginSearch fails when called from inside it.
  m_clSearch.release();
}

void QSdrHandling::Raw_RemoveLost()
{
  QMutexLocker clLock(&m_mtxList);
  for (StructRtlSdrContext *p = m_pHead; p;)
  {
    if (p->bLost.load())
    {
      Raw_Remove(p);
      // The removed context is freed, so the walk starts again at the head; each restart has one
      // context fewer.
      p = m_pHead;
    }
    else
      p = p->pNext;
  }
}

// Loading clears the list that the contexts' pAlignDevice pointers were looked up in. Holding the
// alignment lock across the load and the new lookups keeps device threads from using the table in
// between.
void QSdrHandling::Raw_ReloadAlignment()
{
  QMutexLocker clListLock(&m_mtxList);
  QMutexLocker clDescriptorLock(&m_mtxDescriptor);
  QMutexLocker clLock(&m_mtxAlignment);
  Raw_LoadAlignment();
  m_lReloads.fetch_add(1);
  for (StructRtlSdrContext *p = m_pHead; p && !Raw_Aborted(); p = p->pNext)
    p->pAlignDevice = RtlSdr_ApplyAlignment(p->stDevice, m_clAlignment, p->szSerial, p->ucGainCount);
}

void QSdrHandling::Slot_AlignmentChanged(const QString &clstrPath)
{
  Q_UNUSED(clstrPath);
  Raw_Watch();
  if (!isRunning())
    return;
  const QFileInfo clInfo(m_clstrAlignmentPath);
  const QDateTime clMetadata = clInfo.exists() ? clInfo.metadataChangeTime() : QDateTime();
  const QDateTime clModified = clInfo.exists() ? clInfo.lastModified() : QDateTime();
  QMutexLocker clLock(&m_mtxAlignment);
  // The folder watch also reports other files, so the times decide. Each further change restarts
  // the 3 s timer: writes at 0, 1 and 2 s lead to one reload at about 5 s.
  if (clMetadata != m_clMetadataTime || clModified != m_clModifiedTime)
    m_clAlignmentTimer.start();
}

void QSdrHandling::Slot_AlignmentTimer()
{
  m_clEventsA.SetEvent(m_lAlignment);
}
