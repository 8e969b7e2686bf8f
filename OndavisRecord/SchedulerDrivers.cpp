// Driver binding and the device search of the scheduler. Binding happens in
// the main thread while the worker is stopped; searches run on the worker.
//
// The driver table holds the driver files taken for binding, at most 64, in
// the order of the driver file list. Loading the libraries and calling their
// entry points joins here together with the driver interface.
#include "COndavisScheduler.h"
#include "SchedulerData.h"

#include <QMutexLocker>

namespace
{
constexpr int MaxDrivers = 64;
}

bool COndavisScheduler::Raw_Load_Drivers()
{
  Raw_Unload_Drivers();
  QStringList clstrlMessages;
  if (d->clstrlDriverFiles.isEmpty())
    clstrlMessages.append(tr("%1Error: No SDR driver found!").arg(QStringLiteral("<ERROR>")));
  for (const QString &clstrFile : d->clstrlDriverFiles)
  {
    if (d->clstrlDrivers.size() >= MaxDrivers)
      break;
    qInfo("Driver '%s'", qUtf8Printable(clstrFile));
    d->clstrlDrivers.append(clstrFile);
  }
  if (!clstrlMessages.isEmpty())
    Slot_Save_Status(clstrlMessages.join(QLatin1Char('\n')), RecordAction_Internal, RecordResult_Error);
  return !d->clstrlDrivers.isEmpty();
}

void COndavisScheduler::Raw_Unload_Drivers()
{
  QMutexLocker clLock(&d->clSchedulerMutex);
  d->clstrlDrivers.clear();
}

void COndavisScheduler::Raw_Driver_Search() {}

bool COndavisScheduler::Raw_Driver_Process_SearchResults()
{
  return true;
}
