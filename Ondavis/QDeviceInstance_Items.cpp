// QDeviceInstance: the configuration item list, the job store and the local
// edits, each a locked call into the rules of DeviceItems.
#include "QDeviceInstance.h"
#include "QDeviceInstancePrivate.h"
#include "QOndavisNetCom.h"

#include <QDateTime>
#include <QMutexLocker>
#include <utility>

// Acts on a header item before handing the item on: its location name is compared with the stored
// one, so a repeated header with the same name raises no signal. Items of the other kinds go
// straight to the DeviceItems rule, whose result is returned.
bool QDeviceInstance::Raw_Store_CfgItem(const StructMonitorFileFormat &stItem)
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  if (stItem.eKind == MonitorFileFormat_Header)
  {
    // The name field may fill its array without a closing zero, so qstrnlen stops at the array
    // size instead of running on into the next field.
    const QString clstrName = QString::fromUtf8(
        stItem.stHeader.LocationName, qstrnlen(stItem.stHeader.LocationName, sizeof stItem.stHeader.LocationName));
    if (clstrName != d.clstrName)
    {
      d.clstrName = clstrName;
      // The state itself has not changed; the signal is repeated so that receivers learn of the
      // new name. While the configuration is being fetched it is held back.
      if (d.eState != State_getCfg)
        emit Signal_NewState(d.clstrIpAddress, d.eState);
    }
  }
  return DeviceItems::Raw_Store_CfgItem(d.clCfgItems, stItem);
}

void QDeviceInstance::Raw_Store_Measurement(const StructMonitorFileFormat &stItem)
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  // A measurement that fits no job is dropped without a word.
  DeviceItems::Raw_Store_Measurement(d.clJobs, stItem);
  // Updates are noted when connected, or in another state if the connection is to be kept, but not
  // while the configuration is still being fetched.
  const bool bAnnounce =
      d.eState == State_connected || ((d.usRequest & Request_KeepConnection) && d.eState != State_getCfg);
  // The list holds a record number once, however many measurements arrive for it: numbers 7, 7, 9
  // leave 7, 9 in order of first arrival.
  if (bAnnounce && !d.clUpdates.contains(stItem.stMeasurement.ulAssignRecordNr))
    d.clUpdates.append(stItem.stMeasurement.ulAssignRecordNr);
}

// Takes no lock itself. Restore_Backup calls it with m_clMutex already held.
void QDeviceInstance::Raw_Update_JobData()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  DeviceItems::Raw_Update_JobData(d.clCfgItems, d.clJobs, d.clPending);
}

void QDeviceInstance::Get_CfgItems(QList<StructMonitorFileFormat> &clItems)
{
  clItems.clear();
  if (!(m_pPrivate->ucLoaded & Loaded_Cfg))
    return;
  QMutexLocker clLock(&m_clMutex);
  clItems = m_pPrivate->clCfgItems;
}

void QDeviceInstance::Get_JobData(uint ulAssignNr, CJobRecords &clItems)
{
  clItems.clear();
  QMutexLocker clLock(&m_clMutex);
  const StructJobEntry *pstEntry = DeviceItems::Raw_Find_Job(m_pPrivate->clJobs, ulAssignNr);
  // A snapshot counts when it has more than 4 records; otherwise the live data is returned. With a
  // snapshot of 6 records and live data grown to 9, the caller still gets the 6.
  if (pstEntry)
    clItems = pstEntry->clSnapshot.size() > 4 ? pstEntry->clSnapshot : pstEntry->clJobData;
}

// Freezing copies the live records into the snapshot, and Get_JobData then prefers that copy.
// Freezing again replaces the copy with the current data; unfreezing empties it, so readers fall
// back to the live records. An unknown job number changes nothing.
void QDeviceInstance::Set_JobFreeze(uint ulAssignNr, bool bOn)
{
  QMutexLocker clLock(&m_clMutex);
  StructJobEntry *pstEntry = DeviceItems::Raw_Find_Job(m_pPrivate->clJobs, ulAssignNr);
  if (!pstEntry)
    return;
  if (bOn)
    pstEntry->clSnapshot = pstEntry->clJobData;
  else
    pstEntry->clSnapshot.clear();
}

bool QDeviceInstance::Is_JobFrozen(uint ulAssignNr)
{
  QMutexLocker clLock(&m_clMutex);
  const StructJobEntry *pstEntry = DeviceItems::Raw_Find_Job(m_pPrivate->clJobs, ulAssignNr);
  // Must stay the same test as in Get_JobData. A job frozen with 4 records or fewer therefore
  // reports false here, and its live data is what readers get.
  return pstEntry && pstEntry->clSnapshot.size() > 4;
}

void QDeviceInstance::Clear_JobData(uint ulAssignNr, bool bAll)
{
  QMutexLocker clLock(&m_clMutex);
  StructJobEntry *pstEntry = DeviceItems::Raw_Find_Job(m_pPrivate->clJobs, ulAssignNr);
  if (pstEntry)
    DeviceItems::Raw_Clear_JobData(*pstEntry, bAll);
}

void QDeviceInstance::Get_SdrItems(uint ulSdrNr, QList<StructMonitorFileFormat> &clItems)
{
  clItems.clear();
  if (!(m_pPrivate->ucLoaded & Loaded_Cfg))
    return;
  QMutexLocker clLock(&m_clMutex);
  DeviceItems::Raw_Get_SdrItems(m_pPrivate->clCfgItems, ulSdrNr, clItems);
}

void QDeviceInstance::Get_JobItems(uint ulAssignNr, QList<StructMonitorFileFormat> &clItems)
{
  clItems.clear();
  if (!(m_pPrivate->ucLoaded & Loaded_Cfg))
    return;
  QMutexLocker clLock(&m_clMutex);
  DeviceItems::Raw_Get_JobItems(m_pPrivate->clCfgItems, ulAssignNr, clItems);
}

bool QDeviceInstance::Is_CfgLoaded()
{
  return (m_pPrivate->ucLoaded & Loaded_Cfg) != 0;
}

// ---- edits ----------------------------------------------------------------------

void QDeviceInstance::Raw_Backup()
{
  if (m_pPrivate->bKeepBackup)
    return;
  m_pPrivate->clBackup = m_pPrivate->clCfgItems;
  m_pPrivate->ucLoadedBackup = m_pPrivate->ucLoaded;
}

bool QDeviceInstance::Delete_Sdr(uint ulSdrNr)
{
  QMutexLocker clLock(&m_clMutex);
  Raw_Backup();
  return DeviceItems::Raw_Delete_Sdr(m_pPrivate->clCfgItems, ulSdrNr);
}

bool QDeviceInstance::Delete_Job(uint ulAssignNr)
{
  QMutexLocker clLock(&m_clMutex);
  Raw_Backup();
  DeviceItems::Raw_Delete_Job(m_pPrivate->clCfgItems, ulAssignNr);
  QList<StructJobEntry> &clJobs = m_pPrivate->clJobs;
  // The index moves on only when an entry stays, because removeAt shifts the next entry into
  // position i. Invalid entries met on the way are dropped too. The loop ends at the match: with
  // entries bad, 7, 9, bad and job 7 to delete, the first bad one and 7 go, while 9 and the last
  // one stay.
  for (qsizetype i = 0; i < clJobs.size();)
  {
    if (!DeviceItems::Is_JobDataValid(clJobs[i].clJobData))
    {
      clJobs.removeAt(i);
      continue;
    }
    // Element 1 holds the job's assignment record; the validity check above has to come before
    // this access.
    if (clJobs[i].clJobData[1].stAssignRecord.AssignRecordNr == ulAssignNr)
    {
      clJobs.removeAt(i);
      break;
    }
    ++i;
  }
  return true;
}

bool QDeviceInstance::Delete_Event(uint ulAssignEventNr, bool bBackup)
{
  QMutexLocker clLock(&m_clMutex);
  // Passing false lets a caller make this edit part of an earlier one: the existing backup stays,
  // and a restore goes back to the state before that earlier edit.
  if (bBackup)
    Raw_Backup();
  DeviceItems::Raw_Delete_Event(m_pPrivate->clCfgItems, ulAssignEventNr);
  return true;
}

bool QDeviceInstance::Add_Event(const StructMonitorAssignEvent &stAssignEvent, const StructMonitorEventCfg &stEventCfg,
                                bool bBackup)
{
  QMutexLocker clLock(&m_clMutex);
  if (bBackup)
    Raw_Backup();
  return DeviceItems::Raw_Add_Event(m_pPrivate->clCfgItems, stAssignEvent, stEventCfg);
}

bool QDeviceInstance::Add_Job(const StructMonitorAssignRecord &stAssign, const StructMonitorRecordCfg &stRecordCfg)
{
  QMutexLocker clLock(&m_clMutex);
  Raw_Backup();
  return DeviceItems::Raw_Add_Job(m_pPrivate->clCfgItems, stAssign, stRecordCfg);
}

bool QDeviceInstance::Change_Job(const StructMonitorAssignRecord &stAssign, const StructMonitorRecordCfg &stRecordCfg)
{
  QMutexLocker clLock(&m_clMutex);
  Raw_Backup();
  return DeviceItems::Raw_Change_Job(m_pPrivate->clCfgItems, stAssign, stRecordCfg);
}

bool QDeviceInstance::Restore_Backup()
{
  QMutexLocker clLock(&m_clMutex);
  StructDeviceInstancePrivate &d = *m_pPrivate;
  // An empty backup means there is nothing to restore. As the backup is cleared after use, a
  // second call in a row returns false.
  if (d.clBackup.isEmpty())
    return false;
  d.clCfgItems = d.clBackup;
  d.clBackup.clear();
  d.ucLoaded = d.ucLoadedBackup;
  d.ucLoadedBackup = 0;
  // The backup covers the configuration items but not the job store, from which Delete_Job also
  // removes entries, so the jobs are updated against the restored items.
  Raw_Update_JobData();
  return true;
}

bool QDeviceInstance::Set_KeepBackup(bool bKeep)
{
  QMutexLocker clLock(&m_clMutex);
  // The old setting is returned so that a caller can put it back after its run of edits.
  return std::exchange(m_pPrivate->bKeepBackup, bKeep);
}

bool QDeviceInstance::Start_TempJob(const StructMonitorAssignRecord &stAssign,
                                    const StructMonitorRecordCfg &stRecordCfg)
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  d.stTempRecordCfg = DeviceItems::Raw_Make_Item(MonitorFileFormat_RecordCfg);
  d.stTempRecordCfg.stRecordCfg = stRecordCfg;
  // A stop configuration needs no assignment and no lasting connection, so both are set up for the
  // other types alone.
  if (stRecordCfg.RecordCfgType != RecordCfgType_Stop)
  {
    d.stTempAssign = DeviceItems::Raw_Make_Item(MonitorFileFormat_AssignRecord);
    d.stTempAssign.stAssignRecord = stAssign;
    d.usRequest |= Request_KeepConnection;
  }
  d.usRequest |= Request_SendTempJob;
  return Raw_Poll();
}

bool QDeviceInstance::End_TempJob(bool bKeepConnection)
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  {
    QMutexLocker clLock(&m_clMutex);
    DeviceItems::Raw_Remove_TempItems(d.clCfgItems);
    // The backup is cleared of temporary items as well; otherwise Restore_Backup would bring them
    // back.
    DeviceItems::Raw_Remove_TempItems(d.clBackup);
    // With no open link there is nobody to send a stop to, and the local removal already completes
    // the call.
    if (!Raw_Link_Open())
      return true;
    d.stTempRecordCfg = DeviceItems::Raw_Make_Item(MonitorFileFormat_RecordCfg);
    StructMonitorRecordCfg &stStop = d.stTempRecordCfg.stRecordCfg;
    stStop.ulVersion = 1;
    stStop.RecordCfgNr = MONITOR_NR_TEMPORARY;
    stStop.tCfgTime = QDateTime::currentMSecsSinceEpoch();
    stStop.RecordCfgType = RecordCfgType_Stop;
    // The stop carries the temporary number itself and also names that number as the configuration
    // to stop.
    stStop.stStop.ulStopRecordCfgNr = MONITOR_NR_TEMPORARY;
    // A blank assignment makes Raw_Send_TempJob write the stop configuration alone.
    d.stTempAssign = DeviceItems::Blank();
    d.usRequest |= Request_SendTempJob;
    d.usRequest |= bKeepConnection ? Request_KeepConnection : Request_Disconnect;
  }
  return Raw_Poll();
}

bool QDeviceInstance::Raw_Send_TempJob()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  if (d.stTempRecordCfg.eKind != MonitorFileFormat_RecordCfg)
    return false;
  QString clstrError;
  bool bSent = d.pclLink->Write_To_Peer(d.stTempRecordCfg, &clstrError) == MONITOR_STREAM_OK;
  // The assignment follows its configuration, and is skipped if the configuration could not be
  // written.
  if (bSent && d.stTempAssign.eKind == MonitorFileFormat_AssignRecord)
    bSent = d.pclLink->Write_To_Peer(d.stTempAssign, &clstrError) == MONITOR_STREAM_OK;
  // Both items are blanked after success and failure alike, so a failed send is not repeated from
  // here and a further call returns false until a new job is prepared.
  d.stTempRecordCfg = DeviceItems::Blank();
  d.stTempAssign = DeviceItems::Blank();
  if (!bSent)
    d.clErrorText = Raw_Message(QStringLiteral("<ERROR>"), clstrError);
  return bSent;
}
