// QOndavisNetCom: opening and closing, the socket slots, and the byte path
// between the stream states and the socket.
#include "QOndavisNetComPrivate.h"

#include <QDateTime>
#include <QHostAddress>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <QtDebug>
#include <algorithm>
#include <cstring>
#include <new>

namespace
{
// The socket's own write buffer is kept this small; the rest waits in the
// bounded send buffer.
constexpr qint64 SOCKET_WRITE_CHUNK = 1024 * 1024;
} // namespace

QOndavisNetCom::QOndavisNetCom(QObject *pclParent) : CCardevoFileFormat(pclParent), m_pPrivate(new StructNetComPrivate)
{
  qRegisterMetaType<QAbstractSocket::SocketError>("QAbstractSocket::SocketError");
  connect(this, &QOndavisNetCom::Raw_Send_TcpData, this, &QOndavisNetCom::Raw_Tcp_Client_bytesWritten,
          Qt::QueuedConnection);
}

QOndavisNetCom::~QOndavisNetCom()
{
  NETCOM_TOKEN(NetComToken_Enter);
  {
    NETCOM_STATE_LOCK(m_pPrivate);
    Raw_Close(m_stWriteState, nullptr);
    Raw_Reset_State(m_stReadState);
  }
  m_pPrivate.reset();
  NETCOM_TOKEN(NetComToken_Leave);
}

void QOndavisNetCom::Set_Send_Stall_Limit(qint64 tMs)
{
  NETCOM_BUFFER_LOCK(m_pPrivate);
  m_pPrivate->clPolicy.Set_Silence_Limit(tMs);
}

qsizetype QOndavisNetCom::Pending_Send_Bytes() const
{
  NETCOM_BUFFER_LOCK(m_pPrivate);
  return m_pPrivate->stSend.Size();
}

void QOndavisNetCom::Set_Address(const QString &clstrAddress)
{
  if (!clstrAddress.startsWith(QLatin1String("TCP:"), Qt::CaseInsensitive) &&
      !clstrAddress.startsWith(QLatin1String("TCPSERVER:"), Qt::CaseInsensitive))
    return;
  NETCOM_STATE_LOCK(m_pPrivate);
  m_pPrivate->clstrAddress = clstrAddress;
}

QString QOndavisNetCom::Get_Write_Device_Name() const
{
  NETCOM_STATE_LOCK(m_pPrivate);
  return m_pPrivate->iMode == NETCOM_MODE_SERVER ? m_pPrivate->clstrAddress : QString();
}

QString QOndavisNetCom::Get_Read_Device_Name() const
{
  NETCOM_STATE_LOCK(m_pPrivate);
  return Raw_Is_Open(0) ? m_pPrivate->clstrAddress : QString();
}

int QOndavisNetCom::Get_Retained_Count() const
{
  NETCOM_STATE_LOCK(m_pPrivate);
  return int(m_pPrivate->clRetained.size());
}

QString QOndavisNetCom::Set_Read_Control(int iControl, uint64_t ullValue)
{
  if (iControl != ControlNotify)
    return m_clstrErrOption;
  m_pPrivate->bNotify = ullValue != 0;
  return QString();
}

// ---- open and close -----------------------------------------------------------

QString QOndavisNetCom::Open_Write(const QString &clstrName, const StructMonitorHeader *pstHeader, uint32_t ulFlags)
{
  NETCOM_TOKEN(NetComToken_Enter);
  NETCOM_STATE_LOCK(m_pPrivate);
  Raw_Close(m_stWriteState, nullptr);
  return Raw_Open_Write(clstrName, pstHeader, ulFlags, m_stWriteState);
}

QString QOndavisNetCom::Open_Read(const QString &clstrName, StructMonitorHeader *pstHeader, uint32_t ulFlags)
{
  NETCOM_TOKEN(NetComToken_Enter);
  NETCOM_STATE_LOCK(m_pPrivate);
  Raw_Reset_State(m_stReadState);
  return Raw_Open_Read(clstrName, pstHeader, ulFlags, m_stReadState);
}

QOndavisNetCom::StructClientReport QOndavisNetCom::Get_Client_Report() const
{
  NETCOM_BUFFER_LOCK(m_pPrivate);
  return m_pPrivate->stClientReport;
}

uint8_t QOndavisNetCom::Close_Write(QString *pclstrError)
{
  NETCOM_TOKEN(NetComToken_Enter);
  NETCOM_STATE_LOCK(m_pPrivate);
  Raw_Send_Rest();
  const uint8_t ucResult = Raw_Close(m_stWriteState, pclstrError);
  Raw_Reset_State(m_stReadState);
  return ucResult;
}

void QOndavisNetCom::Close_Read()
{
  NETCOM_TOKEN(NetComToken_Enter);
  NETCOM_STATE_LOCK(m_pPrivate);
  Raw_Send_Rest();
  Raw_Close(m_stWriteState, nullptr);
  Raw_Reset_State(m_stReadState);
}

bool QOndavisNetCom::Raw_Start_Write_Link(StructCardevoStreamState &stState, uint32_t ulFlags, int64_t tMSecsSinceEpoch)
{
  CCardevoFileFormat::Raw_Close(stState, nullptr);
  if (!Raw_Init_Write_State(tMSecsSinceEpoch, ulFlags, stState).isEmpty())
    return false;
  // A link streams: every record is flushed as it is written.
  stState.bTimedFlush = true;
  stState.llFlushInterval = 1000;
  stState.tNextFlush = tMSecsSinceEpoch + 1000;
  return true;
}

bool QOndavisNetCom::Raw_Start_Read_Link(StructCardevoStreamState &stState, uint32_t ulFlags)
{
  CCardevoFileFormat::Raw_Reset_State(stState);
  if (!Raw_Init_Read_State(ulFlags, stState).isEmpty())
    return false;
  stState.ucPhase = CARDEVO_PHASE_HEADER;
  m_pPrivate->clResyncWaiting.clear();
  m_pPrivate->ulResyncScanned = 0;
  return true;
}

QString QOndavisNetCom::Raw_Open_Write(const QString &, const StructMonitorHeader *pstHeader, uint32_t ulFlags,
                                       StructCardevoStreamState &stState)
{
  StructNetComPrivate &stPrivate = *m_pPrivate;
  if (stPrivate.clstrAddress.isEmpty())
    return m_clstrErrOpenFailed;
  if (!pstHeader)
    return m_clstrErrDataValue;
  if (!Raw_Start_Write_Link(stState, ulFlags, pstHeader->tCreateTime) || !Raw_Start_Read_Link(m_stReadState, ulFlags))
  {
    Raw_Close(stState, nullptr);
    Raw_Reset_State(m_stReadState);
    return m_clstrErrOutOfMemory;
  }

  stPrivate.clstrLastOpenError.clear();
  Raw_CloseServer();
  QString clstrError;
  QTcpServerEx *pclServer = new (std::nothrow) QTcpServerEx(this);
  if (!pclServer)
    clstrError = tr("Error: Out of memory()!");
  else
  {
    {
      NETCOM_BUFFER_LOCK(m_pPrivate);
      stPrivate.pclServer = pclServer;
    }
    QTimer *pclWatch = new (std::nothrow) QTimer(pclServer);
    if (pclWatch)
    {
      {
        NETCOM_BUFFER_LOCK(m_pPrivate);
        stPrivate.pclWatch = pclWatch;
      }
      pclWatch->setInterval(WatchIntervalMs);
      connect(pclWatch, &QTimer::timeout, this, &QOndavisNetCom::Raw_Watch_Tick);
      pclWatch->start();
    }
    if (!connect(pclServer, &QTcpServer::pendingConnectionAvailable, this,
                 &QOndavisNetCom::Raw_Tcp_Server_pendingConnectionAvailable))
      clstrError = tr("Error: pendingConnectionAvailable()!");
    else
      clstrError = pclServer->Listen(stPrivate.clstrAddress); // one pending connection at most
    if (!clstrError.isEmpty())
      Raw_CloseServer();
  }

  if (!clstrError.isEmpty())
  {
    stPrivate.clstrLastOpenError = clstrError;
    Raw_Close(stState, nullptr);
    Raw_Reset_State(m_stReadState);
    return clstrError;
  }
  stPrivate.iMode = NETCOM_MODE_SERVER;
  stPrivate.clRetained.clear();
  NetComRecord pHeader(new (std::nothrow) StructMonitorFileFormat);
  if (pHeader)
  {
    std::memset(pHeader.get(), 0, sizeof(StructMonitorFileFormat));
    pHeader->eKind = MonitorFileFormat_Header;
    pHeader->stHeader = *pstHeader;
    stPrivate.clRetained.push_back(std::move(pHeader));
  }
  return QString();
}

QString QOndavisNetCom::Raw_Open_Read(const QString &, StructMonitorHeader *, uint32_t ulFlags,
                                      StructCardevoStreamState &stState)
{
  StructNetComPrivate &stPrivate = *m_pPrivate;
  if (stPrivate.clstrAddress.isEmpty())
    return m_clstrErrOpenFailed;
  Raw_Close_Link();
  if (!Raw_Start_Read_Link(stState, ulFlags) ||
      !Raw_Start_Write_Link(m_stWriteState, ulFlags, QDateTime::currentMSecsSinceEpoch()))
  {
    Raw_Reset_State(stState);
    Raw_Close(m_stWriteState, nullptr);
    return m_clstrErrOutOfMemory;
  }
  const QString clstrError = Raw_ConnectClient(stPrivate.clstrAddress);
  if (!clstrError.isEmpty())
  {
    stPrivate.clstrLastOpenError = clstrError;
    Raw_Reset_State(stState);
    Raw_Close(m_stWriteState, nullptr);
    return clstrError;
  }
  stPrivate.iMode = NETCOM_MODE_CLIENT;
  return QString();
}

QString QOndavisNetCom::Raw_Connect_Socket(QAbstractSocket *pclSocket, bool bClient)
{
  if (bClient && !connect(pclSocket, &QAbstractSocket::connected, this, &QOndavisNetCom::Raw_Tcp_Client_connected))
    return tr("Error: connected()!");
  if (!connect(pclSocket, &QIODevice::readyRead, this, &QOndavisNetCom::Raw_Tcp_Client_readyRead))
    return tr("Error: readyRead()!");
  if (!connect(pclSocket, &QIODevice::bytesWritten, this, &QOndavisNetCom::Raw_Tcp_Client_bytesWritten))
    return tr("Error: bytesWritten()!");
  if (!connect(pclSocket, &QAbstractSocket::disconnected, this, &QOndavisNetCom::Raw_Tcp_Client_disconnected))
    return tr("Error: disconnected()!");
  if (!connect(pclSocket, &QAbstractSocket::errorOccurred, this, &QOndavisNetCom::Raw_Tcp_Client_errorOccurred))
    return tr("Error: errorOccurred()!");
  // Other threads ask whether the link is connected; they must not ask the socket.
  StructNetComPrivate *pPrivate = m_pPrivate.get();
  connect(pclSocket, &QAbstractSocket::stateChanged, this,
          [pPrivate](QAbstractSocket::SocketState eState) { pPrivate->iSocketState = int(eState); });
  return QString();
}

QString QOndavisNetCom::Raw_ConnectClient(const QString &clstrAddress)
{
  StructNetComPrivate &stPrivate = *m_pPrivate;
  stPrivate.clstrLastOpenError.clear();
  Raw_CloseServer();
  stPrivate.iMode = NETCOM_MODE_CLOSED;
  stPrivate.clRetained.clear();

  QTcpClientEx *pclClient = new (std::nothrow) QTcpClientEx(this);
  if (!pclClient)
    return tr("Error: Out of memory error!");
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    stPrivate.pclSocket = pclClient;
    stPrivate.iSocketState = int(QAbstractSocket::UnconnectedState);
    ++stPrivate.ullGeneration;
    stPrivate.bDropRequested = false;
    stPrivate.ullFedWithoutRecord = 0;
    stPrivate.stClientReport = QOndavisNetCom::StructClientReport();
  }
  pclClient->setReadBufferSize(ClientReceiveWindow);
  QString clstrError = Raw_Connect_Socket(pclClient, true);
  // Outside the buffer lock: a refused connection may be reported from inside.
  if (clstrError.isEmpty())
    clstrError = pclClient->Connect(clstrAddress);
  if (!clstrError.isEmpty())
    Raw_CloseSocket();
  return clstrError;
}

void QOndavisNetCom::Raw_Send_Rest()
{
  StructNetComPrivate &stPrivate = *m_pPrivate;
  QAbstractSocket *pclSocket = nullptr;
  QByteArray clRest;
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    if (!stPrivate.pclSocket || stPrivate.bDropRequested ||
        stPrivate.iSocketState != int(QAbstractSocket::ConnectedState))
      return;
    pclSocket = stPrivate.pclSocket;
    clRest = QByteArray(stPrivate.stSend.Front(), stPrivate.stSend.Size());
    stPrivate.stSend.Clear();
  }
  // An owner that writes and closes at once (an upload whose answer came
  // early) must not lose what it wrote. Unread bytes are taken first: closing
  // a socket with unread data resets it and drops what is still queued.
  const auto fnSend = [pclSocket, clRest]()
  {
    if (!clRest.isEmpty())
      pclSocket->write(clRest);
    pclSocket->flush();
    pclSocket->readAll();
  };
  if (pclSocket->thread() == QThread::currentThread())
    fnSend();
  else
    QMetaObject::invokeMethod(pclSocket, fnSend, Qt::QueuedConnection);
}

void QOndavisNetCom::Raw_CloseSocket(bool bKeepReceived)
{
  StructNetComPrivate &stPrivate = *m_pPrivate;
  QAbstractSocket *pclSocket = nullptr;
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    pclSocket = stPrivate.pclSocket;
    stPrivate.pclSocket = nullptr;
    stPrivate.iSocketState = int(QAbstractSocket::UnconnectedState);
    // A client that wrote and left at once: what it sent is still its
    // owner's to read, up to the next client.
    const qint64 llLeft = bKeepReceived && pclSocket && !stPrivate.bDropRequested ? pclSocket->bytesAvailable() : 0;
    if (llLeft > 0 && stPrivate.stReceive.Size() + llLeft <= ReceiveBufferLimit)
      stPrivate.stReceive.AppendFrom(*pclSocket, llLeft);
    if (!bKeepReceived || stPrivate.bDropRequested)
      stPrivate.stReceive.Clear();
    stPrivate.stSend.Clear();
    stPrivate.bDropRequested = false;
    stPrivate.ullFedWithoutRecord = 0;
    if (pclSocket)
    {
      Raw_Clear_Counters(m_stReadState);
      Raw_Clear_Counters(m_stWriteState);
    }
    stPrivate.clResyncWaiting.clear();
    stPrivate.ulResyncScanned = 0;
  }
  if (!pclSocket)
    return;
  // Signals first, so that closing reports nothing back; deleted later, as
  // this may run inside one of the socket's own signals.
  disconnect(pclSocket, nullptr, this, nullptr);
  if (pclSocket->thread() == QThread::currentThread())
    pclSocket->abort();
  pclSocket->deleteLater();
}

void QOndavisNetCom::Raw_CloseServer()
{
  Raw_CloseSocket();
  QTcpServerEx *pclServer = nullptr;
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    pclServer = m_pPrivate->pclServer;
    m_pPrivate->pclServer = nullptr;
    if (m_pPrivate->pclWatch)
      disconnect(m_pPrivate->pclWatch, nullptr, this, nullptr); // deleted with the server
    m_pPrivate->pclWatch = nullptr;
  }
  if (!pclServer)
    return;
  disconnect(pclServer, nullptr, this, nullptr);
  if (pclServer->thread() == QThread::currentThread())
    pclServer->close();
  pclServer->deleteLater();
}

void QOndavisNetCom::Raw_Close_Link()
{
  Raw_CloseServer();
  m_pPrivate->iMode = NETCOM_MODE_CLOSED;
  m_pPrivate->clRetained.clear();
}

uint8_t QOndavisNetCom::Raw_Close(StructCardevoStreamState &stState, QString *pclstrError)
{
  const uint8_t ucResult = CCardevoFileFormat::Raw_Close(stState, pclstrError);
  Raw_Close_Link();
  return ucResult;
}

void QOndavisNetCom::Raw_Reset_State(StructCardevoStreamState &stState)
{
  CCardevoFileFormat::Raw_Reset_State(stState);
  Raw_Close_Link();
}

// ---- connection state -------------------------------------------------------------

bool QOndavisNetCom::Raw_Connected_Locked() const
{
  return m_pPrivate->iMode != NETCOM_MODE_CLOSED && m_pPrivate->pclSocket &&
         m_pPrivate->iSocketState == int(QAbstractSocket::ConnectedState);
}

bool QOndavisNetCom::Raw_Is_Open(int) const
{
  NETCOM_BUFFER_LOCK(m_pPrivate);
  return Raw_Connected_Locked();
}

// ---- server: accepting ----------------------------------------------------------------

void QOndavisNetCom::Raw_Tcp_Server_pendingConnectionAvailable()
{
  NETCOM_TOKEN(NetComToken_Enter);
  StructNetComPrivate &stPrivate = *m_pPrivate;
  QTcpServerEx *pclServer = nullptr;
  bool bBusy = false;
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    pclServer = stPrivate.pclServer;
    bBusy = stPrivate.pclSocket != nullptr;
  }
  if (!pclServer)
  {
    NETCOM_STATE_LOCK(m_pPrivate);
    m_stWriteState.clstrError = tr("Error: Out of memory()!");
    return;
  }
  if (!pclServer->hasPendingConnections())
    return; // a deferred newcomer that gave up meanwhile
  if (bBusy && Raw_Judge_Client())
    bBusy = false;
  if (bBusy && Raw_Defer_Accept())
    return;
  if (bBusy)
  {
    Raw_Refuse_Knocks(pclServer);
    return;
  }

  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    stPrivate.iAcceptDeferrals = 0;
  }
  NETCOM_STATE_LOCK(m_pPrivate);
  const QString clstrError = Raw_AcceptConnection();
  m_stWriteState.clstrError = clstrError;
  if (!clstrError.isEmpty())
  {
    stPrivate.clstrLastOpenError = clstrError;
    Raw_CloseSocket();
  }
  else if (!Raw_Send_RetainedObjects(m_stWriteState))
  {
    qWarning("TCP link: sending the state to the new client failed: %s",
             qPrintable(CLinkLog::Reason(m_stWriteState.clstrError)));
    Raw_CloseSocket();
  }
  else
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    qInfo("%s", qPrintable(stPrivate.clLog.Line(
                    QStringLiteral("client %1 served").arg(NetCom_PeerText(stPrivate.pclSocket)))));
  }
  NETCOM_TOKEN(NetComToken_Leave);
}

QString QOndavisNetCom::Raw_AcceptConnection()
{
  StructNetComPrivate &stPrivate = *m_pPrivate;
  stPrivate.clstrLastOpenError.clear();
  Raw_CloseSocket();
  // What was staged while nobody listened goes nowhere: the new client starts
  // with the whole retained state.
  Raw_Clear_Counters(m_stReadState);
  Raw_Clear_Counters(m_stWriteState);
  QTcpServerEx *pclServer = nullptr;
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    pclServer = stPrivate.pclServer;
  }
  QTcpSocket *pclSocket = pclServer ? pclServer->nextPendingConnection() : nullptr;
  if (!pclSocket)
    return tr("Error, can not establisch connection: <%1>").arg(pclServer ? pclServer->errorString() : QString());
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    stPrivate.pclSocket = pclSocket;
    stPrivate.iSocketState = int(pclSocket->state());
    ++stPrivate.ullGeneration;
    CLinkClientPolicy::StructSample stSample;
    Raw_Client_Sample(stSample);
    stPrivate.clPolicy.Start(stSample);
    stPrivate.bQuickKeepAlive = false;
  }
  Raw_Set_KeepAlive(pclSocket->socketDescriptor());
  const QString clstrError = Raw_Connect_Socket(pclSocket, false);
  if (!clstrError.isEmpty())
    Raw_CloseSocket();
  return clstrError;
}

// ---- socket events -------------------------------------------------------------------

void QOndavisNetCom::Raw_Tcp_Client_connected()
{
  NETCOM_TOKEN(NetComToken_Enter);
  const int iMode = m_pPrivate->iMode;
  if (iMode == NETCOM_MODE_CLOSED)
  {
    NETCOM_STATE_LOCK(m_pPrivate);
    Raw_Close_Link();
    return;
  }
  if (iMode == NETCOM_MODE_CLIENT)
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    m_pPrivate->stClientReport.bConnected = true;
  }
  emit Signal_Status(iMode == NETCOM_MODE_SERVER, 0);
}

void QOndavisNetCom::Raw_Tcp_Client_disconnected()
{
  NETCOM_TOKEN(NetComToken_Enter);
  const bool bWrite = m_pPrivate->iMode == NETCOM_MODE_SERVER;
  if (bWrite)
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    qInfo("%s", qPrintable(m_pPrivate->clLog.Line(
                    QStringLiteral("client %1 left").arg(NetCom_PeerText(m_pPrivate->pclSocket)))));
  }
  {
    NETCOM_STATE_LOCK(m_pPrivate);
    if (bWrite)
      Raw_CloseSocket(true); // the server keeps listening and keeps its state
    else
      Raw_Close_Link();
  }
  if (m_pPrivate->bNotify)
  {
    if (bWrite)
      emit Signal_Write_Received_Data();
    else
      emit Signal_Read_NewData();
  }
  emit Signal_Status(bWrite, 1);
  if (bWrite)
    Raw_Serve_Waiting();
}

void QOndavisNetCom::Raw_Serve_Waiting()
{
  // A client that knocked while this one was served need not knock again.
  QMetaObject::invokeMethod(
      this,
      [this]()
      {
        bool bWaiting = false;
        {
          NETCOM_BUFFER_LOCK(m_pPrivate);
          bWaiting = m_pPrivate->pclServer && m_pPrivate->pclServer->hasPendingConnections();
        }
        if (bWaiting)
          Raw_Tcp_Server_pendingConnectionAvailable();
      },
      Qt::QueuedConnection);
}

void QOndavisNetCom::Raw_Tcp_Client_errorOccurred(QAbstractSocket::SocketError socketError)
{
  NETCOM_TOKEN(NetComToken_Enter);
  if (m_pPrivate->iMode == NETCOM_MODE_CLIENT)
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    if (m_pPrivate->pclSocket && m_pPrivate->pclSocket == sender())
      m_pPrivate->stClientReport.eError = socketError;
  }
  if (socketError == QAbstractSocket::RemoteHostClosedError)
    return; // the disconnected event follows
  QString clstrError;
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    if (!m_pPrivate->pclSocket || m_pPrivate->pclSocket != sender())
      return;
    clstrError = m_pPrivate->pclSocket->errorString();
    if (m_pPrivate->iMode == NETCOM_MODE_SERVER)
      qInfo("%s", qPrintable(m_pPrivate->clLog.Line(QStringLiteral("client %1 lost: %2")
                                                        .arg(NetCom_PeerText(m_pPrivate->pclSocket),
                                                             CLinkLog::Reason(clstrError)))));
  }
  const bool bWrite = m_pPrivate->iMode == NETCOM_MODE_SERVER;
  {
    NETCOM_STATE_LOCK(m_pPrivate);
    Raw_CloseSocket();
    (bWrite ? m_stWriteState : m_stReadState).clstrError = clstrError;
  }
  emit Signal_Error_Occured(bWrite, clstrError);
  if (bWrite)
    Raw_Serve_Waiting();
}

void QOndavisNetCom::Raw_Request_Drop(const QString &clstrReason)
{
  StructNetComPrivate &stPrivate = *m_pPrivate;
  if (stPrivate.bDropRequested || !stPrivate.pclSocket)
    return;
  NETCOM_TOKEN(NetComToken_Drop);
  stPrivate.bDropRequested = true;
  // Nothing more goes in or out until the link's thread has closed the socket.
  stPrivate.iSocketState = int(QAbstractSocket::UnconnectedState);
  stPrivate.stReceive.Clear();
  stPrivate.stSend.Clear();
  const quint64 ullGeneration = stPrivate.ullGeneration;
  QMetaObject::invokeMethod(
      this, [this, ullGeneration, clstrReason]() { Raw_Drop_Peer(ullGeneration, clstrReason); }, Qt::QueuedConnection);
}

void QOndavisNetCom::Raw_Drop_Peer(quint64 ullGeneration, const QString &clstrReason)
{
  const bool bWrite = m_pPrivate->iMode == NETCOM_MODE_SERVER;
  QString clstrPeer;
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    if (!m_pPrivate->pclSocket || m_pPrivate->ullGeneration != ullGeneration)
      return;
    clstrPeer = NetCom_PeerText(m_pPrivate->pclSocket);
  }
  qWarning("TCP link: peer %s dropped: %s", qPrintable(clstrPeer), qPrintable(CLinkLog::Reason(clstrReason)));
  {
    NETCOM_STATE_LOCK(m_pPrivate);
    Raw_CloseSocket();
    (bWrite ? m_stWriteState : m_stReadState).clstrError = clstrReason;
  }
  emit Signal_Error_Occured(bWrite, clstrReason);
  if (bWrite)
    Raw_Serve_Waiting();
}

// ---- bytes out --------------------------------------------------------------------------

bool QOndavisNetCom::Raw_Is_Flush_Due(StructCardevoStreamState &, int64_t)
{
  return !m_pPrivate->bHold;
}

uint8_t QOndavisNetCom::Raw_Write_Header(const StructMonitorHeader &stRecord, QString *pclstrError,
                                         StructCardevoStreamState &stState)
{
  if (!stState.bCompress && stState.ulBlockLength > 0)
  {
    const uint8_t ucResult = Raw_Pack_Block(stState, pclstrError);
    if (ucResult != MONITOR_STREAM_OK)
      return ucResult;
  }
  for (bool bRetried = false;; bRetried = true)
  {
    if (stState.bCompress)
    {
      const uint32_t ulFree = stState.ulBufferSize - stState.ulBlockLength;
      const uint32_t ulLength = Record_Encode_Header(stRecord, stState.pucBlock + stState.ulBlockLength,
                                                     ulFree > CARDEVO_BLOCK_RESERVE ? ulFree : 0);
      if (Record_Result_IsOk(ulLength))
      {
        stState.ulBlockLength += ulLength;
        SetText(pclstrError, QString());
        return MONITOR_STREAM_OK;
      }
    }
    else
    {
      const uint32_t ulLength = Record_Encode_Header(stRecord, stState.pucOutput + stState.ulOutputFill,
                                                     stState.ulBufferSize - stState.ulOutputFill);
      if (Record_Result_IsOk(ulLength))
      {
        stState.ulOutputFill += ulLength;
        SetText(pclstrError, QString());
        return MONITOR_STREAM_OK;
      }
    }
    if (bRetried || (stState.ulBlockLength == 0 && stState.ulOutputFill == 0))
    {
      SetText(pclstrError, m_clstrErrDataValue);
      return MONITOR_STREAM_UNSUPPORTED;
    }
    const uint8_t ucResult = Raw_Flush(stState, pclstrError, true);
    if (ucResult != MONITOR_STREAM_OK)
      return ucResult;
  }
}

uint8_t QOndavisNetCom::Raw_Write_Device(StructCardevoStreamState &stState, QString *pclstrError)
{
  SetText(pclstrError, QString());
  if (stState.ulOutputFill == 0)
    return MONITOR_STREAM_OK;
  StructNetComPrivate &stPrivate = *m_pPrivate;
  bool bSignal = false;
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    if (!Raw_Connected_Locked())
    {
      SetText(pclstrError, m_clstrErrNoNewData);
      return MONITOR_STREAM_NO_DATA;
    }
    if (stPrivate.stSend.Size() + qsizetype(stState.ulOutputFill) > SendBufferLimit)
    {
      const QString clstrReason = tr("Error: the peer does not read, %1 bytes are waiting!")
                                      .arg(stPrivate.stSend.Size() + qsizetype(stState.ulOutputFill));
      Raw_Request_Drop(clstrReason);
      stState.ulOutputFill = 0; // the next client starts with the whole state instead
      SetText(pclstrError, clstrReason);
      return MONITOR_STREAM_WRITE_FAILED;
    }
    stPrivate.stSend.Append(reinterpret_cast<const char *>(stState.pucOutput), qsizetype(stState.ulOutputFill));
    stState.ullByteCount += stState.ulOutputFill;
    stState.ulOutputFill = 0;
    // One queued request serves every append made before it runs.
    bSignal = !stPrivate.bSendQueued;
    stPrivate.bSendQueued = true;
  }
  if (bSignal)
    emit Raw_Send_TcpData(0);
  return MONITOR_STREAM_OK;
}

void QOndavisNetCom::Raw_Tcp_Client_bytesWritten(qint64 ullByteWritten)
{
  StructNetComPrivate &stPrivate = *m_pPrivate;
  QAbstractSocket *pclSocket = nullptr;
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    stPrivate.bSendQueued = false;
    pclSocket = stPrivate.pclSocket;
    if (!pclSocket || stPrivate.bDropRequested)
      return;
    if (stPrivate.stSend.Size() > 0)
    {
      // The socket's buffer would grow without bound: feed it in chunks as
      // it drains (its bytesWritten brings us back here).
      const qint64 llRoom = SOCKET_WRITE_CHUNK - pclSocket->bytesToWrite();
      if (llRoom <= 0)
        return;
      const qint64 llCount = std::min<qint64>(llRoom, stPrivate.stSend.Size());
      const qint64 llWritten = pclSocket->write(stPrivate.stSend.Front(), llCount);
      if (llWritten > 0)
        stPrivate.stSend.Consume(qsizetype(llWritten));
      return; // a failed write is reported by the socket's error signal
    }
  }
  if (ullByteWritten != 0 && pclSocket->bytesToWrite() == 0)
    emit Signal_Status(m_pPrivate->iMode == NETCOM_MODE_SERVER, 2);
}

// ---- bytes in ---------------------------------------------------------------------------

void QOndavisNetCom::Raw_Tcp_Client_readyRead()
{
  StructNetComPrivate &stPrivate = *m_pPrivate;
  bool bData = false;
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    QAbstractSocket *pclSocket = stPrivate.pclSocket;
    if (!pclSocket || stPrivate.bDropRequested)
      return;
    qint64 llAvailable = pclSocket->bytesAvailable();
    stPrivate.stClientReport.bReceived = stPrivate.stClientReport.bReceived || llAvailable > 0;
    if (stPrivate.iMode == NETCOM_MODE_CLIENT)
      llAvailable = std::clamp<qint64>(ClientReceiveWindow - stPrivate.stReceive.Size(), 0, llAvailable);
    if (stPrivate.stReceive.Size() + llAvailable > ReceiveBufferLimit)
    {
      Raw_Request_Drop(tr("Error: %1 received bytes are not read!").arg(stPrivate.stReceive.Size() + llAvailable));
      return;
    }
    if (llAvailable > 0)
      stPrivate.stReceive.AppendFrom(*pclSocket, llAvailable);
    bData = stPrivate.stReceive.Size() > 0;
  }
  if (bData && stPrivate.bNotify)
  {
    if (stPrivate.iMode == NETCOM_MODE_SERVER)
      emit Signal_Write_Received_Data();
    else
      emit Signal_Read_NewData();
  }
}

uint8_t QOndavisNetCom::Raw_Read_Device(StructCardevoStreamState &stState)
{
  StructNetComPrivate &stPrivate = *m_pPrivate;
  NETCOM_BUFFER_LOCK(m_pPrivate);
  // The server reads what a departed client sent before it left.
  if (!Raw_Connected_Locked() && (stPrivate.iMode != NETCOM_MODE_SERVER || stPrivate.stReceive.Size() == 0))
    return MONITOR_STREAM_NOT_OPEN;
  // A client takes what waits in its socket as the decoder makes room.
  QAbstractSocket *pclSocket = stPrivate.pclSocket;
  if (stPrivate.iMode == NETCOM_MODE_CLIENT && pclSocket && !stPrivate.bDropRequested &&
      pclSocket->thread() == QThread::currentThread())
  {
    const qint64 llRoom = ClientReceiveWindow - stPrivate.stReceive.Size();
    const qint64 llWaiting = pclSocket->bytesAvailable();
    if (llRoom > 0 && llWaiting > 0)
      stPrivate.stReceive.AppendFrom(*pclSocket, std::min(llRoom, llWaiting));
  }
  const qsizetype lAvailable = std::min<qsizetype>(stPrivate.stReceive.Size(), qsizetype(UINT32_MAX));
  const uint32_t ulTaken =
      Raw_Feed_Bytes(stState, reinterpret_cast<const uint8_t *>(stPrivate.stReceive.Front()), uint32_t(lAvailable));
  stPrivate.stReceive.Consume(qsizetype(ulTaken));
  stPrivate.ullFedWithoutRecord += ulTaken;
  if (stPrivate.ullFedWithoutRecord > GarbageLimit)
  {
    Raw_Request_Drop(tr("Error: no valid record in %1 received bytes!").arg(stPrivate.ullFedWithoutRecord));
    return MONITOR_STREAM_NOT_OPEN;
  }
  return MONITOR_STREAM_OK;
}

uint8_t QOndavisNetCom::Raw_Decode_Next(StructMonitorFileFormat &stRecord, StructCardevoStreamState &stState,
                                        bool bNoResync)
{
  const uint8_t ucResult = CCardevoFileFormat::Raw_Decode_Next(stRecord, stState, bNoResync);
  if (ucResult == MONITOR_STREAM_OK)
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    m_pPrivate->ullFedWithoutRecord = 0;
    m_pPrivate->ullResyncWork = 0;
  }
  return ucResult;
}

uint8_t QOndavisNetCom::Raw_Resync(StructCardevoStreamState &stState)
{
  StructNetComPrivate &stPrivate = *m_pPrivate;
  std::vector<uint32_t> &clWaiting = stPrivate.clResyncWaiting;
  stState.ulBlockLength = 0;
  stState.ulBlockPos = 0;
  const bool bServer = stPrivate.iMode == NETCOM_MODE_SERVER;
  // The bytes at the read position are the damaged frame's start until the
  // search has examined them.
  bool bAtDamage = clWaiting.empty() && stPrivate.ulResyncScanned == 0 && stPrivate.ullResyncWork == 0;
  uint64_t ullCallWork = 0;
  // Until a frame is found or nothing more has arrived: what is still in
  // the receive buffer may not be announced again.
  for (;;)
  {
    const uint32_t ulBefore = stState.ulOutputFill - stState.ulOutputPos;
    const uint8_t ucRead = Raw_Read_Device(stState); // offsets stay relative to the read position
    if (ucRead != MONITOR_STREAM_OK)
      return ucRead;
    const uint8_t *pucBytes = stState.pucOutput + stState.ulOutputPos;
    const uint32_t ulAvailable = stState.ulOutputFill - stState.ulOutputPos;

    // A viewer speaks only whole, well-formed frames: a header that no frame
    // can have (unknown type, impossible length) at the damaged frame's
    // start ends the connection at once.
    if (bServer && bAtDamage && ulAvailable >= RECORD_FRAME_HEADER_SIZE + 1)
    {
      bAtDamage = false;
      StructFrameHeader stHeader;
      if (Record_Parse_FrameHeader(stHeader, pucBytes, ulAvailable) != RECORD_FRAME_HEADER_SIZE ||
          stHeader.ulPayloadLength > (stHeader.ucFrameType == RECORD_FRAME_TYPE_BLOCK ? CARDEVO_MAX_BLOCK_PAYLOAD
                                                                                      : CARDEVO_MAX_RECORD_PAYLOAD))
      {
        NETCOM_BUFFER_LOCK(m_pPrivate);
        Raw_Request_Drop(tr("Error: the peer sent an impossible frame header!"));
        return MONITOR_STREAM_NOT_OPEN;
      }
    }

    // A candidate: a header the decoder would act on. 1 complete and good,
    // 0 not one (or a bad one), -1 its end has not arrived. Every position is
    // parsed once by the scan and each candidate's payload checked once, when
    // it is complete; the bytes examined count as work.
    auto Check = [&](uint32_t ulAt) -> int
    {
      ++ullCallWork;
      StructFrameHeader stHeader;
      if (ulAvailable - ulAt < RECORD_FRAME_HEADER_SIZE + 1 ||
          Record_Parse_FrameHeader(stHeader, pucBytes + ulAt, ulAvailable - ulAt) != RECORD_FRAME_HEADER_SIZE)
        return 0;
      const uint32_t ulLimit =
          stHeader.ucFrameType == RECORD_FRAME_TYPE_BLOCK ? CARDEVO_MAX_BLOCK_PAYLOAD : CARDEVO_MAX_RECORD_PAYLOAD;
      if (stHeader.ulPayloadLength > ulLimit)
        return 0;
      if (ulAvailable - ulAt < RECORD_FRAME_HEADER_SIZE + stHeader.ulPayloadLength)
        return -1;
      ullCallWork += stHeader.ulPayloadLength;
      return Record_Crc32(pucBytes + ulAt + RECORD_FRAME_HEADER_SIZE, stHeader.ulPayloadLength) == stHeader.ulCrc ? 1
                                                                                                                  : 0;
    };
    auto Found = [&](uint32_t ulAt)
    {
      stState.ulOutputPos += ulAt; // the decoder parses this frame again
      clWaiting.clear();
      stPrivate.ulResyncScanned = 0;
      stPrivate.ullResyncWork = 0;
      return MONITOR_STREAM_OK;
    };

    // The earliest complete good frame wins, also over an earlier candidate
    // that still waits: nothing more may come for a long time. Only the
    // waiting candidates are checked again, and there are few of them.
    std::vector<uint32_t> clStill;
    for (size_t i = 0; i < clWaiting.size(); ++i)
    {
      // Out of work for this call: the rest are checked by the next one.
      if (ullCallWork >= ResyncWorkPerCall)
      {
        clStill.insert(clStill.end(), clWaiting.begin() + qsizetype(i), clWaiting.end());
        break;
      }
      const int iCheck = Check(clWaiting[i]);
      if (iCheck == 1)
        return Found(clWaiting[i]);
      if (iCheck < 0)
        clStill.push_back(clWaiting[i]);
    }
    clWaiting.swap(clStill);
    uint32_t ulAt = stPrivate.ulResyncScanned;
    // The scan stops while ResyncWaitingMax candidates wait for their end:
    // it goes on as they are settled, so no frame behind them is missed.
    for (; ulAvailable >= RECORD_FRAME_HEADER_SIZE + 1 && ulAt <= ulAvailable - (RECORD_FRAME_HEADER_SIZE + 1) &&
           clWaiting.size() < ResyncWaitingMax && ullCallWork < ResyncWorkPerCall;
         ++ulAt)
    {
      const int iCheck = Check(ulAt);
      if (iCheck == 1)
        return Found(ulAt);
      if (iCheck < 0)
        clWaiting.push_back(ulAt);
    }
    // Bytes no candidate needs any more are dropped.
    const uint32_t ulDrop = clWaiting.empty() ? ulAt : std::min(ulAt, clWaiting.front());
    stState.ulOutputPos += ulDrop;
    for (uint32_t &ulWaiting : clWaiting)
      ulWaiting -= ulDrop;
    stPrivate.ulResyncScanned = ulAt - ulDrop;

    // A peer that sends nothing but garbage costs a bounded amount of work.
    stPrivate.ullResyncWork += ullCallWork;
    if (stPrivate.ullResyncWork > ResyncWorkLimit)
    {
      NETCOM_BUFFER_LOCK(m_pPrivate);
      Raw_Request_Drop(tr("Error: no valid record in %1 examined bytes!").arg(stPrivate.ullResyncWork));
      return MONITOR_STREAM_NOT_OPEN;
    }
    if (ullCallWork >= ResyncWorkPerCall)
    {
      // The rest waits for the next call, which the owner is told to make.
      if (stPrivate.bNotify)
      {
        if (bServer)
          emit Signal_Write_Received_Data();
        else
          emit Signal_Read_NewData();
      }
      return MONITOR_STREAM_NO_DATA;
    }
    if (ulAvailable == ulBefore)
    {
      // Bytes wait that the read buffer has no room for: the earliest
      // candidate can never be complete, so it gives way to the scan.
      bool bFull = false;
      {
        NETCOM_BUFFER_LOCK(m_pPrivate);
        bFull = stPrivate.stReceive.Size() > 0;
      }
      if (!bFull || clWaiting.empty())
        return stState.bWait ? MONITOR_STREAM_NO_DATA : MONITOR_STREAM_END;
      clWaiting.erase(clWaiting.begin());
      ++ullCallWork;
    }
  }
}

// ---- reading and writing records ----------------------------------------------------

uint8_t QOndavisNetCom::Read_Next(StructMonitorFileFormat &stRecord, QString *pclstrError)
{
  NETCOM_STATE_LOCK(m_pPrivate);
  if (Raw_Is_Open(0))
  {
    const uint8_t ucResult = Raw_Read_Object(stRecord, m_stReadState);
    Raw_Set_Read_Text(ucResult, pclstrError);
    return ucResult;
  }
  stRecord.eKind = MonitorFileFormat_None;
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    const int iState = m_pPrivate->iSocketState;
    if (m_pPrivate->iMode == NETCOM_MODE_CLIENT && m_pPrivate->pclSocket &&
        (iState == int(QAbstractSocket::HostLookupState) || iState == int(QAbstractSocket::ConnectedState)))
    {
      SetText(pclstrError, m_clstrErrNoNewData);
      return MONITOR_STREAM_NO_DATA;
    }
  }
  SetText(pclstrError, m_clstrErrReadNotOpen);
  return MONITOR_STREAM_NOT_OPEN;
}

uint8_t QOndavisNetCom::Read_From_Peer(StructMonitorFileFormat &stRecord, QString *)
{
  NETCOM_STATE_LOCK(m_pPrivate);
  if (m_pPrivate->iMode != NETCOM_MODE_SERVER || !m_stReadState.bOpen)
    return MONITOR_STREAM_NOT_OPEN;
  return Raw_Decode_Next(stRecord, m_stReadState, false);
}

uint8_t QOndavisNetCom::Write_To_Peer(const StructMonitorFileFormat &stRecord, QString *pclstrError)
{
  NETCOM_STATE_LOCK(m_pPrivate);
  if (!Raw_Is_Open(1) || !m_stWriteState.bOpen)
  {
    SetText(pclstrError, m_clstrErrReadNotOpen);
    return MONITOR_STREAM_NOT_OPEN;
  }
  switch (stRecord.eKind)
  {
  case MonitorFileFormat_Header:
  case MonitorFileFormat_RecordCfg:
  case MonitorFileFormat_EventCfg:
  case MonitorFileFormat_SdrInfo:
  case MonitorFileFormat_AssignRecord:
  case MonitorFileFormat_AssignEvent:
  case MonitorFileFormat_Measurement:
  case MonitorFileFormat_Event:
  case MonitorFileFormat_Event_Debug:
  case MonitorFileFormat_Block:
  case MonitorFileFormat_File:
  case MonitorFileFormat_Cmd:
    break;
  default:
    SetText(pclstrError, m_clstrErrUnsupported);
    return MONITOR_STREAM_UNSUPPORTED;
  }
  const uint8_t ucResult = CCardevoFileFormat::Write_Object(stRecord, pclstrError);
  if (ucResult != MONITOR_STREAM_OK)
    return ucResult;
  return Raw_Flush(m_stWriteState, pclstrError, true);
}
