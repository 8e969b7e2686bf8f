// The worker's view of the location settings it has not read yet.
#include "COndavisScheduler.h"
#include "SchedulerData.h"

QString COndavisScheduler::Raw_Server_Address() const
{
  // Empty until a reload has read usable location settings: a default here
  // would listen on every interface where the file may bind one.
  return d->clLocal.clstrServerAddress;
}
