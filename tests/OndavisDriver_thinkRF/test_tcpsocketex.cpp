// The ThinkRF driver's socket thread against a loopback peer (a QTcpServer on
// port 0 in the test thread): connection, notifications of the owner's event
// set, reading, large writes, peer close, abort and name resolution.
#include "QTcpSocketEx.h"
#include "QWaitForMultipleObjects.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace test_tcpsocketex_cpp
{

namespace
{
// The values double as indices: WaitUntil uses the number that Wait returns directly as an index
// into aiCount. New notifications go before Notify_Count, which sizes that array and ends the loop
// that creates the events.
enum EnumNotification
{
  Notify_Connected,
  Notify_ReadyRead,
  Notify_BytesWritten,
  Notify_Disconnected,
  Notify_Count
};

// Atomic because Qt runs a message handler in whichever thread logs, so the count may rise outside
// the test thread.
std::atomic<int> g_iCloseWarnings{0};
QtMessageHandler g_pfnPreviousHandler = nullptr;

// Counts the matching messages and passes every message on, so the normal log output is kept while
// a test runs.
void CountCloseWarnings(QtMsgType eType, const QMessageLogContext &stContext, const QString &clstrMessage)
{
  // The match is by text: if the driver's wording changes,
  // PeerCloseIsReportedOnceAfterItsLastBytesAreRead finds a count of 0 instead of 1.
  if (clstrMessage.contains(QLatin1String("Close by peer, or connection broken")))
    ++g_iCloseWarnings;
  if (g_pfnPreviousHandler)
    g_pfnPreviousHandler(eType, stContext, clstrMessage);
}

// The owner of a socket thread as the device thread holds one: an event set
// with the four notifications, plus a log of the Qt signals.
class SocketOwner
{
public:
  // Creates the events first, then gives the socket their numbers, then connects the signal log.
  // All of it is done before a test can call connectToHost, so no early step is missed.
  SocketOwner()
  {
    for (int i = 0; i < Notify_Count; ++i)
      EXPECT_EQ(m_clEvents.CreateEvent(true), i);
    {
      // The inner block limits the lock to the event fields; the socket's mutex is free again
      // before the signals are connected.
      QMutexLocker clLock(&clSocket.clMutex);
      clSocket.pEventSet = &m_clEvents;
      clSocket.iEventConnected = Notify_Connected;
      clSocket.iEventReadyRead = Notify_ReadyRead;
      clSocket.iEventBytesWritten = Notify_BytesWritten;
      clSocket.iEventDisconnected = Notify_Disconnected;
    }
    // Direct connections: the socket thread has no event loop of its own.
    QObject::connect(&clSocket, &QTcpSocketEx::stateChanged,
                     [this](QAbstractSocket::SocketState e) { Log(QStringLiteral("state:%1").arg(int(e))); });
    // With no context object given, each lambda runs in the thread that emits the signal. That is
    // why Log and the byte sum take m_clLogMutex.
    QObject::connect(&clSocket, &QTcpSocketEx::hostFound, [this] { Log(QStringLiteral("hostFound")); });
    QObject::connect(&clSocket, &QTcpSocketEx::connected, [this] { Log(QStringLiteral("connected")); });
    QObject::connect(&clSocket, &QTcpSocketEx::disconnected, [this] { Log(QStringLiteral("disconnected")); });
    QObject::connect(&clSocket, &QTcpSocketEx::bytesWritten,
                     [this](qint64 llBytes)
                     {
                       QMutexLocker clLock(&m_clLogMutex);
                       m_llBytesWrittenSignalled += llBytes;
                     });
  }

  // Runs the test thread's event loop (the peer lives there) and counts the
  // socket's notifications until fnDone holds or the time is up.
  bool WaitUntil(const std::function<bool()> &fnDone, int iTimeOutMs = 20000)
  {
    // Each pass collects what is pending, tests the condition, then gives the peer and the socket
    // up to about 5 ms each. The time-out is checked once a pass, so it can be overrun by a pass
    // or by a slow fnDone.
    QElapsedTimer clTimer;
    clTimer.start();
    for (;;)
    {
      // Empties the event set before fnDone looks at the counts; a negative result means that
      // nothing is pending.
      for (int i; (i = m_clEvents.Wait(0)) >= 0;)
        ++aiCount[i];
      // Tested before the time-out, so a condition that is met late but seen in the same pass
      // still counts as success.
      if (fnDone())
        return true;
      if (clTimer.elapsed() > iTimeOutMs)
        return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      // The short wait keeps the loop from spinning. Wait has used up the notification it returns,
      // so it must be counted here or it would be lost.
      const int i = m_clEvents.Wait(5);
      if (i >= 0)
        ++aiCount[i];
    }
  }

  // Lets time pass while counting notifications.
  void Settle(int iMs)
  {
    // The wait's own 20000 ms limit still applies: Settle(200) lasts about 200 ms, but a value
    // above 20000 would end early, and the result is ignored.
    QElapsedTimer clTimer;
    clTimer.start();
    WaitUntil([&] { return clTimer.elapsed() >= iMs; });
  }

  QStringList Signals()
  {
    // Returns a copy taken under the lock, since the socket thread may be adding entries
    // meanwhile.
    QMutexLocker clLock(&m_clLogMutex);
    return m_clLog;
  }

  qint64 BytesWrittenSignalled()
  {
    QMutexLocker clLock(&m_clLogMutex);
    return m_llBytesWrittenSignalled;
  }

private:
  void Log(const QString &clstrEntry)
  {
    QMutexLocker clLock(&m_clLogMutex);
    m_clLog << clstrEntry;
  }

  QWaitForMultipleObjects m_clEvents; // outlives the socket declared below
  // The log members also stand before clSocket on purpose: members are destroyed in reverse order,
  // and the lambdas may write here until the socket is gone.
  QMutex m_clLogMutex;
  QStringList m_clLog;
  qint64 m_llBytesWrittenSignalled = 0;

public:
  QTcpSocketEx clSocket;
  // Running totals, changed only inside WaitUntil and so only by the test thread; no lock is
  // needed. Tests remember a value and wait for it to rise.
  int aiCount[Notify_Count] = {};
  // read() is given no length, so the buffer must hold a full read block.
  std::unique_ptr<char[]> pBuffer{new char[QTcpSocketEx::ReadBlockSize]};
};

class TcpSocketEx : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_clServer.listen(QHostAddress::LocalHost, 0)) << qPrintable(m_clServer.errorString());
    // Reset before the handler goes in, so that warnings from an earlier test do not count here.
    g_iCloseWarnings = 0;
    g_pfnPreviousHandler = qInstallMessageHandler(&CountCloseWarnings);
  }

  // Runs after the test body's locals are destroyed, so messages from a socket's destruction still
  // pass through the counter.
  void TearDown() override { qInstallMessageHandler(g_pfnPreviousHandler); }

  quint16 Port() const { return m_clServer.serverPort(); }

  // Connects and returns the peer's end of the connection.
  QTcpSocket *Connect(SocketOwner &clOwner, QTcpServer &clServer, const QString &clstrHost)
  {
    // Remembered so that a reconnect waits for a new notification: with 1 counted already, the
    // wait ends at 2.
    const int iConnectedBefore = clOwner.aiCount[Notify_Connected];
    clOwner.clSocket.connectToHost(clstrHost, clServer.serverPort());
    // Two waits, because the kernel can complete the driver's connect before the peer's event loop
    // has accepted it; without the second, nextPendingConnection could return null.
    if (!clOwner.WaitUntil([&] { return clOwner.aiCount[Notify_Connected] > iConnectedBefore; }) ||
        !clOwner.WaitUntil([&] { return clServer.hasPendingConnections(); }))
      return nullptr;
    // The returned socket is a child of clServer: callers must not delete it, and it is valid only
    // while that server lives.
    return clServer.nextPendingConnection();
  }
  QTcpSocket *Connect(SocketOwner &clOwner) { return Connect(clOwner, m_clServer, QStringLiteral("127.0.0.1")); }

  QTcpServer m_clServer;
};

TEST_F(TcpSocketEx, ConnectsToANumericAddressAndReportsEachStepOnce)
{
  SocketOwner clOwner;
  ASSERT_NE(Connect(clOwner), nullptr);
  EXPECT_EQ(clOwner.clSocket.state(), int(QAbstractSocket::ConnectedState));
  // Gives surplus notifications or signals time to show up before the exact counts are checked.
  clOwner.Settle(200);
  // The numbers are Qt's socket states: 1 host lookup, 2 connecting, 3 connected. A numeric
  // address is expected to pass through the lookup step too.
  EXPECT_EQ(clOwner.Signals(),
            (QStringList{QStringLiteral("state:1"), QStringLiteral("hostFound"), QStringLiteral("state:2"),
                         QStringLiteral("state:3"), QStringLiteral("connected")}));
  EXPECT_EQ(clOwner.aiCount[Notify_Connected], 1);
  EXPECT_EQ(clOwner.aiCount[Notify_BytesWritten], 1); // a new connection has room to send
  EXPECT_EQ(clOwner.aiCount[Notify_ReadyRead], 0);
  EXPECT_EQ(clOwner.aiCount[Notify_Disconnected], 0);
}

TEST_F(TcpSocketEx, ReadAndWriteOutsideAConnection)
{
  SocketOwner clOwner;
  QTcpSocketEx &clSocket = clOwner.clSocket;
  EXPECT_EQ(clSocket.state(), 0);
  EXPECT_EQ(clSocket.write("abc"), 0);
  EXPECT_EQ(clSocket.write(QByteArray("abc")), 0);
  EXPECT_EQ(clSocket.read(clOwner.pBuffer.get()), 0);
  // A null or empty C string gives -1 even without a connection, where "abc" gives 0; an empty
  // QByteArray gives 0.
  EXPECT_EQ(clSocket.write(static_cast<const char *>(nullptr)), -1);
  EXPECT_EQ(clSocket.write(""), -1);
  EXPECT_EQ(clSocket.write(QByteArray()), 0);
  clSocket.abort(); // closed already: nothing happens

  ASSERT_NE(Connect(clOwner), nullptr);
  // The checks follow without any wait: abort must have taken full effect by the time it returns.
  clSocket.abort();
  EXPECT_EQ(clSocket.state(), 0);
  EXPECT_EQ(clSocket.write("abc"), 0);
  EXPECT_EQ(clSocket.read(clOwner.pBuffer.get()), 0);
}

TEST_F(TcpSocketEx, ReadsWhatThePeerSendsWithOneNotificationPerNewArrival)
{
  SocketOwner clOwner;
  QTcpSocket *pPeer = Connect(clOwner);
  ASSERT_NE(pPeer, nullptr);
  char *pBuffer = clOwner.pBuffer.get();

  pPeer->write("hello");
  ASSERT_TRUE(clOwner.WaitUntil([&] { return clOwner.aiCount[Notify_ReadyRead] == 1; }));
  clOwner.Settle(100);
  EXPECT_EQ(clOwner.aiCount[Notify_ReadyRead], 1) << "unread data is reported once";
  ASSERT_EQ(clOwner.clSocket.read(pBuffer), 5);
  EXPECT_EQ(QByteArray(pBuffer, 5), QByteArray("hello"));
  // Connected but empty is -1; 0 is kept for "no connection", as the test above checks.
  EXPECT_EQ(clOwner.clSocket.read(pBuffer), -1) << "no data yet";

  // More than one read block, arriving in pieces.
  QByteArray clPayload(300000, Qt::Uninitialized);
  // The added i / 4096 breaks the plain 251-byte repeat, so lost or swapped pieces show. Byte 4095
  // is 28665 % 251 = 51, byte 4096 is 28673 % 251 = 59 instead of 58.
  for (int i = 0; i < clPayload.size(); ++i)
    clPayload[i] = char((i * 7 + i / 4096) % 251);
  pPeer->write(clPayload);
  QByteArray clReceived;
  while (clReceived.size() < clPayload.size())
  {
    // Nothing is missed between the last read and this line, since the count moves only inside
    // WaitUntil. A notification for bytes already read just costs one empty round.
    const int iSeen = clOwner.aiCount[Notify_ReadyRead];
    ASSERT_TRUE(clOwner.WaitUntil([&] { return clOwner.aiCount[Notify_ReadyRead] > iSeen; }))
        << clReceived.size() << " bytes received";
    // Reads until nothing is left: unread data is reported once, so stopping early could leave the
    // next wait without a notification.
    for (int iRead; (iRead = clOwner.clSocket.read(pBuffer)) > 0;)
    {
      EXPECT_LE(iRead, QTcpSocketEx::ReadBlockSize);
      clReceived.append(pBuffer, iRead);
    }
  }
  EXPECT_EQ(clReceived, clPayload);
  EXPECT_EQ(clOwner.clSocket.state(), int(QAbstractSocket::ConnectedState));
}

// 200 KB blocks into a peer that does not read until the send buffer is full;
// the rest goes out after the room-to-send notifications.
TEST_F(TcpSocketEx, LargeWritesResumeAfterTheRoomToSendNotification)
{
  SocketOwner clOwner;
  QTcpSocket *pPeer = Connect(clOwner);
  ASSERT_NE(pPeer, nullptr);
  // Limits what the peer's Qt socket takes from the kernel, so that unread data backs up to the
  // sender.
  pPeer->setReadBufferSize(64 * 1024);
  // The expected byte follows from the stream offset alone, so both ends can compute it and no
  // copy of the stream is kept.
  auto ByteAt = [](qint64 llOffset) { return char((llOffset * 7 + llOffset / 4096) % 251); };

  bool bDraining = false;
  qint64 llReceived = 0, llMismatches = 0;
  // Runs in the test thread, from the event loop or the direct call below, so its counters need no
  // lock.
  auto Drain = [&]
  {
    if (!bDraining)
      return;
    const QByteArray clData = pPeer->readAll();
    for (qsizetype i = 0; i < clData.size(); ++i)
      llMismatches += clData[i] != ByteAt(llReceived + i);
    llReceived += clData.size();
  };
  QObject::connect(pPeer, &QTcpSocket::readyRead, Drain);

  constexpr int kBlock = 200000;
  QByteArray clBlock(kBlock, Qt::Uninitialized);
  qint64 llSent = 0, llLastTaken = 0;
  // One write of up to a block from the stream's current offset; false when
  // the socket took less than offered.
  auto WriteBlock = [&](qint64 llLimit)
  {
    const int iLength = int(std::min<qint64>(kBlock, llLimit - llSent));
    for (int i = 0; i < iLength; ++i)
      clBlock[i] = ByteAt(llSent + i);
    // Only the bytes taken move the offset. If 120000 of 200000 are taken, the next block is built
    // from offset 120000 on, and the rest is offered again.
    const qint64 llTaken = clOwner.clSocket.write(clBlock.constData(), iLength);
    EXPECT_TRUE(llTaken == -1 || (llTaken >= 0 && llTaken <= iLength)) << llTaken;
    if (llTaken > 0)
      llSent += llTaken;
    // Kept apart from the return value, which is false for a short write and for a refusal alike;
    // only -1 is the refusal.
    llLastTaken = llTaken;
    return llTaken == iLength;
  };

  // The peer reads nothing (no event loop runs), so the buffers fill up.
  constexpr qint64 kMaxStream = 256ll * 1024 * 1024;
  // The limit of 268435456 bytes ends the loop even if the buffers keep taking data.
  bool bFull = false;
  while (!bFull && llSent < kMaxStream)
    bFull = !WriteBlock(kMaxStream);
  ASSERT_TRUE(bFull) << "the send buffer never filled";
  // A full buffer takes nothing (-1: would block). The kernel may have moved
  // some of it on since the short write: every write is counted, until one is
  // refused.
  bool bRefused = false;
  for (int i = 0; i < 1000 && !bRefused && llSent < kMaxStream; ++i)
  {
    WriteBlock(kMaxStream);
    bRefused = llLastTaken == -1;
  }
  EXPECT_TRUE(bRefused) << "would-block";

  // Three blocks, 600000 bytes, beyond what has been taken so far, so the test can finish only if
  // writing resumes.
  const qint64 llTotal = llSent + 3 * kBlock;
  bDraining = true;
  // Called once directly, for bytes that arrived while draining was off and may get no further
  // readyRead.
  Drain();
  while (llSent < llTotal)
  {
    // The notification from connecting may still be uncounted and end the first wait; the write
    // then falls short and the loop waits again.
    const int iSeen = clOwner.aiCount[Notify_BytesWritten];
    ASSERT_TRUE(clOwner.WaitUntil([&] { return clOwner.aiCount[Notify_BytesWritten] > iSeen; }))
        << "no room-to-send notification after " << llSent << " bytes";
    while (llSent < llTotal && WriteBlock(llTotal))
    {
    }
  }
  ASSERT_TRUE(clOwner.WaitUntil([&] { return llReceived >= llTotal; }));
  // The wait accepts more than the total, so this check is what catches surplus bytes.
  EXPECT_EQ(llReceived, llTotal);
  EXPECT_EQ(llMismatches, 0);
  EXPECT_GT(clOwner.BytesWrittenSignalled(), 0);
  // The signalled sum may lag behind what write accepted, so it is only bounded: above zero and
  // not above the bytes taken.
  EXPECT_LE(clOwner.BytesWrittenSignalled(), llSent);
}

TEST_F(TcpSocketEx, PeerCloseIsReportedOnceAfterItsLastBytesAreRead)
{
  SocketOwner clOwner;
  QTcpSocket *pPeer = Connect(clOwner);
  ASSERT_NE(pPeer, nullptr);
  pPeer->write("last words");
  // Qt sends the pending bytes before it closes, so data and close reach the driver close
  // together.
  pPeer->disconnectFromHost();
  ASSERT_TRUE(clOwner.WaitUntil([&] { return clOwner.aiCount[Notify_ReadyRead] > 0; }));
  clOwner.Settle(200);
  EXPECT_EQ(clOwner.aiCount[Notify_Disconnected], 0) << "unread data must not be dropped";
  EXPECT_EQ(clOwner.clSocket.state(), int(QAbstractSocket::ConnectedState));

  char *pBuffer = clOwner.pBuffer.get();
  // Reading the last 10 bytes is what lets the close be reported; the wait below would otherwise
  // run out.
  ASSERT_EQ(clOwner.clSocket.read(pBuffer), 10);
  EXPECT_EQ(QByteArray(pBuffer, 10), QByteArray("last words"));
  ASSERT_TRUE(clOwner.WaitUntil([&] { return clOwner.aiCount[Notify_Disconnected] > 0; }));
  clOwner.Settle(100);
  EXPECT_EQ(clOwner.aiCount[Notify_Disconnected], 1);
  EXPECT_EQ(clOwner.clSocket.state(), 0);
  EXPECT_EQ(clOwner.clSocket.read(pBuffer), 0);
  EXPECT_EQ(g_iCloseWarnings.load(), 1);
  const QStringList clSignals = clOwner.Signals();
  EXPECT_EQ(clSignals.count(QStringLiteral("disconnected")), 1);
  // The state change must come before the disconnected signal, and nothing may follow them.
  EXPECT_EQ(clSignals.mid(clSignals.size() - 2),
            (QStringList{QStringLiteral("state:0"), QStringLiteral("disconnected")}));
}

TEST_F(TcpSocketEx, AbortAndReconnectCloseTheOldConnectionSilently)
{
  SocketOwner clOwner;
  QTcpSocket *pFirst = Connect(clOwner);
  ASSERT_NE(pFirst, nullptr);
  clOwner.clSocket.abort();
  EXPECT_EQ(clOwner.clSocket.state(), 0);
  // pFirst can still be queried after the close because the fixture's server owns it.
  EXPECT_TRUE(clOwner.WaitUntil([&] { return pFirst->state() == QAbstractSocket::UnconnectedState; }))
      << "the peer sees the connection closed";

  QTcpSocket *pSecond = Connect(clOwner);
  ASSERT_NE(pSecond, nullptr);
  // Connecting again while connected replaces the connection.
  QTcpSocket *pThird = Connect(clOwner);
  ASSERT_NE(pThird, nullptr);
  EXPECT_TRUE(clOwner.WaitUntil([&] { return pSecond->state() == QAbstractSocket::UnconnectedState; }));
  clOwner.Settle(100);
  // One for each of the three connects. The abort and the replacement add no Disconnected, unlike
  // a close by the peer.
  EXPECT_EQ(clOwner.aiCount[Notify_Connected], 3);
  EXPECT_EQ(clOwner.aiCount[Notify_Disconnected], 0);
  EXPECT_EQ(clOwner.Signals().count(QStringLiteral("disconnected")), 0);
  EXPECT_EQ(clOwner.clSocket.state(), int(QAbstractSocket::ConnectedState));

  // Shows that the surviving connection is the newest one and still carries data and
  // notifications.
  pThird->write("x");
  ASSERT_TRUE(clOwner.WaitUntil([&] { return clOwner.aiCount[Notify_ReadyRead] > 0; }));
  EXPECT_EQ(clOwner.clSocket.read(clOwner.pBuffer.get()), 1);
}

TEST_F(TcpSocketEx, ClosedPortEndsWithoutAConnection)
{
  // Listening and closing again yields a port number that was free a moment ago, so the connect
  // should be refused.
  QTcpServer clClosed;
  ASSERT_TRUE(clClosed.listen(QHostAddress::LocalHost, 0));
  const quint16 usPort = clClosed.serverPort();
  clClosed.close();

  SocketOwner clOwner;
  clOwner.clSocket.connectToHost(QStringLiteral("127.0.0.1"), usPort);
  // A failed connect is recognised by the socket thread ending, not by a notification.
  ASSERT_TRUE(clOwner.WaitUntil([&] { return clOwner.clSocket.isFinished(); }));
  EXPECT_EQ(clOwner.clSocket.state(), 0);
  EXPECT_EQ(clOwner.aiCount[Notify_Connected], 0);
  EXPECT_FALSE(clOwner.Signals().contains(QStringLiteral("connected")));
  EXPECT_EQ(clOwner.clSocket.write("abc"), 0);
}

TEST_F(TcpSocketEx, HostNamesAndIPv6AddressesAreConnected)
{
  struct Case
  {
    const char *pszHost;
    QHostAddress::SpecialAddress eListen;
  };
  // "localhost" may resolve to ::1 first: the IPv4-only peer then needs the
  // next address.
  const Case aCases[] = {{"localhost", QHostAddress::LocalHost}, {"::1", QHostAddress::LocalHostIPv6}};
  for (const Case &stCase : aCases)
  {
    SCOPED_TRACE(stCase.pszHost);
    QTcpServer clServer;
    if (!clServer.listen(stCase.eListen, 0))
    {
      // Only the IPv6 case may be skipped; a failed listen on the IPv4 loopback fails the test.
      ASSERT_EQ(stCase.eListen, QHostAddress::LocalHostIPv6) << qPrintable(clServer.errorString());
      std::cout << "IPv6 loopback not available here, skipping ::1\n";
      continue;
    }
    SocketOwner clOwner;
    QTcpSocket *pPeer = Connect(clOwner, clServer, QString::fromLatin1(stCase.pszHost));
    ASSERT_NE(pPeer, nullptr);
    EXPECT_EQ(clOwner.clSocket.write("ping"), 4);
    // Waits for all 4 bytes, since the stream may deliver them in pieces and readAll takes just
    // what is there.
    EXPECT_TRUE(clOwner.WaitUntil([&] { return pPeer->bytesAvailable() >= 4; }));
    EXPECT_EQ(pPeer->readAll(), QByteArray("ping"));
  }
}

TEST_F(TcpSocketEx, DestroyedWhileConnectingOrConnected)
{
  {
    QTcpServer clOther;
    ASSERT_TRUE(clOther.listen(QHostAddress::LocalHost, 0));
    SocketOwner clOwner;
    // The owner is destroyed right after this call, at whatever stage the connect has reached; the
    // destructor must neither hang nor crash.
    clOwner.clSocket.connectToHost(QStringLiteral("127.0.0.1"), clOther.serverPort());
  }
  // On the heap so that it can be destroyed mid-test while the peer's socket stays alive to be
  // watched.
  SocketOwner *pOwner = new SocketOwner;
  QTcpSocket *pPeer = Connect(*pOwner);
  ASSERT_NE(pPeer, nullptr);
  delete pOwner;
  SocketOwner clWatcher; // only for its event loop pump
  // The peer going unconnected shows that destroying the owner closed the connection; the state
  // changes only while the event loop runs.
  EXPECT_TRUE(clWatcher.WaitUntil([&] { return pPeer->state() == QAbstractSocket::UnconnectedState; }));
}
} // namespace
} // namespace test_tcpsocketex_cpp
