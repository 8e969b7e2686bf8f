// The stop of the database's worker threads (import, search): ask through the
// stop event, wait for the worker's acknowledgement, and cut off a worker that
// does not end so that the viewer never hangs on it.
#pragma once

#include "QWaitForMultipleObjects.h"

#include <QThread>

inline void StopWorkerThread(QThread &clThread, QWaitForMultipleObjects &clRequests, int iStop,
                             QWaitForMultipleObjects &clAcks)
{
  if (clThread.isRunning())
  {
    clRequests.SetEvent(iStop);
    clAcks.Wait(1000);
    for (int i = 0; i < 10 && !clThread.isFinished(); ++i)
      clThread.wait(10);
    if (!clThread.isFinished())
    {
      clThread.terminate();
      clThread.wait(100);
    }
  }
  clRequests.ResetEvents();
  clAcks.ResetEvents();
}
