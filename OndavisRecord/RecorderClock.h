// The recorder's two clocks. Intervals (a run's deadline, a back-off, the
// wait for a periodic start, the pace of results, the age of files) are
// measured on the monotonic clock, which a change of the system time never
// moves; the wall clock stays what records carry and what a periodic start
// is aligned to. The steady time reads like the wall clock (ms since the
// epoch at the start) but runs on the monotonic clock, so steady times can
// be stored and compared where wall times were.
#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class CRecorderClock
{
public:
  using Source = std::function<qint64()>;
  // A step of the wall clock smaller than this is drift, corrected quietly.
  static constexpr qint64 StepToleranceMs = 2000;

  // fnWall: ms since the epoch; fnMonotonic: ms from any origin, never set.
  // Empty sources take the system's (SystemClock). The sources are called
  // from several threads.
  explicit CRecorderClock(Source fnWall = {}, Source fnMonotonic = {});

  qint64 Wall() const { return m_fnWall(); }
  qint64 Steady() const { return m_fnMonotonic() + m_tBase; }
  // Wall clock minus steady time as last checked: a steady time plus this
  // is the wall-clock time it stands for.
  qint64 Offset() const { return m_tOffset; }
  // Wall clock minus steady time now (any thread): what a driver's result
  // time is taken back to the steady time base with.
  qint64 Offset_Now() const { return Wall() - Steady(); }
  // The wall clock's step since the last check (its progress minus the
  // monotonic clock's), 0 when within the tolerance. Either way the offset
  // follows the wall clock.
  qint64 Check_Step();

private:
  Source m_fnWall;
  Source m_fnMonotonic;
  qint64 m_tBase = 0;
  qint64 m_tOffset = 0;
};

// A clock that keeps stepping (a bad time source wobbling by seconds, or by
// a day back and forth) is told once: the first step of a run in full, the
// steps after it in one summary once the clock kept still for QuietMs, or
// every PeriodMs while it goes on stepping. Times on the monotonic clock.
class CClockStepRun
{
public:
  static constexpr qint64 QuietMs = 60000;
  static constexpr qint64 PeriodMs = 600000;

  // A step of tStepMs at tSteady: true when it is to be told in full.
  bool Step(qint64 tStepMs, qint64 tSteady);
  // At every check of the clock: the summary of the steps not told yet when
  // one is due, else empty.
  QString Summary(qint64 tSteady);
  // False while the clock keeps stepping: a run went on past its first step
  // and the clock has not kept still for QuietMs since its last. A single
  // step counts as settled at once, as it is told at once.
  bool Settled(qint64 tSteady) const;

private:
  bool m_bInRun = false;
  qint64 m_tLastStep = 0;
  qint64 m_tLastTold = 0;
  int m_iUntold = 0;
  int m_iRunSteps = 0;
  qint64 m_llForwardMs = 0;
  qint64 m_llBackMs = 0;
  qint64 m_tUntoldFrom = 0;
};
