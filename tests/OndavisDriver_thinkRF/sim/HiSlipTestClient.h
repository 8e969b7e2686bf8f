// A small blocking HiSLIP client for the simulator's tests: opens the
// synchronous, asynchronous and ThinkRF data channels, sends SCPI and reads
// replies and VITA-49 packets. Runs in the test's thread without an event loop.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTcpSocket>
#include <cstdint>
#include <memory>

struct StructTestMessage
{
  uint16_t usPrologue = 0;
  uint8_t ucType = 0;
  uint8_t ucControl = 0;
  uint32_t uiParameter = 0;
  QByteArray baPayload;
};

class CHiSlipTestClient
{
public:
  enum EnumChannel
  {
    Channel_Sync,
    Channel_Async,
    Channel_Data,
  };

  CHiSlipTestClient(const QString &clstrHost, uint16_t usPort);

  // Each returns an empty text on success, else what went wrong.
  QString OpenSync(const QByteArray &baSubAddress = QByteArray("hislip0", 8));
  QString OpenAsync();
  QString OpenData();
  QString OpenAll();

  // One SCPI text as a DataEnd with the next message id; no reply awaited.
  bool SendScpi(const QByteArray &baText);
  // Sends baText and collects the reply (Data parts and the DataEnd, every
  // part carrying the message id just used).
  QString Query(const QByteArray &baText, QByteArray &baReply, int iTimeoutMs = 5000);
  // The same for a command followed by the driver's error query: true when
  // the reply is "0,..." (no error).
  QString Command(const QByteArray &baText, int iTimeoutMs = 5000);

  bool SendRaw(EnumChannel eChannel, const QByteArray &baBytes);
  bool Send(EnumChannel eChannel, uint8_t ucType, uint8_t ucControl, uint32_t uiParameter,
            const QByteArray &baPayload = QByteArray());
  // Reads one HiSLIP message of any prologue; false on time-out or close.
  bool ReadMessage(EnumChannel eChannel, StructTestMessage &sMessage, int iTimeoutMs = 5000);
  // True when nothing arrives on the channel within iMs (the connection may stay open).
  bool StaysQuiet(EnumChannel eChannel, int iMs);
  // True when the peer closes the channel within iTimeoutMs.
  bool WaitClosed(EnumChannel eChannel, int iTimeoutMs = 5000);
  bool IsConnected(EnumChannel eChannel) const;
  void Close();

  // Next complete VITA-49 packet from the data channel (header size field).
  bool ReadVrtPacket(QByteArray &baPacket, int iTimeoutMs = 5000);

  uint16_t SessionId() const { return m_usSessionId; }
  uint16_t InitializePrologue() const { return m_usInitializePrologue; }
  uint16_t ServerVersion() const { return m_usServerVersion; }
  uint8_t InitializeControl() const { return m_ucInitializeControl; }
  uint32_t AsyncVendorId() const { return m_uiAsyncVendorId; }
  uint32_t DataResponseParameter() const { return m_uiDataParameter; }
  uint32_t LastMessageId() const { return m_uiMessageId; }
  QTcpSocket *Socket(EnumChannel eChannel) { return m_apSockets[eChannel].get(); }

private:
  bool Raw_Fill(EnumChannel eChannel, qsizetype iBytes, int iTimeoutMs);
  QString Raw_Connect(EnumChannel eChannel, uint16_t usPort);

  QString m_clstrHost;
  uint16_t m_usPort;
  std::unique_ptr<QTcpSocket> m_apSockets[3];
  QByteArray m_abaBuffers[3];
  uint32_t m_uiMessageId;
  uint16_t m_usSessionId = 0;
  uint16_t m_usInitializePrologue = 0;
  uint16_t m_usServerVersion = 0;
  uint8_t m_ucInitializeControl = 0;
  uint32_t m_uiAsyncVendorId = 0;
  uint32_t m_uiDataParameter = 0;
};
