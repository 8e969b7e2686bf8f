// The stop of the database's worker threads (import, search): ask through the
// stop event, wait for the worker's acknowledgement and then for its end.
// A worker is never cut off: it may be inside SQLite or hold the database's
// mutex, and every step it takes is bounded, so waiting ends.
#pragma once

#include "QWaitForMultipleObjects.h"

#include <QThread>

inline void StopWorkerThread(QThread &clThread, QWaitForMultipleObjects &clRequests, int iStop,
                             QWaitForMultipleObjects &clAcks)
{
  if (clThread.isRunning())
  {
    clRequests.SetEvent(iStop);
    clAcks.Wait(5000);
    clThread.wait();
  }
  clRequests.ResetEvents();
  clAcks.ResetEvents();
}
