// The record stream over one TCP connection between a recorder and a viewer:
// the same frames, encoders, stream states and decoder as a measurement file,
// with a socket underneath.
//
// The side that is opened decides the role:
//  - Open_Write on a "TCPSERVER:" address: a server (recorder). It accepts one
//    client at a time, writes its records to it and reads back what the
//    client sends (Read_From_Peer). It retains the latest configuration
//    objects it wrote and sends them, framed by two block markers, to every
//    client it accepts; a second client is closed at once.
//  - Open_Read on a "TCP:" address: a client (viewer). It connects, reads the
//    server's records (Read_Next) and sends records back (Write_To_Peer).
//
// Threads: the link, its server and its sockets belong to the thread that
// opens it; only that thread touches a socket. Write_Object, Delete_Object,
// Set_Write_Control, Read_From_Peer, Close_Write and Close_Read may be called
// from any thread: they hand bytes over through the send buffer and a queued
// signal. Lock order: the state lock before the buffer lock.
//
// Both byte buffers are bounded. A peer that leaves too much unread in either
// direction, or sends a long run of bytes without one valid record, is dropped
// with a log line; a server then goes on listening for the next client. A
// server also drops a client whose end takes nothing for the stall limit
// while bytes wait for it, or that holds a reading test unread as long; a
// second client that knocks meanwhile is refused at once (the served one
// gets the test when its stream has not shown that it reads), and served on
// a later knock once the slot is free (CLinkClientPolicy).
#pragma once

#include "CCardevoFileFormat.h"
#include "LinkClientPolicy.h"

#include <QAbstractSocket>
#include <QString>
#include <memory>

struct StructNetComPrivate;
class QTcpServerEx;

class QOndavisNetCom : public CCardevoFileFormat
{
  Q_OBJECT
public:
  // Bytes waiting for the socket (send buffer) or for the decoder (receive
  // buffer) beyond which the peer is dropped.
  static constexpr qsizetype SendBufferLimit = 32 * 1024 * 1024;
  static constexpr qsizetype ReceiveBufferLimit = 32 * 1024 * 1024;
  // Received bytes a client holds ahead of its decoder; the rest waits in
  // the socket, so a server that sends faster than the owner reads is slowed
  // by the connection itself instead of filling memory.
  static constexpr qsizetype ClientReceiveWindow = 4 * qsizetype(CARDEVO_BUFFER_SIZE);
  // Bytes handed to the decoder without one record coming out. Larger than
  // two of the largest frames, so a valid stream never reaches it.
  static constexpr uint64_t GarbageLimit = 4 * uint64_t(CARDEVO_BUFFER_SIZE);
  // Bytes one read call may examine while it searches damaged data for the
  // next frame; the rest waits for the next call, so the reader's thread
  // keeps its pace whatever the peer sends.
  static constexpr uint64_t ResyncWorkPerCall = 256 * 1024;
  // Bytes a search for the next frame may examine in all (headers and the
  // payloads of candidate frames) before the peer is dropped.
  static constexpr uint64_t ResyncWorkLimit = 4 * GarbageLimit;
  // Candidate frames whose end has not arrived that the search remembers.
  static constexpr size_t ResyncWaitingMax = 64;
  // A client whose end acknowledges no byte for this long while bytes wait
  // for it (in the link, in the socket or in the kernel) is dropped (server
  // side), however few bytes wait: it is judged by time, not by the amount
  // that the buffers on the way happen to absorb. Shorter outages are
  // waited out (CLinkClientPolicy).
  static constexpr qint64 SendStallLimitMs = CLinkClientPolicy::SilenceLimitMs;
  // How often the served client is looked at.
  static constexpr int WatchIntervalMs = 1000;

  // Write controls.
  static constexpr int ControlClearRetained = 1;
  static constexpr int ControlClearConfig = 2;
  static constexpr int ControlSweep = 3; // true starts a receiver sweep, false ends it
  static constexpr int ControlHold = 5;  // true holds sending; false sends the whole retained state
  // Read control: announce received data and disconnection by signal.
  static constexpr int ControlNotify = 4;

  // What a client saw of its last connection attempt, from its start until
  // the next one: whether it connected, whether the server sent any byte and
  // the socket's last error (UnknownSocketError while there was none). A
  // connection the server closed before sending a byte is one it turned away.
  struct StructClientReport
  {
    bool bConnected = false;
    bool bReceived = false;
    QAbstractSocket::SocketError eError = QAbstractSocket::UnknownSocketError;
  };

  explicit QOndavisNetCom(QObject *pclParent = nullptr);
  // Another stall limit than SendStallLimitMs (tests).
  void Set_Send_Stall_Limit(qint64 tMs);
  // Bytes written that still wait to be handed to the socket (tests).
  qsizetype Pending_Send_Bytes() const;
  ~QOndavisNetCom() override;

  // Takes texts that begin with "TCP:" or "TCPSERVER:"; ignores others.
  void Set_Address(const QString &clstrAddress) override;

  // ---- server (write side) ----
  // Listens on the stored address; the name is not used. Empty on success.
  QString Open_Write(const QString &clstrName, const StructMonitorHeader *pstHeader, uint32_t ulFlags) override;
  // Retains the record by its kind's rules, then (unless held or suppressed by
  // a sweep) writes and flushes it. 0 also when it was only retained.
  uint8_t Write_Object(const StructMonitorFileFormat &stRecord, QString *pclstrError = nullptr) override;
  // Mode 1 removes the retained record of the same kind and key (kinds 2 to
  // 7) and gives 0; other modes give 8. Nothing is sent.
  uint8_t Delete_Object(const StructMonitorFileFormat &stRecord, QString *pclstrError, int iMode) override;
  QString Get_Write_Device_Name() const override;
  QString Set_Write_Control(int iControl, uint64_t ullValue) override;
  // Next record the client sent: 0, 1 none complete yet, 4 not a server.
  uint8_t Read_From_Peer(StructMonitorFileFormat &stRecord, QString *pclstrError = nullptr) override;
  uint8_t Close_Write(QString *pclstrError = nullptr) override;

  // ---- client (read side) ----
  // Starts connecting to the stored address; the name and the header are not
  // used (the server's header arrives as the first record of its block).
  QString Open_Read(const QString &clstrName, StructMonitorHeader *pstHeader, uint32_t ulFlags) override;
  uint8_t Read_Next(StructMonitorFileFormat &stRecord, QString *pclstrError = nullptr) override;
  QString Set_Read_Control(int iControl, uint64_t ullValue) override;
  QString Get_Read_Device_Name() const override;
  // Sends one record to the other end at once, in either role; keeps nothing.
  uint8_t Write_To_Peer(const StructMonitorFileFormat &stRecord, QString *pclstrError = nullptr) override;
  void Close_Read() override;
  StructClientReport Get_Client_Report() const;

  // Number of retained records (the whole state a new client receives).
  int Get_Retained_Count() const;

signals:
  void Raw_Send_TcpData(qint64 ullByteWritten);

public slots:
  void Raw_Tcp_Server_pendingConnectionAvailable();
  void Raw_Tcp_Client_disconnected();
  void Raw_Tcp_Client_connected();
  void Raw_Tcp_Client_readyRead();
  void Raw_Tcp_Client_bytesWritten(qint64 ullByteWritten);
  void Raw_Tcp_Client_errorOccurred(QAbstractSocket::SocketError socketError);

protected:
  // Connected, in either role; the side is not looked at.
  bool Raw_Is_Open(int iSide) const override;
  QString Raw_Open_Write(const QString &clstrName, const StructMonitorHeader *pstHeader, uint32_t ulFlags,
                         StructCardevoStreamState &stState) override;
  // Every record is due unless sending is held.
  bool Raw_Is_Flush_Due(StructCardevoStreamState &stState, int64_t tTime) override;
  // Staged like any other record, without a flush of its own.
  uint8_t Raw_Write_Header(const StructMonitorHeader &stRecord, QString *pclstrError,
                           StructCardevoStreamState &stState) override;
  uint8_t Raw_Write_Device(StructCardevoStreamState &stState, QString *pclstrError) override;
  uint8_t Raw_Close(StructCardevoStreamState &stState, QString *pclstrError) override;
  QString Raw_Open_Read(const QString &clstrName, StructMonitorHeader *pstHeader, uint32_t ulFlags,
                        StructCardevoStreamState &stState) override;
  uint8_t Raw_Read_Device(StructCardevoStreamState &stState) override;
  uint8_t Raw_Decode_Next(StructMonitorFileFormat &stRecord, StructCardevoStreamState &stState,
                          bool bNoResync) override;
  void Raw_Reset_State(StructCardevoStreamState &stState) override;
  // A live stream has no end that tells a false frame start from a real one,
  // so the scan also looks past candidates whose claimed end has not arrived.
  uint8_t Raw_Resync(StructCardevoStreamState &stState) override;

  virtual bool Raw_Start_Write_Link(StructCardevoStreamState &stState, uint32_t ulFlags, int64_t tMSecsSinceEpoch);
  virtual bool Raw_Start_Read_Link(StructCardevoStreamState &stState, uint32_t ulFlags);

private:
  // Everything below expects the state lock to be held.
  void Raw_CloseSocket(bool bKeepReceived = false);
  void Raw_CloseServer();
  void Raw_Close_Link();
  QString Raw_ConnectClient(const QString &clstrAddress);
  QString Raw_AcceptConnection();
  // Asks the policy about the served client and closes it when it is to go;
  // true when it was closed.
  bool Raw_Judge_Client();
  // What the kernel tells of the served client (buffer lock held); false
  // without one.
  bool Raw_Client_Sample(CLinkClientPolicy::StructSample &stSample);
  // Whether the knocking client waits a moment (and is looked at again)
  // instead of being turned away now.
  bool Raw_Defer_Accept();
  // Turns every knocking client away, testing the served one when the
  // policy asks for it.
  void Raw_Refuse_Knocks(QTcpServerEx *pclServer);
  // Queues the small reading test for the served client.
  void Raw_Send_Probe();
  void Raw_Watch_Tick();
  // Serves a client that knocked meanwhile, once the served one has gone.
  void Raw_Serve_Waiting();
  // Socket options of an accepted client: a vanished host is noticed;
  // bQuick: the first keep-alive probe goes out after a short pause.
  static void Raw_Set_KeepAlive(qintptr iSocket, bool bQuick = false);
  QString Raw_Connect_Socket(QAbstractSocket *pclSocket, bool bClient);
  bool Raw_Send_RetainedObjects(StructCardevoStreamState &stState);
  bool Raw_Retain(const StructMonitorFileFormat &stRecord);
  void Raw_Retain_Stop(uint32_t ulRecordCfgNr);
  void Raw_Retain_File(const StructMonitorFileFormat &stRecord, bool &bKeep);
  bool Raw_Connected_Locked() const; // buffer lock held
  // Drops the current peer from any thread: logs, and lets the link's thread
  // close the socket as after a socket error.
  void Raw_Request_Drop(const QString &clstrReason); // buffer lock held
  void Raw_Drop_Peer(quint64 ullGeneration, const QString &clstrReason);
  void Raw_Send_Rest();

  std::unique_ptr<StructNetComPrivate> m_pPrivate;
};
