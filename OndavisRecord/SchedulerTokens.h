// Trace tokens of the scheduler (source file 5) for the shared trace ring:
// bits 31..24 the file, 23..16 the trace point, 15..0 a line or a value.
// Recording is a no-op while no ring is published (no "--TOKEN").
#pragma once

#include "QSimpleToken.h"

namespace SchedulerTokens
{
constexpr quint32 File = 5;
// Points that carry a value rather than a line.
constexpr quint32 Point_WakeUp = 16;   // the event index the worker woke for
constexpr quint32 Point_Received = 17; // the kind of a record from the viewer

inline void Add(quint32 ulPoint, quint32 ulValue)
{
  QSimpleToken::Global().Add((File << 24) | ((ulPoint & 0xFF) << 16) | (ulValue & 0xFFFF));
}
} // namespace SchedulerTokens
