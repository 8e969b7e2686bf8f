// The device panel's replay commands: they work on a job row of a location
// read from the open database and drive that location's replay.
#include "OndavisDoc.h"
#include "OndavisDocData.h"
#include "QDeviceInstanceSql.h"
#include "QtAbstractModel/QModelDevices.h"
#include "WidgetDevice.h"

#include <limits>

// Each command first fetches the selected job through this method and gives up on null, which the
// cast also yields for an instance that is not a QDeviceInstanceSql. Starting or stepping a replay
// unfreezes the job, sets the button text, drives the instance and then empties the database view.
// The view data is shared and is touched only under the document's mutex.
QDeviceInstanceSql *QWidgetDevice::Raw_Get_SelectedSqlJob(uint &ulJobNr)
{
  return qobject_cast<QDeviceInstanceSql *>(Raw_Get_SelectedOf(DeviceKind_Job, ulJobNr));
}

void QWidgetDevice::Raw_Unfreeze(QDeviceInstanceSql *pclInstance, uint ulJobNr)
{
  // Keeps Signal_OptionChanged for a real change.
  if (!pclInstance->Is_JobFrozen(ulJobNr))
    return;
  pclInstance->Set_JobFreeze(ulJobNr, false);
  emit m_pclDoc->Signal_OptionChanged();
}

namespace
{
// The document's database view set starts afresh with the replayed data.
void ClearDatabaseView(COndavisDoc *pclDoc)
{
  if (!pclDoc->Data())
    return;
  QMutexLocker clLock(&pclDoc->m_clMutex);
  pclDoc->Data()->astView[0].Clear();
}
} // namespace

void QWidgetDevice::Raw_Tool_Play_StartStop(bool bForceStop)
{
  uint ulJobNr = 0;
  QDeviceInstanceSql *pclInstance = Raw_Get_SelectedSqlJob(ulJobNr);
  if (!pclInstance)
    return;
  // Both tests are needed: if job 3 is replaying and job 5 is selected, the command starts job 5
  // instead of stopping.
  const bool bReplayingThis = pclInstance->Get_PlayRecordNr() == ulJobNr && pclInstance->Is_Playing();
  // A forced stop applies to the location's replay whichever of its jobs is selected.
  if (bForceStop || bReplayingThis)
  {
    Raw_Set_PlayText(false);
    pclInstance->Raw_Play_Stop();
    return;
  }
  Raw_Set_PlayText(true);
  Raw_Unfreeze(pclInstance, ulJobNr);
  // The location already holds this job but is not playing it, so the replay is toggled rather
  // than started anew.
  if (pclInstance->Get_PlayRecordNr() == ulJobNr)
    pclInstance->Raw_Play_Toggle();
  else
    pclInstance->Raw_Play_Start(ulJobNr, std::numeric_limits<qint64>::min(), true);
  ClearDatabaseView(m_pclDoc);
}

void QWidgetDevice::Raw_Tool_Play_StartStop()
{
  Raw_Tool_Play_StartStop(false);
}

// The offset is in milliseconds, negative for back and positive for ahead: five minutes back is
// -300000. Unlike the start button, this calls Raw_Play_Start even if the job is already loaded.
void QWidgetDevice::Raw_Tool_Play_Step(qint64 tOffsetMs)
{
  uint ulJobNr = 0;
  QDeviceInstanceSql *pclInstance = Raw_Get_SelectedSqlJob(ulJobNr);
  if (!pclInstance)
    return;
  Raw_Unfreeze(pclInstance, ulJobNr);
  Raw_Set_PlayText(true);
  pclInstance->Raw_Play_Start(ulJobNr, tOffsetMs, false);
  ClearDatabaseView(m_pclDoc);
}

void QWidgetDevice::Raw_Tool_Play_Replay_10s() { Raw_Tool_Play_Step(-10000); }
void QWidgetDevice::Raw_Tool_Play_Replay_30s() { Raw_Tool_Play_Step(-30000); }
void QWidgetDevice::Raw_Tool_Play_Replay_60s() { Raw_Tool_Play_Step(-60000); }
void QWidgetDevice::Raw_Tool_Play_Replay_5m() { Raw_Tool_Play_Step(-300000); }
void QWidgetDevice::Raw_Tool_Play_Replay_10m() { Raw_Tool_Play_Step(-600000); }
void QWidgetDevice::Raw_Tool_Play_Skip_10s() { Raw_Tool_Play_Step(10000); }
void QWidgetDevice::Raw_Tool_Play_Skip_30s() { Raw_Tool_Play_Step(30000); }
void QWidgetDevice::Raw_Tool_Play_Skip_60s() { Raw_Tool_Play_Step(60000); }
void QWidgetDevice::Raw_Tool_Play_Skip_5m() { Raw_Tool_Play_Step(300000); }
void QWidgetDevice::Raw_Tool_Play_Skip_10m() { Raw_Tool_Play_Step(600000); }

void QWidgetDevice::Raw_Tool_Play_Jump2List()
{
  uint ulJobNr = 0;
  QDeviceInstanceSql *pclInstance = Raw_Get_SelectedSqlJob(ulJobNr);
  if (!pclInstance || !m_pclDoc->Data())
    return;
  // Stopped before the shown measurement is read below.
  if (pclInstance->Is_Playing())
    pclInstance->Raw_Play_Stop();

  // The measurement shown now: turning the tool box makes the database view
  // the active one, and that view was emptied when the replay started.
  quint32 ulLocationNr = pclInstance->Get_SqlLocationNr();
  quint32 ulAssignNr = 0;
  qint64 tTime = 0;
  {
    // The values are copied in this block so that the mutex is free again before the signal, whose
    // slots may run at once and need it.
    QMutexLocker clLock(&m_pclDoc->m_clMutex);
    const StructDocData &d = *m_pclDoc->Data();
    // Limits the index to the two views 0 and 1, so a larger lActiveView reads view 1.
    const StructViewData &stSet = d.astView[qBound(0, int(d.lActiveView), 1)];
    ulAssignNr = stSet.stItem.AssignRecordNr;
    tTime = stSet.stItem.MeasureTime;
    // Falls back to the location stored with the measurement when the instance has no number of
    // its own.
    if (ulLocationNr == 0)
      ulLocationNr = stSet.stItem.LocationNr;
  }
  emit m_pclDoc->Signal_ToolBox_Set(1);
  m_pclDoc->Raw_Show_SqlMeasurement(ulLocationNr, ulAssignNr, tTime, true);
}

void QWidgetDevice::Slot_Play_Status(uint ulDeviceNr, bool bPlaying)
{
  uint ulNumber = 0;
  QVirtualDeviceInstance *pclInstance = Raw_Get_SelectedOf(0, ulNumber);
  // The button describes the selected row, so reports from other locations must not change its
  // text.
  if (pclInstance && pclInstance->Get_DeviceNr() == ulDeviceNr)
    Raw_Set_PlayText(bPlaying);
}
