/*
 * Reads the monotonic, boot-time and wall clocks as 64-bit counts, with a replaceable function
 * behind the wall clock only.
 */
#include "SystemClock.h"

#include <QDateTime>
#include <atomic>
#include <chrono>
#include <ctime>

namespace
{
std::atomic<qint64 (*)()> g_pfnWallMs{nullptr};
}

qint64 SystemClock::Steady_Ms()
{
  return qint64(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

qint64 SystemClock::Boot_Ms()
{
  timespec sNow{};
  if (::clock_gettime(CLOCK_BOOTTIME, &sNow) != 0)
    return Steady_Ms();
  // Both parts are cut to whole ms: 5 s and 1999999 ns give 5001.
  return qint64(sNow.tv_sec) * 1000 + sNow.tv_nsec / 1000000;
}

qint64 SystemClock::Steady_100ns()
{
  return qint64(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count() /
      100);
}

qint64 SystemClock::Wall_Ms()
{
  // Loaded once, so the pointer tested is the one called even if another thread resets it.
  if (qint64(*pfnNow)() = g_pfnWallMs.load())
    return pfnNow();
  return QDateTime::currentMSecsSinceEpoch();
}

void SystemClock::Set_Wall_Clock(qint64 (*pfnNowMs)())
{
  g_pfnWallMs.store(pfnNowMs);
}
