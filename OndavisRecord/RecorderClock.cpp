#include "RecorderClock.h"

#include <QDateTime>
#include <chrono>

CRecorderClock::CRecorderClock(Source fnWall, Source fnMonotonic)
    : m_fnWall(fnWall ? std::move(fnWall) : Source([] { return QDateTime::currentMSecsSinceEpoch(); })),
      m_fnMonotonic(fnMonotonic ? std::move(fnMonotonic)
                                : Source(
                                      []
                                      {
                                        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          std::chrono::steady_clock::now().time_since_epoch())
                                                          .count());
                                      }))
{
  // Read once each: at the start the steady time is the wall-clock time.
  const qint64 tWall = m_fnWall();
  m_tBase = tWall - m_fnMonotonic();
}

qint64 CRecorderClock::Check_Step()
{
  const qint64 tOffset = Offset_Now();
  const qint64 tStep = tOffset - m_tOffset;
  m_tOffset = tOffset;
  return (tStep > StepToleranceMs || tStep < -StepToleranceMs) ? tStep : 0;
}
