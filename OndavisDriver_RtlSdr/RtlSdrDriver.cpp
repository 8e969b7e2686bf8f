/*
 * Answers the plug-in's calls by passing the work to one handling object, its threads and its list
 * of receiver contexts. Searches go to the handling thread, which Search starts again when it is
 * not running. A recording runs on two threads per receiver, one for samples and one for the
 * device, and their pointers sit in the receiver's context. StartRecord and StopRecord work on
 * those contexts under the list lock, while the driver's own mutex guards only the handling
 * object's creation and removal.
 */
#include "RtlSdrDriver.h"

#include "DriverServices.h"
#include "QSampleThread.h"
#include "QSdrThread.h"
#include "RtlSdrLibrary.h"

#include <QMutexLocker>

CRtlSdrDriver::~CRtlSdrDriver()
{
  Shutdown();
}

QSdrHandling &CRtlSdrDriver::Handling()
{
  QMutexLocker clLock(&m_mtx);
  // Built on demand, so SearchStop or Deinit on an unused driver, or one already shut down, finds
  // an object instead of a null pointer.
  if (!m_pHandling)
    m_pHandling = std::make_unique<QSdrHandling>();
  return *m_pHandling;
}

void CRtlSdrDriver::Shutdown()
{
  // Works on m_pHandling directly, because Handling() takes this same non-recursive mutex and
  // would deadlock here.
  QMutexLocker clLock(&m_mtx);
  if (m_pHandling)
  {
    m_pHandling->StopSearching();
    m_pHandling->StopThread();
  }
  m_pHandling.reset();
  m_lHandleCounter = 0;
}

bool CRtlSdrDriver::Raw_Restart()
{
  QSdrHandling &clHandling = Handling();
  clHandling.StopThread();
  if (clHandling.StartThread())
    return true;
  clHandling.StopThread();
  return false;
}

int32_t CRtlSdrDriver::Init(const StructZynDriverVersion *pstVersion, StructZynDriverInfo *pstInfo)
{
  const int32_t lCheck = DriverServices::CheckInit(pstVersion, pstInfo);
  if (lCheck != ZynDriver_Ok)
    return lCheck;
  // Without librtlsdr there is nothing this driver can do.
  if (!RtlSdr_IsBound())
    return ZynDriver_GeneralError;
  pstInfo->aiProperty[0] = 3;
  pstInfo->aiProperty[1] = 2;
  pstInfo->aiProperty[3] = 1;
  DriverServices::FillInfo(*pstInfo, "RtlSdr", kFileVersion);
  // A failed start does not fail Init: Search calls Raw_Restart again when it finds the thread not
  // running.
  Raw_Restart();
  // Handles are counted up before use, so the next one is 1, and 0 stays free to mean that no job
  // is pending.
  m_lHandleCounter = 0;
  return ZynDriver_Ok;
}

int32_t CRtlSdrDriver::Deinit()
{
  SearchStop();
  Handling().StopThread();
  m_lHandleCounter = 0;
  return ZynDriver_Ok;
}

int32_t CRtlSdrDriver::Search(const StructZynSearchRequest *pstRequest)
{
  // Only requests that can be answered start a search.
  if (!pstRequest || pstRequest->iVersion != ZYN_SEARCH_REQUEST_VERSION || !pstRequest->pfnCallback)
    return ZynDriver_Ok;
  QSdrHandling &clHandling = Handling();
  // A search in progress absorbs a second request: it is not queued, yet the caller gets Ok. Every
  // way out of Search returns Ok, so the code does not tell whether a search began.
  if (clHandling.isRunning() && clHandling.IsSearching())
    return ZynDriver_Ok;
  if (!clHandling.isRunning() && !Raw_Restart())
    return ZynDriver_Ok;
  if (!clHandling.BeginSearch())
    return ZynDriver_Ok;
  clHandling.QueueSearch(*pstRequest);
  return ZynDriver_Ok;
}

int32_t CRtlSdrDriver::SearchStop()
{
  Handling().StopSearching();
  return ZynDriver_Ok;
}

int32_t CRtlSdrDriver::StartRecord(const StructZynRecordCfg *pstCfg, int32_t *piHandle)
{
  if (!pstCfg || !piHandle)
    return ZynDriver_GeneralError;
  QSdrHandling &clHandling = Handling();
  // Held until the call returns, the wait for the device thread included, so another StartRecord
  // or StopRecord has to wait for this one's outcome.
  QMutexLocker clLock(&clHandling.ListLock());
  StructRtlSdrContext *pContext = clHandling.FindById(pstCfg->iDeviceId);
  if (!pContext || pContext->bLost.load())
    return ZynDriver_UnknownDriverHandle;
  if (pContext->pThread && pContext->pThread->isRunning() && !pContext->pThread->HasEnded())
  {
    // A running device thread takes a new job without being rebuilt, but only one job can wait: a
    // pending handle other than 0 means the place is taken.
    if (pContext->lHandlePending.load() != 0)
      return ZynDriver_RecordRunning;
    // The configuration goes in before the handle, because the non-zero handle is what marks the
    // job as present.
    pContext->stCfgPending = *pstCfg;
    const int32_t lHandle = Raw_NextHandle();
    pContext->lHandlePending.store(lHandle);
    *piHandle = lHandle;
    pContext->pThread->NewJob();
    return ZynDriver_Ok;
  }
  // Both thread pointers are overwritten below, so whatever an earlier run left is stopped first.
  QSdrHandling::StopContext(*pContext);
  pContext->stCfgPending = *pstCfg;
  const int32_t lHandle = Raw_NextHandle();
  pContext->lHandlePending.store(lHandle);
  *piHandle = lHandle;

  // The sample thread comes first because the device thread's constructor takes its pointer. The
  // handle is already written by now, so it counts only when Ok is returned.
  pContext->pSampleThread = new (std::nothrow) QSampleThread(pContext);
  if (!pContext->pSampleThread || !pContext->pSampleThread->StartThread())
  {
    QSdrHandling::StopContext(*pContext);
    return ZynDriver_NoThread;
  }
  pContext->pThread = new (std::nothrow) QSdrThread(pContext, pContext->pSampleThread, &clHandling);
  if (!pContext->pThread)
  {
    QSdrHandling::StopContext(*pContext);
    return ZynDriver_NoThread;
  }
  if (!pContext->pThread->CreateEvents())
  {
    QSdrHandling::StopContext(*pContext);
    return ZynDriver_NoThread;
  }
  if (!pContext->pThread->StartThread())
  {
    QSdrHandling::StopContext(*pContext);
    return ZynDriver_RecordFailed;
  }
  int32_t lResult = ZynDriver_RecordFailed;
  // If the device thread ended early, its exit code is the answer; if it started, the result it
  // left in the context is. A time-out stops the thread and counts as a failed recording.
  switch (pContext->pThread->WaitAcknowledge(50000))
  {
  case QSdrThread::Ack_Ended:
    lResult = pContext->pThread->ExitCode();
    break;
  case QSdrThread::Ack_Started:
    lResult = pContext->lResult.load();
    break;
  case QSdrThread::Ack_TimeOut:
    pContext->pThread->StopThread();
    lResult = ZynDriver_RecordFailed;
    break;
  }
  if (lResult == ZynDriver_UnknownDriverHandle)
  {
    QThread::usleep(10);
    return lResult;
  }
  if (lResult == ZynDriver_Ok)
    return ZynDriver_Ok;
  QSdrHandling::StopContext(*pContext);
  return lResult;
}

int32_t CRtlSdrDriver::StopRecord(int32_t iHandle, int32_t iMode)
{
  QSdrHandling &clHandling = Handling();
  QMutexLocker clLock(&clHandling.ListLock());
  // In modes other than 1 the handle -1 stands for all receivers, and those with a running device
  // thread are stopped.
  if (iMode != 1 && iHandle == -1)
  {
    for (StructRtlSdrContext *p = clHandling.Head(); p; p = p->pNext)
      if (p->pThread && p->pThread->isRunning())
        QSdrHandling::StopContext(*p);
    return ZynDriver_Ok;
  }
  StructRtlSdrContext *pContext = clHandling.FindByHandle(iHandle);
  if (!pContext || (iMode == 1 && pContext->bLost.load()))
    return ZynDriver_UnknownRecordHandle;
  if (iMode == 1)
  {
    // Mode 1 asks the device thread to end this one recording and leaves the threads in place; the
    // other modes stop the whole context.
    if (pContext->pThread)
      pContext->pThread->StopRecord(iHandle);
    return ZynDriver_Ok;
  }
  if (pContext->pThread && pContext->pThread->isRunning())
    QSdrHandling::StopContext(*pContext);
  return ZynDriver_Ok;
}
