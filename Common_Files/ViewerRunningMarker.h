// Marks a running viewer for other processes of the user: a lock held in the
// per-user runtime folder for the viewer's lifetime. Only a marker: it never
// keeps a second viewer from starting, and failing to take it changes nothing.
#pragma once

#include <QString>

namespace ViewerRunningMarker
{
// Name of the lock; another process sees a running viewer when a CNamedMutex of
// this name cannot be taken.
QString Name();

// Takes the marker (the viewer calls it first thing in its start-up) and
// arranges its release at process exit. Never fails the start: a marker that
// another viewer holds, or that cannot be created, is simply not held.
void Create();
// Gives the marker up; does nothing when it is not held. Runs at exit anyway.
void Release();
// True while this process holds the marker.
bool IsHeld();
} // namespace ViewerRunningMarker
