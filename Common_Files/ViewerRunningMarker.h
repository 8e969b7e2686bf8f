// Marks a running viewer for other processes of the user: a mutex every
// running viewer holds a share of, in the per-user runtime folder, so it lasts
// until the last viewer exits. Only a marker: it never keeps a second viewer
// from starting, and failing to take it changes nothing.
#pragma once

#include <QString>

namespace ViewerRunningMarker
{
// Name of the shared mutex (CSharedNamedMutex).
QString Name();

// Takes this viewer's share of the marker (the viewer calls it first thing in
// its start-up) and arranges its release at process exit. Never fails the
// start: a marker that cannot be created is simply not held.
void Create();
// Gives the marker up; does nothing when it is not held. Runs at exit anyway.
void Release();
// True while this process holds its share of the marker.
bool IsHeld();
// True while any viewer of this user runs (holds the marker).
bool IsRunning();
} // namespace ViewerRunningMarker
