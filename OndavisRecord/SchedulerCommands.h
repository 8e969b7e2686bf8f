// The scheduler's command queue operations; callers hold the scheduler mutex.
#pragma once

#include <QList>

namespace SchedulerCommands
{
// Appends eCommand; with bUnique only when it is not queued yet. true when appended.
bool Raw_Push(QList<int> &clQueue, int eCommand, bool bUnique);

// After the TCP server was (re)opened: the state goes to the new viewer
// (one SendState at the end), requests to open the server are done, and every
// other command, such as a clear-error request, still waits to be handled.
void Raw_ServerOpened(QList<int> &clQueue);
} // namespace SchedulerCommands
