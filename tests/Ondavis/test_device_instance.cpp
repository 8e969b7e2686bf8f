// The live data source against a scripted recorder on loopback: the request
// state machine, its texts and time-outs, link loss, the job store fed over
// the link, uploads, commands and the temporary job.
#include "DevicePeerSupport.h"
#include "FileTransfer.h"

#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_device_instance_cpp
{

using namespace DeviceTest;
using State = QVirtualDeviceInstance::EnumDeviceState;

namespace
{
constexpr int IDLE = QVirtualDeviceInstance::State_Idle;
constexpr int CONNECTING = QVirtualDeviceInstance::State_connecting;
constexpr int CONNECTED = QVirtualDeviceInstance::State_connected;
constexpr int GETCFG = QVirtualDeviceInstance::State_getCfg;
constexpr int SENDRECORD = QVirtualDeviceInstance::State_sendRecordCfg;

// Waits for the state that the rows expecting a time-out run into. The timer
// keeps whole seconds only, so they stay a few seconds long.
StructDeviceTimeOuts ShortTimeOuts()
{
  StructDeviceTimeOuts st;
  st.tGetCfg = 2000;
  st.tGetCfgLong = 2000;
  return st;
}

// A configuration whose job measures 16 points, so bursts stay small.
Items PeerConfig()
{
  return {Header(),      RangeCfg(17, RANGE_START, RANGE_STOP, 16), Sdr(3),
          Job(5, 17, 3), RangeCfg(18, RANGE_START, RANGE_STOP, 16), Job(6, 18, 3)};
}

// Connects with a kept link and reads the configuration.
void ConnectPermanently(CTestInstance &clInstance, CScriptedPeer &clPeer, const Items &clState = PeerConfig())
{
  const int iConnections = clPeer.m_iConnections;
  ASSERT_TRUE(clInstance.Set_PermanentConnection(true));
  ASSERT_TRUE(clPeer.WaitConnections(iConnections + 1));
  ASSERT_TRUE(clInstance.WaitState(QVirtualDeviceInstance::State_getCfg));
  clPeer.SendState(clState);
  ASSERT_TRUE(clInstance.WaitState(QVirtualDeviceInstance::State_connected));
}
} // namespace

struct StructPeerCase
{
  const char *pszName;
  std::function<void(CTestInstance &, CScriptedPeer &)> fnScript;
  std::vector<int> clStates; // signalled states, repeats in a row counted once
  QString clstrText;         // part of Get_StatusText at the end
  bool bLoaded;
  quint16 usRequest; // request word at the end
};

TEST(DeviceInstancePeer, RequestSequences)
{
  const StructPeerCase astCases[] = {
      {"first poll reads the state, then closes",
       [](CTestInstance &i, CScriptedPeer &p)
       {
         EXPECT_EQ(i.Get_RequestFlags(), QVirtualDeviceInstance::Request_GetCfg);
         EXPECT_TRUE(i.Raw_Poll());
         ASSERT_TRUE(p.WaitConnections(1));
         ASSERT_TRUE(i.WaitState(QVirtualDeviceInstance::State_getCfg));
         p.SendState(PeerConfig());
         ASSERT_TRUE(i.WaitStates({CONNECTING, GETCFG, IDLE}));
         EXPECT_EQ(i.Get_Name(), QStringLiteral("Rooftop"));
         EXPECT_TRUE(i.Is_LocationNr(LOCATION_NR));
       },
       {CONNECTING, GETCFG, IDLE},
       QString(),
       true,
       0},
      {"a block without header",
       [](CTestInstance &i, CScriptedPeer &p)
       {
         i.Raw_Poll();
         ASSERT_TRUE(i.WaitState(QVirtualDeviceInstance::State_getCfg));
         p.SendState({RangeCfg(17), Sdr(3)});
         ASSERT_TRUE(i.WaitStates({CONNECTING, GETCFG, IDLE}));
         Items clItems{Header()};
         i.Get_CfgItems(clItems);
         EXPECT_TRUE(clItems.isEmpty());
       },
       {CONNECTING, GETCFG, IDLE},
       QStringLiteral(": Not all data sets read!"),
       false,
       0},
      {"a request word of no known bit",
       [](CTestInstance &i, CScriptedPeer &p)
       {
         i.Raw_Set_RequestFlags(0x100);
         i.Raw_Poll();
         ASSERT_TRUE(i.WaitState(QVirtualDeviceInstance::State_getCfg));
         p.SendState(PeerConfig());
         ASSERT_TRUE(i.WaitStates({CONNECTING, GETCFG, IDLE}));
       },
       {CONNECTING, GETCFG, IDLE},
       QStringLiteral(": Unsupported next request flags: 0x100!"),
       true,
       0},
      {"permanent connection stays connected",
       [](CTestInstance &i, CScriptedPeer &p) { ConnectPermanently(i, p); },
       {CONNECTING, GETCFG, CONNECTED},
       QStringLiteral("<WORK>"),
       true,
       QVirtualDeviceInstance::Request_KeepConnection},
      {"no state block in time",
       [](CTestInstance &i, CScriptedPeer &)
       {
         i.Raw_Poll();
         ASSERT_TRUE(i.WaitStates({CONNECTING, GETCFG, IDLE}));
       },
       {CONNECTING, GETCFG, IDLE},
       QStringLiteral("<ERROR>"),
       false,
       0},
      {"too many configuration items",
       [](CTestInstance &i, CScriptedPeer &p)
       {
         i.Raw_Poll();
         ASSERT_TRUE(i.WaitState(QVirtualDeviceInstance::State_getCfg));
         p.SendBlock(true);
         p.Send(Header());
         for (uint ulNr = 1; ulNr <= uint(QDeviceInstance::MaxCfgItems); ++ulNr)
           p.Send(EventCfg(ulNr));
         p.SendBlock(false);
         ASSERT_TRUE(i.WaitStates({CONNECTING, GETCFG, IDLE}));
       },
       {CONNECTING, GETCFG, IDLE},
       QStringLiteral("Too many data sets"),
       false,
       0},
      {"link loss with a kept link retries and keeps its bits",
       [](CTestInstance &i, CScriptedPeer &p)
       {
         StructDeviceTimeOuts stTimeOuts;
         stTimeOuts.tRetry = 5000; // long enough to look at the wait while it runs
         i.Set_TimeOuts(stTimeOuts);
         ConnectPermanently(i, p);
         p.Close();
         // The retry after the loss leaves it idle with its bits, for the document to poll.
         ASSERT_TRUE(i.WaitStates({CONNECTING, GETCFG, CONNECTED, IDLE}));
         ASSERT_TRUE(WaitFor([&]() { return i.Get_RequestFlags() & QVirtualDeviceInstance::Request_KeepConnection; }));
         EXPECT_TRUE(i.Is_Connected());
         // Not at once: the link is reopened when its wait has run out, and
         // is asked for through the document then.
         EXPECT_GT(i.Get_RetryDelay(), 0);
         EXPECT_FALSE(i.Raw_Poll());
         EXPECT_EQ(i.Get_State(), QVirtualDeviceInstance::State_Idle);
         p.Open(p.m_usPort);
         i.ActAsDocument();
         ASSERT_TRUE(i.WaitState(QVirtualDeviceInstance::State_getCfg));
         p.SendState(PeerConfig());
         ASSERT_TRUE(i.WaitStates({CONNECTING, GETCFG, CONNECTED, IDLE, CONNECTING, GETCFG, CONNECTED}));
       },
       {CONNECTING, GETCFG, CONNECTED, IDLE, CONNECTING, GETCFG, CONNECTED},
       QStringLiteral("<WORK>"),
       true,
       QVirtualDeviceInstance::Request_KeepConnection},
      {"no recorder listening",
       [](CTestInstance &i, CScriptedPeer &p)
       {
         p.Close();
         i.Raw_Poll();
         ASSERT_TRUE(
             WaitFor([&]() { return i.States().size() >= 2 && i.Get_State() == QVirtualDeviceInstance::State_Idle; }));
       },
       {CONNECTING, IDLE},
       QStringLiteral("<ERROR>"),
       false,
       0},
  };
  for (const StructPeerCase &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    CScriptedPeer clPeer;
    ASSERT_NE(clPeer.Open(), 0);
    CTestInstance clInstance(clPeer.Address());
    stCase.fnScript(clInstance, clPeer);
    EXPECT_EQ(clInstance.States(), stCase.clStates);
    EXPECT_TRUE(clInstance.Get_StatusText().contains(stCase.clstrText)) << qPrintable(clInstance.Get_StatusText());
    EXPECT_EQ(clInstance.Is_CfgLoaded(), stCase.bLoaded);
    EXPECT_EQ(clInstance.Get_RequestFlags(), stCase.usRequest);
  }
}

// Each state's time-out text; the entry texts of the states.
TEST(DeviceInstanceTexts, TimeOutsAndStates)
{
  struct StructCase
  {
    int iState;
    QString clstrEntry;
    QString clstrTimeOut;
  };
  const StructCase astCases[] = {
      {GETCFG, QStringLiteral("<GET>"), QStringLiteral("Time out for geting device information!")},
      {SENDRECORD, QStringLiteral("Sending new record settings..."),
       QStringLiteral("Time out for sending new record settings!")},
      {QVirtualDeviceInstance::State_sendLocalCfg, QStringLiteral("Sending new device configuration..."),
       QStringLiteral("Time out for sending new device configuration!")},
      {QVirtualDeviceInstance::State_sendAlignment, QStringLiteral("Sending new alignment configuration..."),
       QStringLiteral("Time out for sending new alignment configuration!")},
      {7, QStringLiteral("<WARNING>"), QStringLiteral("Time out for operation 7")},
  };
  for (const StructCase &stCase : astCases)
  {
    CTestInstance clInstance(QStringLiteral("TCP:127.0.0.1:1"));
    clInstance.Raw_Set_State(State(stCase.iState), false);
    EXPECT_TRUE(clInstance.Get_StatusText().contains(stCase.clstrEntry)) << qPrintable(clInstance.Get_StatusText());
    clInstance.Slot_timeout();
    const QString clstrText = clInstance.Get_StatusText();
    EXPECT_TRUE(clstrText.startsWith(QStringLiteral("<ERROR>"))) << qPrintable(clstrText);
    EXPECT_TRUE(clstrText.endsWith(QStringLiteral(": ") + stCase.clstrTimeOut)) << qPrintable(clstrText);
    EXPECT_EQ(clInstance.Get_State(), QVirtualDeviceInstance::State_Idle);
  }

  // The same state again without forcing: no signal, no entry action.
  CTestInstance clInstance(QStringLiteral("TCP:127.0.0.1:1"));
  clInstance.Raw_Set_State(QVirtualDeviceInstance::State_Idle, false);
  EXPECT_TRUE(clInstance.m_clStates.empty());
  clInstance.Raw_Set_State(QVirtualDeviceInstance::State_Idle, true);
  EXPECT_EQ(clInstance.m_clStates.size(), 1u);
  EXPECT_TRUE(clInstance.Is_IpAddress(QStringLiteral("tcp:127.0.0.1:1")));
}

// What the state machine relies on of the link: Read_Next and Signal_Status codes.
TEST(DeviceInstanceContract, LinkCodes)
{
  CScriptedPeer clPeer;
  ASSERT_NE(clPeer.Open(), 0);
  QOndavisNetCom clClient;
  std::vector<uint> clStatus;
  std::vector<QString> clErrors;
  QObject::connect(&clClient, &CVirtualMonitorFileFormat::Signal_Status, &clClient,
                   [&](bool, uint ulStatus) { clStatus.push_back(ulStatus); });
  QObject::connect(&clClient, &CVirtualMonitorFileFormat::Signal_Error_Occured, &clClient,
                   [&](bool, const QString &clstrError) { clErrors.push_back(clstrError); });
  clClient.Set_Read_Control(QOndavisNetCom::ControlNotify, 1);
  StructMonitorFileFormat stItem = DeviceItems::Blank();

  EXPECT_EQ(clClient.Read_Next(stItem), MONITOR_STREAM_NOT_OPEN) << "4: not open";
  EXPECT_EQ(clClient.Get_Read_Status() & 3u, 0u);
  clClient.Set_Address(clPeer.Address());
  ASSERT_EQ(clClient.Open_Read(QString(), nullptr, 21), QString());
  ASSERT_TRUE(WaitFor([&]() { return !clStatus.empty(); }));
  EXPECT_EQ(clStatus.front(), 0u) << "0: connected";
  EXPECT_NE(clClient.Get_Read_Status() & 3u, 0u);
  EXPECT_EQ(clClient.Read_Next(stItem), MONITOR_STREAM_NO_DATA) << "1: nothing complete yet";
  ASSERT_TRUE(clPeer.WaitConnections(1));
  clPeer.Send(Header());
  ASSERT_TRUE(WaitFor([&]() { return clClient.Read_Next(stItem) == MONITOR_STREAM_OK; })) << "0: a record";
  EXPECT_EQ(stItem.eKind, MonitorFileFormat_Header);
  EXPECT_EQ(clClient.Write_To_Peer(RangeCfg(17)), MONITOR_STREAM_OK);
  ASSERT_TRUE(WaitFor([&]() { return std::count(clStatus.begin(), clStatus.end(), 2u) > 0; }))
      << "2: everything queued was written";
  clPeer.Close();
  ASSERT_TRUE(WaitFor([&]() { return std::count(clStatus.begin(), clStatus.end(), 1u) > 0; })) << "1: closed";
  EXPECT_TRUE(clErrors.empty()) << "the peer closing is no error";
  EXPECT_EQ(clClient.Read_Next(stItem), MONITOR_STREAM_NOT_OPEN) << "4 once the peer has gone";
  clClient.Close_Read();
  EXPECT_EQ(clClient.Get_Read_Status() & 3u, 0u) << "closed after Close_Read";

  // Nobody listening: an error signal, after which the link is closed.
  clClient.Open_Read(QString(), nullptr, 21);
  ASSERT_TRUE(WaitFor([&]() { return !clErrors.empty(); }));
  EXPECT_EQ(clClient.Read_Next(stItem), MONITOR_STREAM_NOT_OPEN);
}

TEST(DeviceInstancePeer, MeasurementsReachTheirJobOncePerBurst)
{
  CScriptedPeer clPeer;
  ASSERT_NE(clPeer.Open(), 0);
  CTestInstance clInstance(clPeer.Address());
  const Items clConfig = PeerConfig();
  ASSERT_TRUE(clInstance.Set_PermanentConnection(true));
  ASSERT_TRUE(clInstance.WaitState(QVirtualDeviceInstance::State_getCfg));
  // A measurement inside the state block waits for the configuration.
  clPeer.SendBlock(true);
  for (const StructMonitorFileFormat &stItem : clConfig)
    clPeer.Send(stItem);
  clPeer.Send(Measure(clConfig[3], clConfig[1], 500000));
  clPeer.Send(Measure(Job(9, 17, 3), clConfig[1], 500000)); // fits no job
  clPeer.SendBlock(false);
  ASSERT_TRUE(clInstance.WaitState(QVirtualDeviceInstance::State_connected));
  Items clJob;
  clInstance.Get_JobData(5, clJob);
  EXPECT_EQ(Times(clJob), (std::vector<qint64>{500000}));
  EXPECT_TRUE(clInstance.m_clUpdates.empty()) << "the state block announces nothing";

  // One burst, written before the viewer reads: a job is announced once for
  // what one read brought, not once for every measurement (a busy machine
  // may hand the viewer the burst in two or three reads).
  for (int i = 1; i <= 10; ++i)
  {
    clPeer.Send(Measure(clConfig[3], clConfig[1], 500000 + i * 1000));
    clPeer.Send(Measure(clConfig[5], clConfig[4], 500000 + i * 1000));
  }
  ASSERT_TRUE(WaitFor(
      [&]()
      {
        clInstance.Get_JobData(6, clJob);
        return clJob.size() == 14;
      }));
  const auto Announced = [&](uint ulJob)
  { return std::count(clInstance.m_clUpdates.begin(), clInstance.m_clUpdates.end(), ulJob); };
  for (const uint ulJob : {5u, 6u})
  {
    EXPECT_GE(Announced(ulJob), 1) << "job " << ulJob;
    EXPECT_LE(Announced(ulJob), 3) << "job " << ulJob << " of 10 measurements";
  }
  EXPECT_EQ(size_t(Announced(5) + Announced(6)), clInstance.m_clUpdates.size());
  clInstance.Get_JobData(5, clJob);
  EXPECT_EQ(clJob.size(), 15);
  EXPECT_TRUE(DeviceItems::Is_JobDataValid(clJob));

  // A frozen job shows its snapshot while live data go on.
  clInstance.Set_JobFreeze(5, true);
  EXPECT_TRUE(clInstance.Is_JobFrozen(5));
  const auto nBefore = Announced(5);
  clPeer.Send(Measure(clConfig[3], clConfig[1], 520000));
  ASSERT_TRUE(WaitFor([&]() { return Announced(5) > nBefore; }));
  clInstance.Get_JobData(5, clJob);
  EXPECT_EQ(clJob.size(), 15);
  clInstance.Set_JobFreeze(5, false);
  clInstance.Get_JobData(5, clJob);
  EXPECT_EQ(clJob.size(), 16);
  clInstance.Clear_JobData(5, false);
  clInstance.Get_JobData(5, clJob);
  EXPECT_EQ(Times(clJob), (std::vector<qint64>{520000}));

  Items clItems;
  clInstance.Get_JobData(99, clItems);
  EXPECT_TRUE(clItems.isEmpty());
  clInstance.Get_JobItems(99, clItems);
  EXPECT_TRUE(clItems.isEmpty());
  clInstance.Get_SdrItems(99, clItems);
  EXPECT_TRUE(clItems.isEmpty());
  clInstance.Get_SdrItems(3, clItems);
  EXPECT_EQ(clItems.size(), 2);
}

TEST(DeviceInstancePeer, UploadWaitsForTheNewStateAndRestoresOnTimeOut)
{
  CScriptedPeer clPeer;
  ASSERT_NE(clPeer.Open(), 0);
  CTestInstance clInstance(clPeer.Address());
  ConnectPermanently(clInstance, clPeer);

  EXPECT_FALSE(clInstance.Queue_Upload(3, QByteArray("x"))) << "type 3 is no upload type";
  EXPECT_EQ(clInstance.Get_RequestFlags(), QVirtualDeviceInstance::Request_KeepConnection);
  EXPECT_FALSE(clInstance.Queue_Upload(4, QByteArray(30 * 4096 + 1, 'x'))) << "more than 30 segments";
  EXPECT_TRUE(clInstance.Get_StatusText().contains(QStringLiteral("too large")));

  // Accepted upload: sent, "Settings send.", then the recorder's new state.
  QByteArray clFile(4097, '\0');
  for (int i = 0; i < clFile.size(); ++i)
    clFile[i] = char(i * 13);
  clInstance.m_clStates.clear();
  ASSERT_TRUE(clInstance.Delete_Job(6));
  ASSERT_TRUE(clInstance.Queue_Upload(4, clFile));
  ASSERT_TRUE(WaitFor([&]() { return clPeer.ReceivedFile(MonitorFileType_DeviceConfig) == clFile; }));
  ASSERT_TRUE(clInstance.WaitState(QVirtualDeviceInstance::State_getCfg));
  EXPECT_EQ(clPeer.Count(MonitorFileFormat_File), 2) << "4097 bytes go as 4096 + 1";
  Items clNew = PeerConfig();
  clNew.removeLast();
  clPeer.SendState(clNew);
  ASSERT_TRUE(clInstance.WaitState(QVirtualDeviceInstance::State_connected));
  EXPECT_EQ(clInstance.States(), (std::vector<int>{SENDRECORD, GETCFG, CONNECTED}));

  // No new state after the upload: the edit is undone and the state read again.
  StructDeviceTimeOuts stTimeOuts;
  stTimeOuts.tGetCfgLong = ShortTimeOuts().tGetCfgLong; // only the wait after the upload runs out
  clInstance.Set_TimeOuts(stTimeOuts);
  ASSERT_TRUE(clInstance.Delete_Job(5));
  Items clItems;
  clInstance.Get_CfgItems(clItems);
  ASSERT_EQ(clItems.size(), 3);
  // A quick reconnection may find the recorder still serving the old link;
  // the document polls until it gets through.
  clInstance.ActAsDocument();
  ASSERT_TRUE(clInstance.Queue_Upload(4, clFile));
  ASSERT_TRUE(clPeer.WaitConnections(2)) << "reconnects to read the state";
  clInstance.Get_CfgItems(clItems);
  EXPECT_EQ(clItems.size(), 5) << "the job is back";
  ASSERT_TRUE(clInstance.WaitState(QVirtualDeviceInstance::State_getCfg));
  clPeer.SendState(clNew);
  ASSERT_TRUE(clInstance.WaitState(QVirtualDeviceInstance::State_connected));
  EXPECT_TRUE(clInstance.Restore_Backup() == false) << "the backup went with the restore";
}

TEST(DeviceInstancePeer, CommandsFilesAndTemporaryJob)
{
  CScriptedPeer clPeer;
  ASSERT_NE(clPeer.Open(), 0);
  CTestInstance clInstance(clPeer.Address());

  // The recorder's files inside its state block: location settings and status text;
  // a location file of 31 segments is ignored from its first segment on.
  const QByteArray clLocation = QByteArray("[General]\nLocationName=Rooftop\n").repeated(200);
  const QByteArray clStatus = QByteArray("All jobs run.");
  ASSERT_TRUE(clInstance.Set_PermanentConnection(true));
  ASSERT_TRUE(clInstance.WaitState(QVirtualDeviceInstance::State_getCfg));
  clPeer.SendBlock(true);
  for (const StructMonitorFileFormat &stItem : PeerConfig())
    clPeer.Send(stItem);
  for (const auto &pstSegment : Raw_Build_File_Segments(MonitorFileType_LocationSettings, clLocation))
    clPeer.Send(*pstSegment);
  for (const auto &pstSegment : Raw_Build_File_Segments(MonitorFileType_StatusText, clStatus))
    clPeer.Send(*pstSegment);
  clPeer.SendBlock(false);
  ASSERT_TRUE(clInstance.WaitState(QVirtualDeviceInstance::State_connected));
  QByteArray clData;
  clInstance.Get_CfgFileData(clData, 5);
  EXPECT_EQ(clData, clLocation);
  clInstance.Get_CfgFileData(clData, 4);
  EXPECT_TRUE(clData.isEmpty());
  EXPECT_TRUE(clInstance.Get_StatusText().endsWith(QStringLiteral("\nAll jobs run.")))
      << qPrintable(clInstance.Get_StatusText());

  const auto clTooLong = Raw_Build_File_Segments(MonitorFileType_LocationSettings, QByteArray(31 * 4096, 'a'));
  for (const auto &pstSegment : clTooLong)
    clPeer.Send(*pstSegment);
  clPeer.Send(Header()); // a marker that the segments were read
  ASSERT_TRUE(WaitFor(
      [&]()
      {
        clInstance.Get_CfgFileData(clData, 5);
        return clData.isEmpty();
      }));

  // The clear-error command: prepared only, then queued and sent.
  EXPECT_FALSE(clInstance.Queue_ClearError(false));
  EXPECT_EQ(clInstance.Get_RequestFlags() & QVirtualDeviceInstance::Request_SendCommand, 0);
  EXPECT_TRUE(clInstance.Queue_ClearError(true));
  EXPECT_TRUE(clInstance.Raw_Poll());
  ASSERT_TRUE(WaitFor([&]() { return clPeer.Count(MonitorFileFormat_Cmd) == 1; }));
  const auto itCmd = std::find_if(clPeer.m_clReceived.begin(), clPeer.m_clReceived.end(),
                                  [](const StructMonitorFileFormat &st) { return st.eKind == MonitorFileFormat_Cmd; });
  EXPECT_EQ(itCmd->stCmd.ucCommand, MONITOR_CMD_CLEAR_ERROR);
  ASSERT_TRUE(clInstance.WaitState(QVirtualDeviceInstance::State_getCfg)) << "waits for the recorder's new state";
  clPeer.SendState(PeerConfig());
  ASSERT_TRUE(clInstance.WaitState(QVirtualDeviceInstance::State_connected));

  // The temporary job goes as two records; its end as a stop record, then the link closes.
  StructMonitorFileFormat stTempCfg = RangeCfg(MONITOR_NR_TEMPORARY, RANGE_START, RANGE_STOP, 16);
  StructMonitorFileFormat stTempJob = Job(MONITOR_NR_TEMPORARY, MONITOR_NR_TEMPORARY, 3);
  EXPECT_TRUE(clInstance.Start_TempJob(stTempJob.stAssignRecord, stTempCfg.stRecordCfg));
  ASSERT_TRUE(WaitFor([&]() { return clPeer.Count(MonitorFileFormat_AssignRecord) == 1; }));
  EXPECT_EQ(clPeer.Count(MonitorFileFormat_RecordCfg), 1);
  ASSERT_TRUE(clInstance.WaitState(QVirtualDeviceInstance::State_getCfg));
  Items clWithTemp = PeerConfig();
  clWithTemp.append(stTempCfg);
  clWithTemp.append(stTempJob);
  clPeer.SendState(clWithTemp);
  ASSERT_TRUE(clInstance.WaitState(QVirtualDeviceInstance::State_connected));
  Items clJob;
  clInstance.Get_JobData(MONITOR_NR_TEMPORARY, clJob);
  EXPECT_EQ(clJob.size(), 4);

  EXPECT_TRUE(clInstance.End_TempJob(false));
  ASSERT_TRUE(WaitFor([&]() { return clPeer.Count(MonitorFileFormat_RecordCfg) == 2; }));
  const StructMonitorFileFormat &stStop = clPeer.m_clReceived.back();
  ASSERT_EQ(stStop.eKind, MonitorFileFormat_RecordCfg);
  EXPECT_EQ(stStop.stRecordCfg.RecordCfgType, RecordCfgType_Stop);
  EXPECT_EQ(stStop.stRecordCfg.stStop.ulStopRecordCfgNr, MONITOR_NR_TEMPORARY);
  Items clItems;
  clInstance.Get_CfgItems(clItems);
  EXPECT_EQ(clItems.size(), PeerConfig().size()) << "temporary items are gone at once";
  ASSERT_TRUE(clInstance.WaitState(QVirtualDeviceInstance::State_getCfg));
  clPeer.SendState(PeerConfig());
  ASSERT_TRUE(clInstance.WaitState(QVirtualDeviceInstance::State_Idle)) << "asked to disconnect";
  EXPECT_FALSE(clInstance.Is_Connected());

  // With the link closed the end only removes the items.
  EXPECT_TRUE(clInstance.End_TempJob(true));
  EXPECT_EQ(clInstance.Get_State(), QVirtualDeviceInstance::State_Idle);
  EXPECT_EQ(clPeer.Count(MonitorFileFormat_RecordCfg), 2);

  // A new address forgets everything.
  EXPECT_EQ(clInstance.Set_IpAddress(QStringLiteral("TCP:127.0.0.1:1")), QString());
  EXPECT_FALSE(clInstance.Is_CfgLoaded());
  EXPECT_EQ(clInstance.Get_Name(), QString());
  EXPECT_EQ(clInstance.Get_RequestFlags(), QVirtualDeviceInstance::Request_GetCfg);
  clInstance.Get_CfgFileData(clData, 5);
  EXPECT_TRUE(clData.isEmpty());
}

// A receiver the recorder reports after its state block (its driver search
// came later) makes the job at once, so the job's results are not dropped.
TEST(DeviceInstancePeer, ReceiverReportedAfterTheStateMakesTheJob)
{
  CScriptedPeer clPeer;
  ASSERT_NE(clPeer.Open(), 0);
  CTestInstance clInstance(clPeer.Address());
  const StructMonitorFileFormat stCfg = RangeCfg(17, RANGE_START, RANGE_STOP, 16);
  const StructMonitorFileFormat stJob = Job(5, 17, 3);
  ConnectPermanently(clInstance, clPeer, {Header(), stCfg, stJob});
  Items clItems;
  clInstance.Get_JobData(5, clItems);
  EXPECT_TRUE(clItems.isEmpty()) << "no receiver, no job";

  clInstance.m_clStates.clear();
  clPeer.Send(Sdr(3));
  clPeer.Send(Measure(stJob, stCfg, 1000));
  ASSERT_TRUE(WaitFor(
      [&]()
      {
        clInstance.Get_JobData(5, clItems);
        return clItems.size() == 5;
      }));
  EXPECT_EQ(clInstance.States(), (std::vector<int>{CONNECTED})) << "a new receiver is shown";
}

// Every record the recorder sends outside a state block that changes what a
// row shows (a job's state or holder, a job new, renamed or ended, a
// receiver found or lost, the location renamed) refreshes the rows at once:
// they do not wait for the next state block, which may never come.
TEST(DeviceInstancePeer, RecordsAfterTheStateRefreshTheRows)
{
  CScriptedPeer clPeer;
  ASSERT_NE(clPeer.Open(), 0);
  CTestInstance clInstance(clPeer.Address());
  // No record follows these: a link shown stale (and fresh again) would
  // refresh the rows for its own sake.
  StructDeviceTimeOuts stTimeOuts;
  stTimeOuts.tStaleMin = 3600000;
  clInstance.Set_TimeOuts(stTimeOuts);
  ConnectPermanently(clInstance, clPeer);
  const auto fnJobState = [](uint ulJob, quint64 ullVisible)
  {
    StructMonitorFileFormat st = Job(ulJob, ulJob == 5 ? 17 : 18, 3);
    st.stAssignRecord.ullVisibleStatus = ullVisible;
    return st;
  };
  // The stored record of a kind and number (the header has number 0).
  const auto fnFind = [](const Items &cl, int iKind, uint ulNr) -> const StructMonitorFileFormat *
  {
    const std::vector<std::pair<int, uint>> clKeys = Keys(cl);
    for (size_t i = 0; i < clKeys.size(); ++i)
      if (clKeys[i] == std::make_pair(iKind, ulNr))
        return &cl[qsizetype(i)];
    return nullptr;
  };
  const auto fnVisible = [fnFind](uint ulJob, quint64 ullVisible)
  {
    return [=](const Items &cl)
    {
      const StructMonitorFileFormat *p = fnFind(cl, MonitorFileFormat_AssignRecord, ulJob);
      return p && p->stAssignRecord.ullVisibleStatus == ullVisible;
    };
  };
  StructMonitorFileFormat stRenamed = RangeCfg(17, RANGE_START, RANGE_STOP, 16);
  SetText(stRenamed.stRecordCfg.szName, sizeof stRenamed.stRecordCfg.szName, "Renamed");
  const quint64 ullWaiting = (quint64(6) << 32) | 7;
  const struct
  {
    const char *pszName;
    StructMonitorFileFormat stRecord;
    std::function<bool(const Items &)> fnStored;
  } astCases[] = {
      {"paused", fnJobState(5, 8), fnVisible(5, 8)},
      {"waiting for another job", fnJobState(5, ullWaiting), fnVisible(5, ullWaiting)},
      {"running again", fnJobState(5, 1), fnVisible(5, 1)},
      {"failed", fnJobState(6, 4), fnVisible(6, 4)},
      {"renamed", stRenamed,
       [&](const Items &cl)
       {
         const StructMonitorFileFormat *p = fnFind(cl, MonitorFileFormat_RecordCfg, 17);
         return p && QByteArray(p->stRecordCfg.szName) == QByteArray("Renamed");
       }},
      {"a new job", Job(7, 18, 3),
       [&](const Items &cl) { return fnFind(cl, MonitorFileFormat_AssignRecord, 7) != nullptr; }},
      {"jobs ended", StopCfg(18),
       [&](const Items &cl) { return cl.size() == 4 && !fnFind(cl, MonitorFileFormat_AssignRecord, 7); }},
      {"receiver lost", Sdr(3, false),
       [&](const Items &cl)
       {
         const StructMonitorFileFormat *p = fnFind(cl, MonitorFileFormat_SdrInfo, 3);
         return p && !DeviceItems::Is_Detected(p->stSdrInfo);
       }},
      {"location renamed", Header(LOCATION_NR, "Mast"),
       [](const Items &cl)
       { return !cl.isEmpty() && QByteArray(cl.first().stHeader.LocationName) == QByteArray("Mast"); }},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    clInstance.m_clStates.clear();
    clPeer.Send(stCase.stRecord);
    Items clItems;
    EXPECT_TRUE(WaitFor(
        [&]()
        {
          clInstance.Get_CfgItems(clItems);
          return stCase.fnStored(clItems);
        }));
    EXPECT_TRUE(clInstance.WaitStates({CONNECTED})) << "rows not refreshed";
  }
}
} // namespace test_device_instance_cpp
