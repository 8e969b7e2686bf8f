// Socket thread of the ThinkRF driver on POSIX sockets: a non-blocking socket
// and an eventfd, waited on together with poll(). The eventfd carries the stop
// request and the owner's re-arming of the read and write notifications, which
// turns poll's level-triggered readiness into one notification per change.
#include "QTcpSocketEx.h"

#include "OndavisPlatform.h"
#include "QWaitForMultipleObjects.h"

#include <QMutexLocker>
#include <QtGlobal>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <new>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace
{
constexpr int kHostCharacters = 127;
constexpr int kAbortWaitMs = 3000;
constexpr int kTerminateWaitMs = 100;
constexpr long kLookupStepNs = 50L * 1000 * 1000; // how soon a stop ends a name lookup
// Reads of a drain per wake-up at most, so that a stop is seen between them.
constexpr int kDrainReadsPerWake = 64;

// A name lookup in the resolver's own threads; the request and the texts it
// points to must stay allocated until the resolver lets go of them.
struct StructNameLookup
{
  gaicb stRequest{};
  addrinfo stHints{};
  QByteArray clHost;
  QByteArray clPort;
};

void CancelLookup(StructNameLookup *pLookup)
{
  if (gai_cancel(&pLookup->stRequest) == EAI_NOTCANCELED)
    return; // still being worked on: left allocated, the resolver writes into it
  if (gai_error(&pLookup->stRequest) == 0 && pLookup->stRequest.ar_result)
    freeaddrinfo(pLookup->stRequest.ar_result);
  delete pLookup;
}

void CloseSocket(int &iSocket)
{
  if (iSocket < 0)
    return;
  ::shutdown(iSocket, SHUT_RDWR); // fails harmlessly on a socket that never connected
  ::close(iSocket);
  iSocket = -1;
}
} // namespace

struct StructSocketData
{
  QString clstrHost;
  quint16 usPort = 0;
  int iReceiveBufferBytes = 0;
  // Used by the owner's read/write under the mutex; closed only by the socket
  // thread or, after it has ended, by abort.
  int iSocket = -1;
  int iWakeFd = -1; // eventfd: stop request and re-arming by the owner
  std::atomic<bool> bStop{false};
  int iState = 0; // QAbstractSocket::SocketState
  qint64 llBytesSent = 0;
  bool bReadArmed = true;   // report the next readable data
  bool bWriteArmed = false; // report the next room to send
  ISocketDrain *pDrain = nullptr; // reads for the owner; set while connected
  bool bDrainEnded = false;       // the drain took its last bytes
  StructNameLookup *pLookup = nullptr;
};

QTcpSocketEx::QTcpSocketEx(QObject *pParent) : QThread(pParent) {}

QTcpSocketEx::~QTcpSocketEx()
{
  abort();
}

void QTcpSocketEx::connectToHost(const QString &hostName, quint16 port, QIODevice::OpenMode,
                                 QAbstractSocket::NetworkLayerProtocol)
{
  abort();
  QMutexLocker clLock(&clMutex);
  auto *pData = new (std::nothrow) StructSocketData;
  if (!pData)
    return;
  pData->clstrHost = hostName.left(kHostCharacters);
  pData->usPort = port;
  pData->iReceiveBufferBytes = iReceiveBufferBytes;
  pData->iWakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  m_pData = pData;
  if (pData->iWakeFd >= 0)
  {
    start(QThread::HighPriority);
    if (isRunning())
      return;
  }
  clLock.unlock();
  abort();
}

void QTcpSocketEx::abort()
{
  if (isRunning())
  {
    {
      QMutexLocker clLock(&clMutex);
      if (m_pData)
      {
        m_pData->bStop = true;
        Raw_Wake(m_pData);
      }
    }
    if (!wait(kAbortWaitMs))
    {
      qWarning("QTcpSocketEx::abort(): socket thread did not stop, terminating it");
      terminate();
      wait(kTerminateWaitMs);
    }
  }
  QMutexLocker clLock(&clMutex);
  StructSocketData *pData = std::exchange(m_pData, nullptr);
  if (!pData)
    return;
  if (isRunning())
  {
    qWarning("QTcpSocketEx::abort(): socket thread still runs, its data is left allocated");
    return;
  }
  CloseSocket(pData->iSocket);
  if (pData->iWakeFd >= 0)
    ::close(pData->iWakeFd);
  if (pData->pLookup)
    CancelLookup(pData->pLookup); // the thread was terminated during a lookup
  delete pData;
}

int QTcpSocketEx::state()
{
  QMutexLocker clLock(&clMutex);
  return (m_pData && isRunning()) ? m_pData->iState : 0;
}

qint64 QTcpSocketEx::write(const char *str)
{
  if (!str || !*str)
    return -1;
  return write(str, int(qstrlen(str)));
}

qint64 QTcpSocketEx::write(const QByteArray &array)
{
  if (array.isEmpty())
    return 0;
  return write(array.constData(), int(array.size()));
}

qint64 QTcpSocketEx::write(const char *data, int len)
{
  if (!isRunning())
    return 0;
  QMutexLocker clLock(&clMutex);
  if (!m_pData)
    return 0;
  if (m_pData->iState != QAbstractSocket::ConnectedState || m_pData->iSocket < 0 || !data || len < 0)
    return -1;
  const ssize_t lSent = ::send(m_pData->iSocket, data, size_t(len), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (lSent < 0)
  {
    if (errno == EAGAIN || errno == EWOULDBLOCK)
    {
      m_pData->bWriteArmed = true;
      Raw_Wake(m_pData);
    }
    return -1;
  }
  if (lSent < len)
  { // the send buffer is full: report when there is room again
    m_pData->bWriteArmed = true;
    Raw_Wake(m_pData);
  }
  m_pData->llBytesSent += lSent;
  return lSent;
}

int QTcpSocketEx::read(char *pBuffer)
{
  if (!pBuffer)
    return -1;
  if (!isRunning())
    return 0;
  QMutexLocker clLock(&clMutex);
  if (!m_pData || m_pData->iSocket < 0)
    return 0;
  if (m_pData->pDrain)
    return -1;
  const ssize_t lRead = ::recv(m_pData->iSocket, pBuffer, ReadBlockSize, MSG_DONTWAIT);
  // A full block leaves more behind, which the caller reads next: waking the
  // socket thread for it would only wake it again for data already known.
  if (!m_pData->bReadArmed && lRead < ReadBlockSize)
  {
    m_pData->bReadArmed = true;
    Raw_Wake(m_pData);
  }
  return lRead < 0 ? -1 : int(lRead);
}

qint64 QTcpSocketEx::bytesAvailable()
{
  QMutexLocker clLock(&clMutex);
  int iBytes = 0;
  if (!m_pData || m_pData->iSocket < 0 || ::ioctl(m_pData->iSocket, FIONREAD, &iBytes) != 0)
    return 0;
  return iBytes;
}

bool QTcpSocketEx::Set_Drain(ISocketDrain *pDrain)
{
  QMutexLocker clLock(&clMutex);
  if (!pDrain || !m_pData || m_pData->iState != QAbstractSocket::ConnectedState || !isRunning())
    return false;
  m_pData->pDrain = pDrain;
  m_pData->bDrainEnded = false;
  m_pData->bReadArmed = false;
  Raw_Wake(m_pData);
  return true;
}

void QTcpSocketEx::run()
{
  OndavisPlatform::ApplyThreadPriorityOrTell(priority());
  StructSocketData *pData = nullptr;
  {
    QMutexLocker clLock(&clMutex);
    pData = m_pData;
  }
  if (!pData)
    return;
  Raw_Handle_TcpEvent(pData);
  QMutexLocker clLock(&clMutex);
  CloseSocket(pData->iSocket);
  pData->iState = QAbstractSocket::UnconnectedState;
}

// The connection and its event loop: lookup, connect, then one notification
// per change until the peer goes, the connection breaks or a stop comes.
void QTcpSocketEx::Raw_Handle_TcpEvent(StructSocketData *pData)
{
  Raw_SetState(pData, QAbstractSocket::HostLookupState, nullptr);
  addrinfo *pList = nullptr;
  if (!Raw_Resolve(pData, &pList))
    return;
  emit hostFound();
  Raw_SetState(pData, QAbstractSocket::ConnectingState, nullptr);
  const EnumConnectEnd eEnd = Raw_Connect(pData, pList);
  freeaddrinfo(pList);
  if (eEnd == EnumConnectEnd::Disconnected)
    Raw_Disconnect(pData);
  if (eEnd != EnumConnectEnd::Connected)
    return;
  Raw_SetState(pData, QAbstractSocket::ConnectedState, &QTcpSocketEx::iEventConnected);
  emit connected();

  // A fresh connection has room to send, as after every full send buffer.
  bool bPeerClosed = false;
  bool bWritable = true;
  for (;;)
  {
    if (bWritable)
    {
      qint64 llSent = 0;
      {
        QMutexLocker clLock(&clMutex);
        pData->bWriteArmed = false;
        llSent = std::exchange(pData->llBytesSent, 0);
        Raw_Notify(&QTcpSocketEx::iEventBytesWritten);
      }
      if (llSent != 0)
        emit bytesWritten(llSent);
    }

    short sEvents = bPeerClosed ? 0 : POLLRDHUP;
    ISocketDrain *pDrain = nullptr;
    {
      QMutexLocker clLock(&clMutex);
      pDrain = pData->bDrainEnded ? nullptr : pData->pDrain;
      if (pData->bReadArmed || pDrain)
        sEvents |= POLLIN;
      if (pData->bWriteArmed)
        sEvents |= POLLOUT;
    }
    short sRevents = 0;
    if (!Raw_Poll(pData, sEvents, &sRevents, -1))
      return;
    bWritable = (sRevents & POLLOUT) != 0;
    if (sRevents & POLLRDHUP)
      bPeerClosed = true;
    bool bBroken = (sRevents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    if (pDrain)
    {
      // Whatever came before an error or the peer's close is taken first; a
      // drain that takes no more leaves the rest to the close.
      if (sRevents & (POLLIN | POLLRDHUP | POLLERR | POLLHUP))
      {
        const EnumDrainEnd eEnd = Raw_Drain(pData, pDrain);
        bBroken = eEnd == EnumDrainEnd::Closed || (bBroken && eEnd == EnumDrainEnd::Ended);
      }
    }
    else if (!bBroken && (sRevents & (POLLIN | POLLRDHUP)))
    {
      // Data first: a peer that has closed is reported only once everything
      // it sent has been read. Before the peer's close POLLIN means data;
      // after it, only a look at the bytes tells data from the end.
      char cPeek = 0;
      const ssize_t lPeek = bPeerClosed ? ::recv(pData->iSocket, &cPeek, 1, MSG_PEEK | MSG_DONTWAIT) : 1;
      if (lPeek > 0)
      {
        bool bReport = false;
        {
          QMutexLocker clLock(&clMutex);
          if (pData->bReadArmed)
          {
            pData->bReadArmed = false;
            Raw_Notify(&QTcpSocketEx::iEventReadyRead);
            bReport = true;
          }
        }
        if (bReport)
          emit readyRead();
      }
      else if (lPeek == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
      {
        bBroken = true;
      }
    }
    if (bBroken)
    {
      qWarning("QTcpSocketEx::Raw_Handle_TcpEvent(): Close by peer, or connection broken");
      Raw_Disconnect(pData);
      return;
    }
  }
}

bool QTcpSocketEx::Raw_Resolve(StructSocketData *pData, addrinfo **ppList)
{
  const QByteArray clHost = pData->clstrHost.toUtf8();
  const QByteArray clPort = QByteArray::number(pData->usPort);
  addrinfo stHints{};
  stHints.ai_family = AF_UNSPEC;
  stHints.ai_socktype = SOCK_STREAM;
  stHints.ai_protocol = IPPROTO_TCP;
  stHints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  if (::getaddrinfo(clHost.constData(), clPort.constData(), &stHints, ppList) == 0)
    return true;
  if (clHost.isEmpty())
    return false;

  // A host name: looked up asynchronously so that a slow resolver cannot hold
  // up a stop request.
  auto *pLookup = new (std::nothrow) StructNameLookup;
  if (!pLookup)
    return false;
  pLookup->clHost = clHost;
  pLookup->clPort = clPort;
  pLookup->stHints = stHints;
  pLookup->stHints.ai_flags = AI_NUMERICSERV;
  pLookup->stRequest.ar_name = pLookup->clHost.constData();
  pLookup->stRequest.ar_service = pLookup->clPort.constData();
  pLookup->stRequest.ar_request = &pLookup->stHints;
  gaicb *apRequests[1] = {&pLookup->stRequest};
  if (getaddrinfo_a(GAI_NOWAIT, apRequests, 1, nullptr) != 0)
  {
    delete pLookup;
    return false;
  }
  {
    QMutexLocker clLock(&clMutex);
    pData->pLookup = pLookup;
  }
  int iStatus = EAI_INPROGRESS;
  while (iStatus == EAI_INPROGRESS && !pData->bStop)
  {
    const timespec stStep{0, kLookupStepNs};
    gai_suspend(apRequests, 1, &stStep); // returns on completion, time-out or signal alike
    iStatus = gai_error(&pLookup->stRequest);
  }
  {
    QMutexLocker clLock(&clMutex);
    pData->pLookup = nullptr;
  }
  if (iStatus == EAI_INPROGRESS)
  {
    CancelLookup(pLookup);
    return false;
  }
  *ppList = iStatus == 0 ? pLookup->stRequest.ar_result : nullptr;
  delete pLookup;
  return *ppList != nullptr;
}

// Tries every address in turn until one accepts.
QTcpSocketEx::EnumConnectEnd QTcpSocketEx::Raw_Connect(StructSocketData *pData, const addrinfo *pList)
{
  EnumConnectEnd eEnd = EnumConnectEnd::Silent;
  for (const addrinfo *pAddress = pList; pAddress && !pData->bStop; pAddress = pAddress->ai_next)
  {
    int iSocket = ::socket(pAddress->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (iSocket < 0)
      continue;
    const int iOn = 1;
    if (::setsockopt(iSocket, IPPROTO_TCP, TCP_NODELAY, &iOn, sizeof iOn) != 0 ||
        ::setsockopt(iSocket, SOL_SOCKET, SO_KEEPALIVE, &iOn, sizeof iOn) != 0)
    {
      ::close(iSocket);
      continue;
    }
    // Before connecting: the window scale is agreed then.
    if (pData->iReceiveBufferBytes > 0)
      OndavisPlatform::TcpReceiveBufferOrTell(iSocket, pData->iReceiveBufferBytes);
    {
      QMutexLocker clLock(&clMutex);
      pData->iSocket = iSocket;
    }
    if (::connect(iSocket, pAddress->ai_addr, pAddress->ai_addrlen) == 0)
      return EnumConnectEnd::Connected;
    if (errno == EINPROGRESS || errno == EINTR)
    {
      short sRevents = 0;
      do
      {
        if (!Raw_Poll(pData, POLLOUT, &sRevents, -1))
          return EnumConnectEnd::Silent; // stopped; run() closes the socket
      } while (sRevents == 0);
      int iError = 0;
      socklen_t uiLength = sizeof iError;
      if (::getsockopt(iSocket, SOL_SOCKET, SO_ERROR, &iError, &uiLength) == 0 && iError == 0)
        return EnumConnectEnd::Connected;
      eEnd = EnumConnectEnd::Disconnected;
    }
    QMutexLocker clLock(&clMutex);
    CloseSocket(pData->iSocket);
  }
  return pData->bStop ? EnumConnectEnd::Silent : eEnd;
}

bool QTcpSocketEx::Raw_Poll(StructSocketData *pData, short sEvents, short *psRevents, int iTimeOutMs)
{
  pollfd astFds[2] = {{pData->iSocket, sEvents, 0}, {pData->iWakeFd, POLLIN, 0}};
  *psRevents = 0;
  const int iReady = ::poll(astFds, 2, iTimeOutMs);
  if (iReady < 0 && errno != EINTR)
    return false;
  if (pData->bStop) // the stop request goes before everything else
    return false;
  if (iReady > 0 && (astFds[1].revents & POLLIN))
  {
    uint64_t ullCount = 0;
    if (::read(pData->iWakeFd, &ullCount, sizeof ullCount) < 0 && errno != EAGAIN)
      return false;
  }
  if (iReady > 0)
    *psRevents = astFds[0].revents;
  return true;
}

void QTcpSocketEx::Raw_SetState(StructSocketData *pData, int iState, int QTcpSocketEx::*pmNotify)
{
  {
    QMutexLocker clLock(&clMutex);
    pData->iState = iState;
    if (pmNotify)
      Raw_Notify(pmNotify);
  }
  emit stateChanged(QAbstractSocket::SocketState(iState));
}

// Called with clMutex held: the owner changes its targets only under it.
void QTcpSocketEx::Raw_Notify(int QTcpSocketEx::*pmIndex)
{
  const int iIndex = this->*pmIndex;
  if (pEventSet && iIndex >= 0)
    pEventSet->SetEvent(iIndex);
}

void QTcpSocketEx::Raw_Disconnect(StructSocketData *pData)
{
  {
    QMutexLocker clLock(&clMutex);
    CloseSocket(pData->iSocket);
    pData->iState = QAbstractSocket::UnconnectedState;
    Raw_Notify(&QTcpSocketEx::iEventDisconnected);
  }
  emit stateChanged(QAbstractSocket::UnconnectedState);
  emit disconnected();
}

// Reads into the drain until the socket has no more for now: a read that
// fills less than the room offered emptied it.
QTcpSocketEx::EnumDrainEnd QTcpSocketEx::Raw_Drain(StructSocketData *pData, ISocketDrain *pDrain)
{
  for (int i = 0; i < kDrainReadsPerWake && !pData->bStop; ++i)
  {
    qsizetype iRoom = 0;
    char *pRoom = pDrain->Drain_Room(iRoom);
    if (!pRoom || iRoom <= 0)
    {
      QMutexLocker clLock(&clMutex);
      pData->bDrainEnded = true;
      return EnumDrainEnd::Ended;
    }
    const ssize_t lRead = ::recv(pData->iSocket, pRoom, size_t(iRoom), MSG_DONTWAIT);
    if (lRead == 0)
      return EnumDrainEnd::Closed;
    if (lRead < 0)
      return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? EnumDrainEnd::Empty : EnumDrainEnd::Closed;
    if (!pDrain->Drain_Received(qsizetype(lRead)))
    {
      QMutexLocker clLock(&clMutex);
      pData->bDrainEnded = true;
      return EnumDrainEnd::Ended;
    }
    if (lRead < iRoom)
      return EnumDrainEnd::Empty;
  }
  return EnumDrainEnd::Empty;
}

void QTcpSocketEx::Raw_Wake(StructSocketData *pData)
{
  const uint64_t ullOne = 1;
  // Fails only when the counter is full, and then a wake-up is pending anyway.
  if (::write(pData->iWakeFd, &ullOne, sizeof ullOne) < 0 && errno != EAGAIN)
    qWarning("QTcpSocketEx: wake-up failed (%d)", errno);
}
