// The TCP link against peers that misbehave: vanishing mid-block, garbled
// frames, garbage, a peer that never reads; and the record stream between two
// processes (this program runs itself as the viewer).
#include "NetComTestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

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

INSTANTIATE_TEST_SUITE_P(Damage, NetComGarbled,
                         ::testing::Values(StructDamage{"Payload", 40, 0x5A}, StructDamage{"Crc", 7, 0x01},
                                           StructDamage{"LengthLonger", 1, 0x10},
                                           StructDamage{"LengthShorter", 3, 0x80}, StructDamage{"FrameType", 4, 0xFF}),
                         [](const ::testing::TestParamInfo<StructDamage> &stInfo)
                         { return std::string(stInfo.param.pszName); });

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
  ASSERT_TRUE(clClient.WaitRecords(4));
  QTest::qWait(100);
  ASSERT_EQ(clClient.m_clRecords.size(), 4u);
  for (size_t i : {0, 1, 3, 4})
    EXPECT_TRUE(SameFrame(*clClient.m_clRecords[i < 2 ? i : i - 1], *clRecords[i])) << i;
  EXPECT_TRUE(clClient.m_clLink.Get_Read_Status() & CARDEVO_STATUS_DAMAGED);
  EXPECT_FALSE(clClient.HasStatus(1)); // still connected
}

// The recorder reads a damaged stream from the viewer.
TEST_P(NetComGarbled, ServerLosesThatFrameOnly)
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
  ASSERT_TRUE(WaitFor([&]() { return stEvents.clReceived.size() >= 4; }));
  QTest::qWait(100);
  ASSERT_EQ(stEvents.clReceived.size(), 4u);
  for (size_t i : {0, 1, 3, 4})
    EXPECT_TRUE(SameFrame(*stEvents.clReceived[i < 2 ? i : i - 1], *clRecords[i])) << i;
  EXPECT_FALSE(stEvents.ClientGone());
}

TEST(NetComFaults, GarbageBetweenFramesCostsNoFrame)
{
  QOndavisNetCom clServer;
  StructServerEvents stEvents;
  stEvents.Watch(clServer);
  const quint16 usPort = OpenServer(clServer);
  ASSERT_NE(usPort, 0);
  QTcpSocket clPeer;
  clPeer.connectToHost(QStringLiteral("127.0.0.1"), usPort);
  ASSERT_TRUE(WaitFor([&]() { return clPeer.bytesAvailable() > 0; }));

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
    clPeer.write(clData.constData() + lAt, lPiece);
    lAt += lPiece;
    QTest::qWait(1);
  }
  ASSERT_TRUE(WaitFor([&]() { return stEvents.clReceived.size() >= clRecords.size(); }));
  for (size_t i = 0; i < clRecords.size(); ++i)
    EXPECT_TRUE(SameFrame(*stEvents.clReceived[i], *clRecords[i])) << i;
  EXPECT_FALSE(stEvents.ClientGone());
}

TEST(NetComFaults, GarbagePeerIsDroppedAndTheServerKeepsServing)
{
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
  QByteArray clGarbage(int(2 * QOndavisNetCom::GarbageLimit), Qt::Uninitialized);
  std::mt19937 clRandom(7);
  for (char &c : clGarbage)
    c = char(clRandom());
  clPeer.write(clGarbage);
  ASSERT_TRUE(WaitFor([&]() { return bDropped && !stEvents.clErrors.empty(); }));
  EXPECT_TRUE(stEvents.clErrors.front().contains(QStringLiteral("no valid record"))) << stEvents.clErrors.front().toStdString();
  EXPECT_EQ(clServer.Get_Write_Error(), stEvents.clErrors.front());
  ExpectServed(usPort, 1);
}

TEST(NetComFaults, PeerThatNeverReadsIsDroppedAndTheServerKeepsServing)
{
  QOndavisNetCom clServer;
  StructServerEvents stEvents;
  stEvents.Watch(clServer);
  const quint16 usPort = OpenServer(clServer, 0);
  ASSERT_NE(usPort, 0);

  // A plain socket that this test never reads from.
  const int iSocket = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(iSocket, 0);
  const int iSmall = 4096;
  ::setsockopt(iSocket, SOL_SOCKET, SO_RCVBUF, &iSmall, sizeof(iSmall));
  sockaddr_in stAddress{};
  stAddress.sin_family = AF_INET;
  stAddress.sin_port = htons(usPort);
  stAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(iSocket, reinterpret_cast<const sockaddr *>(&stAddress), sizeof(stAddress)), 0);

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
