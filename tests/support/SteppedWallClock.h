// The wall clock of SystemClock stepped by a test, for code that must count
// no interval on it: while one of these lives, every reading of the wall
// clock in the process is the system's time plus the step the test set (and,
// with Step_Each_Reading, a further step at each reading). The monotonic
// clock is left alone. One at a time; the system's clock is back when it goes.
#pragma once

#include "SystemClock.h"

#include <QDateTime>
#include <atomic>

class CSteppedWallClock
{
public:
  CSteppedWallClock() { SystemClock::Set_Wall_Clock(&Now); }
  ~CSteppedWallClock()
  {
    SystemClock::Set_Wall_Clock(nullptr);
    s_llStepMs = 0;
    s_llEachReadingMs = 0;
  }
  CSteppedWallClock(const CSteppedWallClock &) = delete;
  CSteppedWallClock &operator=(const CSteppedWallClock &) = delete;

  // The time of day stands llStepMs from the system's from now on.
  static void Set_Step(qint64 llStepMs) { s_llStepMs = llStepMs; }
  // Every reading moves the time of day on by llStepMs more: a clock that
  // keeps stepping the same way, so an interval counted on it ends at the
  // next reading (ahead) or never (back).
  static void Step_Each_Reading(qint64 llStepMs) { s_llEachReadingMs = llStepMs; }
  // The stepped time of day (ms since the epoch), also for a simulated
  // receiver that must follow the same clock.
  static qint64 Now()
  {
    const qint64 llEach = s_llEachReadingMs.load();
    if (llEach != 0)
      s_llStepMs += llEach;
    return QDateTime::currentMSecsSinceEpoch() + s_llStepMs.load();
  }

private:
  static inline std::atomic<qint64> s_llStepMs{0};
  static inline std::atomic<qint64> s_llEachReadingMs{0};
};
