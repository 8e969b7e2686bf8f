// The recorder's two clocks. Intervals (a run's deadline, a back-off, the
// wait for a periodic start, the pace of results, the age of files) are
// measured on the monotonic clock, which a change of the system time never
// moves; the wall clock stays what records carry and what a periodic start
// is aligned to. The steady time reads like the wall clock (ms since the
// epoch at the start) but runs on the monotonic clock, so steady times can
// be stored and compared where wall times were.
#pragma once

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
