#include "HiSlipTestClient.h"

#include <QDeadlineTimer>
#include <QtEndian>

namespace
{
// Written out here instead of taken from the fixture, so that the client
// checks the simulator's framing rather than sharing its code.
QByteArray Frame(uint8_t ucType, uint8_t ucControl, uint32_t uiParameter, const QByteArray &baPayload)
{
  QByteArray baOut(16, '\0');
  baOut[0] = 'H';
  baOut[1] = 'S';
  baOut[2] = static_cast<char>(ucType);
  baOut[3] = static_cast<char>(ucControl);
  qToBigEndian<uint32_t>(uiParameter, baOut.data() + 4);
  qToBigEndian<uint64_t>(static_cast<uint64_t>(baPayload.size()), baOut.data() + 8);
  return baOut + baPayload;
}
} // namespace

CHiSlipTestClient::CHiSlipTestClient(const QString &clstrHost, uint16_t usPort)
    : m_clstrHost(clstrHost), m_usPort(usPort), m_uiMessageId(0xFFFFFF00u - 2)
{
}

QString CHiSlipTestClient::Raw_Connect(EnumChannel eChannel, uint16_t usPort)
{
  m_apSockets[eChannel] = std::make_unique<QTcpSocket>();
  m_abaBuffers[eChannel].clear();
  m_apSockets[eChannel]->connectToHost(m_clstrHost, usPort);
  if (!m_apSockets[eChannel]->waitForConnected(5000))
    return QStringLiteral("connect to port %1: %2").arg(usPort).arg(m_apSockets[eChannel]->errorString());
  return QString();
}

QString CHiSlipTestClient::OpenSync(const QByteArray &baSubAddress)
{
  QString clstrError = Raw_Connect(Channel_Sync, m_usPort);
  if (!clstrError.isEmpty())
    return clstrError;
  // Client protocol version 1.0, vendor "5V" as the driver sends it.
  Send(Channel_Sync, 0, 0, 0x01003556u, baSubAddress);
  StructTestMessage sMessage;
  if (!ReadMessage(Channel_Sync, sMessage))
    return QStringLiteral("no InitializeResponse");
  if (sMessage.ucType != 1)
    return QStringLiteral("expected InitializeResponse, got type %1").arg(sMessage.ucType);
  m_usInitializePrologue = sMessage.usPrologue;
  m_usServerVersion = static_cast<uint16_t>(sMessage.uiParameter >> 16);
  m_usSessionId = static_cast<uint16_t>(sMessage.uiParameter & 0xFFFFu);
  m_ucInitializeControl = sMessage.ucControl;
  m_uiMessageId = 0xFFFFFF00u - 2;
  return QString();
}

QString CHiSlipTestClient::OpenAsync()
{
  QString clstrError = Raw_Connect(Channel_Async, m_usPort);
  if (!clstrError.isEmpty())
    return clstrError;
  Send(Channel_Async, 17, 0, m_usSessionId);
  StructTestMessage sMessage;
  if (!ReadMessage(Channel_Async, sMessage))
    return QStringLiteral("no AsyncInitializeResponse");
  if (sMessage.ucType != 18)
    return QStringLiteral("expected AsyncInitializeResponse, got type %1").arg(sMessage.ucType);
  m_uiAsyncVendorId = sMessage.uiParameter;
  return QString();
}

QString CHiSlipTestClient::OpenData()
{
  QString clstrError = Raw_Connect(Channel_Data, static_cast<uint16_t>(m_usPort + 1));
  if (!clstrError.isEmpty())
    return clstrError;
  Send(Channel_Data, 128, 0, m_usSessionId);
  StructTestMessage sMessage;
  if (!ReadMessage(Channel_Data, sMessage))
    return QStringLiteral("no data channel response");
  if (sMessage.ucType != 129)
    return QStringLiteral("expected the data channel response 129, got type %1").arg(sMessage.ucType);
  m_uiDataParameter = sMessage.uiParameter;
  return QString();
}

QString CHiSlipTestClient::OpenAll()
{
  QString clstrError = OpenSync();
  if (clstrError.isEmpty())
    clstrError = OpenAsync();
  if (clstrError.isEmpty())
    clstrError = OpenData();
  return clstrError;
}

bool CHiSlipTestClient::SendRaw(EnumChannel eChannel, const QByteArray &baBytes)
{
  QTcpSocket *pclSocket = m_apSockets[eChannel].get();
  if (pclSocket == nullptr || pclSocket->state() != QAbstractSocket::ConnectedState)
    return false;
  if (pclSocket->write(baBytes) != baBytes.size())
    return false;
  while (pclSocket->bytesToWrite() > 0)
  {
    if (!pclSocket->waitForBytesWritten(5000))
      return false;
  }
  return true;
}

bool CHiSlipTestClient::Send(EnumChannel eChannel, uint8_t ucType, uint8_t ucControl, uint32_t uiParameter,
                             const QByteArray &baPayload)
{
  return SendRaw(eChannel, Frame(ucType, ucControl, uiParameter, baPayload));
}

bool CHiSlipTestClient::Raw_Fill(EnumChannel eChannel, qsizetype iBytes, int iTimeoutMs)
{
  QTcpSocket *pclSocket = m_apSockets[eChannel].get();
  if (pclSocket == nullptr)
    return false;
  QDeadlineTimer clDeadline(iTimeoutMs);
  while (m_abaBuffers[eChannel].size() < iBytes)
  {
    if (pclSocket->bytesAvailable() == 0)
    {
      if (pclSocket->state() != QAbstractSocket::ConnectedState)
        return false;
      const qint64 llLeft = clDeadline.remainingTime();
      if (llLeft <= 0 || !pclSocket->waitForReadyRead(static_cast<int>(qMin<qint64>(llLeft, 1000))))
      {
        if (clDeadline.hasExpired())
          return false;
        continue;
      }
    }
    m_abaBuffers[eChannel].append(pclSocket->readAll());
  }
  return true;
}

bool CHiSlipTestClient::ReadMessage(EnumChannel eChannel, StructTestMessage &sMessage, int iTimeoutMs)
{
  QDeadlineTimer clDeadline(iTimeoutMs);
  if (!Raw_Fill(eChannel, 16, iTimeoutMs))
    return false;
  const QByteArray &baBuffer = m_abaBuffers[eChannel];
  const uint64_t ullLength = qFromBigEndian<uint64_t>(baBuffer.constData() + 8);
  if (ullLength > 16u * 1024u * 1024u)
    return false;
  if (!Raw_Fill(eChannel, 16 + static_cast<qsizetype>(ullLength), static_cast<int>(clDeadline.remainingTime())))
    return false;
  sMessage.usPrologue = qFromBigEndian<uint16_t>(baBuffer.constData());
  sMessage.ucType = static_cast<uint8_t>(baBuffer[2]);
  sMessage.ucControl = static_cast<uint8_t>(baBuffer[3]);
  sMessage.uiParameter = qFromBigEndian<uint32_t>(baBuffer.constData() + 4);
  sMessage.baPayload = baBuffer.mid(16, static_cast<qsizetype>(ullLength));
  m_abaBuffers[eChannel].remove(0, 16 + static_cast<qsizetype>(ullLength));
  return true;
}

bool CHiSlipTestClient::StaysQuiet(EnumChannel eChannel, int iMs)
{
  return !Raw_Fill(eChannel, m_abaBuffers[eChannel].size() + 1, iMs);
}

bool CHiSlipTestClient::WaitClosed(EnumChannel eChannel, int iTimeoutMs)
{
  QTcpSocket *pclSocket = m_apSockets[eChannel].get();
  if (pclSocket == nullptr)
    return true;
  QDeadlineTimer clDeadline(iTimeoutMs);
  while (pclSocket->state() == QAbstractSocket::ConnectedState && !clDeadline.hasExpired())
  {
    pclSocket->waitForReadyRead(100);
    m_abaBuffers[eChannel].append(pclSocket->readAll());
  }
  return pclSocket->state() != QAbstractSocket::ConnectedState;
}

bool CHiSlipTestClient::IsConnected(EnumChannel eChannel) const
{
  return m_apSockets[eChannel] && m_apSockets[eChannel]->state() == QAbstractSocket::ConnectedState;
}

void CHiSlipTestClient::Close()
{
  for (auto &pSocket : m_apSockets)
  {
    if (pSocket)
      pSocket->abort();
    pSocket.reset();
  }
}

bool CHiSlipTestClient::SendScpi(const QByteArray &baText)
{
  m_uiMessageId += 2;
  return Send(Channel_Sync, 7, 1, m_uiMessageId, baText);
}

QString CHiSlipTestClient::Query(const QByteArray &baText, QByteArray &baReply, int iTimeoutMs)
{
  baReply.clear();
  if (!SendScpi(baText))
    return QStringLiteral("send failed");
  QDeadlineTimer clDeadline(iTimeoutMs);
  for (;;)
  {
    StructTestMessage sMessage;
    if (!ReadMessage(Channel_Sync, sMessage, static_cast<int>(qMax<qint64>(0, clDeadline.remainingTime()))))
      return QStringLiteral("no reply to \"%1\"").arg(QString::fromLatin1(baText.trimmed()));
    if (sMessage.usPrologue != 0x4853)
      return QStringLiteral("reply with prologue 0x%1").arg(sMessage.usPrologue, 4, 16, QLatin1Char('0'));
    if (sMessage.ucType != 6 && sMessage.ucType != 7)
      return QStringLiteral("reply of type %1: %2").arg(sMessage.ucType).arg(QString::fromLatin1(sMessage.baPayload));
    if (sMessage.uiParameter != m_uiMessageId)
      return QStringLiteral("reply with message id 0x%1, sent 0x%2")
          .arg(sMessage.uiParameter, 8, 16, QLatin1Char('0'))
          .arg(m_uiMessageId, 8, 16, QLatin1Char('0'));
    baReply.append(sMessage.baPayload);
    if (sMessage.ucType == 7)
      return QString();
  }
}

QString CHiSlipTestClient::Command(const QByteArray &baText, int iTimeoutMs)
{
  QByteArray baReply;
  const QString clstrError = Query(baText + ";:SYSTem:ERRor::NEXT?\n", baReply, iTimeoutMs);
  if (!clstrError.isEmpty())
    return clstrError;
  if (!baReply.startsWith("0,"))
    return QStringLiteral("\"%1\" answered %2")
        .arg(QString::fromLatin1(baText), QString::fromLatin1(baReply.trimmed()));
  return QString();
}

bool CHiSlipTestClient::ReadVrtPacket(QByteArray &baPacket, int iTimeoutMs)
{
  QDeadlineTimer clDeadline(iTimeoutMs);
  if (!Raw_Fill(Channel_Data, 4, iTimeoutMs))
    return false;
  const uint32_t uiWords = qFromBigEndian<uint32_t>(m_abaBuffers[Channel_Data].constData()) & 0xFFFFu;
  if (uiWords == 0)
    return false;
  if (!Raw_Fill(Channel_Data, 4 * static_cast<qsizetype>(uiWords), static_cast<int>(clDeadline.remainingTime())))
    return false;
  baPacket = m_abaBuffers[Channel_Data].left(4 * static_cast<qsizetype>(uiWords));
  m_abaBuffers[Channel_Data].remove(0, 4 * static_cast<qsizetype>(uiWords));
  return true;
}
