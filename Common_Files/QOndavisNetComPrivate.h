// Private data of QOndavisNetCom, shared by its two source files.
#pragma once

#include "LinkLog.h"
#include "QOndavisNetCom.h"
#include "QSimpleToken.h"
#include "QTcpEx.h"
#include "SystemClock.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QIODevice>
#include <QMutex>
#include <QRecursiveMutex>
#include <QTimer>
#include <atomic>
#include <memory>
#include <vector>

// Trace codes of the link: module 0x1F, the point, the source line.
enum EnumNetComToken : quint32
{
  NetComToken_Enter = 1,
  NetComToken_Leave = 2,
  NetComToken_Lock = 3,
  NetComToken_Unlock = 4,
  NetComToken_Drop = 5,
};

inline void NetCom_Token(EnumNetComToken eToken, int iLine)
{
  QSimpleToken::Global().Add((0x1Fu << 24) | (quint32(eToken) << 16) | (quint32(iLine) & 0xFFFFu));
}
#define NETCOM_TOKEN(eToken) NetCom_Token(eToken, __LINE__)

// A locker that records a trace code before taking and before releasing.
template <typename TMutex> class CNetComLocker
{
public:
  CNetComLocker(TMutex &clMutex, int iLine) : m_clMutex(clMutex), m_iLine(iLine)
  {
    NetCom_Token(NetComToken_Lock, m_iLine);
    m_clMutex.lock();
  }
  ~CNetComLocker()
  {
    NetCom_Token(NetComToken_Unlock, m_iLine);
    m_clMutex.unlock();
  }
  CNetComLocker(const CNetComLocker &) = delete;
  CNetComLocker &operator=(const CNetComLocker &) = delete;

private:
  TMutex &m_clMutex;
  int m_iLine;
};
#define NETCOM_STATE_LOCK(p) CNetComLocker<QRecursiveMutex> clStateLocker((p)->clStateLock, __LINE__)
#define NETCOM_BUFFER_LOCK(p) CNetComLocker<QMutex> clBufferLocker((p)->clBufferLock, __LINE__)

// Bytes consumed from the front without moving the rest each time.
struct StructNetComQueue
{
  QByteArray clData;
  qsizetype lPos = 0;

  qsizetype Size() const { return clData.size() - lPos; }
  const char *Front() const { return clData.constData() + lPos; }
  void Append(const char *pData, qsizetype lCount) { clData.append(pData, lCount); }
  // Reads up to lCount bytes of a device straight onto the end; what it took.
  qint64 AppendFrom(QIODevice &clDevice, qint64 lCount)
  {
    const qsizetype lOld = clData.size();
    clData.resize(lOld + qsizetype(lCount));
    const qint64 llRead = clDevice.read(clData.data() + lOld, lCount);
    clData.resize(lOld + qsizetype(llRead > 0 ? llRead : 0));
    return llRead;
  }
  void Consume(qsizetype lCount)
  {
    lPos += lCount;
    if (lPos >= clData.size())
      Clear();
    else if (lPos >= 1024 * 1024 && lPos >= clData.size() / 2)
    {
      clData.remove(0, lPos);
      lPos = 0;
    }
  }
  void Clear()
  {
    clData.clear();
    lPos = 0;
  }
};

// "address:port" of a socket's peer, for log lines.
inline QString NetCom_PeerText(const QAbstractSocket *pclSocket)
{
  if (!pclSocket)
    return CLinkLog::Peer(QString(), 0);
  return CLinkLog::Peer(pclSocket->peerAddress().toString(), pclSocket->peerPort());
}

using NetComRecord = std::unique_ptr<StructMonitorFileFormat>;

struct StructNetComPrivate
{
  // Guards the two queues, the socket pointer and the fields marked (B).
  mutable QMutex clBufferLock;
  // Guards the retained objects, hold, sweep, both stream states and the
  // fields marked (S). Recursive: a socket may report an error from inside a
  // call the link makes while holding it.
  mutable QRecursiveMutex clStateLock;

  StructNetComQueue stReceive;
  StructNetComQueue stSend;
  QTcpServerEx *pclServer = nullptr;    // (B)
  QAbstractSocket *pclSocket = nullptr; // (B)
  quint64 ullGeneration = 0;            // (B) counts sockets, so a late drop request misses a new one
  bool bSendQueued = false;             // (B) a Raw_Send_TcpData is on its way
  bool bDropRequested = false;          // (B)
  uint64_t ullFedWithoutRecord = 0;     // (B) bytes decoded since the last record
  // (B) Keeps, drops or admits clients, from the kernel's view of the
  // served one; the log lines of the server.
  CLinkClientPolicy clPolicy{&SystemClock::Steady_Ms};
  CLinkLog clLog{[]() { return QDateTime::currentDateTime(); }};
  // How often a knocking client was kept waiting for the served one's
  // pending input (its leaving, perhaps) to be read first.
  int iAcceptDeferrals = 0;
  // (B) The served client's keep-alive asks for its window soon.
  bool bQuickKeepAlive = false;
  QTimer *pclWatch = nullptr; // (B) looks at the served client, server only
  std::atomic<int> iSocketState{QAbstractSocket::UnconnectedState};
  // (B) What the client side saw of its last connection attempt; kept past
  // the close, so its owner can tell why the link ended.
  QOndavisNetCom::StructClientReport stClientReport;

  // Resynchronisation of the read state (state lock), offsets relative to
  // its read position: candidates still waiting for their end, and how far
  // the scan got.
  std::vector<uint32_t> clResyncWaiting;
  uint32_t ulResyncScanned = 0;
  uint64_t ullResyncWork = 0; // bytes examined since the last record or found frame

  QString clstrAddress;       // (S)
  QString clstrLastOpenError; // (S)
  std::atomic<int> iMode{0};  // 0 closed, 1 client, 2 server
  std::atomic<bool> bNotify{false};

  std::vector<NetComRecord> clRetained; // (S)
  StructMonitorFileFormat stMarker{};   // (S)
  bool bHold = false;                   // (S)
  uint8_t ucSweepFlags = 0;             // (S) bit 0 sweep running, bit 1 something changed
};

constexpr int NETCOM_MODE_CLOSED = 0;
constexpr int NETCOM_MODE_CLIENT = 1;
constexpr int NETCOM_MODE_SERVER = 2;
constexpr uint8_t NETCOM_SWEEP_RUNNING = 0x01;
constexpr uint8_t NETCOM_SWEEP_CHANGED = 0x02;
// A retained receiver not yet written again during a sweep.
constexpr uint8_t SDRINFO_PRESENT_STALE = 0x01;
