#include "SchedulerCommands.h"

#include "RecordTypes.h"

namespace SchedulerCommands
{
bool Raw_Push(QList<int> &clQueue, int eCommand, bool bUnique)
{
  if (bUnique && clQueue.contains(eCommand))
    return false;
  clQueue.append(eCommand);
  return true;
}

void Raw_ServerOpened(QList<int> &clQueue)
{
  clQueue.removeAll(SchedulerCommand_OpenStream);
  clQueue.removeAll(SchedulerCommand_SendState);
  clQueue.append(SchedulerCommand_SendState);
}
} // namespace SchedulerCommands
