// The system's two clocks, read in this one place by the programs, the
// plug-ins and the record writer. Intervals (deadlines, watchdogs, idle
// times, time-outs, flush and age intervals) count on the monotonic clock,
// which a change of the system time never moves; the wall clock is what
// records and results carry. A test replaces the wall clock to step it
// under running code: an interval counted on it would then end at once or
// never, which the test sees.
#pragma once

#include <QtGlobal>

namespace SystemClock
{
// ms on the monotonic clock, from an origin of its own (positive).
qint64 Steady_Ms();
// ms on the boot-time clock: monotonic as the other, but it also counts the
// time the machine was suspended. Where an interval means time that passed
// (the age of files, the clock's steps), a sleep must count.
qint64 Boot_Ms();
// The same clock in 100 ns units, for time stamps finer than a millisecond.
qint64 Steady_100ns();
// ms since the epoch: the system's, or the one a test set.
qint64 Wall_Ms();
// Replaces the wall clock of the whole process (null: the system's again).
// Any thread may read it meanwhile.
void Set_Wall_Clock(qint64 (*pfnNowMs)());
} // namespace SystemClock
