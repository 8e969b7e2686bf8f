#include "RecorderClock.h"

#include "SystemClock.h"

CRecorderClock::CRecorderClock(Source fnWall, Source fnMonotonic)
    : m_fnWall(fnWall ? std::move(fnWall) : Source(&SystemClock::Wall_Ms)),
      m_fnMonotonic(fnMonotonic ? std::move(fnMonotonic) : Source(&SystemClock::Steady_Ms))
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
