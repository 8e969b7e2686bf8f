// The TCP link between recorder (server) and viewer (client): the retained
// state as one block, live records, one client at a time, holding, sweeps and
// the retention rules, seen from a real client over 127.0.0.1.
#include "NetComTestSupport.h"

#include <QThread>
#include <atomic>

// This file's own names: test programs compile several test files as one unit.
namespace test_netcom_cpp
{

using namespace NetComTest;
using FileTest::RecordPtr;

namespace
{
// What a new client receives after the writes: the retained state.
std::vector<const StructMonitorFileFormat *> ConnectAndReadBlock(quint16 usPort, CLinkClient &clClient)
{
  EXPECT_EQ(clClient.Open(usPort), QString());
  EXPECT_TRUE(clClient.WaitBlock());
  return BlockContent(clClient);
}

void ExpectBlock(const std::vector<const StructMonitorFileFormat *> &clBlock,
                 const std::vector<const StructMonitorFileFormat *> &clExpected)
{
  ASSERT_EQ(clBlock.size(), clExpected.size());
  for (size_t i = 0; i < clBlock.size(); ++i)
    EXPECT_TRUE(SameFrame(*clBlock[i], *clExpected[i])) << "record " << i << " kind " << int(clBlock[i]->eKind);
}
} // namespace

class NetComFlags : public ::testing::TestWithParam<uint32_t>
{
};

// Plain frames and zstd block frames carry the same stream.
INSTANTIATE_TEST_SUITE_P(ServerFlags, NetComFlags, ::testing::Values(0u, SERVER_FLAGS));

TEST_P(NetComFlags, ClientReceivesRetainedStateAsOneBlockThenLiveRecords)
{
  QOndavisNetCom clServer;
  const quint16 usPort = OpenServer(clServer, GetParam());
  ASSERT_NE(usPort, 0);
  EXPECT_EQ(clServer.Get_Write_Device_Name(), QStringLiteral("TCPSERVER::%1").arg(usPort));

  const RecordPtr pHeader = FileTest::MakeHeaderRecord();
  const RecordPtr pCfg1 = MakeRecordCfg(1), pCfg2 = MakeRecordCfg(2);
  const RecordPtr pSdr = MakeSdrInfo(3, 0x80);
  const RecordPtr pJob = MakeJob(4, 1);
  const RecordPtr pEvent = FileTest::MakeEvent(false, FileTest::HEADER_TIME, FileTest::HEADER_TIME + 10);
  for (const RecordPtr *p : {&pCfg1, &pCfg2, &pSdr, &pJob})
    EXPECT_EQ(clServer.Write_Object(**p), MONITOR_STREAM_OK); // retained and staged without a client
  // Flushed at once, which fails without a client: "no new data yet".
  EXPECT_EQ(clServer.Write_Object(*pEvent), MONITOR_STREAM_NO_DATA);
  EXPECT_EQ(clServer.Get_Retained_Count(), 5);

  CLinkClient clClient;
  const auto clBlock = ConnectAndReadBlock(usPort, clClient);
  // Events are not retained; the header comes first, kinds as first written.
  ExpectBlock(clBlock, {pHeader.get(), pCfg1.get(), pCfg2.get(), pSdr.get(), pJob.get()});
  EXPECT_TRUE(clClient.HasStatus(0));
  EXPECT_EQ(clClient.m_clLink.Get_Read_Device_Name(), ClientAddress(usPort));
  EXPECT_NE(clClient.m_clLink.Get_Read_Status() & 3u, 0u);

  // Live records follow as they are written.
  std::vector<RecordPtr> clLive;
  for (int i = 0; i < 3; ++i)
    clLive.push_back(MakeJobMeasurement(4, 1, FileTest::HEADER_TIME + 1000 * i));
  clLive.push_back(FileTest::MakeEvent(true, FileTest::HEADER_TIME, FileTest::HEADER_TIME + 5));
  for (const RecordPtr &p : clLive)
    EXPECT_EQ(clServer.Write_Object(*p), MONITOR_STREAM_OK);
  const size_t nBlock = clClient.m_clRecords.size();
  ASSERT_TRUE(clClient.WaitRecords(nBlock + clLive.size()));
  ASSERT_EQ(clClient.m_clRecords.size(), nBlock + clLive.size());
  for (size_t i = 0; i < clLive.size(); ++i)
    EXPECT_TRUE(SameFrame(*clClient.m_clRecords[nBlock + i], *clLive[i])) << i;

  // The client's records reach the server.
  const RecordPtr pCmd = FileTest::MakeCmd(99);
  EXPECT_EQ(clClient.m_clLink.Write_To_Peer(*pCmd), MONITOR_STREAM_OK);
  RecordPtr pGot = RecordTest::NewRecord();
  ASSERT_TRUE(WaitFor([&]() { return clServer.Read_From_Peer(*pGot) == MONITOR_STREAM_OK; }));
  EXPECT_TRUE(SameFrame(*pGot, *pCmd));
  // The wait switch decides between "nothing yet" and "end".
  EXPECT_EQ(clServer.Read_From_Peer(*pGot),
            (GetParam() & CARDEVO_FLAG_WAIT) ? MONITOR_STREAM_NO_DATA : MONITOR_STREAM_END);

  // Closing the server: the client sees the disconnection and a closed link.
  EXPECT_EQ(clServer.Close_Write(), MONITOR_STREAM_OK);
  EXPECT_EQ(clServer.Get_Write_Device_Name(), QString());
  EXPECT_EQ(clServer.Get_Retained_Count(), 0);
  ASSERT_TRUE(WaitFor([&]() { return clClient.HasStatus(1); }));
  QString clstrError;
  EXPECT_EQ(clClient.m_clLink.Read_Next(*pGot, &clstrError), MONITOR_STREAM_NOT_OPEN);
  EXPECT_EQ(clstrError, QStringLiteral("Can not read data: File not open"));
}

TEST(NetCom, SecondClientIsClosedAtOnceAndTheFirstNoticesNothing)
{
  QOndavisNetCom clServer;
  const quint16 usPort = OpenServer(clServer);
  ASSERT_NE(usPort, 0);
  CLinkClient clFirst;
  ASSERT_EQ(clFirst.Open(usPort), QString());
  ASSERT_TRUE(clFirst.WaitBlock());

  QTcpSocket clSecond;
  bool bSecondGone = false;
  QObject::connect(&clSecond, &QAbstractSocket::disconnected, [&]() { bSecondGone = true; });
  clSecond.connectToHost(QStringLiteral("127.0.0.1"), usPort);
  ASSERT_TRUE(WaitFor([&]() { return bSecondGone; }));
  EXPECT_EQ(clSecond.bytesAvailable(), 0); // not even the block

  // A second one of our own kind is turned away the same way.
  CLinkClient clThird;
  ASSERT_EQ(clThird.Open(usPort), QString());
  ASSERT_TRUE(WaitFor([&]() { return clThird.HasStatus(1); }));
  EXPECT_TRUE(clThird.m_clRecords.empty());

  const size_t nBefore = clFirst.m_clRecords.size();
  const RecordPtr pLive = MakeJobMeasurement(4, 1, FileTest::HEADER_TIME);
  EXPECT_EQ(clServer.Write_Object(*pLive), MONITOR_STREAM_OK);
  ASSERT_TRUE(clFirst.WaitRecords(nBefore + 1));
  EXPECT_TRUE(SameFrame(*clFirst.m_clRecords.back(), *pLive));
  EXPECT_FALSE(clFirst.HasStatus(1));
  EXPECT_TRUE(clFirst.m_clErrors.empty());
}

TEST(NetCom, ServerGoesOnServingAfterItsClientLeft)
{
  QOndavisNetCom clServer;
  const quint16 usPort = OpenServer(clServer);
  ASSERT_NE(usPort, 0);
  const RecordPtr pCfg = MakeRecordCfg(1);
  clServer.Write_Object(*pCfg);
  std::vector<uint> clServerStatus;
  QObject::connect(&clServer, &CVirtualMonitorFileFormat::Signal_Status,
                   [&](bool bWrite, uint ulStatus) { clServerStatus.push_back(bWrite ? ulStatus : 99); });
  {
    CLinkClient clFirst;
    ConnectAndReadBlock(usPort, clFirst);
    clFirst.m_clLink.Close_Read();
  }
  // Everything was written (2), then the client went (1).
  ASSERT_TRUE(WaitFor([&]() { return std::count(clServerStatus.begin(), clServerStatus.end(), 1u) == 1; }));
  EXPECT_EQ(std::count(clServerStatus.begin(), clServerStatus.end(), 99u), 0);
  EXPECT_EQ(clServer.Get_Write_Device_Name(), QStringLiteral("TCPSERVER::%1").arg(usPort)); // still listening
  CLinkClient clNext;
  const auto clBlock = ConnectAndReadBlock(usPort, clNext);
  const RecordPtr pHeader = FileTest::MakeHeaderRecord();
  ExpectBlock(clBlock, {pHeader.get(), pCfg.get()});
}

// A viewer that closes its link and opens the next one at once (the end of
// a state poll followed by a kept connection): the server has not yet seen
// the first one go when the second knocks, and must serve it, not turn it
// away as a second client.
TEST(NetCom, ClientThatReconnectsAtOnceIsServed)
{
  QOndavisNetCom clServer;
  const quint16 usPort = OpenServer(clServer);
  ASSERT_NE(usPort, 0);
  auto pClient = std::make_unique<CLinkClient>();
  ConnectAndReadBlock(usPort, *pClient);
  for (int i = 0; i < 10; ++i)
  {
    pClient->m_clLink.Close_Read(); // no event loop runs before the next open
    auto pNext = std::make_unique<CLinkClient>();
    ASSERT_EQ(pNext->Open(usPort), QString());
    ASSERT_TRUE(pNext->WaitBlock()) << "round " << i;
    EXPECT_FALSE(pNext->HasStatus(1)) << "round " << i;
    pClient = std::move(pNext);
  }
}

// A viewer that uploads and closes at once (the recorder's answer came
// early): nothing it wrote is lost, and the server still reads it all after
// the client has gone.
TEST(NetCom, WhatAClientWritesJustBeforeClosingReachesTheServer)
{
  QOndavisNetCom clServer;
  const quint16 usPort = OpenServer(clServer);
  ASSERT_NE(usPort, 0);
  bool bGone = false;
  QObject::connect(&clServer, &CVirtualMonitorFileFormat::Signal_Status,
                   [&](bool bWrite, uint ulStatus) { bGone = bGone || (bWrite && ulStatus == 1); });
  CLinkClient clClient;
  ConnectAndReadBlock(usPort, clClient);

  constexpr int COUNT = 60;
  for (int i = 0; i < COUNT; ++i)
  {
    const RecordPtr p = MakeJobMeasurement(1, 1, FileTest::HEADER_TIME + i, 1 + uint32_t(i) * 40);
    ASSERT_EQ(clClient.m_clLink.Write_To_Peer(*p), MONITOR_STREAM_OK);
  }
  clClient.m_clLink.Close_Read(); // no event loop ran since the writes

  // Read only once the server saw the client go.
  ASSERT_TRUE(WaitFor([&]() { return bGone; }));
  std::vector<RecordPtr> clGot;
  ASSERT_TRUE(WaitFor(
      [&]()
      {
        RecordPtr pGot = RecordTest::NewRecord();
        while (clServer.Read_From_Peer(*pGot) == MONITOR_STREAM_OK)
        {
          clGot.push_back(std::move(pGot));
          pGot = RecordTest::NewRecord();
        }
        return clGot.size() >= size_t(COUNT);
      }))
      << clGot.size() << " of " << COUNT;
  for (int i = 0; i < COUNT; ++i)
    EXPECT_EQ(clGot[size_t(i)]->stMeasurement.tMeasureTime, FileTest::HEADER_TIME + i);

  // The next client starts clean and is served as usual.
  CLinkClient clNext;
  EXPECT_FALSE(ConnectAndReadBlock(usPort, clNext).empty());
  RecordPtr pAfter = RecordTest::NewRecord();
  EXPECT_NE(clServer.Read_From_Peer(*pAfter), MONITOR_STREAM_OK);
}

TEST(NetCom, WritesFromAnotherThreadArriveInOrder)
{
  QOndavisNetCom clServer;
  const quint16 usPort = OpenServer(clServer);
  ASSERT_NE(usPort, 0);
  CLinkClient clClient;
  ConnectAndReadBlock(usPort, clClient);
  const size_t nBlock = clClient.m_clRecords.size();

  // The recorder's scheduler thread writes while the link's thread sends.
  constexpr int COUNT = 200;
  std::atomic<int> iFailed{0};
  std::unique_ptr<QThread> pWriter(QThread::create(
      [&]()
      {
        for (int i = 0; i < COUNT; ++i)
        {
          const RecordPtr p = MakeJobMeasurement(uint32_t(i % 5), 1, FileTest::HEADER_TIME + i, 1 + uint32_t(i) * 20);
          if (clServer.Write_Object(*p) != MONITOR_STREAM_OK)
            ++iFailed;
          if (i % 50 == 0)
            clServer.Set_Write_Control(QOndavisNetCom::ControlClearConfig, 0);
        }
      }));
  pWriter->start();
  ASSERT_TRUE(WaitFor([&]() { return pWriter->isFinished(); }));
  pWriter->wait(); // the thread object may still be winding down
  EXPECT_EQ(iFailed, 0);
  ASSERT_TRUE(clClient.WaitRecords(nBlock + COUNT));
  for (int i = 0; i < COUNT; ++i)
  {
    const StructMonitorMeasurement &st = clClient.m_clRecords[nBlock + size_t(i)]->stMeasurement;
    ASSERT_EQ(st.tMeasureTime, FileTest::HEADER_TIME + i);
    EXPECT_EQ(st.stSpectrum.ulValueCount, 1 + uint32_t(i) * 20);
  }
}

TEST(NetCom, HoldSendsNothingUntilTheReleaseSendsOneBlock)
{
  QOndavisNetCom clServer;
  const quint16 usPort = OpenServer(clServer);
  ASSERT_NE(usPort, 0);
  CLinkClient clClient;
  ConnectAndReadBlock(usPort, clClient);
  clClient.m_clRecords.clear();

  EXPECT_EQ(clServer.Set_Write_Control(QOndavisNetCom::ControlClearRetained, 0), QString());
  EXPECT_EQ(clServer.Set_Write_Control(QOndavisNetCom::ControlHold, 1), QString());
  const RecordPtr pHeader = FileTest::MakeHeaderRecord(FileTest::HEADER_TIME + 5);
  const RecordPtr pCfg = MakeRecordCfg(8);
  const RecordPtr pEvent = FileTest::MakeEvent(false, FileTest::HEADER_TIME, FileTest::HEADER_TIME + 1);
  for (const RecordPtr *p : {&pCfg, &pHeader, &pEvent})
    EXPECT_EQ(clServer.Write_Object(**p), MONITOR_STREAM_OK);

  // Anything sent during the hold would reach the client ahead of the block
  // the release sends: BlockContent checks that the block opens the stream.
  EXPECT_EQ(clServer.Set_Write_Control(QOndavisNetCom::ControlHold, 0), QString());
  ASSERT_TRUE(clClient.WaitBlock());
  ExpectBlock(BlockContent(clClient), {pHeader.get(), pCfg.get()}); // the event written during the hold is lost
  // Nor does it follow the block: the next live record comes right after it.
  const RecordPtr pLater = FileTest::MakeEvent(true, FileTest::HEADER_TIME, FileTest::HEADER_TIME + 2);
  EXPECT_EQ(clServer.Write_Object(*pLater), MONITOR_STREAM_OK);
  const size_t nAfterBlock = size_t(clClient.ClosingMarker()) + 1;
  ASSERT_TRUE(clClient.WaitRecords(nAfterBlock + 1));
  EXPECT_EQ(clClient.m_clRecords.size(), nAfterBlock + 1);
  EXPECT_TRUE(SameFrame(*clClient.m_clRecords[nAfterBlock], *pLater));
}

TEST(NetCom, SweepDropsReceiversNotWrittenAgainAndSendsOnlyOnChange)
{
  QOndavisNetCom clServer;
  const quint16 usPort = OpenServer(clServer);
  ASSERT_NE(usPort, 0);
  const RecordPtr pA = MakeSdrInfo(0xA, 0x80), pB = MakeSdrInfo(0xB, 0x80), pC = MakeSdrInfo(0xC, 0x80);
  const RecordPtr pListed = MakeSdrInfo(0xD, 0x80 | 0x40); // named by a job: never swept
  for (const RecordPtr *p : {&pA, &pB, &pC, &pListed})
    clServer.Write_Object(**p);
  CLinkClient clClient;
  ConnectAndReadBlock(usPort, clClient);
  clClient.m_clRecords.clear();

  // A and B written again unchanged, C not: C goes, one block is sent.
  EXPECT_EQ(clServer.Set_Write_Control(QOndavisNetCom::ControlSweep, 1), QString());
  clServer.Write_Object(*pA);
  clServer.Write_Object(*pB);
  // Nothing is sent during the sweep: it would come ahead of the block the
  // sweep's end sends, which BlockContent checks opens the stream.
  EXPECT_EQ(clServer.Set_Write_Control(QOndavisNetCom::ControlSweep, 0), QString());
  ASSERT_TRUE(clClient.WaitBlock());
  const RecordPtr pHeader = FileTest::MakeHeaderRecord();
  ExpectBlock(BlockContent(clClient), {pHeader.get(), pA.get(), pB.get(), pListed.get()});
  clClient.m_clRecords.clear();

  // The same receivers with the same content: nothing is sent. A block sent
  // here would be the first one read below, ahead of the changed one.
  clServer.Set_Write_Control(QOndavisNetCom::ControlSweep, 1);
  clServer.Write_Object(*pA);
  clServer.Write_Object(*pB);
  clServer.Set_Write_Control(QOndavisNetCom::ControlSweep, 0);

  // A changed presence bit or a new job counts as a change.
  clServer.Set_Write_Control(QOndavisNetCom::ControlSweep, 1);
  const RecordPtr pA2 = MakeSdrInfo(0xA, 0x80 | 0x04);
  clServer.Write_Object(*pA2);
  clServer.Write_Object(*pB);
  clServer.Set_Write_Control(QOndavisNetCom::ControlSweep, 0);
  ASSERT_TRUE(clClient.WaitBlock());
  ExpectBlock(BlockContent(clClient), {pHeader.get(), pA2.get(), pB.get(), pListed.get()});
}

// ---- retention rules: what a client connecting afterwards receives ----------

struct StructRetainCase
{
  const char *pszName;
  std::function<void(QOndavisNetCom &, std::vector<RecordPtr> &)> fnWrite; // fills the expected block
};

class NetComRetain : public ::testing::TestWithParam<StructRetainCase>
{
};

TEST_P(NetComRetain, NewClientReceivesTheRetainedState)
{
  QOndavisNetCom clServer;
  const quint16 usPort = OpenServer(clServer);
  ASSERT_NE(usPort, 0);
  std::vector<RecordPtr> clExpected;
  clExpected.push_back(FileTest::MakeHeaderRecord());
  GetParam().fnWrite(clServer, clExpected);
  CLinkClient clClient;
  const auto clBlock = ConnectAndReadBlock(usPort, clClient);
  std::vector<const StructMonitorFileFormat *> clWanted;
  for (const RecordPtr &p : clExpected)
    clWanted.push_back(p.get());
  ExpectBlock(clBlock, clWanted);
}

static RecordPtr Keep(QOndavisNetCom &clServer, RecordPtr pRecord)
{
  // Without a client, records flushed by their own time report "no new data yet".
  EXPECT_LE(clServer.Write_Object(*pRecord), MONITOR_STREAM_NO_DATA);
  return pRecord;
}

INSTANTIATE_TEST_SUITE_P(Rules, NetComRetain,
                         ::testing::Values(
                             StructRetainCase{"ReceiverWrittenTwiceKeepsTheLatest",
                                              [](QOndavisNetCom &s, std::vector<RecordPtr> &e)
                                              {
                                                Keep(s, MakeSdrInfo(3, 0x80));
                                                e.push_back(Keep(s, MakeSdrInfo(3, 0xC0)));
                                              }},
                             StructRetainCase{"LatestMeasurementPerJobAndAssignmentDropsIt",
                                              [](QOndavisNetCom &s, std::vector<RecordPtr> &e)
                                              {
                                                e.push_back(Keep(s, MakeJob(7, 1)));
                                                e.push_back(Keep(s, MakeJob(8, 1)));
                                                Keep(s, MakeJobMeasurement(7, 1, FileTest::HEADER_TIME));
                                                Keep(s, MakeJobMeasurement(7, 1, FileTest::HEADER_TIME + 1));
                                                e.push_back(
                                                    Keep(s, MakeJobMeasurement(8, 1, FileTest::HEADER_TIME + 2)));
                                                Keep(s, MakeJob(7, 1)); // drops job 7's measurement
                                              }},
                             StructRetainCase{"KindsStayGroupedInTheOrderFirstWritten",
                                              [](QOndavisNetCom &s, std::vector<RecordPtr> &e)
                                              {
                                                RecordPtr pCfg1 = Keep(s, MakeRecordCfg(1));
                                                RecordPtr pSdr = Keep(s, MakeSdrInfo(3, 0x80));
                                                RecordPtr pFile = Keep(s, MakeFile(MonitorFileType_StatusText, 0, 100));
                                                RecordPtr pCfg2 = Keep(s, MakeRecordCfg(2));
                                                RecordPtr pJob = Keep(s, MakeJob(5, 1)); // before the files
                                                RecordPtr pHeader =
                                                    Keep(s, FileTest::MakeHeaderRecord(FileTest::HEADER_TIME + 9));
                                                e.clear();
                                                for (RecordPtr *p : {&pHeader, &pCfg1, &pCfg2, &pSdr, &pJob, &pFile})
                                                  e.push_back(std::move(*p));
                                              }},
                             StructRetainCase{"StopConfigurationRemovesItsJobsAndIsNotKept",
                                              [](QOndavisNetCom &s, std::vector<RecordPtr> &e)
                                              {
                                                Keep(s, MakeRecordCfg(3));
                                                e.push_back(Keep(s, MakeRecordCfg(4)));
                                                Keep(s, MakeJob(30, 3));
                                                Keep(s, MakeJob(31, 3));
                                                e.push_back(Keep(s, MakeJob(40, 4)));
                                                Keep(s, MakeJobEvent(300, 30));
                                                Keep(s, MakeJobEvent(310, 31));
                                                e.push_back(Keep(s, MakeJobEvent(400, 40)));
                                                Keep(s, MakeJobMeasurement(31, 3, FileTest::HEADER_TIME));
                                                e.push_back(Keep(s, MakeJobMeasurement(40, 4, FileTest::HEADER_TIME)));
                                                Keep(s, MakeStopCfg(99, 3));
                                              }},
                             StructRetainCase{"FileSegmentsOfTheLatestFileOnly",
                                              [](QOndavisNetCom &s, std::vector<RecordPtr> &e)
                                              {
                                                for (uint16_t i = 0; i < 3; ++i)
                                                  Keep(s, MakeFile(MonitorFileType_LocationSettings, i, 500));
                                                Keep(s, MakeFile(MonitorFileType_StatusText, 0, 10));
                                                // An empty first segment drops the status file and is not sent.
                                                EXPECT_EQ(s.Write_Object(*MakeFile(MonitorFileType_StatusText, 0, 0)),
                                                          MONITOR_STREAM_OK);
                                                for (uint16_t i = 0; i < 3; ++i)
                                                  e.push_back(Keep(s, MakeFile(MonitorFileType_LocationSettings, i,
                                                                               uint16_t(100 + i))));
                                                Keep(s, MakeFile(MonitorFileType_DeviceConfig, 0, 10)); // not retained
                                              }},
                             StructRetainCase{"DeleteRemovesByKindAndKey",
                                              [](QOndavisNetCom &s, std::vector<RecordPtr> &e)
                                              {
                                                RecordPtr pGone = Keep(s, MakeRecordCfg(1));
                                                e.push_back(Keep(s, MakeRecordCfg(2)));
                                                e.push_back(Keep(s, MakeJob(1, 2))); // same number, other kind
                                                EXPECT_EQ(s.Delete_Object(*pGone, nullptr, 1), MONITOR_STREAM_OK);
                                                EXPECT_EQ(s.Delete_Object(*e[1], nullptr, 2),
                                                          MONITOR_STREAM_BAD_DELETE);
                                                EXPECT_EQ(s.Delete_Object(*FileTest::MakeHeaderRecord(), nullptr, 1),
                                                          MONITOR_STREAM_OK);
                                              }},
                             StructRetainCase{"ClearConfigKeepsHeaderAndFiles",
                                              [](QOndavisNetCom &s, std::vector<RecordPtr> &e)
                                              {
                                                Keep(s, MakeRecordCfg(1));
                                                Keep(s, MakeSdrInfo(3, 0x80));
                                                e.push_back(Keep(s, MakeFile(MonitorFileType_LocationSettings, 0, 50)));
                                                // Done is success: the empty text.
                                                EXPECT_EQ(s.Set_Write_Control(QOndavisNetCom::ControlClearConfig, 0),
                                                          QString());
                                              }}),
                         [](const ::testing::TestParamInfo<StructRetainCase> &stInfo)
                         { return std::string(stInfo.param.pszName); });

// ---- controls, addresses and states without a peer ----------------------------

TEST(NetCom, ControlsAndAddresses)
{
  QOndavisNetCom clLink;
  const QString clstrUnsupported = QStringLiteral("Option: is not supported!");
  EXPECT_EQ(clLink.Set_Write_Control(7, 0), clstrUnsupported);
  EXPECT_EQ(clLink.Set_Read_Control(QOndavisNetCom::ControlNotify, 1), QString());
  EXPECT_EQ(clLink.Set_Read_Control(1, 1), clstrUnsupported);
  EXPECT_EQ(clLink.Set_Write_Control(QOndavisNetCom::ControlClearRetained, 0), QString());

  // Without an address there is nothing to open.
  const StructMonitorHeader stHeader = FileTest::MakeHeader();
  EXPECT_EQ(clLink.Open_Write(QString(), &stHeader, SERVER_FLAGS),
            QStringLiteral("Can not open File: File open failed!"));
  EXPECT_EQ(clLink.Open_Read(QString(), nullptr, CLIENT_FLAGS), QStringLiteral("Can not open File: File open failed!"));

  clLink.Set_Address(QStringLiteral("tcpserver::0"));
  clLink.Set_Address(QStringLiteral("UDP:127.0.0.1:5")); // ignored: the last good one stays
  EXPECT_EQ(clLink.Open_Write(QString(), &stHeader, SERVER_FLAGS),
            QStringLiteral("Port 0 is not in valid range 1 to 65535!"));
  EXPECT_EQ(clLink.Get_Write_Device_Name(), QString());
  // A client address is no server address.
  clLink.Set_Address(QStringLiteral("TCP:127.0.0.1:50394"));
  EXPECT_FALSE(clLink.Open_Write(QString(), &stHeader, SERVER_FLAGS).isEmpty());

  StructMonitorFileFormat stRecord{};
  QString clstrError;
  EXPECT_EQ(clLink.Read_Next(stRecord, &clstrError), MONITOR_STREAM_NOT_OPEN);
  EXPECT_EQ(clLink.Read_From_Peer(stRecord), MONITOR_STREAM_NOT_OPEN);
  EXPECT_EQ(clLink.Write_To_Peer(*FileTest::MakeCmd(1), &clstrError), MONITOR_STREAM_NOT_OPEN);
  EXPECT_EQ(clstrError, QStringLiteral("Can not read data: File not open"));
}

TEST(NetCom, RefusedClientReportsTheSocketErrorAndStaysClosed)
{
  const quint16 usPort = FreeTcpPort(); // nobody listens there
  ASSERT_NE(usPort, 0);
  CLinkClient clClient;
  ASSERT_EQ(clClient.Open(usPort), QString());
  ASSERT_TRUE(WaitFor([&]() { return !clClient.m_clErrors.empty(); }));
  EXPECT_FALSE(clClient.m_clErrors.front().isEmpty());
  EXPECT_EQ(clClient.m_clLink.Get_Read_Error(), clClient.m_clErrors.front());
  StructMonitorFileFormat stRecord{};
  EXPECT_EQ(clClient.m_clLink.Read_Next(stRecord), MONITOR_STREAM_NOT_OPEN);
}

TEST(NetCom, ConnectedClientWithoutCompleteFrameHasNoDataYet)
{
  QTcpServer clRaw;
  ASSERT_TRUE(clRaw.listen(QHostAddress::LocalHost, 0));
  CLinkClient clClient;
  ASSERT_EQ(clClient.Open(clRaw.serverPort()), QString());
  ASSERT_TRUE(clClient.WaitConnected());
  ASSERT_TRUE(WaitFor([&]() { return clRaw.hasPendingConnections(); }));
  std::unique_ptr<QTcpSocket> pPeer(clRaw.nextPendingConnection());

  const Bytes clFrame = FileTest::Frame(*FileTest::MakeCmd(3));
  pPeer->write(reinterpret_cast<const char *>(clFrame.data()), 7); // part of a header
  ASSERT_TRUE(pPeer->waitForBytesWritten(WAIT_MS));
  // The partial header must have reached the client, or "no data" below
  // would say nothing.
  ASSERT_TRUE(WaitFor([&]() { return clClient.m_clLink.Get_Client_Report().bReceived; }));
  StructMonitorFileFormat stRecord{};
  QString clstrError;
  EXPECT_EQ(clClient.m_clLink.Read_Next(stRecord, &clstrError), MONITOR_STREAM_NO_DATA);
  EXPECT_EQ(clstrError, QStringLiteral("Can not read data: No new data yet!"));

  // The rest arrives: the frame is complete.
  pPeer->write(reinterpret_cast<const char *>(clFrame.data()) + 7, qint64(clFrame.size()) - 7);
  ASSERT_TRUE(clClient.WaitRecords(1));
  EXPECT_EQ(FileTest::Frame(*clClient.m_clRecords[0]), clFrame);
}
} // namespace test_netcom_cpp
