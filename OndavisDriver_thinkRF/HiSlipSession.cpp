// The HiSLIP session of a ThinkRF device thread: the synchronous channel
// (SCPI), the asynchronous channel (completes the session) and the data
// channel (vendor handshake, then the VITA-49 stream), their messages, time
// limits and the teardown of the whole session.
#include "QSdrThread.h"
#include "QTcpSocketEx.h"

#include <QMutexLocker>
#include <cstring>

Q_LOGGING_CATEGORY(lcThinkRfScpi, "ondavis.thinkrf.scpi", QtWarningMsg)

namespace
{
constexpr qint64 kConnectMs = 30000;
constexpr qint64 kInitMs = 5000;
// Client protocol version 1.0 and vendor "5V".
constexpr uint32_t kInitializeParameter = 0x0100u << 16 | 0x3556u;
constexpr uint32_t kServerVendorRf = 0x5246; // "RF"
constexpr uint16_t kMaxServerVersion = 0x0200;
constexpr qsizetype kMaxScpiText = 256;
constexpr int kReadsPerCall = 128;
constexpr int kMessagesPerEvent = 33;
// Unhandled bytes beyond which a channel stops reading until it has caught
// up; the socket's own buffer holds the rest.
constexpr qsizetype kMaxUnhandled = 8 * 1024 * 1024;
// The most a channel's buffer holds: handled bytes are dropped from its front
// only once they are at least half of it.
constexpr qsizetype kMaxReceiveBuffer = 2 * (kMaxUnhandled + QTcpSocketEx::ReadBlockSize);
constexpr qsizetype kMaxSendBuffer = 1024 * 1024;
constexpr qsizetype kMaxReply = qsizetype(HiSlip::MaxPayload);
// Garbled framing reconnects a channel; a peer that keeps garbling ends the session.
constexpr int kMaxReconnects = 3;
constexpr int kSentWaitStepMs = 100;
constexpr int kSentWaitMaxMs = 500;
constexpr qint64 kLostGraceMs = 250;

int FirstEvent(uint8_t ucChannel)
{
  return ThreadEvent_SyncConnected + (ucChannel - Channel_Sync) * ThreadEventsPerChannel;
}

const char *ChannelName(uint8_t ucChannel)
{
  return ucChannel == Channel_Sync ? "SCPI" : "ASNYC";
}
} // namespace

StructHiSlipChannel &QSdrThread::Raw_Channel(uint8_t ucChannel)
{
  Q_ASSERT(ucChannel >= Channel_Sync && ucChannel <= Channel_Data);
  return m_pContext->aChannel[size_t(ucChannel - Channel_Sync)];
}

bool QSdrThread::Raw_Channel_Ready(uint8_t ucChannel)
{
  return Raw_Channel(ucChannel).eHiSLIPState == HiSLIP_Ready;
}

void QSdrThread::Raw_Channel_Reset(uint8_t ucChannel)
{
  StructHiSlipChannel &sChannel = Raw_Channel(ucChannel);
  sChannel.pSocket->abort();
  sChannel.eHiSLIPState = HiSLIP_Idle;
  sChannel.tDeadline = 0;
  sChannel.baReceive.resize(0); // keeps the allocation: the data channel's is prepared once
  sChannel.iReceivePos = 0;
  sChannel.baSend.clear();
  sChannel.uiMessageId = 0xFFFFFF00u - 2; // the first DataEnd carries 0xFFFFFF00
  sChannel.sHeader = HiSlip::StructHiSlipHeader();
  sChannel.pPayload = nullptr;
  sChannel.clstrHost.clear();
  ++sChannel.uiResets;
  // The socket thread has ended: nothing reads into the pump any more.
  if (sChannel.bDrained)
    m_pPump->Reset();
  sChannel.bDrained = false;
  // Notifications of the closed connection must not reach the next one.
  const int iFirst = FirstEvent(ucChannel);
  for (int i = 0; i < ThreadEventsPerChannel; ++i)
    m_pContext->evtThread.ResetEvent(iFirst + i);
}

void QSdrThread::Raw_Channel_Connect(uint8_t ucChannel, const QString &clstrHost, uint16_t usPort)
{
  StructHiSlipChannel &sChannel = Raw_Channel(ucChannel);
  Raw_Channel_Reset(ucChannel);
  sChannel.clstrHost = clstrHost;
  sChannel.usPort = usPort;
  const int iFirst = FirstEvent(ucChannel);
  {
    QMutexLocker clLock(&sChannel.pSocket->clMutex);
    sChannel.pSocket->pEventSet = &m_pContext->evtThread;
    sChannel.pSocket->iEventConnected = iFirst;
    sChannel.pSocket->iEventReadyRead = iFirst + 1;
    sChannel.pSocket->iEventBytesWritten = iFirst + 2;
    sChannel.pSocket->iEventDisconnected = iFirst + 3;
    sChannel.pSocket->iReceiveBufferBytes = ucChannel == Channel_Data ? kDataReceiveBufferBytes : 0;
  }
  sChannel.pSocket->connectToHost(clstrHost, usPort);
  sChannel.eHiSLIPState = HiSLIP_Connecting;
  sChannel.tDeadline = SystemClock::Steady_Ms() + kConnectMs;
}

bool QSdrThread::Raw_Channel_Reconnect(uint8_t ucChannel)
{
  StructHiSlipChannel &sChannel = Raw_Channel(ucChannel);
  const int iReconnects = sChannel.iReconnects + 1;
  if (iReconnects > kMaxReconnects)
  {
    qWarning("HiSLIP: %s channel still garbled after %d reconnects", ChannelName(ucChannel), kMaxReconnects);
    Raw_Abort(Abort_ConnectionLost);
    return false;
  }
  const QString clstrHost = sChannel.clstrHost;
  const uint16_t usPort = sChannel.usPort;
  Raw_Channel_Connect(ucChannel, clstrHost, usPort);
  sChannel.iReconnects = iReconnects;
  return true;
}

void QSdrThread::Raw_Channel_Flush(uint8_t ucChannel)
{
  StructHiSlipChannel &sChannel = Raw_Channel(ucChannel);
  if (sChannel.baSend.isEmpty())
    return;
  const qint64 llWritten = sChannel.pSocket->write(sChannel.baSend);
  if (llWritten <= 0)
    return;
  sChannel.baSend.remove(0, qsizetype(llWritten));
}

bool QSdrThread::Raw_Channel_Append(uint8_t ucChannel, uint8_t ucType, uint8_t ucControl, uint32_t uiParameter,
                                    const char *pPayload, qsizetype iLength)
{
  QByteArray &clSend = Raw_Channel(ucChannel).baSend;
  if (iLength < 0 || clSend.size() + qsizetype(HiSlip::HeaderSize) + iLength > kMaxSendBuffer)
    return false;
  uint8_t aucHeader[HiSlip::HeaderSize];
  HiSlip::EncodeHeader(aucHeader, ucType, ucControl, uiParameter, uint64_t(iLength));
  clSend.append(reinterpret_cast<const char *>(aucHeader), qsizetype(HiSlip::HeaderSize));
  if (iLength > 0)
    clSend.append(pPayload, iLength);
  return true;
}

int QSdrThread::Raw_Open_Channels()
{
  StructSdrContext *pC = m_pContext;
  StructHiSlipChannel &sSync = Raw_Channel(Channel_Sync);
  if (sSync.eHiSLIPState == HiSLIP_Idle)
  {
    pC->sSession = StructHiSlipSession();
    Raw_Channel_Connect(Channel_Sync, pC->clstrHost, uint16_t(pC->lPort));
    sSync.iReconnects = 0;
    return 0;
  }
  if (sSync.eHiSLIPState != HiSLIP_Ready)
    return 0;

  StructHiSlipChannel &sAsync = Raw_Channel(Channel_Async);
  if (sAsync.eHiSLIPState == HiSLIP_Idle)
  {
    Raw_Channel_Connect(Channel_Async, pC->clstrHost, uint16_t(pC->lPort));
    sAsync.lSessionId = pC->sSession.usSessionId;
    sAsync.iReconnects = 0;
    return 0;
  }
  if (sAsync.eHiSLIPState != HiSLIP_Ready)
    return 0;

  StructHiSlipChannel &sData = Raw_Channel(Channel_Data);
  if (sData.eHiSLIPState == HiSLIP_Idle)
  {
    if (pC->lPort < 1 || pC->lPort >= 65535)
    {
      pC->evtThread.SetEvent(ThreadEvent_DataDisconnected);
      return 255;
    }
    Raw_Channel_Connect(Channel_Data, pC->clstrHost, uint16_t(pC->lPort + 1));
    sData.lSessionId = pC->sSession.usSessionId;
    sData.iReconnects = 0;
    return 0;
  }
  return sData.eHiSLIPState == HiSLIP_Ready ? 1 : 0;
}

void QSdrThread::Raw_Event_Channel(uint8_t ucChannel, uint32_t uiKind)
{
  StructHiSlipChannel &sChannel = Raw_Channel(ucChannel);
  if (sChannel.eHiSLIPState == HiSLIP_Idle)
  {
    if (sChannel.pSocket->state() != QAbstractSocket::UnconnectedState)
      Raw_Channel_Reset(ucChannel);
    return;
  }
  const bool bOpen = sChannel.eHiSLIPState == HiSLIP_InitSent || sChannel.eHiSLIPState == HiSLIP_Ready;
  switch (uiKind)
  {
  case SdrCommand_Connected:
  {
    if (sChannel.eHiSLIPState != HiSLIP_Connecting)
      return;
    bool bAppended = false;
    if (ucChannel == Channel_Sync)
    {
      // The sub-address with its terminating zero.
      bAppended = Raw_Channel_Append(ucChannel, HiSlip::Msg_Initialize, 0, kInitializeParameter, sChannel.pszSubAddress,
                                     qsizetype(qstrlen(sChannel.pszSubAddress)) + 1);
    }
    else
    {
      const uint8_t ucType = ucChannel == Channel_Async ? HiSlip::Msg_AsyncInitialize : HiSlip::Msg_VendorDataRequest;
      bAppended = Raw_Channel_Append(ucChannel, ucType, 0, uint32_t(sChannel.lSessionId), nullptr, 0);
    }
    if (!bAppended)
    {
      Raw_Abort(Abort_Incompatible);
      return;
    }
    Raw_Channel_Flush(ucChannel);
    sChannel.eHiSLIPState = HiSLIP_InitSent;
    sChannel.tDeadline = SystemClock::Steady_Ms() + kInitMs;
    return;
  }
  case SdrCommand_ReadMore:
  {
    if (sChannel.bDrained)
    {
      Raw_Reading_Apart_Stopped(); // the socket thread reads; it only tells why it stopped
      return;
    }
    if (!bOpen)
      return;
    bool bHandled = Raw_Channel_Receive(ucChannel, true);
    for (int i = 1; bHandled && i < kMessagesPerEvent; ++i)
      bHandled = Raw_Channel_Receive(ucChannel, false);
    if (bHandled)
    {
      // More may be waiting: the other events get their turn first.
      StructSdrCommand sCommand;
      sCommand.uiKind = SdrCommand_ReadMore;
      sCommand.ucChannel = ucChannel;
      QMutexLocker clLock(&m_pContext->mtxQueue);
      m_pContext->lstCommands.append(sCommand);
      m_pContext->evtThread.SetEvent(ThreadEvent_Command);
    }
    return;
  }
  case SdrCommand_WriteMore:
    if (bOpen)
      Raw_Channel_Flush(ucChannel);
    return;
  case SdrCommand_Disconnected:
  {
    // A receiver that ends a session says why on the synchronous channel
    // (FatalError) before it closes all of them; the other channels' closing
    // can overtake that message, so it gets a moment to arrive.
    const int32_t eSync = Raw_Channel(Channel_Sync).eHiSLIPState;
    if (ucChannel != Channel_Sync && (eSync == HiSLIP_InitSent || eSync == HiSLIP_Ready))
    {
      if (m_pContext->sSession.tLostDeadline == 0)
        m_pContext->sSession.tLostDeadline = SystemClock::Steady_Ms() + kLostGraceMs;
      return;
    }
    Raw_Abort(Abort_ConnectionLost);
    return;
  }
  default:
    return;
  }
}

void QSdrThread::Raw_Prepare_Receive_Buffer()
{
  // The data channel's buffer is made as large as it can get once, so that it
  // is never moved while the stream runs, and every page is touched now: left
  // to the first reads of a stream, the faults slowed the device threads at
  // the start of several streams until receivers lost samples.
  QByteArray &clBuffer = Raw_Channel(Channel_Data).baReceive;
  if (clBuffer.capacity() >= kMaxReceiveBuffer)
    return;
  clBuffer.reserve(kMaxReceiveBuffer);
  const qsizetype iUsed = clBuffer.size();
  clBuffer.resize(clBuffer.capacity());
  std::memset(clBuffer.data() + iUsed, 0, size_t(clBuffer.size() - iUsed));
  clBuffer.resize(iUsed);
}

bool QSdrThread::Raw_Channel_Receive(uint8_t ucChannel, bool bRead)
{
  StructHiSlipChannel &sChannel = Raw_Channel(ucChannel);
  QByteArray &clBuffer = sChannel.baReceive;
  if (sChannel.iReceivePos >= clBuffer.size())
  {
    clBuffer.resize(0); // keeps the allocation
    sChannel.iReceivePos = 0;
  }
  if (bRead && sChannel.pSocket->isRunning())
  {
    // Prepared when the thread starts; again only if it was lost. The
    // stream itself goes into the pump when it is read apart.
    if (ucChannel == Channel_Data && !m_pPump)
      Raw_Prepare_Receive_Buffer();
    // Moving the unhandled rest to the front costs at most what was handled.
    // By hand: QByteArray::remove(0, n) would only move the array's start
    // further into its allocation, which then grows and is copied, fresh
    // pages each time.
    if (sChannel.iReceivePos > clBuffer.size() / 2)
    {
      const qsizetype iRest = clBuffer.size() - sChannel.iReceivePos;
      std::memmove(clBuffer.data(), clBuffer.constData() + sChannel.iReceivePos, size_t(iRest));
      clBuffer.resize(iRest);
      sChannel.iReceivePos = 0;
    }
    qsizetype iTotal = 0;
    for (int i = 0; i < kReadsPerCall && clBuffer.size() - sChannel.iReceivePos < kMaxUnhandled; ++i)
    {
      const qsizetype iOld = clBuffer.size();
      clBuffer.resize(iOld + QTcpSocketEx::ReadBlockSize);
      const int iRead = sChannel.pSocket->read(clBuffer.data() + iOld);
      clBuffer.resize(iOld + (iRead > 0 ? iRead : 0));
      if (iRead <= 0)
        break;
      iTotal += iRead;
      // Less than a block: the socket had no more, and the read re-armed
      // the notification for what comes next.
      if (iRead < QTcpSocketEx::ReadBlockSize)
        break;
    }
    if (ucChannel == Channel_Sync)
      qCDebug(lcThinkRfScpi, "read %lld bytes, %lld unhandled", static_cast<long long>(iTotal),
              static_cast<long long>(clBuffer.size() - sChannel.iReceivePos));
  }

  const auto *pData = reinterpret_cast<const uint8_t *>(clBuffer.constData()) + sChannel.iReceivePos;
  const size_t nAvailable = size_t(clBuffer.size() - sChannel.iReceivePos);
  const uint32_t uiResets = sChannel.uiResets;

  if (ucChannel == Channel_Data && sChannel.eHiSLIPState == HiSLIP_Ready)
  {
    uint32_t uiBytes = 0;
    uint32_t uiStreamId = 0;
    switch (Vrt::Frame(pData, nAvailable, uiBytes, uiStreamId))
    {
    case Vrt::Frame_NeedMore:
      return false;
    case Vrt::Frame_Reconnect:
      qWarning("HiSLIP: unknown VITA-49 stream or packet type, reconnecting the data channel");
      Raw_Channel_Reconnect(ucChannel);
      return false;
    case Vrt::Frame_Skip:
      sChannel.iReceivePos += uiBytes;
      return true;
    case Vrt::Frame_Packet:
    {
      const bool bGoOn = Raw_Parse_Vrt(reinterpret_cast<const char *>(pData), uiBytes, uiStreamId);
      if (sChannel.uiResets != uiResets || !bGoOn)
        return false;
      sChannel.iReceivePos += uiBytes;
      sChannel.iReconnects = 0;
      return true;
    }
    }
    return false;
  }

  HiSlip::StructHiSlipHeader sHeader;
  switch (HiSlip::Decode(pData, nAvailable, HiSlip::MaxPayload, sHeader))
  {
  case HiSlip::Decode_NeedMore:
    return false;
  case HiSlip::Decode_BadPrologue:
    qWarning("HiSLIP: %s channel: wrong prologue, reconnecting", ChannelName(ucChannel));
    Raw_Channel_Reconnect(ucChannel);
    return false;
  case HiSlip::Decode_TooLarge:
    qWarning("HiSLIP: %s channel: payload of %llu bytes refused, reconnecting", ChannelName(ucChannel),
             static_cast<unsigned long long>(sHeader.ullLength));
    Raw_Channel_Reconnect(ucChannel);
    return false;
  case HiSlip::Decode_Complete:
    break;
  }
  const qsizetype iMessage = qsizetype(HiSlip::HeaderSize + sHeader.ullLength);
  if (ucChannel == Channel_Sync)
    qCDebug(lcThinkRfScpi, "received type %d, id %u, %llu bytes: %s", int(sHeader.ucType), sHeader.uiParameter,
            static_cast<unsigned long long>(sHeader.ullLength),
            QByteArray(reinterpret_cast<const char *>(pData) + HiSlip::HeaderSize, qsizetype(sHeader.ullLength))
                .left(80)
                .trimmed()
                .constData());
  sChannel.sHeader = sHeader;
  sChannel.pPayload = sHeader.ullLength ? reinterpret_cast<const char *>(pData) + HiSlip::HeaderSize : nullptr;

  if (sChannel.eHiSLIPState == HiSLIP_InitSent)
  {
    const bool bExpected = (ucChannel == Channel_Sync && sHeader.ucType == HiSlip::Msg_InitializeResponse &&
                            (sHeader.ucControl & 2) == 0) ||
                           (ucChannel == Channel_Async && sHeader.ucType == HiSlip::Msg_AsyncInitializeResponse) ||
                           (ucChannel == Channel_Data && sHeader.ucType == HiSlip::Msg_VendorDataResponse);
    if (bExpected)
    {
      sChannel.eHiSLIPState = HiSLIP_Ready;
      sChannel.tDeadline = 0;
    }
  }
  else if (sChannel.eHiSLIPState == HiSLIP_Ready &&
           (sHeader.ucType == HiSlip::Msg_InitializeResponse || sHeader.ucType == HiSlip::Msg_AsyncInitializeResponse ||
            sHeader.ucType == HiSlip::Msg_VendorDataResponse))
  {
    sChannel.iReceivePos += iMessage;
    return true;
  }

  bool bGoOn = false;
  if (ucChannel == Channel_Sync)
    bGoOn = Raw_Event_Event_Tcp_Scpi_Msg(sChannel);
  else if (ucChannel == Channel_Async)
    bGoOn = Raw_Event_Tcp_Async_Msg(sChannel);
  else
    bGoOn = Raw_Event_Tcp_Data_Msg(sChannel);
  // A handler that reset its channel has dropped the buffer with the message.
  if (sChannel.uiResets != uiResets)
    return false;
  sChannel.pPayload = nullptr;
  sChannel.iReceivePos += iMessage;
  if (bGoOn && ucChannel == Channel_Data && sChannel.eHiSLIPState == HiSLIP_Ready && m_pPump)
  {
    Raw_Start_Reading_Apart();
    return false;
  }
  return bGoOn;
}

void QSdrThread::Raw_Start_Reading_Apart()
{
  StructHiSlipChannel &sChannel = Raw_Channel(Channel_Data);
  if (!m_pPump->Prepare())
    return; // no buffer: the device thread reads the stream itself
  m_pPump->Reset();
  // What came with the handshake goes first, in order.
  const qsizetype iRest = sChannel.baReceive.size() - sChannel.iReceivePos;
  const bool bGoOn = m_pPump->Take(sChannel.baReceive.constData() + sChannel.iReceivePos, iRest);
  sChannel.baReceive.resize(0);
  sChannel.iReceivePos = 0;
  if (!bGoOn)
  {
    Raw_Reading_Apart_Stopped();
    return;
  }
  // A connection already gone reports itself; its stream is read here then.
  sChannel.bDrained = sChannel.pSocket->Set_Drain(m_pPump.get());
}

void QSdrThread::Raw_Reading_Apart_Stopped()
{
  switch (m_pPump->Take_Stop())
  {
  case CSdrPacketPump::Stop_Reconnect:
    qWarning("HiSLIP: unknown VITA-49 stream or packet type, reconnecting the data channel");
    Raw_Channel_Reconnect(Channel_Data);
    return;
  case CSdrPacketPump::Stop_Incompatible:
    Raw_Abort(Abort_Incompatible);
    return;
  default:
    return;
  }
}

bool QSdrThread::Raw_Send_Scpi(const QByteArray &clText)
{
  StructHiSlipChannel &sSync = Raw_Channel(Channel_Sync);
  if (sSync.eHiSLIPState != HiSLIP_Ready || clText.size() >= kMaxScpiText)
    return false;
  const uint32_t uiMessageId = sSync.uiMessageId + 2;
  if (!Raw_Channel_Append(Channel_Sync, HiSlip::Msg_DataEnd, 1, uiMessageId, clText.constData(), clText.size()))
    return false;
  sSync.uiMessageId = uiMessageId;
  Raw_Channel_Flush(Channel_Sync);
  qCDebug(lcThinkRfScpi, "sent id %u (%lld bytes left to send): %s", uiMessageId,
          static_cast<long long>(sSync.baSend.size()), clText.trimmed().constData());
  return true;
}

bool QSdrThread::Raw_Event_Event_Tcp_Scpi_Msg(StructHiSlipChannel &sChannel)
{
  StructSdrContext *pC = m_pContext;
  StructHiSlipSession &sSession = pC->sSession;
  const HiSlip::StructHiSlipHeader &sHeader = sChannel.sHeader;
  switch (sHeader.ucType)
  {
  case HiSlip::Msg_InitializeResponse:
  {
    sSession.tReplyDeadline = 0;
    sSession.baReply.clear();
    sSession.usServerVersion = uint16_t(sHeader.uiParameter >> 16);
    if (sSession.usServerVersion > kMaxServerVersion ||
        (sSession.usServerVersion > 0x0100 && (sHeader.ucControl & 2) != 0))
    {
      qWarning("HiSLIP: server protocol version 0x%04x not supported", sSession.usServerVersion);
      Raw_Abort(Abort_Incompatible);
      return false;
    }
    sSession.usSessionId = uint16_t(sHeader.uiParameter & 0xFFFFu);
    sSession.ucOverlap = sHeader.ucControl & 1;
    if (sChannel.eHiSLIPState == HiSLIP_Ready)
    {
      const int iOpen = Raw_Open_Channels();
      if (iOpen == 255)
        return false;
      if (iOpen == 1 && !Raw_Send_Next())
        Raw_Program_Failed();
    }
    return true;
  }
  case HiSlip::Msg_FatalError:
  case HiSlip::Msg_Error:
  {
    QString clstrWarning = QStringLiteral("HiSLIP: FatalError:") + QString::number(sHeader.ucControl);
    if (sHeader.ullLength > 1)
      clstrWarning += QStringLiteral(", ") + QString::fromLatin1(sChannel.pPayload, qsizetype(sHeader.ullLength));
    qWarning("%s", qPrintable(clstrWarning));
    Raw_Abort(Abort_DeviceError);
    return false;
  }
  case HiSlip::Msg_Data:
  case HiSlip::Msg_DataEnd:
  {
    qsizetype iLength = qsizetype(sHeader.ullLength);
    if (iLength > 0 && sChannel.pPayload[iLength - 1] == '\0')
      --iLength;
    if (sSession.baReply.size() + iLength > kMaxReply)
    {
      qWarning("HiSLIP: SCPI reply too long, reconnecting");
      sSession.baReply.clear();
      Raw_Channel_Reconnect(Channel_Sync);
      return false;
    }
    sSession.baReply.append(sChannel.pPayload, iLength);
    if (sHeader.ucType == HiSlip::Msg_Data && (sHeader.ucControl & 1) == 0)
      return true;
    if (sSession.tReplyDeadline != 0)
    {
      sSession.tReplyDeadline = 0;
      sChannel.iReconnects = 0;
      if (pC->ucSearching)
        Raw_HiSLIP_Scpi_Response_Search();
      else
        Raw_HiSLIP_Scpi_Response_Prg();
      sSession.baReply.clear();
    }
    return true;
  }
  case HiSlip::Msg_Trigger:
  case HiSlip::Msg_Interrupted:
    return true;
  default:
    qWarning("HiSLIP: unexpected message type %d on the SCPI channel, reconnecting", int(sHeader.ucType));
    Raw_Channel_Reconnect(Channel_Sync);
    return false;
  }
}

bool QSdrThread::Raw_Event_Tcp_Async_Msg(StructHiSlipChannel &sChannel)
{
  const HiSlip::StructHiSlipHeader &sHeader = sChannel.sHeader;
  switch (sHeader.ucType)
  {
  case 2:
  case 3:
  case 5:
  case 9:
  case 15:
  case 16:
  case 23:
  case 25:
    return true;
  case HiSlip::Msg_AsyncInitializeResponse:
  {
    if (sHeader.uiParameter != kServerVendorRf)
    {
      qWarning("HiSLIP: server vendor 0x%08x is not 'RF'", sHeader.uiParameter);
      Raw_Abort(Abort_Incompatible);
      return false;
    }
    if (sChannel.eHiSLIPState == HiSLIP_Ready)
    {
      const int iOpen = Raw_Open_Channels();
      if (iOpen == 255)
        return false;
      if (iOpen == 1 && !Raw_Send_Next())
        Raw_Program_Failed();
    }
    return true;
  }
  default:
    qWarning("HiSLIP: unexpected message type %d on the asynchronous channel, reconnecting", int(sHeader.ucType));
    Raw_Channel_Reconnect(Channel_Async);
    return false;
  }
}

bool QSdrThread::Raw_Event_Tcp_Data_Msg(StructHiSlipChannel &sChannel)
{
  const HiSlip::StructHiSlipHeader &sHeader = sChannel.sHeader;
  if (sHeader.ucType != HiSlip::Msg_VendorDataResponse)
  {
    qWarning("HiSLIP: unexpected message type %d on the data channel, reconnecting", int(sHeader.ucType));
    Raw_Channel_Reconnect(Channel_Data);
    return false;
  }
  // The response names the session it joined (older firmware: the vendor id).
  if (sHeader.uiParameter != uint32_t(sChannel.lSessionId) && sHeader.uiParameter != kServerVendorRf)
  {
    qWarning("HiSLIP: data channel joined session %u, not %d", sHeader.uiParameter, sChannel.lSessionId);
    Raw_Abort(Abort_Incompatible);
    return false;
  }
  if (Raw_Channel_Ready(Channel_Async) && !Raw_Send_Next())
    Raw_Program_Failed();
  return true;
}

void QSdrThread::Raw_HiSLIP_TimeOut(uint8_t ucChannel)
{
  const StructHiSlipChannel &sChannel = Raw_Channel(ucChannel);
  qWarning("Raw_HiSLIP_TimeOut( %s ): eHiSLIPState %d", ChannelName(ucChannel), int(sChannel.eHiSLIPState));
  if (sChannel.eHiSLIPState == HiSLIP_Connecting || sChannel.eHiSLIPState == HiSLIP_InitSent)
    m_pContext->evtThread.SetEvent(FirstEvent(ucChannel) + 3);
}

void QSdrThread::Raw_Abort(EnumAbortReason eReason)
{
  StructSdrContext *pC = m_pContext;
  if (eReason == Abort_Quiet && !pC->ucSearching && Raw_Channel_Ready(Channel_Sync))
  {
    if (Raw_Send_Scpi(QByteArrayLiteral(":SYSTem:ABORt;:SYSTem:FLUSh")) && Raw_Channel(Channel_Sync).baSend.isEmpty())
      Raw_Wait_Sent();
  }

  pC->sApplied = StructSdrApplied();
  pC->uiStreamStartId = 0;
  pC->tIdleSince = 0;
  for (uint8_t ucChannel = Channel_Sync; ucChannel <= Channel_Data; ++ucChannel)
  {
    Raw_Channel_Reset(ucChannel);
    Raw_Channel(ucChannel).iReconnects = 0;
  }
  // After the channels: a socket thread reading the stream has ended now.
  // Losses not yet told are, before the stream is forgotten.
  Raw_Report_Losses(SystemClock::Steady_Ms(), false);
  Raw_Forget_Stream();
  {
    QMutexLocker clLock(&pC->mtxSamples);
    pC->tLastData = 0;
  }
  const bool bSearching = pC->ucSearching != 0;
  pC->ucSearching = 0;
  pC->lSearchStep = 0;
  pC->sSession = StructHiSlipSession();
  pC->sProgram = StructScpiProgram();
  if (eReason == Abort_Quiet)
    return;

  if (bSearching)
  {
    {
      QMutexLocker clLock(&pC->mtxQueue);
      pC->sIdentity = StructSdrIdentity();
    }
    emit Signal_SearchEnd(pC->clstrAddress);
  }
  static const struct
  {
    int iCode;
    const char *pszText;
  } s_aReason[] = {
      {0, nullptr},
      {ZynDriver_DeviceIncompatible, "Incompatible device"},
      {ZynDriver_GeneralError, "Device return error"},
      {ZynDriver_NoResponse, "No response from device"},
      {ZynDriver_NoResponse, "Lost TCP connection"},
  };
  const auto &sReason = s_aReason[eReason >= Abort_Quiet && eReason <= Abort_ConnectionLost ? eReason : 0];
  Raw_End_Jobs(true, sReason.iCode, sReason.pszText);
}

// Gives the abort text time to leave before the connection closes. Events
// that arrive meanwhile are signalled again afterwards, except those of the
// channels, which are about to be reset anyway.
void QSdrThread::Raw_Wait_Sent()
{
  QWaitForMultipleObjects &clEvents = m_pContext->evtThread;
  uint32_t uiRemembered = 0;
  const qint64 tStart = SystemClock::Steady_Ms();
  while (SystemClock::Steady_Ms() - tStart < kSentWaitMaxMs)
  {
    const int iEvent = clEvents.Wait(kSentWaitStepMs);
    if (iEvent < 0 || iEvent == ThreadEvent_Stop || iEvent == ThreadEvent_SyncBytesWritten ||
        iEvent == ThreadEvent_SyncDisconnected)
      break;
    if (iEvent < ThreadEvent_SyncConnected)
      uiRemembered |= 1u << iEvent;
  }
  for (int i = 0; i < ThreadEvent_SyncConnected; ++i)
  {
    if (uiRemembered & (1u << i))
      clEvents.SetEvent(i);
  }
}
