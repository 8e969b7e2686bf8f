// A scripted ThinkRF receiver for the device-thread tests: HiSLIP on port P
// (synchronous and asynchronous channels), the data channel on P + 1, SCPI
// answers from a small table that a test can override per text, and a stream
// of IF data packets while "streaming". It lives in the test thread, so tests
// spin that thread's event loop (WaitUntil) while the device thread works.
//
// Its HiSLIP and VITA-49 encoding is written here independently of the
// driver's own framing code.
#pragma once

#include "WaitUntil.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <functional>
#include <optional>

class CScriptedHiSlipPeer : public QObject
{
public:
  struct StructOptions
  {
    uint16_t usServerVersion = 0x0100;
    uint8_t ucInitializeControl = 0;
    uint16_t usSessionId = 7;
    uint32_t uiAsyncVendor = 0x5246;
    QByteArray clIdentity = "ThinkRF,R5500-408,SN0001,1.7.1";
    qint64 llCentreMin = 9000;
    qint64 llCentreMax = 8000000000LL;
    qint64 llShiftMin = 0;
    qint64 llShiftMax = 0;
    int iHdrGainMin = -10;
    int iHdrGainMax = 20;
    // Replies longer than this go out as Data messages (each with a trailing
    // zero byte) and a final DataEnd; 0: one DataEnd.
    int iChunkBytes = 0;
    // The first n lock queries answer 0.
    int iUnlockedLockQueries = 0;
    bool bStreamData = true;
  };

  // Reply to one SCPI text: std::nullopt = the default table; an empty array = no reply.
  std::function<std::optional<QByteArray>(const QString &clstrText)> fnReply;
  // Raw bytes sent on the synchronous channel instead of the reply to a text
  // (checked before fnReply); empty = normal reply.
  std::function<QByteArray(const QString &clstrText, uint32_t uiMessageId)> fnRawReply;

  StructOptions sOptions;

  QString Start()
  {
    for (int iTry = 0; iTry < 32; ++iTry)
    {
      auto *pHiSlip = new QTcpServer(this);
      if (!pHiSlip->listen(QHostAddress::LocalHost, 0))
        return pHiSlip->errorString();
      auto *pData = new QTcpServer(this);
      if (pHiSlip->serverPort() < 65535 && pData->listen(QHostAddress::LocalHost, pHiSlip->serverPort() + 1))
      {
        m_pHiSlip = pHiSlip;
        m_pData = pData;
        connect(pHiSlip, &QTcpServer::newConnection, this, [this] { Raw_Accept(m_pHiSlip, false); });
        connect(pData, &QTcpServer::newConnection, this, [this] { Raw_Accept(m_pData, true); });
        connect(&m_clStreamTimer, &QTimer::timeout, this, &CScriptedHiSlipPeer::Raw_Stream_Tick);
        m_clStreamTimer.start(10);
        return QString();
      }
      delete pData;
      delete pHiSlip;
    }
    return QStringLiteral("no free port pair");
  }

  QString Address() const { return QStringLiteral("TCP:127.0.0.1:%1").arg(m_pHiSlip->serverPort()); }

  QStringList Texts() const { return m_lstTexts; }
  QList<uint32_t> MessageIds() const { return m_lstMessageIds; }
  void ClearTexts() { m_lstTexts.clear(); }
  int Connections(char cKind) const
  {
    int iCount = 0;
    for (const StructConnection &sConnection : m_lstAll)
      iCount += sConnection.cKind == cKind;
    return iCount;
  }
  int OpenConnections() const
  {
    int iCount = 0;
    for (const StructConnection &sConnection : m_lstAll)
      iCount += sConnection.pSocket && sConnection.pSocket->state() == QAbstractSocket::ConnectedState;
    return iCount;
  }
  bool Streaming() const { return m_bStreaming; }
  // Bytes written on the data channel as they stand (garbage, other streams).
  void SendOnData(const QByteArray &clBytes)
  {
    if (QTcpSocket *pSocket = Raw_Socket('D'))
      pSocket->write(clBytes);
  }
  // Bytes written on the synchronous channel (a late reply).
  void SendOnSync(const QByteArray &clBytes)
  {
    if (QTcpSocket *pSocket = Raw_Socket('S'))
      pSocket->write(clBytes);
  }
  void SetStreamData(bool bOn) { sOptions.bStreamData = bOn; }
  // Closes every connection as a receiver that goes away.
  void CloseAll()
  {
    for (const StructConnection &sConnection : m_lstAll)
    {
      if (sConnection.pSocket)
        sConnection.pSocket->disconnectFromHost();
    }
  }

  static QByteArray Message(uint8_t ucType, uint8_t ucControl, uint32_t uiParameter, const QByteArray &clPayload,
                            const char *pszPrologue = "HS")
  {
    QByteArray clOut(pszPrologue, 2);
    clOut.append(char(ucType));
    clOut.append(char(ucControl));
    char acWord[8];
    qToBigEndian<quint32>(uiParameter, acWord);
    clOut.append(acWord, 4);
    qToBigEndian<quint64>(quint64(clPayload.size()), acWord);
    clOut.append(acWord, 8);
    return clOut + clPayload;
  }

  static QByteArray VrtPacket(uint32_t uiType, uint32_t uiStreamId, const QList<quint32> &lstWords)
  {
    QByteArray clOut;
    auto fnWord = [&clOut](quint32 uiWord)
    {
      char acWord[4];
      qToBigEndian<quint32>(uiWord, acWord);
      clOut.append(acWord, 4);
    };
    const quint32 uiSize = quint32(5 + lstWords.size());
    fnWord(uiType << 28 | uiSize);
    fnWord(uiStreamId);
    fnWord(0);
    fnWord(0);
    fnWord(0);
    for (quint32 uiWord : lstWords)
      fnWord(uiWord);
    return clOut;
  }

private:
  struct StructConnection
  {
    QTcpSocket *pSocket = nullptr;
    bool bDataPort = false;
    char cKind = '?';
    QByteArray clInput;
  };

  QTcpSocket *Raw_Socket(char cKind) const
  {
    for (qsizetype i = m_lstAll.size() - 1; i >= 0; --i)
    {
      const StructConnection &sConnection = m_lstAll[i];
      if (sConnection.cKind == cKind && sConnection.pSocket &&
          sConnection.pSocket->state() == QAbstractSocket::ConnectedState)
        return sConnection.pSocket;
    }
    return nullptr;
  }

  void Raw_Accept(QTcpServer *pServer, bool bDataPort)
  {
    while (QTcpSocket *pSocket = pServer->nextPendingConnection())
    {
      StructConnection sConnection;
      sConnection.pSocket = pSocket;
      sConnection.bDataPort = bDataPort;
      m_lstAll.append(sConnection);
      const qsizetype iIndex = m_lstAll.size() - 1;
      connect(pSocket, &QTcpSocket::readyRead, this, [this, iIndex] { Raw_Read(iIndex); });
      connect(pSocket, &QTcpSocket::disconnected, this,
              [this, iIndex]
              {
                if (m_lstAll[iIndex].cKind == 'S')
                  m_bStreaming = false; // the session ends with its synchronous channel
              });
    }
  }

  void Raw_Read(qsizetype iIndex)
  {
    StructConnection &sConnection = m_lstAll[iIndex];
    sConnection.clInput += sConnection.pSocket->readAll();
    while (sConnection.clInput.size() >= 16)
    {
      const QByteArray &clIn = sConnection.clInput;
      const auto *pHeader = reinterpret_cast<const uchar *>(clIn.constData());
      const uint8_t ucType = pHeader[2];
      const uint32_t uiParameter = qFromBigEndian<quint32>(pHeader + 4);
      const quint64 ullLength = qFromBigEndian<quint64>(pHeader + 8);
      if (quint64(clIn.size()) < 16 + ullLength)
        return;
      const QByteArray clPayload = clIn.mid(16, qsizetype(ullLength));
      sConnection.clInput.remove(0, qsizetype(16 + ullLength));
      Raw_Message(m_lstAll[iIndex], ucType, uiParameter, clPayload);
    }
  }

  void Raw_Message(StructConnection &sConnection, uint8_t ucType, uint32_t uiParameter, const QByteArray &clPayload)
  {
    QTcpSocket *pSocket = sConnection.pSocket;
    if (sConnection.bDataPort)
    {
      if (ucType == 128)
      {
        sConnection.cKind = 'D';
        pSocket->write(Message(129, 0, uiParameter, QByteArray()));
      }
      return;
    }
    if (ucType == 0)
    {
      sConnection.cKind = 'S';
      m_bStreaming = false;
      pSocket->write(Message(1, sOptions.ucInitializeControl,
                             uint32_t(sOptions.usServerVersion) << 16 | sOptions.usSessionId, QByteArray()));
      return;
    }
    if (ucType == 17)
    {
      sConnection.cKind = 'A';
      pSocket->write(Message(18, 0, sOptions.uiAsyncVendor, QByteArray()));
      return;
    }
    if (ucType != 7)
      return;
    const QString clstrText = QString::fromLatin1(clPayload);
    m_lstTexts.append(clstrText);
    m_lstMessageIds.append(uiParameter);
    if (fnRawReply)
    {
      const QByteArray clRaw = fnRawReply(clstrText, uiParameter);
      if (!clRaw.isEmpty())
      {
        pSocket->write(clRaw);
        return;
      }
    }
    std::optional<QByteArray> oReply;
    if (fnReply)
      oReply = fnReply(clstrText);
    const QByteArray clReply = oReply ? *oReply : Raw_Default_Reply(clstrText);
    if (clReply.isEmpty())
      return;
    if (sOptions.iChunkBytes > 0)
    {
      for (qsizetype i = 0; i + sOptions.iChunkBytes < clReply.size(); i += sOptions.iChunkBytes)
        pSocket->write(Message(6, 0, uiParameter, clReply.mid(i, sOptions.iChunkBytes) + '\0'));
      const qsizetype iLast = (clReply.size() - 1) / sOptions.iChunkBytes * sOptions.iChunkBytes;
      pSocket->write(Message(7, 0, uiParameter, clReply.mid(iLast) + '\0'));
      return;
    }
    pSocket->write(Message(7, 0, uiParameter, clReply));
  }

  QByteArray Raw_Default_Reply(const QString &clstrText)
  {
    static const QString s_clstrErrorQuery = QStringLiteral(";:SYSTem:ERRor::NEXT?\n");
    if (clstrText.endsWith(s_clstrErrorQuery))
    {
      const QString clstrCommand = clstrText.chopped(s_clstrErrorQuery.size());
      if (clstrCommand.startsWith(QLatin1String(":TRACe:STReam:STARt")))
        m_bStreaming = true;
      else if (clstrCommand == QLatin1String(":SYSTem:ABORt"))
        m_bStreaming = false;
      return "0,\"No error\"\n";
    }
    const QString clstrQuery = clstrText.trimmed();
    if (clstrQuery == QLatin1String(":SYSTem:ABORt;:SYSTem:FLUSh"))
    {
      m_bStreaming = false;
      return QByteArray();
    }
    if (clstrQuery == QLatin1String(":SYSTem:COMMunicate:HISLip:SESSion?"))
      return QByteArray::number(sOptions.usSessionId) + '\n';
    if (clstrQuery == QLatin1String("*IDN?"))
      return sOptions.clIdentity + '\n';
    if (clstrQuery == QLatin1String(":SYSTem:LOCK:REQuest? ACQuisition"))
      return "1\n";
    if (clstrQuery.startsWith(QLatin1String(":SENSe:LOCK:")))
      return m_iLockQueries++ < sOptions.iUnlockedLockQueries ? "0\n" : "1\n";
    if (clstrQuery == QLatin1String(":SYSTem:CAPTure:MODE?"))
      return m_bStreaming ? "STREAMING,STREAM\n" : "BLOCK\n";
    const struct
    {
      const char *pszQuery;
      qint64 llValue;
    } aLimits[] = {
        {":SENSe:FREQuency:CENTer? MIN", sOptions.llCentreMin},
        {":SENSe:FREQuency:CENTer? MAX", sOptions.llCentreMax},
        {":SENSe:FREQuency:SHIFt? MIN", sOptions.llShiftMin},
        {":SENSe:FREQuency:SHIFt? MAX", sOptions.llShiftMax},
        {":SENSe:DECimation? MIN", 1},
        {":SENSe:DECimation? MAX", 1024},
        {":INPut:GAIN:HDR? MIN", sOptions.iHdrGainMin},
        {":INPut:GAIN:HDR? MAX", sOptions.iHdrGainMax},
        {":SOURce:DIGital:DATA:SIZE? MIN", 8},
        {":SOURce:DIGital:DATA:SIZE? MAX", 24},
    };
    for (const auto &sLimit : aLimits)
    {
      if (clstrQuery == QLatin1String(sLimit.pszQuery))
        return QByteArray::number(sLimit.llValue) + '\n';
    }
    return QByteArray();
  }

  void Raw_Stream_Tick()
  {
    if (!m_bStreaming || !sOptions.bStreamData)
      return;
    QTcpSocket *pSocket = Raw_Socket('D');
    if (!pSocket)
      return;
    QList<quint32> lstSamples(256, 0x00010002u);
    pSocket->write(VrtPacket(1, 0x90000003u, lstSamples));
  }

  QTcpServer *m_pHiSlip = nullptr;
  QTcpServer *m_pData = nullptr;
  QTimer m_clStreamTimer;
  QList<StructConnection> m_lstAll;
  QStringList m_lstTexts;
  QList<uint32_t> m_lstMessageIds;
  bool m_bStreaming = false;
  int m_iLockQueries = 0;
};
