// TCP client of the ThinkRF driver: one per network channel of a device
// thread. Called like a Qt TCP socket, but it runs in a thread of its own and
// needs no Qt event loop: besides its Qt signals it signals events of the
// owner's QWaitForMultipleObjects, which is how a plain worker loop learns of
// the connection, incoming data, room for sending and the loss of the
// connection. Unless the owner hands the reading over (Set_Drain), the socket
// thread never reads data itself; the owner reads from its own thread when
// told that data is there.
//
// Notifications follow edges, one per change: ready-to-read once until the
// owner has called read() again; room-to-write once after a write() that could
// not take all its bytes (and once after connecting). A peer that closes the
// connection is reported as disconnected only once its last bytes have been
// read.
#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QThread>

class QWaitForMultipleObjects;
struct addrinfo;
struct StructSocketData;

// Takes over the reading of a connection: the socket thread reads into it as
// soon as data is there, whatever the owner's thread is busy with. Called on
// the socket thread only.
class ISocketDrain
{
public:
  virtual ~ISocketDrain() = default;
  // Where the next read goes and how much it may take (> 0); null: reading
  // ends for this connection (the owner closes or reconnects it).
  virtual char *Drain_Room(qsizetype &iRoom) = 0;
  // iBytes arrived in the room last handed out. False: reading ends for this
  // connection, as above.
  virtual bool Drain_Received(qsizetype iBytes) = 0;
};

class QTcpSocketEx : public QThread
{
  Q_OBJECT
public:
  // Largest block one read() returns; the caller's buffer must hold it.
  static constexpr int ReadBlockSize = 131072;

  explicit QTcpSocketEx(QObject *pParent = nullptr);
  ~QTcpSocketEx() override;
  QTcpSocketEx(const QTcpSocketEx &) = delete;
  QTcpSocketEx &operator=(const QTcpSocketEx &) = delete;

  // Closes any previous connection silently, then connects in the socket
  // thread to a numeric IPv4 or IPv6 address or a host name (every address the
  // name resolves to is tried in turn). mode and protocol are ignored.
  // Failures before the thread runs are silent: state() stays 0.
  virtual void connectToHost(const QString &hostName, quint16 port, QIODevice::OpenMode mode = QIODevice::ReadWrite,
                             QAbstractSocket::NetworkLayerProtocol protocol = QAbstractSocket::AnyIPProtocol);
  // Stops the socket thread (at most 3000 ms, then it is terminated) and frees
  // everything; signals nothing. Safe when closed.
  virtual void abort();
  // QAbstractSocket::SocketState value: 0 unconnected, 1 host lookup,
  // 2 connecting, 3 connected; 0 when the thread does not run.
  virtual int state();
  // -1 for a null or empty text.
  virtual qint64 write(const char *str);
  // 0 for an empty array.
  virtual qint64 write(const QByteArray &array);
  // Bytes taken (possibly fewer than len: write the rest after the next
  // bytes-written notification), -1 when not connected or on any socket error
  // (would-block included), 0 when the thread does not run.
  virtual qint64 write(const char *data, int len);
  // At most ReadBlockSize bytes into pBuffer: the byte count, 0 when the peer
  // has closed or the thread does not run, -1 on any error including "no data
  // yet". A call that returns less than ReadBlockSize re-arms the ready-to-read
  // notification; after a full block more may be waiting, so read on until a
  // call returns less (the notification stays off until then).
  int read(char *pBuffer);
  // Bytes received and not read yet; 0 when closed.
  qint64 bytesAvailable();
  // From the owner's thread, once connected: from now on the socket thread
  // reads whatever arrives into pDrain, in reads as large as its room, and
  // sends no ready-to-read notification; read() returns -1. A peer that
  // closes is reported once everything it sent went into the drain. The
  // drain must outlive the connection: it is let go by abort() (and so by
  // connectToHost). False when not connected.
  bool Set_Drain(ISocketDrain *pDrain);

  // The owner's notification targets. Set under clMutex before connectToHost;
  // null / -1 = not notified.
  QMutex clMutex;
  QWaitForMultipleObjects *pEventSet = nullptr;
  int iEventConnected = -1;
  int iEventReadyRead = -1;
  int iEventBytesWritten = -1;
  int iEventDisconnected = -1;
  // Bytes the kernel is to hold for the connection while its reader is held
  // up (OndavisPlatform::TcpReceiveBuffer), taken by connectToHost; 0: the
  // system's sizing. Set under clMutex.
  int iReceiveBufferBytes = 0;

signals:
  void connected();
  void disconnected();
  void hostFound();
  // Never emitted: failures show as disconnected() or state 0.
  void errorOccurred(QAbstractSocket::SocketError socketError);
  void stateChanged(QAbstractSocket::SocketState socketState);
  void readyRead();
  void bytesWritten(qint64 bytes);

protected:
  void run() override;

private:
  enum class EnumConnectEnd
  {
    Connected,
    Silent,       // stopped, or failed before any connection attempt was under way
    Disconnected, // refused or broken while connecting: reported
  };

  void Raw_Handle_TcpEvent(StructSocketData *pData);
  bool Raw_Resolve(StructSocketData *pData, addrinfo **ppList);
  EnumConnectEnd Raw_Connect(StructSocketData *pData, const addrinfo *pList);
  // Waits for the socket (events) or a wake-up; false when stopped or failed.
  bool Raw_Poll(StructSocketData *pData, short sEvents, short *psRevents, int iTimeOutMs);
  // Changes the state, notifies the owner's event pmNotify (if any), then
  // emits stateChanged.
  void Raw_SetState(StructSocketData *pData, int iState, int QTcpSocketEx::*pmNotify);
  void Raw_Notify(int QTcpSocketEx::*pmIndex);
  void Raw_Disconnect(StructSocketData *pData);
  enum class EnumDrainEnd
  {
    Empty,  // the socket has nothing more for now
    Ended,  // the drain takes nothing more
    Closed, // the peer closed, or the connection broke
  };
  EnumDrainEnd Raw_Drain(StructSocketData *pData, ISocketDrain *pDrain);
  static void Raw_Wake(StructSocketData *pData);

  StructSocketData *m_pData = nullptr; // null while closed; guarded by clMutex
};
