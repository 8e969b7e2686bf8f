// QDeviceInstance: the link, the state machine and the order in which the
// request word is served.
#include "QDeviceInstance.h"

#include "QDeviceInstancePrivate.h"
#include "QOndavisNetCom.h"

#include <QDateTime>
#include <QMutexLocker>
#include <cstring>
#include <new>

namespace
{
// Link options of a viewer's client: compressed blocks accepted.
constexpr uint32_t LINK_READ_FLAGS = 21;

const QString TagError = QStringLiteral("<ERROR>");
const QString TagWarning = QStringLiteral("<WARNING>");
const QString TagGet = QStringLiteral("<GET>");
const QString TagSend = QStringLiteral("<SEND>");
const QString TagConnecting = QStringLiteral("<CONNECTING>");
const QString TagWork = QStringLiteral("<WORK>");
} // namespace

QDeviceInstance::QDeviceInstance(uint ulDeviceNr, const QString &clstrIpAddress, const QString &clstrName,
                                 COndavisDoc *pclDoc)
    : QVirtualDeviceInstance(pclDoc), m_pPrivate(std::make_unique<StructDeviceInstancePrivate>())
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  d.ulDeviceNr = ulDeviceNr;
  d.clstrIpAddress = clstrIpAddress;
  d.clstrName = clstrName;
  d.pclLink.reset(new (std::nothrow) QOndavisNetCom());
  if (!d.pclLink)
    return;
  connect(d.pclLink.get(), &QOndavisNetCom::Signal_Read_NewData, this, &QDeviceInstance::Slot_Read_NewData,
          Qt::QueuedConnection);
  connect(d.pclLink.get(), &QOndavisNetCom::Signal_Error_Occured, this, &QDeviceInstance::Slot_Error_Occured,
          Qt::QueuedConnection);
  connect(d.pclLink.get(), &QOndavisNetCom::Signal_Status, this, &QDeviceInstance::Slot_Status, Qt::QueuedConnection);
  connect(&d.clTimer, &QTimer::timeout, this, &QDeviceInstance::Slot_timeout, Qt::QueuedConnection);
  d.pclLink->Set_Address(clstrIpAddress);
  d.pclLink->Set_Read_Control(QOndavisNetCom::ControlNotify, true);
  d.clTimer.setSingleShot(true);
  d.clTimer.setTimerType(Qt::VeryCoarseTimer);
}

QDeviceInstance::~QDeviceInstance()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  d.clTimer.stop();
  d.clTimer.disconnect(this);
  if (d.pclLink)
  {
    d.pclLink->disconnect(this);
    d.pclLink->Close_Read();
  }
  d.pclLink.reset();
}

void QDeviceInstance::Set_TimeOuts(const StructDeviceTimeOuts &stTimeOuts)
{
  m_pPrivate->stTimeOuts = stTimeOuts;
}

void QDeviceInstance::Raw_Set_RequestFlags(quint16 usRequest)
{
  m_pPrivate->usRequest = usRequest;
}

QString QDeviceInstance::Raw_Message(const QString &clstrTag, const QString &clstrMessage)
{
  return QStringLiteral("%1%2: %3").arg(clstrTag, QDateTime::currentDateTime().toString(), clstrMessage);
}

bool QDeviceInstance::Raw_Link_Open() const
{
  return m_pPrivate->pclLink && (m_pPrivate->pclLink->Get_Read_Status() & 0x03) != 0;
}

void QDeviceInstance::Raw_Set_State(EnumDeviceState eState, bool bForceSignal)
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  if (eState == d.eState)
  {
    if (bForceSignal)
      emit Signal_NewState(d.clstrIpAddress, d.eState);
    return;
  }
  const EnumDeviceState ePrevious = d.eState;
  d.eState = eState;
  const bool bStatusText = (d.ucLoaded & Loaded_StatusText) != 0;
  switch (eState)
  {
  case State_Idle:
    if (ePrevious == State_connected && bStatusText)
      d.clstrStatusText = QString::fromUtf8(d.stStatusFile.clData);
    d.clTimer.stop();
    if (d.pclLink)
      d.pclLink->Close_Read();
    d.usRequest = 0;
    d.bUploadWait = false;
    qDebug("Raw_Set_State: State_Idle");
    break;
  case State_connecting:
    d.clstrStatusText = Raw_Message(TagConnecting, tr("Connecting...."));
    d.usRequest |= Request_GetCfg;
    d.usRefresh |= Refresh_Pending;
    qDebug("Raw_Set_State: State_connecting");
    break;
  case State_connected:
    d.clstrStatusText = Raw_Message(TagWork, tr("Connected to device"));
    if (bStatusText)
      d.clstrStatusText += QStringLiteral("\n%1").arg(QString::fromUtf8(d.stStatusFile.clData));
    qDebug("Raw_Set_State: State_connected");
    break;
  case State_getCfg:
    d.clstrStatusText = Raw_Message(TagGet, tr("Geting device information..."));
    d.bUploadWait = (d.usRefresh & Refresh_Long) != 0;
    d.clTimer.start(d.bUploadWait ? d.stTimeOuts.tGetCfgLong : d.stTimeOuts.tGetCfg);
    d.usRefresh &= quint16(~Refresh_Long);
    qDebug("Raw_Set_State: State_getCfg");
    break;
  case State_sendRecordCfg:
    d.clstrStatusText = Raw_Message(TagSend, tr("Sending new record settings..."));
    d.clTimer.start(d.stTimeOuts.tSend);
    qDebug("Raw_Set_State: State_sendRecordCfg");
    break;
  case State_sendLocalCfg:
    d.clstrStatusText = Raw_Message(TagSend, tr("Sending new device configuration..."));
    d.clTimer.start(d.stTimeOuts.tSend);
    qDebug("Raw_Set_State: State_sendLocalCfg");
    break;
  case State_sendAlignment:
    d.clstrStatusText = Raw_Message(TagSend, tr("Sending new alignment configuration..."));
    d.clTimer.start(d.stTimeOuts.tSendAlignment);
    qDebug("Raw_Set_State: State_sendAlignment");
    break;
  default:
    d.clstrStatusText = Raw_Message(TagWarning, tr("Operation %1 in progress").arg(int(eState)));
    break;
  }
  emit Signal_NewState(d.clstrIpAddress, d.eState);
}

bool QDeviceInstance::Raw_Connect_Link()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  if (Raw_Link_Open())
  {
    d.clstrErrorText.clear();
    return true;
  }
  if (d.eState == State_connecting)
  {
    d.clstrErrorText.clear();
    return false;
  }
  // The link takes neither a name nor the parameter block; the block still
  // has the shape a header expects: version 1, the rest zero.
  StructMonitorHeader stParameters;
  std::memset(&stParameters, 0, sizeof stParameters);
  stParameters.ulVersion = 1;
  const QString clstrError = d.pclLink->Open_Read(QString(), &stParameters, LINK_READ_FLAGS);
  d.clstrErrorText = clstrError.isEmpty() ? QString() : Raw_Message(TagError, clstrError);
  if (!clstrError.isEmpty())
    Raw_Set_State(State_Idle, true);
  else
    Raw_Set_State(State_connecting, true);
  return false;
}

bool QDeviceInstance::Raw_Next_Request()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  for (;;)
  {
    if (d.eState == State_connected)
      d.usRequest |= Request_KeepConnection;
    if (d.usRequest & Request_Disconnect)
      d.usRequest &= quint16(~Request_KeepConnection);
    d.clTimer.stop();
    if (d.usRequest == 0)
    {
      Raw_Set_State(State_Idle, false);
      return true;
    }
    if (!Raw_Connect_Link())
      return false;

    const auto fTake = [&](quint16 usBit)
    {
      if (!(d.usRequest & usBit))
        return false;
      d.usRequest &= quint16(~usBit);
      return true;
    };
    if (fTake(Request_GetCfg))
    {
      if (d.eState != State_connecting && !(d.usRefresh & Refresh_Pending) && (d.ucLoaded & Loaded_Cfg))
        continue;
      d.usRefresh &= quint16(~Refresh_Pending);
      Raw_Set_State(State_getCfg, false);
      return false;
    }
    if (fTake(Request_SendTempJob))
    {
      if (Raw_Send_TempJob())
      {
        d.usRequest |= Request_GetCfg;
        d.usRefresh |= Refresh_Pending;
      }
      continue;
    }
    struct StructUpload
    {
      quint16 usBit;
      int iBuffer;
      EnumDeviceState eState;
      uchar ucFileType;
    };
    static constexpr StructUpload astUploads[] = {
        {Request_SendRecordCfg, 0, State_sendRecordCfg, MonitorFileType_DeviceConfig},
        {Request_SendLocalCfg, 1, State_sendLocalCfg, MonitorFileType_LocationSettings},
        {Request_SendAlignment, 2, State_sendAlignment, MonitorFileType_Alignment},
    };
    bool bServed = false;
    bool bWaiting = false;
    for (const StructUpload &stUpload : astUploads)
    {
      if (!fTake(stUpload.usBit))
        continue;
      bServed = true;
      QByteArray &clBuffer = d.aclUpload[stUpload.iBuffer];
      if (clBuffer.isEmpty())
        break;
      Raw_Set_State(stUpload.eState, true);
      const bool bSent = Raw_Send_File(clBuffer, stUpload.ucFileType);
      clBuffer.clear();
      if (bSent)
      {
        d.usRequest |= Request_GetCfg;
        d.usRefresh |= Refresh_Pending | Refresh_Long;
        bWaiting = true;
      }
      break;
    }
    if (bWaiting)
      return false;
    if (bServed)
      continue;
    if (fTake(Request_SendCommand))
    {
      if (Raw_Send_Command())
      {
        d.usRequest |= Request_GetCfg;
        d.usRefresh |= Refresh_Pending;
      }
      continue;
    }
    if (d.usRequest & Request_KeepConnection)
    {
      Raw_Set_State(State_connected, false);
      return false;
    }
    if (d.usRequest & Request_Disconnect)
    {
      Raw_Set_State(State_Idle, false);
      return false;
    }
    d.clstrErrorText =
        Raw_Message(TagError, tr("Unsupported next request flags: 0x%1!").arg(QString::number(d.usRequest, 16)));
    Raw_Set_State(State_Idle, false);
    return true;
  }
}

bool QDeviceInstance::Raw_Poll()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  if (!d.pclLink)
    return false;
  if (d.usRequest == 0)
    return true;
  if (!Raw_Connect_Link())
    return d.clstrErrorText.isEmpty();
  if (d.eState == State_connected)
    Raw_Next_Request();
  return true;
}

bool QDeviceInstance::Set_PermanentConnection(bool bOn)
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  if (!d.pclLink)
    return false;
  if (!bOn)
  {
    d.usRequest = 0;
    if (Raw_Link_Open() || d.eState != State_Idle)
      Raw_Set_State(State_Idle, false);
    return true;
  }
  if (d.eState != State_connected && !(d.usRequest & Request_KeepConnection))
  {
    d.usRequest |= Request_KeepConnection;
    if (!Raw_Link_Open())
      d.usRequest |= Request_GetCfg;
    return Raw_Poll();
  }
  return true;
}

bool QDeviceInstance::Raw_RequestUpdate()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  if (!d.pclLink)
    return false;
  if (!Raw_Link_Open())
    d.usRequest |= Request_GetCfg;
  return true;
}

QString QDeviceInstance::Set_IpAddress(const QString &clstrIpAddress)
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  if (!d.pclLink)
    return tr("Out of memory!");
  d.pclLink->Close_Read();
  d.clTimer.stop();
  d.eState = State_Idle;
  d.usRequest = Request_GetCfg;
  d.bUploadWait = false;
  d.clstrErrorText.clear();
  d.clstrName.clear();
  {
    QMutexLocker clLock(&m_clMutex);
    d.stLocalFile.Clear();
    d.stStatusFile.Clear();
    d.clCfgItems.clear();
    d.clBackup.clear();
    d.ucLoaded = 0;
    d.ucLoadedBackup = 0;
  }
  for (QByteArray &clBuffer : d.aclUpload)
    clBuffer.clear();
  d.clstrIpAddress = clstrIpAddress;
  d.pclLink->Set_Address(clstrIpAddress);
  return QString();
}

int QDeviceInstance::Get_InstanceType()
{
  return InstanceType_Live;
}

void QDeviceInstance::Set_StatusText(const QString &clstrText)
{
  m_pPrivate->clstrStatusText = clstrText;
}

bool QDeviceInstance::Is_Connected()
{
  return m_pPrivate->eState == State_connected || (m_pPrivate->usRequest & Request_KeepConnection);
}

bool QDeviceInstance::Is_IpAddress(const QString &clstrIpAddress)
{
  return m_pPrivate->clstrIpAddress.compare(clstrIpAddress, Qt::CaseInsensitive) == 0;
}

bool QDeviceInstance::Is_DeviceNr(uint ulDeviceNr)
{
  return m_pPrivate->ulDeviceNr == ulDeviceNr;
}

bool QDeviceInstance::Is_LocationNr(uint ulLocationNr)
{
  const DeviceItems::ItemList &clCfg = m_pPrivate->clCfgItems;
  return !clCfg.isEmpty() && clCfg.first().eKind == MonitorFileFormat_Header &&
         clCfg.first().stHeader.LocationNr == ulLocationNr;
}

QVirtualDeviceInstance::EnumDeviceState QDeviceInstance::Get_State()
{
  return m_pPrivate->eState;
}

uint QDeviceInstance::Get_DeviceNr()
{
  return m_pPrivate->ulDeviceNr;
}

quint16 QDeviceInstance::Get_RequestFlags()
{
  return m_pPrivate->usRequest;
}

QString QDeviceInstance::Get_StatusText()
{
  return m_pPrivate->clstrErrorText.isEmpty() ? m_pPrivate->clstrStatusText : m_pPrivate->clstrErrorText;
}

QString QDeviceInstance::Get_ErrorText() const
{
  return m_pPrivate->clstrErrorText;
}

QString QDeviceInstance::Get_Name()
{
  return m_pPrivate->clstrName;
}

QString QDeviceInstance::Get_IpAddress()
{
  return m_pPrivate->clstrIpAddress;
}

void QDeviceInstance::Raw_Drop_Block(const QString &clstrMessage)
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  d.clstrErrorText = Raw_Message(TagError, clstrMessage);
  d.clCfgItems.clear();
  d.clPending.clear();
  d.ucLoaded &= quint8(~Loaded_Cfg);
  Raw_Set_State(State_Idle, false);
}

void QDeviceInstance::Slot_Read_NewData()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  if (!d.pclLink)
    return;
  QList<uint> clUpdates;
  {
    QMutexLocker clLock(&m_clMutex);
    for (;;)
    {
      const uint8_t ucResult = d.pclLink->Read_Next(d.stReceive);
      if (ucResult == MONITOR_STREAM_OK)
      {
        if (!Raw_Dispatch_Record())
          break;
        continue;
      }
      if (ucResult == MONITOR_STREAM_NO_DATA)
        break;
      if (ucResult != MONITOR_STREAM_NOT_OPEN)
        d.clstrErrorText = Raw_Message(TagError, tr("Reading data, error %1").arg(ucResult));
      Raw_Set_State(State_Idle, true);
      break;
    }
    clUpdates.swap(d.clUpdates);
  }
  for (const uint ulJob : clUpdates)
    emit Signal_ViewMeasurement_Update(d.ulDeviceNr, ulJob);
}

bool QDeviceInstance::Raw_Dispatch_Record()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  const StructMonitorFileFormat &stItem = d.stReceive;
  switch (stItem.eKind)
  {
  case MonitorFileFormat_Header:
  case MonitorFileFormat_RecordCfg:
  case MonitorFileFormat_EventCfg:
  case MonitorFileFormat_SdrInfo:
  case MonitorFileFormat_AssignRecord:
  case MonitorFileFormat_AssignEvent:
    if (d.clCfgItems.size() >= MaxCfgItems)
    {
      Raw_Drop_Block(tr("Too many data sets, the device information was dropped!"));
      return false;
    }
    if (Raw_Store_CfgItem(stItem) && d.eState == State_connected && (d.ucLoaded & Loaded_Cfg))
      emit Signal_NewState(d.clstrIpAddress, d.eState);
    return true;
  case MonitorFileFormat_Measurement:
    if (d.ucLoaded & Loaded_Cfg)
      Raw_Store_Measurement(stItem);
    else if (d.clPending.size() < MaxPendingMeasurements)
      d.clPending.append(stItem);
    else
    {
      Raw_Drop_Block(tr("Too many measurements before the device information, the data were dropped!"));
      return false;
    }
    return true;
  case MonitorFileFormat_Block:
    if (stItem.stBlock.ucBlockType != 1)
      return true;
    if (stItem.stBlock.ucStart)
    {
      d.stLocalFile.Clear();
      d.stStatusFile.Clear();
      d.clCfgItems.clear();
      d.clPending.clear();
      d.ucLoaded = 0;
      return true;
    }
    if (!d.clCfgItems.isEmpty() && d.clCfgItems.first().eKind == MonitorFileFormat_Header)
    {
      d.ucLoaded |= Loaded_Cfg;
      Raw_Update_JobData();
      d.clPending.clear();
      if (d.eState == State_getCfg)
        return !Raw_Next_Request();
      emit Signal_NewState(d.clstrIpAddress, d.eState);
      return true;
    }
    Raw_Drop_Block(tr("Not all data sets read!"));
    return false;
  case MonitorFileFormat_File:
    Raw_Receive_File();
    return true;
  default:
    return true;
  }
}

void QDeviceInstance::Slot_Error_Occured(const bool bWrite, const QString &clstrError)
{
  Q_UNUSED(bWrite);
  StructDeviceInstancePrivate &d = *m_pPrivate;
  d.clstrErrorText = Raw_Message(TagError, clstrError);
  if (d.eState == State_connected || (d.usRequest & Request_KeepConnection))
  {
    d.eState = State_connected;
    d.clTimer.start(d.stTimeOuts.tRetry);
  }
  else
    Raw_Set_State(State_Idle, true);
}

void QDeviceInstance::Slot_Status(const bool bWrite, const unsigned int ulStatus)
{
  Q_UNUSED(bWrite);
  StructDeviceInstancePrivate &d = *m_pPrivate;
  switch (ulStatus)
  {
  case 0:
    Raw_Next_Request();
    break;
  case 1:
    if (d.eState == State_connected || (d.usRequest & Request_KeepConnection))
    {
      const quint16 usRequest = d.usRequest;
      Raw_Set_State(State_Idle, false);
      d.usRequest = usRequest | Request_KeepConnection;
      d.clTimer.start(d.stTimeOuts.tRetry);
    }
    else
      Raw_Set_State(State_Idle, false);
    break;
  case 2:
    if (d.eState != State_sendRecordCfg && d.eState != State_sendLocalCfg && d.eState != State_sendAlignment)
      break;
    d.clTimer.stop();
    d.clstrStatusText =
        QStringLiteral("<Send>%1: %2").arg(QDateTime::currentDateTime().toString(), tr("Settings send."));
    emit Signal_NewState(d.clstrIpAddress, d.eState);
    Raw_Next_Request();
    break;
  default:
    break;
  }
}

void QDeviceInstance::Slot_timeout()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  const quint16 usRequest = d.usRequest;
  if (d.eState == State_connected)
  {
    Raw_Set_State(State_Idle, false);
    d.usRequest |= usRequest;
    Set_PermanentConnection(true);
    return;
  }
  QString clstrMessage;
  switch (d.eState)
  {
  case State_Idle:
  case State_connecting:
    break;
  case State_getCfg:
    clstrMessage = tr("Time out for geting device information!");
    break;
  case State_sendRecordCfg:
    clstrMessage = tr("Time out for sending new record settings!");
    break;
  case State_sendLocalCfg:
    clstrMessage = tr("Time out for sending new device configuration!");
    break;
  case State_sendAlignment:
    clstrMessage = tr("Time out for sending new alignment configuration!");
    break;
  default:
    clstrMessage = tr("Time out for operation %1").arg(int(d.eState));
    break;
  }
  if (!clstrMessage.isEmpty())
    d.clstrStatusText = Raw_Message(TagError, clstrMessage);
  // The recorder did not answer an upload with its new state: what the list
  // shows may never have reached it, so the edit is undone and the state read.
  const bool bUploadLost = d.eState == State_getCfg && d.bUploadWait;
  Raw_Set_State(State_Idle, false);
  if (bUploadLost)
  {
    Restore_Backup();
    d.usRequest |= Request_GetCfg;
    if (usRequest & Request_KeepConnection)
      d.usRequest |= usRequest;
    Raw_Poll();
    return;
  }
  if (usRequest & Request_KeepConnection)
  {
    d.usRequest |= usRequest;
    Set_PermanentConnection(true);
  }
}
