// How the document follows the device tree and the tool box: which view set
// is active, which live job is shown and which location holds the permanent
// connection.
#include "OndavisDocData.h"
#include "QVirtualDeviceInstance.h"

#include <QSettings>
#include <limits>

namespace
{
constexpr int ROLE_DEVICE_NR = 257;
constexpr int ROLE_SDR_NR = 258;
constexpr int ROLE_JOB_NR = 259;
// One map, location address to job number: addresses may hold characters
// that a settings key cannot.
const QString LAST_JOB_KEY = QStringLiteral("DeviceSelection/LastJob");

bool Raw_Read_DeviceIndex(const QModelIndex &index, quint32 &ulDevice, quint32 &ulSdr, quint32 &ulJob)
{
  bool bOk = false;
  ulDevice = index.data(ROLE_DEVICE_NR).toUInt(&bOk);
  if (!bOk || !index.isValid())
    return false;
  ulSdr = index.data(ROLE_SDR_NR).toUInt();
  ulJob = index.data(ROLE_JOB_NR).toUInt();
  return true;
}
} // namespace

void COndavisDoc::Slot_RealTime_NewSelected(QModelIndex current, QModelIndex previous)
{
  Q_UNUSED(previous);
  if (!m_pData)
    return;
  quint32 ulDevice = 0;
  quint32 ulSdr = 0;
  quint32 ulJob = 0;
  if (!Raw_Read_DeviceIndex(current, ulDevice, ulSdr, ulJob))
    return;
  bool bChanged = false;
  if (ulDevice != m_ulSelectedDevice)
  {
    m_ulSelectedDevice = ulDevice;
    m_pData->clTimerDeviceSelected.start(1000);
    // The database page keeps its stored location's events; switching back
    // to the live page loads the device's.
    if (m_pData->lActiveView != 0)
      Raw_Load_DeviceEvents(ulDevice);
    bChanged = true;
  }
  if (ulSdr != m_ulSelectedSdr)
  {
    m_ulSelectedSdr = ulSdr;
    bChanged = true;
  }
  if (ulJob != m_ulSelectedJob && ulJob != MONITOR_NR_TEMPORARY)
  {
    m_ulSelectedJob = ulJob;
    bChanged = true;
  }
  if (ulJob != 0 && ulJob != MONITOR_NR_TEMPORARY)
    Raw_Remember_SelectedJob(ulDevice, ulJob);
  if (!bChanged)
    return;
  // The device panel follows a replay's start by selecting the replayed job,
  // also when its row comes only later: that selection keeps the replay.
  Raw_Stop_Replay(m_ulSelectedDevice, m_ulSelectedJob);
  {
    QMutexLocker clLock(&m_clMutex);
    m_pData->astView[1].Clear();
    m_pData->astJobCopy[1].Clear();
    Raw_Follow_LiveJob();
  }
  emit Signal_OptionChanged();
  if (m_ulSelectedJob != 0)
  {
    Slot_RealTime_NewDatPresent(m_ulSelectedDevice, m_ulSelectedJob);
    emit Signal_ViewMeasurement_Update();
  }
  else
    Raw_Update_Views(std::numeric_limits<qint64>::max(), true, 0);
}

void COndavisDoc::Slot_Device_doubleClicked(QModelIndex index)
{
  quint32 ulDevice = 0;
  quint32 ulSdr = 0;
  quint32 ulJob = 0;
  if (!Raw_Read_DeviceIndex(index, ulDevice, ulSdr, ulJob))
    return;
  m_ulSelectedDevice = ulDevice;
  m_ulSelectedSdr = ulSdr;
  m_ulSelectedJob = ulJob;
  QVirtualDeviceInstance *pclInstance = Raw_Get_Device(ulDevice);
  if (!pclInstance)
    return;
  // Only a location's own row toggles its link: a double click on one of its
  // receivers or jobs is a request to see it, never to drop the live view.
  const bool bLocationRow = ulSdr == 0 && ulJob == 0;
  Raw_Select_DeviceJob(ulDevice, !bLocationRow || !pclInstance->Is_Connected());
}

QString COndavisDoc::Raw_Select_DeviceJob(quint32 ulDeviceNr, bool bKeep)
{
  if (!m_pData || ulDeviceNr == 0 || ulDeviceNr != m_ulSelectedDevice)
    return QString();
  QVirtualDeviceInstance *pclInstance = Raw_Get_Device(ulDeviceNr);
  if (!pclInstance)
    return QString();
  m_pData->clTimerDeviceSelected.stop();
  if (m_ulConnectedDevice != 0 && m_ulConnectedDevice != ulDeviceNr)
  {
    if (QVirtualDeviceInstance *pclOther = Raw_Get_Device(m_ulConnectedDevice))
      pclOther->Set_PermanentConnection(false);
    m_ulConnectedDevice = 0;
  }
  if (m_ulEditedDevice != 0 && (!bKeep || m_ulEditedDevice != ulDeviceNr))
  {
    if (QVirtualDeviceInstance *pclEdited = Raw_Get_Device(m_ulEditedDevice))
      pclEdited->Set_PermanentConnection(false);
    Slot_EditJob_End(false);
    emit Signal_Stop_Edit();
    m_ulEditedDevice = 0;
  }
  const bool bConnected = pclInstance->Is_Connected();
  if (bKeep)
  {
    if (!bConnected)
      pclInstance->Set_PermanentConnection(true);
    m_ulConnectedDevice = ulDeviceNr;
  }
  else
  {
    if (bConnected)
      pclInstance->Set_PermanentConnection(false);
    m_ulConnectedDevice = 0;
  }
  return QString();
}

void COndavisDoc::Slot_NewState(QString clstrIpAddress, uchar eState)
{
  if (!m_pData)
    return;
  // A location back at idle frees a place for a waiting one.
  if (eState == QVirtualDeviceInstance::State_Idle)
    Raw_Poll_Devices(0);
  QVirtualDeviceInstance *pclInstance = Raw_Get_DeviceByAddress(clstrIpAddress);
  if (!pclInstance)
    return;
  if (eState == QVirtualDeviceInstance::State_Idle && m_ulEditedDevice != 0 &&
      pclInstance->Is_DeviceNr(m_ulEditedDevice))
  {
    Slot_EditJob_End(false);
    emit Signal_Stop_Edit();
  }
  Raw_Update_DeviceRows(pclInstance);
  Raw_Apply_RestoreSelection(pclInstance);
  if (m_ulSelectedDevice != 0 && pclInstance->Is_DeviceNr(m_ulSelectedDevice))
  {
    emit Signal_Device_WidgetUpdate();
    emit Signal_Connect_Status(m_ulSelectedDevice, pclInstance->Is_Connected());
  }
}

void COndavisDoc::Raw_Apply_RestoreSelection(QVirtualDeviceInstance *pclInstance)
{
  StructDocData &d = *m_pData;
  if (!d.bRestoreSelection || !pclInstance->Is_DeviceNr(d.aulRestoreSelection[0]))
    return;
  // Not before the recorder's state that follows the upload has been read:
  // until then the rows are the local edit's, and reading that state may
  // sweep them (the tree then loses its selection).
  const int eState = pclInstance->Get_State();
  const quint16 usWaiting = QVirtualDeviceInstance::Request_SendRecordCfg | QVirtualDeviceInstance::Request_GetCfg;
  if ((eState != QVirtualDeviceInstance::State_Idle && eState != QVirtualDeviceInstance::State_connected) ||
      (pclInstance->Get_RequestFlags() & usWaiting) != 0 || !pclInstance->Is_CfgLoaded())
    return;
  d.bRestoreSelection = false;
  const quint32 ulDevice = d.aulRestoreSelection[0];
  const quint32 ulSdr = d.aulRestoreSelection[1];
  const quint32 ulJob = d.aulRestoreSelection[2];
  // A job the recorder did not take has no row: nothing to select.
  if (ulJob != 0 && !d.clModelDevices.Get_Job(ulDevice, ulSdr, ulJob))
    return;
  emit Signal_SetSelection(ulDevice, ulSdr, ulJob);
}

void COndavisDoc::Slot_ToolBox_Changed(int lIndex)
{
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  if (lIndex == -1)
  {
    d.lActiveView = -1;
    return;
  }
  if (lIndex != 0 && lIndex != 1)
    return;
  const int iView = lIndex == 0 ? 1 : 0;
  if (d.lActiveView == iView)
    return;
  emit Signal_Stop_Edit();
  emit Signal_Stop_Search();
  Raw_Stop_Replay();
  {
    QMutexLocker clLock(&m_clMutex);
    d.lActiveView = iView;
    d.stWaterFall.ClearImage();
    d.stRssiTime.Reset();
  }
  emit Signal_ViewMeasurement_SetTyp(iView);
  if (iView == 1)
    Raw_Update_Views(0, true, 0);
  else if (d.astView[0].stRecord.eKind == MonitorFileFormat_Measurement)
  {
    const StructSqlMeasureItemNoBlob stItem = d.astView[0].stItem;
    Slot_LocationTime_ViewMeasurement(&stItem, 1);
  }
  else
    Raw_Update_Views(0, true, 0);
  if (iView == 1)
    Raw_Load_DeviceEvents(m_ulSelectedDevice);
  else
  {
    {
      QMutexLocker clLock(&m_clMutex);
      Raw_Load_AssignList(m_ulSelectedSqlLocation);
    }
    Raw_Load_EventList(m_ulSelectedSqlLocation);
  }
  emit Signal_OptionChanged();
  emit Signal_ToolBox_Set(lIndex);
}

quint32 COndavisDoc::LastSelectedJob(quint32 ulDeviceNr)
{
  QSettings *pclSettings = SettingsStore();
  QVirtualDeviceInstance *pclInstance = ulDeviceNr != 0 ? Raw_Get_Device(ulDeviceNr) : nullptr;
  if (!pclSettings || !pclInstance || pclInstance->Get_InstanceType() == QVirtualDeviceInstance::InstanceType_Sql)
    return 0;
  const QString clstrAddress = pclInstance->Get_IpAddress();
  if (clstrAddress.isEmpty())
    return 0;
  return pclSettings->value(LAST_JOB_KEY).toMap().value(clstrAddress).toUInt();
}

void COndavisDoc::Raw_Remember_SelectedJob(quint32 ulDeviceNr, quint32 ulJobNr)
{
  QSettings *pclSettings = SettingsStore();
  QVirtualDeviceInstance *pclInstance = Raw_Get_Device(ulDeviceNr);
  if (!pclSettings || !pclInstance || pclInstance->Get_InstanceType() == QVirtualDeviceInstance::InstanceType_Sql)
    return;
  const QString clstrAddress = pclInstance->Get_IpAddress();
  if (clstrAddress.isEmpty())
    return;
  QVariantMap clMap = pclSettings->value(LAST_JOB_KEY).toMap();
  if (clMap.value(clstrAddress).toUInt() == ulJobNr)
    return;
  clMap.insert(clstrAddress, ulJobNr);
  pclSettings->setValue(LAST_JOB_KEY, clMap);
}
