// Waits of the ThinkRF driver tests: they spin the test thread's event loop,
// where the device thread's watchdog timer and scripted peers live.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <functional>

// Spins the calling thread's event loop until fnDone holds or iTimeOutMs passed.
inline bool WaitUntil(const std::function<bool()> &fnDone, int iTimeOutMs = 20000)
{
  QDeadlineTimer clDeadline(iTimeOutMs);
  while (!fnDone())
  {
    if (clDeadline.hasExpired())
      return fnDone();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

// Spins the event loop for a while (to see that nothing more happens).
inline void SpinFor(int iMs)
{
  WaitUntil([] { return false; }, iMs);
}
