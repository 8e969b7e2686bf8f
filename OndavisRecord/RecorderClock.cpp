#include "RecorderClock.h"

#include "SystemClock.h"

#include <QCoreApplication>

CRecorderClock::CRecorderClock(Source fnWall, Source fnMonotonic)
    : m_fnWall(fnWall ? std::move(fnWall) : Source(&SystemClock::Wall_Ms)),
      m_fnMonotonic(fnMonotonic ? std::move(fnMonotonic) : Source(&SystemClock::Boot_Ms))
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

bool CClockStepRun::Step(qint64 tStepMs, qint64 tSteady)
{
  if (!m_bInRun)
  {
    m_bInRun = true;
    m_iRunSteps = 1;
    m_tLastStep = tSteady;
    m_tLastTold = tSteady;
    return true;
  }
  ++m_iRunSteps;
  if (m_iUntold++ == 0)
    m_tUntoldFrom = tSteady;
  (tStepMs > 0 ? m_llForwardMs : m_llBackMs) += tStepMs > 0 ? tStepMs : -tStepMs;
  m_tLastStep = tSteady;
  return false;
}

bool CClockStepRun::Settled(qint64 tSteady) const
{
  return !m_bInRun || m_iRunSteps < 2 || tSteady - m_tLastStep >= QuietMs;
}

QString CClockStepRun::Summary(qint64 tSteady)
{
  if (!m_bInRun)
    return QString();
  const bool bQuiet = tSteady - m_tLastStep >= QuietMs;
  QString clstrText;
  if (m_iUntold > 0 && (bQuiet || tSteady - m_tLastTold >= PeriodMs))
  {
    clstrText = QCoreApplication::translate("CClockStepRun", "%1Warning: The system clock was set %2 more times "
                                                             "within %3 s: %4 s forward and %5 s back in all.")
                    .arg(QStringLiteral("<WARNING>"))
                    .arg(m_iUntold)
                    .arg((m_tLastStep - m_tUntoldFrom + 500) / 1000)
                    .arg((m_llForwardMs + 500) / 1000)
                    .arg((m_llBackMs + 500) / 1000);
    m_iUntold = 0;
    m_llForwardMs = 0;
    m_llBackMs = 0;
    m_tLastTold = tSteady;
  }
  // A step after a quiet while is a new run, told in full again.
  if (bQuiet)
    m_bInRun = false;
  return clstrText;
}
