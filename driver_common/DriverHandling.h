// The one handling object of a plug-in whose exports only check and copy their
// arguments and queue them for a handling thread, and the record handles the
// plug-in hands out. THandling is the plug-in's own handling thread: Start,
// Stop, Running, Queue_StartRecord and Queue_StopRecord.
#pragma once

#include "ZynDriver.h"

#include <QMutex>
#include <QMutexLocker>
#include <atomic>
#include <memory>

template <class THandling> class CDriverHandling
{
public:
  CDriverHandling() = default;
  ~CDriverHandling() { Shutdown(); }
  CDriverHandling(const CDriverHandling &) = delete;
  CDriverHandling &operator=(const CDriverHandling &) = delete;

  // Built on first use, in the caller's thread (normally the recorder's main
  // thread), which then owns its timers.
  THandling &Handling()
  {
    QMutexLocker clLock(&m_mtx);
    if (!m_pHandling)
      m_pHandling = std::make_unique<THandling>();
    return *m_pHandling;
  }

  // Library unload: the handling object is stopped and ended, also when the
  // caller never de-initialised the driver.
  void Shutdown()
  {
    {
      QMutexLocker clLock(&m_mtx);
      if (m_pHandling)
        m_pHandling->Stop();
      m_pHandling.reset();
    }
    ResetHandles();
  }

  // Handles never repeat within one initialisation.
  int32_t NextHandle() { return ++m_lHandleCounter; }
  void ResetHandles() { m_lHandleCounter = 0; }

  // ZynDriver_StartRecord: nothing is written for a missing pointer, so no
  // handle is used up; otherwise the handle is the caller's even when the
  // handling thread does not run.
  int32_t StartRecord(const StructZynRecordCfg *pstCfg, int32_t *piHandle)
  {
    if (!pstCfg || !piHandle)
      return ZynDriver_GeneralError;
    const int32_t lHandle = NextHandle();
    *piHandle = lHandle;
    THandling &clHandling = Handling();
    if (!clHandling.Running())
      return ZynDriver_GeneralError;
    return clHandling.Queue_StartRecord(*pstCfg, lHandle) ? ZynDriver_Ok : ZynDriver_GeneralError;
  }

  // ZynDriver_StopRecord: queued for the handling thread; a stop with no
  // thread running has nothing to stop.
  int32_t StopRecord(int32_t iHandle)
  {
    THandling &clHandling = Handling();
    if (clHandling.Running())
      clHandling.Queue_StopRecord(iHandle);
    return ZynDriver_Ok;
  }

private:
  QMutex m_mtx;
  std::unique_ptr<THandling> m_pHandling;
  std::atomic<int32_t> m_lHandleCounter{0};
};
