// The worker's view of the location settings it has not read yet.
#include "COndavisScheduler.h"
#include "SchedulerData.h"

QString COndavisScheduler::Raw_Server_Address() const
{
  // Empty until a reload has read the location settings: the default then.
  if (d->clLocal.clstrServerAddress.isEmpty())
    return CLocalSettings().clstrServerAddress;
  return d->clLocal.clstrServerAddress;
}
