// The TCP link against peers that misbehave: vanishing mid-block, garbled
// frames, garbage, a peer that never reads; and the record stream between two
// processes (this program runs itself as the viewer).
#include "NetComTestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_netcom_faults_cpp
{

using namespace NetComTest;
using FileTest::RecordPtr;

namespace
{
// Server events as the recorder would see them.
struct StructServerEvents
{
  std::vector<uint> clStatus;
  std::vector<QString> clErrors;
  std::vector<RecordPtr> clReceived;

  void Watch(QOndavisNetCom &clServer)
  {
    QObject::connect(&clServer, &CVirtualMonitorFileFormat::Signal_Status, &clServer,
                     [this](bool, uint ulStatus) { clStatus.push_back(ulStatus); });
    QObject::connect(&clServer, &CVirtualMonitorFileFormat::Signal_Error_Occured, &clServer,
                     [this](bool bWrite, const QString &clstrError)
                     {
                       EXPECT_TRUE(bWrite);
                       clErrors.push_back(clstrError);
                     });
    // The recorder drains what the client sent whenever data is announced.
    QObject::connect(&clServer, &CVirtualMonitorFileFormat::Signal_Write_Received_Data, &clServer,
                     [this, &clServer]()
                     {
                       for (;;)
                       {
                         RecordPtr pRecord = RecordTest::NewRecord();
                         if (clServer.Read_From_Peer(*pRecord) != MONITOR_STREAM_OK)
                           return;
                         clReceived.push_back(std::move(pRecord));
                       }
                     });
    clServer.Set_Read_Control(QOndavisNetCom::ControlNotify, 1);
  }
  bool ClientGone() const
  {
    return !clErrors.empty() || std::find(clStatus.begin(), clStatus.end(), 1u) != clStatus.end();
  }
};

// Receive buffer of a non-reading client that fills at once.
constexpr int SMALL_RECEIVE_BUFFER = 4096;

// The next client is served in full.
void ExpectServed(quint16 usPort, size_t nRetained)
{
  CLinkClient clNext;
  ASSERT_EQ(clNext.Open(usPort), QString());
  ASSERT_TRUE(clNext.WaitBlock());
  EXPECT_EQ(BlockContent(clNext).size(), nRetained);
}

QByteArray Concat(const std::vector<Bytes> &clFrames)
{
  QByteArray clData;
  for (const Bytes &clFrame : clFrames)
    clData.append(reinterpret_cast<const char *>(clFrame.data()), qsizetype(clFrame.size()));
  return clData;
}

std::vector<RecordPtr> FiveRecords()
{
  std::vector<RecordPtr> clRecords;
  clRecords.push_back(FileTest::MakeCmd(1));
  clRecords.push_back(MakeRecordCfg(2));
  clRecords.push_back(MakeJobMeasurement(3, 2, FileTest::HEADER_TIME, 1000));
  clRecords.push_back(FileTest::MakeEvent(false, FileTest::HEADER_TIME, FileTest::HEADER_TIME + 4));
  clRecords.push_back(FileTest::MakeCmd(5));
  return clRecords;
}

// Damage done to the third frame of five.
struct StructDamage
{
  const char *pszName;
  size_t nOffset; // within the frame
  uint8_t ucXor;
  bool bImpossible; // the damaged header can belong to no frame
};
} // namespace

TEST(NetComFaults, ClientVanishingMidBlockLeavesTheServerServingTheNext)
{
  QOndavisNetCom clServer;
  StructServerEvents stEvents;
  stEvents.Watch(clServer);
  const quint16 usPort = OpenServer(clServer, 0); // plain frames: a large block
  ASSERT_NE(usPort, 0);
  constexpr uint32_t JOBS = 600; // about 5 MB of retained measurements
  for (uint32_t i = 0; i < JOBS; ++i)
    clServer.Write_Object(*MakeJobMeasurement(i, 1, FileTest::HEADER_TIME + i));

  QTcpSocket clVanishing;
  clVanishing.connectToHost(QStringLiteral("127.0.0.1"), usPort);
  ASSERT_TRUE(WaitFor([&]() { return clVanishing.bytesAvailable() > 1000; }));
  clVanishing.abort(); // gone with most of the block unread
  ASSERT_TRUE(WaitFor([&]() { return stEvents.ClientGone(); }));
  EXPECT_NE(clServer.Get_Write_Device_Name(), QString());
  ExpectServed(usPort, JOBS + 1);
}

TEST(NetComFaults, ServerVanishingMidFrameClosesTheClient)
{
  QTcpServer clRaw;
  ASSERT_TRUE(clRaw.listen(QHostAddress::LocalHost, 0));
  CLinkClient clClient;
  ASSERT_EQ(clClient.Open(clRaw.serverPort()), QString());
  ASSERT_TRUE(WaitFor([&]() { return clRaw.hasPendingConnections(); }));
  std::unique_ptr<QTcpSocket> pPeer(clRaw.nextPendingConnection());

  const Bytes clWhole = FileTest::Frame(*FileTest::MakeCmd(1));
  const Bytes clHalf = FileTest::Frame(*MakeJobMeasurement(1, 1, FileTest::HEADER_TIME));
  QByteArray clData = Concat({clWhole});
  clData.append(reinterpret_cast<const char *>(clHalf.data()), qsizetype(clHalf.size() / 2));
  pPeer->write(clData);
  ASSERT_TRUE(pPeer->waitForBytesWritten(WAIT_MS));
  ASSERT_TRUE(clClient.WaitRecords(1));
  pPeer->disconnectFromHost();
  ASSERT_TRUE(WaitFor([&]() { return clClient.HasStatus(1); }));
  ASSERT_EQ(clClient.m_clRecords.size(), 1u); // the partial frame is discarded
  EXPECT_EQ(FileTest::Frame(*clClient.m_clRecords[0]), clWhole);
  StructMonitorFileFormat stRecord{};
  EXPECT_EQ(clClient.m_clLink.Read_Next(stRecord), MONITOR_STREAM_NOT_OPEN);
}

class NetComGarbled : public ::testing::TestWithParam<StructDamage>
{
};

INSTANTIATE_TEST_SUITE_P(
    Damage, NetComGarbled,
    ::testing::Values(StructDamage{"Payload", 40, 0x5A, false}, StructDamage{"Crc", 7, 0x01, false},
                      StructDamage{"LengthLonger", 1, 0x10, true}, StructDamage{"LengthShorter", 3, 0x80, false},
                      StructDamage{"FrameType", 4, 0xFF, true}),
    [](const ::testing::TestParamInfo<StructDamage> &stInfo) { return std::string(stInfo.param.pszName); });

// The viewer reads a damaged stream from the recorder.
TEST_P(NetComGarbled, ClientLosesThatFrameOnly)
{
  QTcpServer clRaw;
  ASSERT_TRUE(clRaw.listen(QHostAddress::LocalHost, 0));
  CLinkClient clClient;
  ASSERT_EQ(clClient.Open(clRaw.serverPort()), QString());
  ASSERT_TRUE(WaitFor([&]() { return clRaw.hasPendingConnections(); }));
  std::unique_ptr<QTcpSocket> pPeer(clRaw.nextPendingConnection());

  const std::vector<RecordPtr> clRecords = FiveRecords();
  std::vector<Bytes> clFrames = FileTest::Frames(clRecords);
  clFrames[2][GetParam().nOffset] ^= GetParam().ucXor;
  pPeer->write(Concat(clFrames));
  // A sound frame sent afterwards: whatever the damaged one left comes before it.
  const RecordPtr pMarker = FileTest::MakeCmd(6);
  pPeer->write(Concat({FileTest::Frame(*pMarker)}));
  ASSERT_TRUE(clClient.WaitRecords(5));
  ASSERT_EQ(clClient.m_clRecords.size(), 5u);
  for (size_t i : {0, 1, 3, 4})
    EXPECT_TRUE(SameFrame(*clClient.m_clRecords[i < 2 ? i : i - 1], *clRecords[i])) << i;
  EXPECT_TRUE(SameFrame(*clClient.m_clRecords[4], *pMarker));
  EXPECT_TRUE(clClient.m_clLink.Get_Read_Status() & CARDEVO_STATUS_DAMAGED);
  EXPECT_FALSE(clClient.HasStatus(1)); // still connected
}

// The recorder reads a damaged stream from the viewer: a frame whose header
// is possible but whose bytes are wrong is lost alone; a header that no frame
// can have (unknown type, impossible length) ends the connection at once.
TEST_P(NetComGarbled, ServerLosesThatFrameOnlyOrDropsAnImpossibleHeader)
{
  QOndavisNetCom clServer;
  StructServerEvents stEvents;
  stEvents.Watch(clServer);
  const quint16 usPort = OpenServer(clServer);
  ASSERT_NE(usPort, 0);
  QTcpSocket clPeer;
  clPeer.connectToHost(QStringLiteral("127.0.0.1"), usPort);
  ASSERT_TRUE(WaitFor([&]() { return clPeer.bytesAvailable() > 0; })); // the block arrived: accepted

  const std::vector<RecordPtr> clRecords = FiveRecords();
  std::vector<Bytes> clFrames = FileTest::Frames(clRecords);
  clFrames[2][GetParam().nOffset] ^= GetParam().ucXor;
  clPeer.write(Concat(clFrames));
  if (GetParam().bImpossible)
  {
    ASSERT_TRUE(WaitFor([&]() { return !stEvents.clErrors.empty(); }));
    EXPECT_TRUE(stEvents.clErrors.front().contains(QStringLiteral("impossible frame header")))
        << stEvents.clErrors.front().toStdString();
    ASSERT_EQ(stEvents.clReceived.size(), 2u);
    ExpectServed(usPort, 1);
    return;
  }
  // A sound frame sent afterwards: whatever the damaged one left comes before it.
  const RecordPtr pMarker = FileTest::MakeCmd(6);
  clPeer.write(Concat({FileTest::Frame(*pMarker)}));
  ASSERT_TRUE(WaitFor([&]() { return stEvents.clReceived.size() >= 5; }));
  ASSERT_EQ(stEvents.clReceived.size(), 5u);
  for (size_t i : {0, 1, 3, 4})
    EXPECT_TRUE(SameFrame(*stEvents.clReceived[i < 2 ? i : i - 1], *clRecords[i])) << i;
  EXPECT_TRUE(SameFrame(*stEvents.clReceived[4], *pMarker));
  EXPECT_FALSE(stEvents.ClientGone());
}

// Noise between the recorder's frames costs the viewer no frame.
TEST(NetComFaults, GarbageBetweenFramesCostsNoFrame)
{
  QTcpServer clRaw;
  ASSERT_TRUE(clRaw.listen(QHostAddress::LocalHost, 0));
  CLinkClient clClient;
  ASSERT_EQ(clClient.Open(clRaw.serverPort()), QString());
  ASSERT_TRUE(WaitFor([&]() { return clRaw.hasPendingConnections(); }));
  std::unique_ptr<QTcpSocket> pPeer(clRaw.nextPendingConnection());

  // Random runs of noise ahead of every frame, sent in odd pieces.
  std::mt19937 clRandom(21);
  std::vector<RecordPtr> clRecords;
  QByteArray clData;
  for (uint32_t i = 0; i < 50; ++i)
  {
    QByteArray clNoise(int(1 + clRandom() % 3000), Qt::Uninitialized);
    for (char &c : clNoise)
      c = char(clRandom());
    clData.append(clNoise);
    clRecords.push_back(i % 2 ? FileTest::MakeCmd(i) : MakeJobMeasurement(i, 1, FileTest::HEADER_TIME + i, 1 + i * 80));
    clData.append(Concat({FileTest::Frame(*clRecords.back())}));
  }
  for (qsizetype lAt = 0; lAt < clData.size();)
  {
    const qsizetype lPiece = std::min<qsizetype>(1 + qsizetype(clRandom() % 5000), clData.size() - lAt);
    pPeer->write(clData.constData() + lAt, lPiece);
    lAt += lPiece;
    QTest::qWait(1);
  }
  ASSERT_TRUE(clClient.WaitRecords(clRecords.size()));
  for (size_t i = 0; i < clRecords.size(); ++i)
    EXPECT_TRUE(SameFrame(*clClient.m_clRecords[i], *clRecords[i])) << i;
  EXPECT_FALSE(clClient.HasStatus(1));
}

// A viewer that sends garbage is dropped: at once when its first bytes are
// no frame header at all, after a bounded search when they look like
// headers whose frames never check out. The next viewer is served.
TEST(NetComFaults, GarbagePeerIsDroppedAndTheServerKeepsServing)
{
  struct
  {
    const char *pszName;
    QByteArray clPattern; // repeated
    const char *pszError;
  } const aCases[] = {
      {"random", QByteArray(), "impossible frame header"},
      // Block headers of 4096 bytes at every fourth byte, none with its CRC.
      {"plausible headers", QByteArray("\x00\x00\x10\x00", 4), "no valid record"},
  };
  for (const auto &stCase : aCases)
  {
    SCOPED_TRACE(stCase.pszName);
    QOndavisNetCom clServer;
    StructServerEvents stEvents;
    stEvents.Watch(clServer);
    const quint16 usPort = OpenServer(clServer);
    ASSERT_NE(usPort, 0);

    QTcpSocket clPeer;
    bool bDropped = false;
    QObject::connect(&clPeer, &QAbstractSocket::disconnected, [&]() { bDropped = true; });
    clPeer.connectToHost(QStringLiteral("127.0.0.1"), usPort);
    ASSERT_TRUE(WaitFor([&]() { return clPeer.bytesAvailable() > 0; }));
    QByteArray clGarbage;
    if (stCase.clPattern.isEmpty())
    {
      clGarbage.resize(int(2 * QOndavisNetCom::GarbageLimit));
      std::mt19937 clRandom(7);
      for (char &c : clGarbage)
        c = char(clRandom());
    }
    else
      clGarbage = stCase.clPattern.repeated(int(2 * QOndavisNetCom::GarbageLimit) / stCase.clPattern.size());
    clPeer.write(clGarbage);
    ASSERT_TRUE(WaitFor([&]() { return bDropped && !stEvents.clErrors.empty(); }));
    EXPECT_TRUE(stEvents.clErrors.front().contains(QString::fromLatin1(stCase.pszError)))
        << stEvents.clErrors.front().toStdString();
    EXPECT_EQ(clServer.Get_Write_Error(), stEvents.clErrors.front());
    EXPECT_TRUE(stEvents.clReceived.empty());
    ExpectServed(usPort, 1);
  }
}

// The search for the next frame in plausible garbage is cut into bounded
// steps: one read call comes back while garbage still waits, and the owner
// is told to call again.
TEST(NetComFaults, SearchingGarbageIsDoneInBoundedSteps)
{
  QOndavisNetCom clServer;
  int iAnnounced = 0;
  std::vector<QString> clErrors;
  QObject::connect(&clServer, &CVirtualMonitorFileFormat::Signal_Write_Received_Data, &clServer,
                   [&]() { ++iAnnounced; });
  QObject::connect(&clServer, &CVirtualMonitorFileFormat::Signal_Error_Occured, &clServer,
                   [&](bool, const QString &clstrError) { clErrors.push_back(clstrError); });
  clServer.Set_Read_Control(QOndavisNetCom::ControlNotify, 1);
  const quint16 usPort = OpenServer(clServer);
  ASSERT_NE(usPort, 0);
  QTcpSocket clPeer;
  clPeer.connectToHost(QStringLiteral("127.0.0.1"), usPort);
  ASSERT_TRUE(WaitFor([&]() { return clPeer.bytesAvailable() > 0; }));
  const QByteArray clGarbage = QByteArray("\x00\x00\x10\x00", 4).repeated(int(QOndavisNetCom::GarbageLimit / 2));
  clPeer.write(clGarbage);
  ASSERT_TRUE(WaitFor([&]() { return iAnnounced > 0; }));

  // Every call returns; it takes many to get through the garbage, each one
  // asking for the next, until the peer is dropped.
  int iCalls = 0;
  uint8_t ucResult = MONITOR_STREAM_NO_DATA;
  while (ucResult != MONITOR_STREAM_NOT_OPEN && iCalls < 100000)
  {
    RecordPtr pRecord = RecordTest::NewRecord();
    const int iBefore = iAnnounced;
    ucResult = clServer.Read_From_Peer(*pRecord);
    ++iCalls;
    if (ucResult == MONITOR_STREAM_NO_DATA && iAnnounced == iBefore)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10); // waits for more bytes or the next step
    ASSERT_NE(ucResult, MONITOR_STREAM_OK);
  }
  EXPECT_GT(iCalls, 4) << "the work was not cut into steps";
  EXPECT_EQ(ucResult, MONITOR_STREAM_NOT_OPEN);
  ASSERT_TRUE(WaitFor([&]() { return !clErrors.empty(); }));
  EXPECT_TRUE(clErrors.front().contains(QStringLiteral("no valid record"))) << clErrors.front().toStdString();
}

// A client that takes nothing while records wait for it is dropped once the
// stall limit has passed, and the next viewer is served at once; a quiet
// client that reads is never dropped.
TEST(NetComFaults, ClientThatTakesNoBytesIsDroppedAndAQuietReaderStays)
{
  for (const bool bReads : {false, true})
  {
    SCOPED_TRACE(bReads ? "reads" : "never reads");
    QOndavisNetCom clServer;
    StructServerEvents stEvents;
    stEvents.Watch(clServer);
    clServer.Set_Send_Stall_Limit(500);
    const quint16 usPort = OpenServer(clServer, 0);
    ASSERT_NE(usPort, 0);

    int iSocket = -1;
    std::unique_ptr<CLinkClient> pReader;
    if (bReads)
    {
      pReader = std::make_unique<CLinkClient>();
      ASSERT_EQ(pReader->Open(usPort), QString());
      ASSERT_TRUE(pReader->WaitConnected());
    }
    else
    {
      iSocket = ConnectNonReader(usPort, SMALL_RECEIVE_BUFFER);
      ASSERT_GE(iSocket, 0);
    }
    // Live results keep coming for a while, far below the send buffer's
    // bound: only the stall can end a client that never reads.
    const RecordPtr pLive = MakeJobMeasurement(1, 1, FileTest::HEADER_TIME, 2000);
    const qint64 llFrame = qint64(FileTest::Frame(*pLive).size());
    qint64 llWritten = 0;
    QElapsedTimer clTimer;
    clTimer.start();
    while (stEvents.clErrors.empty() && clTimer.elapsed() < (bReads ? 3000 : WAIT_MS) &&
           llWritten < QOndavisNetCom::SendBufferLimit / 2)
    {
      clServer.Write_Object(*pLive);
      llWritten += llFrame;
      QTest::qWait(2);
    }
    if (bReads)
    {
      EXPECT_TRUE(stEvents.clErrors.empty()) << stEvents.clErrors.front().toStdString();
      EXPECT_FALSE(pReader->HasStatus(1));
      continue;
    }
    ASSERT_FALSE(stEvents.clErrors.empty()) << llWritten << " bytes written without a drop";
    EXPECT_TRUE(stEvents.clErrors.front().contains(QStringLiteral("took no data")))
        << stEvents.clErrors.front().toStdString();
    ExpectServed(usPort, 2);
    ::close(iSocket);
  }
}

// A new viewer does not wait for records to be written: a stalled client is
// replaced when the next one connects.
TEST(NetComFaults, StalledClientGivesWayToTheNextViewer)
{
  QOndavisNetCom clServer;
  StructServerEvents stEvents;
  stEvents.Watch(clServer);
  const quint16 usPort = OpenServer(clServer, 0);
  ASSERT_NE(usPort, 0);
  const int iSocket = ConnectNonReader(usPort, SMALL_RECEIVE_BUFFER);
  ASSERT_GE(iSocket, 0);
  // Records until the socket's buffers are full and bytes wait on our side
  // (how much the kernel takes differs between machines), then no more.
  const RecordPtr pLive = MakeJobMeasurement(1, 1, FileTest::HEADER_TIME, 4000);
  // The kernel may keep growing its buffers for a while: full means bytes
  // still wait after several pauses in a row.
  int iFullChecks = 0;
  const bool bWaiting = NetComTest::WaitFor(
      [&]()
      {
        if (clServer.Pending_Send_Bytes() == 0)
        {
          clServer.Write_Object(*pLive);
          iFullChecks = 0;
          return false;
        }
        QTest::qWait(100);
        iFullChecks = clServer.Pending_Send_Bytes() > 0 ? iFullChecks + 1 : 0;
        return iFullChecks >= 5;
      },
      60000);
  ASSERT_TRUE(bWaiting);
  ASSERT_TRUE(stEvents.clErrors.empty());
  clServer.Set_Send_Stall_Limit(300);
  // Stalled once the limit has passed with records still waiting.
  QElapsedTimer clStalled;
  clStalled.start();
  ASSERT_TRUE(NetComTest::WaitFor([&]() { return clStalled.elapsed() > 600; }, 60000));
  ExpectServed(usPort, 2);
  ASSERT_FALSE(stEvents.clErrors.empty());
  EXPECT_TRUE(stEvents.clErrors.front().contains(QStringLiteral("took no data")));
  ::close(iSocket);
}

// A second viewer knocks again and again, as a viewer retries, while the
// first one holds the slot: a first one that takes nothing gives way within
// the stall limit whether the server has much to send or nothing at all,
// however large the buffers on the way; one that reads keeps the slot.
TEST(NetComFaults, SilentClientGivesWayToAKnockingViewerWhateverTheTraffic)
{
  struct Case
  {
    const char *pszName;
    bool bReads;
    bool bLive; // live records keep coming
  } const aCases[] = {
      {"never reads, nothing to send", false, false},
      {"never reads, live records", false, true},
      {"reads, nothing to send", true, false},
      {"reads, live records", true, true},
  };
  for (const Case &stCase : aCases)
  {
    SCOPED_TRACE(stCase.pszName);
    QOndavisNetCom clServer;
    StructServerEvents stEvents;
    stEvents.Watch(clServer);
    // Long enough for a reader's keep-alive answer to show its window
    // after the reading test.
    constexpr qint64 StallLimitMs = 5000;
    clServer.Set_Send_Stall_Limit(StallLimitMs);
    const quint16 usPort = OpenServer(clServer);
    ASSERT_NE(usPort, 0);
    clServer.Write_Object(*MakeRecordCfg(1));

    int iSocket = -1;
    std::unique_ptr<CLinkClient> pFirst;
    if (stCase.bReads)
    {
      pFirst = std::make_unique<CLinkClient>();
      ASSERT_EQ(pFirst->Open(usPort), QString());
      ASSERT_TRUE(pFirst->WaitBlock());
    }
    else
    {
      iSocket = ConnectNonReader(usPort);
      ASSERT_GE(iSocket, 0);
    }

    const RecordPtr pLive = MakeJobMeasurement(1, 1, FileTest::HEADER_TIME, 2000);
    std::unique_ptr<CLinkClient> pSecond;
    int iKnocks = 0;
    int iRefused = 0;
    bool bServed = false;
    QElapsedTimer clTimer;
    clTimer.start();
    // A reader is watched for several stall limits. A silent client either
    // cannot take the reading test or holds it unread: gone after the limit
    // (a busy machine gets more).
    const qint64 llWatchMs = stCase.bReads ? 4 * StallLimitMs : StallLimitMs + 2 * WAIT_MS;
    while (!bServed && clTimer.elapsed() < llWatchMs)
    {
      if (!pSecond || pSecond->HasStatus(1) || !pSecond->m_clErrors.empty())
      {
        if (pSecond)
          ++iRefused;
        pSecond = std::make_unique<CLinkClient>();
        ASSERT_EQ(pSecond->Open(usPort), QString());
        ++iKnocks;
      }
      if (stCase.bLive)
        clServer.Write_Object(*pLive);
      QTest::qWait(20);
      bServed = !pSecond->m_clRecords.empty();
    }
    if (stCase.bReads)
    {
      EXPECT_FALSE(bServed) << "the reading client keeps the slot";
      EXPECT_GT(iRefused, 0);
      EXPECT_TRUE(stEvents.clErrors.empty()) << stEvents.clErrors.front().toStdString();
      EXPECT_FALSE(pFirst->HasStatus(1));
    }
    else
    {
      EXPECT_TRUE(bServed) << iKnocks << " knocks over " << clTimer.elapsed() << " ms, none served";
      ASSERT_FALSE(stEvents.clErrors.empty());
      EXPECT_TRUE(stEvents.clErrors.front().contains(
          QRegularExpression(QStringLiteral("^Error: the peer (took no data|held the reading test unread)"))))
          << stEvents.clErrors.front().toStdString();
      std::printf("[ figure ] %s: next viewer served after %lld ms\n", stCase.pszName, clTimer.elapsed());
      ::close(iSocket);
    }
  }
}

TEST(NetComFaults, PeerThatNeverReadsIsDroppedAndTheServerKeepsServing)
{
  QOndavisNetCom clServer;
  StructServerEvents stEvents;
  stEvents.Watch(clServer);
  const quint16 usPort = OpenServer(clServer, 0);
  ASSERT_NE(usPort, 0);

  // A plain socket that this test never reads from.
  const int iSocket = ConnectNonReader(usPort, SMALL_RECEIVE_BUFFER);
  ASSERT_GE(iSocket, 0);

  // Live measurements keep coming; the unread bytes must not pile up forever.
  const RecordPtr pLive = MakeJobMeasurement(1, 1, FileTest::HEADER_TIME);
  const qint64 llLimit = 4 * QOndavisNetCom::SendBufferLimit;
  qint64 llWritten = 0;
  const qint64 llFrame = qint64(FileTest::Frame(*pLive).size());
  while (stEvents.clErrors.empty() && llWritten < llLimit)
  {
    for (int i = 0; i < 64; ++i)
      clServer.Write_Object(*pLive);
    llWritten += 64 * llFrame;
    QTest::qWait(1);
  }
  ::close(iSocket);
  ASSERT_FALSE(stEvents.clErrors.empty()) << llWritten << " bytes written without a drop";
  EXPECT_TRUE(stEvents.clErrors.front().contains(QStringLiteral("does not read")))
      << stEvents.clErrors.front().toStdString();
  ExpectServed(usPort, 2);
}

TEST(NetComFaults, PeerSendingMoreThanTheOwnerReadsIsDropped)
{
  // An owner that never reads: the received bytes must not pile up forever.
  QOndavisNetCom clServer;
  std::vector<QString> clErrors;
  QObject::connect(&clServer, &CVirtualMonitorFileFormat::Signal_Error_Occured, &clServer,
                   [&](bool, const QString &clstrError) { clErrors.push_back(clstrError); });
  const quint16 usPort = OpenServer(clServer);
  ASSERT_NE(usPort, 0);
  QTcpSocket clPeer;
  bool bDropped = false;
  QObject::connect(&clPeer, &QAbstractSocket::disconnected, [&]() { bDropped = true; });
  clPeer.connectToHost(QStringLiteral("127.0.0.1"), usPort);
  ASSERT_TRUE(WaitFor([&]() { return clPeer.bytesAvailable() > 0; }));

  const QByteArray clFrames = Concat(FileTest::Frames(FiveRecords()));
  qint64 llSent = 0;
  ASSERT_TRUE(WaitFor(
      [&]()
      {
        if (clPeer.bytesToWrite() < 4 * 1024 * 1024 && llSent < 4 * QOndavisNetCom::ReceiveBufferLimit)
          for (int i = 0; i < 64; ++i)
            llSent += clPeer.write(clFrames);
        return bDropped;
      }));
  ASSERT_FALSE(clErrors.empty());
  EXPECT_TRUE(clErrors.front().contains(QStringLiteral("are not read"))) << clErrors.front().toStdString();
  ExpectServed(usPort, 1);
}

// ---- two processes ----------------------------------------------------------------

namespace
{
const char *const pszChildPort = "ONDAVIS_NETCOM_CHILD_PORT";
constexpr size_t CHILD_LIVE = 4;

// One line per record: block markers with their fields, others by frame.
QString FrameLine(const StructMonitorFileFormat &stRecord)
{
  if (stRecord.eKind == MonitorFileFormat_Block)
    return QString::asprintf("NETCOM_FRAME block start=%u type=%u sets=%u", unsigned(stRecord.stBlock.ucStart),
                             unsigned(stRecord.stBlock.ucBlockType), unsigned(stRecord.stBlock.usSets));
  const Bytes clFrame = FileTest::Frame(stRecord);
  return QString::asprintf("NETCOM_FRAME %u %zu %08x", unsigned(stRecord.eKind), clFrame.size(),
                           unsigned(Record_Crc32(clFrame.data(), uint32_t(clFrame.size()))));
}

void PrintFrame(const StructMonitorFileFormat &stRecord)
{
  std::printf("%s\n", qPrintable(FrameLine(stRecord)));
  std::fflush(stdout);
}
} // namespace

// Runs only as the viewer process started by the next test.
TEST(NetComChild, ViewerReadsTheStream)
{
  const quint16 usPort = quint16(qEnvironmentVariableIntValue(pszChildPort));
  if (usPort == 0)
    GTEST_SKIP() << "runs as a child process of TwoProcessesExchangeTheRecordStream";
  CLinkClient clClient;
  ASSERT_EQ(clClient.Open(usPort), QString());
  ASSERT_TRUE(clClient.WaitBlock());
  // Tell the recorder the block arrived, then take the live records.
  ASSERT_EQ(clClient.m_clLink.Write_To_Peer(*FileTest::MakeCmd(1)), MONITOR_STREAM_OK);
  const size_t nBlock = size_t(clClient.ClosingMarker()) + 1;
  ASSERT_TRUE(clClient.WaitRecords(nBlock + CHILD_LIVE));
  for (const RecordPtr &p : clClient.m_clRecords)
    PrintFrame(*p);
  ASSERT_EQ(clClient.m_clLink.Write_To_Peer(*FileTest::MakeCmd(2)), MONITOR_STREAM_OK);
  ASSERT_TRUE(WaitFor([&]() { return clClient.HasStatus(1); }));
}

TEST(NetComFaults, TwoProcessesExchangeTheRecordStream)
{
  QOndavisNetCom clServer;
  StructServerEvents stEvents;
  stEvents.Watch(clServer);
  const quint16 usPort = OpenServer(clServer);
  ASSERT_NE(usPort, 0);
  std::vector<RecordPtr> clRetained;
  clRetained.push_back(FileTest::MakeHeaderRecord());
  clRetained.push_back(MakeRecordCfg(1));
  clRetained.push_back(MakeSdrInfo(3, 0x80));
  clRetained.push_back(MakeJob(4, 1));
  clRetained.push_back(MakeJobMeasurement(4, 1, FileTest::HEADER_TIME));
  for (size_t i = 1; i < clRetained.size(); ++i)
    clServer.Write_Object(*clRetained[i]);

  QProcess clChild;
  QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
  clEnv.insert(QString::fromLatin1(pszChildPort), QString::number(usPort));
  clChild.setProcessEnvironment(clEnv);
  clChild.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=NetComChild.ViewerReadsTheStream")});
  ASSERT_TRUE(clChild.waitForStarted(WAIT_MS));

  ASSERT_TRUE(WaitFor([&]() { return stEvents.clReceived.size() >= 1; }));
  std::vector<RecordPtr> clLive;
  for (size_t i = 0; i < CHILD_LIVE; ++i)
    clLive.push_back(MakeJobMeasurement(4, 1, FileTest::HEADER_TIME + 1000 * int64_t(i + 1)));
  for (const RecordPtr &p : clLive)
    clServer.Write_Object(*p);
  ASSERT_TRUE(WaitFor([&]() { return stEvents.clReceived.size() >= 2; }));
  EXPECT_TRUE(SameFrame(*stEvents.clReceived[0], *FileTest::MakeCmd(1)));
  EXPECT_TRUE(SameFrame(*stEvents.clReceived[1], *FileTest::MakeCmd(2)));
  clServer.Close_Write();
  ASSERT_TRUE(WaitFor([&]() { return clChild.state() == QProcess::NotRunning; }));
  const QByteArray clOutput = clChild.readAllStandardOutput();
  ASSERT_EQ(clChild.exitCode(), 0) << clOutput.toStdString() << clChild.readAllStandardError().toStdString();
  ASSERT_TRUE(clOutput.contains("[  PASSED  ] 1 test")) << clOutput.toStdString();

  // Opening marker, retained records, closing marker with the count, live records.
  QStringList clExpected;
  clExpected << QStringLiteral("NETCOM_FRAME block start=1 type=1 sets=0");
  for (const RecordPtr &p : clRetained)
    clExpected << FrameLine(*p);
  clExpected << QStringLiteral("NETCOM_FRAME block start=0 type=1 sets=%1").arg(clRetained.size());
  for (const RecordPtr &p : clLive)
    clExpected << FrameLine(*p);
  QStringList clGot;
  for (const QByteArray &clLine : clOutput.split('\n'))
    if (clLine.startsWith("NETCOM_FRAME "))
      clGot << QString::fromLatin1(clLine);
  EXPECT_EQ(clGot, clExpected) << clOutput.toStdString();
}
} // namespace test_netcom_faults_cpp
