// The viewer's side of a live link that goes wrong: a refused or unanswered
// connection, addresses that cannot be opened, a peer that accepts and
// closes at once, a link that falls silent, and a hostile recorder; each ends
// with a message in the device tree, a viewer that keeps answering and, once
// the real recorder (stub plug-in) answers, a working link again.
#include "DeviceLinkProbe.h"
#include "DevicePeerSupport.h"
#include "DocTestSupport.h"
#include "QDeviceInstance.h"
#include "RecorderE2ESupport.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

// This file's own names: test programs compile several test files as one unit.
namespace test_device_link_hostile_cpp
{

namespace
{
using namespace DeviceLinkTest;
using DeviceTest::CTestInstance;
using NetComTest::WaitFor;

constexpr int WAIT_MS = 60000; // generous: a busy machine must pass
// The viewer keeps answering while a link misbehaves: the GUI thread's probe
// ticks during every phase of the fault, that is its event loop went on
// turning while the fault was handled. How long it answered in and how much
// it worked in one go are figures, printed (speed is a benchmark's matter).
constexpr int MIN_TICKS_PER_PHASE = 1;

// Waits short enough that a test sees several reopenings.
StructDeviceTimeOuts ShortTimeOuts()
{
  StructDeviceTimeOuts st;
  st.tGetCfg = 1000;
  st.tGetCfgLong = 1000;
  st.tRetry = 50;
  st.tRetryMax = 400;
  st.tConnect = 2000;
  st.tStaleMin = 400;
  return st;
}

QByteArray Wire(const StructMonitorFileFormat &stItem)
{
  const auto clFrame = FileTest::Frame(stItem);
  return QByteArray(reinterpret_cast<const char *>(clFrame.data()), qsizetype(clFrame.size()));
}

QByteArray BlockMark(bool bStart, quint16 usSets = 0)
{
  return Wire(DeviceTest::StateBlockMark(bStart, usSets));
}

constexpr uint SDR_NR = 1;
constexpr uint CFG_NR = 1;
constexpr uint JOB_NR = 11;

// A recorder's whole state: one detected receiver with one job in a loop.
QByteArray StateBytes()
{
  QByteArray clData = BlockMark(true);
  clData += Wire(DeviceTest::Header());
  clData += Wire(DeviceTest::Sdr(SDR_NR));
  clData += Wire(DeviceTest::RangeCfg(CFG_NR));
  clData += Wire(DeviceTest::Job(JOB_NR, CFG_NR, SDR_NR));
  clData += BlockMark(false, 4);
  return clData;
}

// iCount results of that job, a second apart, the last one now.
QByteArray MeasurementBytes(int iCount)
{
  const StructMonitorFileFormat stJob = DeviceTest::Job(JOB_NR, CFG_NR, SDR_NR);
  const StructMonitorFileFormat stCfg = DeviceTest::RangeCfg(CFG_NR);
  const qint64 tNow = QDateTime::currentMSecsSinceEpoch();
  QByteArray clData;
  for (int i = 0; i < iCount; ++i)
    clData += Wire(DeviceTest::Measure(stJob, stCfg, tNow - qint64(iCount - 1 - i) * 1000));
  return clData;
}

// Writes the state and then iCount results as fast as the connection takes
// them; only a little is encoded ahead, so this end stays small and quick
// (it shares the process and the thread with the viewer under test).
void Flood(QTcpSocket &clPeer, const QByteArray &clState, int iCount)
{
  constexpr qint64 AheadBytes = 256 * 1024;
  const StructMonitorFileFormat stJob = DeviceTest::Job(JOB_NR, CFG_NR, SDR_NR);
  const StructMonitorFileFormat stCfg = DeviceTest::RangeCfg(CFG_NR);
  auto pSent = std::make_shared<int>(0);
  const qint64 tFirst = QDateTime::currentMSecsSinceEpoch() - qint64(iCount) * 1000;
  const auto fnMore = [&clPeer, stJob, stCfg, pSent, tFirst, iCount]()
  {
    while (*pSent < iCount && clPeer.bytesToWrite() < AheadBytes)
      clPeer.write(Wire(DeviceTest::Measure(stJob, stCfg, tFirst + qint64((*pSent)++) * 1000)));
  };
  QObject::connect(&clPeer, &QIODevice::bytesWritten, &clPeer, fnMore);
  clPeer.write(clState);
  fnMore();
}

// A server on loopback that answers every connection with a script.
class CScriptServer
{
public:
  using Script = std::function<void(QTcpSocket &)>;

  CScriptServer()
  {
    EXPECT_TRUE(m_clServer.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&m_clServer, &QTcpServer::newConnection, &m_clServer,
                     [this]()
                     {
                       while (QTcpSocket *pclPeer = m_clServer.nextPendingConnection())
                       {
                         ++m_iConnections;
                         QObject::connect(pclPeer, &QAbstractSocket::disconnected, pclPeer, &QObject::deleteLater);
                         m_clPeers.append(pclPeer);
                         if (m_fnScript)
                           m_fnScript(*pclPeer);
                       }
                     });
  }

  // Ends every open connection and answers the next ones with fnScript.
  void SetScript(Script fnScript)
  {
    m_fnScript = std::move(fnScript);
    for (const QPointer<QTcpSocket> &pclPeer : std::as_const(m_clPeers))
      if (pclPeer)
        pclPeer->abort();
    m_clPeers.clear();
  }

  quint16 Port() const { return m_clServer.serverPort(); }
  QString Address() const { return QStringLiteral("TCP:127.0.0.1:%1").arg(Port()); }
  int Connections() const { return m_iConnections; }

  QTcpServer m_clServer;

private:
  Script m_fnScript;
  QList<QPointer<QTcpSocket>> m_clPeers;
  int m_iConnections = 0;
};

// Accepted and closed at once, as a recorder turns away a second viewer.
void AcceptAndAbort(QTcpSocket &clPeer)
{
  clPeer.abort();
}

// A port where nothing listens.
quint16 ClosedPort()
{
  QTcpServer clServer;
  EXPECT_TRUE(clServer.listen(QHostAddress::LocalHost, 0));
  return clServer.serverPort();
}

// ---- why a location is not connected -------------------------------------------------

struct StructRefusal
{
  const char *pszName;
  std::function<QString(std::unique_ptr<CScriptServer> &)> fnAddress;
  QStringList clstrlTexts; // one of them is the error shown
};

class DeviceLinkRefusal : public ::testing::TestWithParam<StructRefusal>
{
};

INSTANTIATE_TEST_SUITE_P(
    Causes, DeviceLinkRefusal,
    ::testing::Values(StructRefusal{"ClosedPort",
                                    [](auto &) { return QStringLiteral("TCP:127.0.0.1:%1").arg(ClosedPort()); },
                                    {QStringLiteral("connection refused")}},
                      StructRefusal{"AnotherViewerIsServed",
                                    [](std::unique_ptr<CScriptServer> &pServer)
                                    {
                                      pServer = std::make_unique<CScriptServer>();
                                      pServer->SetScript(&AcceptAndAbort);
                                      return pServer->Address();
                                    },
                                    {QStringLiteral("another viewer is served")}},
                      // A name that no resolver knows: unreachable, or no answer in time
                      // where the resolver itself does not answer.
                      StructRefusal{"UnknownHost",
                                    [](auto &) { return QStringLiteral("TCP:no-such-host.invalid:50394"); },
                                    {QStringLiteral("host unreachable"), QStringLiteral("timed out")}}),
    [](const ::testing::TestParamInfo<StructRefusal> &stInfo) { return std::string(stInfo.param.pszName); });

// The reason is shown in full and the kept link tries again, with waits that
// grow up to their bound.
TEST_P(DeviceLinkRefusal, ReasonIsShownAndTheLinkIsRetriedWithGrowingWaits)
{
  std::unique_ptr<CScriptServer> pServer;
  CTestInstance clInstance(GetParam().fnAddress(pServer));
  clInstance.Set_TimeOuts(ShortTimeOuts());
  clInstance.ActAsDocument();
  ASSERT_TRUE(clInstance.Set_PermanentConnection(true));

  std::vector<int> clDelays;
  ASSERT_TRUE(WaitFor(
      [&]()
      {
        const int iDelay = clInstance.Get_RetryDelay();
        if (iDelay > 0 && (clDelays.empty() || clDelays.back() != iDelay))
          clDelays.push_back(iDelay);
        return iDelay == ShortTimeOuts().tRetryMax;
      },
      WAIT_MS))
      << qPrintable(clInstance.Get_StatusText());
  const QString clstrShown = clInstance.Get_StatusText();
  bool bReason = false;
  for (const QString &clstrText : GetParam().clstrlTexts)
    bReason = bReason || clstrShown.endsWith(QStringLiteral(": ") + clstrText);
  EXPECT_TRUE(bReason) << qPrintable(clstrShown);
  EXPECT_TRUE(clstrShown.startsWith(QStringLiteral("<ERROR>"))) << qPrintable(clstrShown);
  // Each wait doubles the one before (a change seen in passing may skip one).
  ASSERT_GE(clDelays.size(), 2u);
  for (size_t i = 1; i < clDelays.size(); ++i)
    EXPECT_GT(clDelays[i], clDelays[i - 1]);
  EXPECT_TRUE(clInstance.Is_Connected()); // still wanted: the next try comes
  if (pServer)
  {
    EXPECT_GE(pServer->Connections(), 3);
  }
}

// ---- reconnect rate against a peer that accepts and closes at once ----------------------

TEST(DeviceLinkBackOff, AcceptAndClosePeerIsAskedAtAGrowingInterval)
{
  CScriptServer clServer;
  clServer.SetScript(&AcceptAndAbort);
  CTestInstance clInstance(clServer.Address());
  clInstance.ActAsDocument(); // the waits as the viewer runs them
  QElapsedTimer clTimer;
  clTimer.start();
  ASSERT_TRUE(clInstance.Set_PermanentConnection(true));
  // 0, 0.5, 1.5, 3.5 and 7.5 s: five connections take at least 7.5 s.
  ASSERT_TRUE(WaitFor([&]() { return clServer.Connections() >= 5; }, WAIT_MS));
  const qint64 tFive = clTimer.elapsed();
  const StructDeviceTimeOuts stDefault;
  // A coarse timer may fire up to 5 % early.
  EXPECT_GE(tFive, (stDefault.tRetry + 2 * stDefault.tRetry + 4 * stDefault.tRetry + 8 * stDefault.tRetry) * 95 / 100);
  std::printf("[ figures  ] accept-and-close peer: 5 connections in %lld ms; afterwards one per %d ms "
              "(%.1f a minute)\n",
              static_cast<long long>(tFive), stDefault.tRetryMax, 60000.0 / stDefault.tRetryMax);
  // The server counts a connection as it accepts it, before this end has
  // heard it closed: wait for the refusal, shown for the whole next wait.
  EXPECT_TRUE(WaitFor(
      [&]() { return clInstance.Get_StatusText().endsWith(QStringLiteral("another viewer is served")); }, WAIT_MS))
      << qPrintable(clInstance.Get_StatusText());
}

// ---- a link that falls silent -------------------------------------------------------------

TEST(DeviceLinkStale, SilentLinkIsShownStaleThenClosedAndReopened)
{
  CScriptServer clServer;
  clServer.SetScript([](QTcpSocket &clPeer) { clPeer.write(StateBytes() + MeasurementBytes(1)); });
  CTestInstance clInstance(clServer.Address());
  clInstance.Set_TimeOuts(ShortTimeOuts());
  clInstance.ActAsDocument();
  ASSERT_TRUE(clInstance.Set_PermanentConnection(true));
  ASSERT_TRUE(WaitFor([&]() { return clInstance.Get_State() == QVirtualDeviceInstance::State_connected; }));
  ASSERT_TRUE(WaitFor([&]() { return clInstance.Is_Stale(); }));
  EXPECT_TRUE(clInstance.Get_StatusText().startsWith(QStringLiteral("<WARNING>")));
  EXPECT_TRUE(clInstance.Get_StatusText().endsWith(QStringLiteral("the link is stale")))
      << qPrintable(clInstance.Get_StatusText());
  // Twice the silence: no valid record comes any more, the link is closed
  // and reopened.
  ASSERT_TRUE(WaitFor([&]() { return clInstance.Get_ErrorText().endsWith(QStringLiteral("the link was closed")); }))
      << qPrintable(clInstance.Get_StatusText());
  ASSERT_TRUE(WaitFor([&]() { return clServer.Connections() >= 2; }));
  // The reopened link delivers again: live, not stale.
  ASSERT_TRUE(WaitFor([&]() { return clInstance.Get_State() == QVirtualDeviceInstance::State_connected; }));
  EXPECT_FALSE(clInstance.Is_Stale());
  EXPECT_TRUE(clInstance.Get_StatusText().startsWith(QStringLiteral("<WORK>")))
      << qPrintable(clInstance.Get_StatusText());
}

// A receiver the recorder lost, or a frozen job, delivers nothing: its
// silence says nothing about the link.
TEST(DeviceLinkStale, OnlyRunningJobsAreExpectedToDeliver)
{
  const auto fnItems = [](bool bDetected, quint8 ucRunType, qint64 tPeriod)
  {
    StructMonitorFileFormat stJob = DeviceTest::Job(JOB_NR, CFG_NR, SDR_NR);
    stJob.stAssignRecord.ucRunType = ucRunType;
    stJob.stAssignRecord.tPeriod = tPeriod;
    return QList<StructMonitorFileFormat>{DeviceTest::Header(), DeviceTest::Sdr(SDR_NR, bDetected),
                                          DeviceTest::RangeCfg(CFG_NR), stJob};
  };
  const struct
  {
    const char *pszCase;
    bool bDetected;
    quint8 ucRunType;
    qint64 tPeriod;
    qint64 tLimit;
  } astCases[] = {
      {"loop", true, AssignRunType_Loop, 0, 10000},
      {"every 60 s", true, AssignRunType_Periodic, 60000, 180000},
      {"every second", true, AssignRunType_Periodic, 1000, 10000},
      {"receiver missing", false, AssignRunType_Loop, 0, 0},
      {"frozen", true, AssignRunType_Loop | AssignRunType_Frozen, 0, 0},
  };
  for (const auto &stCase : astCases)
    EXPECT_EQ(QDeviceInstance::Raw_Stale_Limit(fnItems(stCase.bDetected, stCase.ucRunType, stCase.tPeriod), 10000),
              stCase.tLimit)
        << stCase.pszCase;
  EXPECT_EQ(QDeviceInstance::Raw_Stale_Limit({DeviceTest::Header()}, 10000), 0);
}

// ---- addresses that cannot be opened --------------------------------------------------------

// Each address the parser refuses is shown with its error, is tried again
// only after growing waits, and the viewer keeps answering.
TEST(DeviceLinkHostile, UnusableAddressesAreShownAndNeverPolledInALoop)
{
  const struct
  {
    QString clstrAddress;
    QString clstrError;
  } astCases[] = {
      {QStringLiteral("TCP:127.0.0.1:0"), QStringLiteral("Port 0 is not in valid range 1 to 65535!")},
      {QStringLiteral("TCP:127.0.0.1"), QStringLiteral("Can not find port information!")},
      {QStringLiteral("TCP:127.0.0.1:70000"), QStringLiteral("Port 70000 is not in valid range 1 to 65535!")},
      {QStringLiteral("TCP:127.0.0.1:50\x01\x1b[2J"), QStringLiteral("Port 0 is not in valid range 1 to 65535!")},
      {QStringLiteral("TCP:127.0.0.1:") + QString(100 * 1024, QLatin1Char('9')),
       QStringLiteral("Port 0 is not in valid range 1 to 65535!")},
  };
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  const QString clstrIni = clDir.filePath(QStringLiteral("devices.ini"));
  {
    QSettings clIni(clstrIni, QSettings::IniFormat);
    clIni.beginGroup(QStringLiteral("DeviceList"));
    clIni.setValue(QStringLiteral("DeviceListCount"), int(std::size(astCases)));
    for (size_t i = 0; i < std::size(astCases); ++i)
      clIni.setValue(QStringLiteral("DeviceList_%1").arg(i), astCases[i].clstrAddress);
    clIni.endGroup();
    clIni.sync();
  }
  std::unique_ptr<COndavisDoc> pDoc = DocTest::NewDoc();
  CGuiProbe clProbe;
  const int iTicksAtStart = clProbe.Ticks();
  int iSignals = 0;
  {
    QSettings clIni(clstrIni, QSettings::IniFormat);
    // The signals are connected as the instances are made: count from the
    // start by watching the document's device list right after loading.
    pDoc->Raw_Load_DeviceList(&clIni);
  }
  const QList<QVirtualDeviceInstance *> clList = pDoc->DeviceList();
  ASSERT_EQ(clList.size(), qsizetype(std::size(astCases)));
  for (QVirtualDeviceInstance *pclInstance : clList)
  {
    QObject::connect(pclInstance, &QVirtualDeviceInstance::Signal_NewState, pclInstance, [&iSignals]() { ++iSignals; });
    auto *pclLive = qobject_cast<QDeviceInstance *>(pclInstance);
    ASSERT_NE(pclLive, nullptr);
    pclLive->Set_TimeOuts(ShortTimeOuts());
    // As the user selecting it: the location is to stay connected.
    pclInstance->Set_PermanentConnection(true);
  }
  // Every location has backed off to the longest wait.
  ASSERT_TRUE(WaitFor(
      [&]()
      {
        for (QVirtualDeviceInstance *pclInstance : clList)
          if (static_cast<QDeviceInstance *>(pclInstance)->Get_RetryDelay() != ShortTimeOuts().tRetryMax)
            return false;
        return true;
      },
      WAIT_MS));
  // 50 + 100 + 200 ms and the wait now running: about four tries each, one
  // or two reports per try.
  EXPECT_LE(iSignals, int(std::size(astCases)) * 12);
  for (size_t i = 0; i < std::size(astCases); ++i)
  {
    SCOPED_TRACE(astCases[i].clstrAddress.left(40).toStdString());
    const StructLocationRow stRow = LocationRow(*pDoc, clList[i]->Get_DeviceNr());
    ASSERT_TRUE(stRow.bFound);
    EXPECT_EQ(stRow.clstrStatus, QStringLiteral("error"));
    EXPECT_TRUE(stRow.clstrMessage.endsWith(astCases[i].clstrError)) << qPrintable(stRow.clstrMessage.left(200));
  }
  std::printf("[ figures  ] unusable addresses: GUI thread answered within %lld ms, busy %lld ms at most in one go "
              "(probe every %d ms, %d ticks), %d state reports in all\n",
              static_cast<long long>(clProbe.WorstMs()), static_cast<long long>(clProbe.WorstBusyMs()),
              CGuiProbe::PeriodMs, clProbe.Ticks(), iSignals);
  EXPECT_GE(clProbe.Ticks() - iTicksAtStart, MIN_TICKS_PER_PHASE);
}

// ---- a hostile recorder, then the real one ----------------------------------------------------

struct StructFault
{
  const char *pszName;
  CScriptServer::Script fnScript;
  // The message the tree shows (its end); empty: any error.
  QString clstrMessage;
  // Connections the fault is played to before the next one.
  int iConnections;
};

std::vector<StructFault> Faults()
{
  const QByteArray clState = StateBytes();
  QByteArray clImpossible = BlockMark(true) + Wire(DeviceTest::Header());
  // The header frame claims a length no frame can have.
  const qsizetype lHeaderAt = BlockMark(true).size();
  for (int i = 1; i <= 3; ++i)
    clImpossible[lHeaderAt + i] = char(0xFF);
  clImpossible.truncate(lHeaderAt + 16);
  const QByteArray clTruncated = clState.left(BlockMark(true).size() + Wire(DeviceTest::Header()).size() / 2);
  const QString clstrTimeOut = QStringLiteral("Time out for geting device information!");
  const QString clstrClosed = QStringLiteral("connection closed by the recorder");
  return {
      {"random bytes",
       [](QTcpSocket &clPeer)
       {
         std::mt19937 clRandom(4711);
         QByteArray clData(256 * 1024, Qt::Uninitialized);
         for (char &c : clData)
           c = char(clRandom());
         clPeer.write(clData);
       },
       QString(), 2},
      {"truncated frames", [clTruncated](QTcpSocket &clPeer) { clPeer.write(clTruncated); }, clstrTimeOut, 2},
      {"impossible length", [clImpossible](QTcpSocket &clPeer) { clPeer.write(clImpossible); }, QString(), 2},
      {"valid header then silence",
       [](QTcpSocket &clPeer) { clPeer.write(BlockMark(true) + Wire(DeviceTest::Header())); }, clstrTimeOut, 2},
      {"disconnect in a frame",
       [clTruncated](QTcpSocket &clPeer)
       {
         clPeer.write(clTruncated);
         clPeer.disconnectFromHost();
       },
       clstrClosed, 2},
      {"flood of results", [clState](QTcpSocket &clPeer) { Flood(clPeer, clState, 1500); }, QString(), 2},
      {"100 quick reconnects",
       [clState](QTcpSocket &clPeer)
       {
         clPeer.write(clState);
         clPeer.disconnectFromHost();
       },
       clstrClosed, 100},
  };
}

class DeviceLinkHostileRecorder : public RecorderE2E::RecorderTest
{
};

TEST_F(DeviceLinkHostileRecorder, EveryFaultIsShownAndTheViewerAnswersThenTheRecorderIsServedAgain)
{
  auto pServer = std::make_unique<CScriptServer>();
  const quint16 usPort = pServer->Port();
  std::unique_ptr<COndavisDoc> pDoc = DocTest::NewDoc();
  ASSERT_EQ(pDoc->Raw_Add_Device(0, pServer->Address()), QString());
  ASSERT_EQ(pDoc->DeviceList().size(), 1);
  auto *pclInstance = qobject_cast<QDeviceInstance *>(pDoc->DeviceList().first());
  ASSERT_NE(pclInstance, nullptr);
  const uint ulDeviceNr = pclInstance->Get_DeviceNr();
  pclInstance->Set_TimeOuts(ShortTimeOuts());

  CGuiProbe clProbe;
  const qint64 llRssStart = RssKb();
  qint64 llRssPeak = llRssStart;
  ASSERT_TRUE(pclInstance->Set_PermanentConnection(true));
  for (const StructFault &stFault : Faults())
  {
    SCOPED_TRACE(stFault.pszName);
    int iTicksAtFirst = -1; // the probe's count when the fault met its first connection
    const int iBefore = pServer->Connections();
    pServer->SetScript(stFault.fnScript);
    QStringList clstrlSeen;
    ASSERT_TRUE(WaitFor(
        [&]()
        {
          llRssPeak = std::max(llRssPeak, RssKb());
          const StructLocationRow stRow = LocationRow(*pDoc, ulDeviceNr);
          if (!clstrlSeen.contains(stRow.clstrMessage))
            clstrlSeen.append(stRow.clstrMessage);
          if (iTicksAtFirst < 0 && pServer->Connections() > iBefore)
            iTicksAtFirst = clProbe.Ticks();
          return pServer->Connections() - iBefore >= stFault.iConnections;
        },
        WAIT_MS * 4));
    // The fault's message reached the tree as a row text, not as a dialog.
    if (!stFault.clstrMessage.isEmpty())
    {
      ASSERT_TRUE(WaitFor(
          [&]()
          {
            const StructLocationRow stRow = LocationRow(*pDoc, ulDeviceNr);
            return stRow.clstrStatus == QStringLiteral("error") && stRow.clstrMessage.endsWith(stFault.clstrMessage);
          }))
          << qPrintable(clstrlSeen.join(QStringLiteral(" | ")));
    }
    else
      ASSERT_TRUE(WaitFor([&]() { return LocationRow(*pDoc, ulDeviceNr).clstrStatus == QStringLiteral("error"); }))
          << qPrintable(clstrlSeen.join(QStringLiteral(" | ")));
    // The GUI thread went on turning its event loop from the fault's first
    // connection until the fault was shown (the viewer waits between its
    // tries, so the probe's overdue ticks come in between).
    ASSERT_GE(iTicksAtFirst, 0);
    EXPECT_GE(clProbe.Ticks() - iTicksAtFirst, MIN_TICKS_PER_PHASE);
    std::printf("[ figures  ] %-26s GUI answered within %lld ms so far, RSS %+lld kB\n", stFault.pszName,
                static_cast<long long>(clProbe.WorstMs()), static_cast<long long>(RssKb() - llRssStart));
  }
  const qint64 llWorstMs = clProbe.WorstMs();
  const qint64 llWorstBusyMs = clProbe.WorstBusyMs();
  const qint64 llGrowthKb = llRssPeak - llRssStart;

  // The real recorder on the same address, with the waits the viewer uses.
  pclInstance->Set_TimeOuts(StructDeviceTimeOuts());
  pServer.reset();
  ASSERT_NO_FATAL_FAILURE(Prepare());
  m_usPort = usPort;
  QElapsedTimer clTimer;
  clTimer.start();
  Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
         RecorderE2E::StubJobsConfig({QStringLiteral("Job A")}),
         RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()),
         RecorderE2E::StubEnvironment());
  ASSERT_TRUE(WaitFor(
      [&]()
      { return pclInstance->Is_CfgLoaded() && pclInstance->Get_State() == QVirtualDeviceInstance::State_connected; },
      WAIT_MS))
      << qPrintable(pclInstance->Get_StatusText()) << qPrintable(StdErr());
  const qint64 tConnected = clTimer.elapsed();
  // The row follows the state with the recorder's next status line.
  EXPECT_TRUE(WaitFor([&]() { return LocationRow(*pDoc, ulDeviceNr).clstrStatus == QStringLiteral("work"); }, WAIT_MS))
      << qPrintable(LocationRow(*pDoc, ulDeviceNr).clstrStatus);
  std::printf("[ figures  ] hostile recorder: GUI thread answered within %lld ms, busy %lld ms at most in one go, "
              "RSS grew %lld kB at most; the real recorder was served %lld ms after its start\n",
              static_cast<long long>(llWorstMs), static_cast<long long>(llWorstBusyMs),
              static_cast<long long>(llGrowthKb), static_cast<long long>(tConnected));
  EXPECT_LT(llGrowthKb, 20 * 1024);
}

// The real recorder serves one viewer: a second one is told so, keeps
// asking, and is served soon after the first has gone.
TEST_F(DeviceLinkHostileRecorder, SecondViewerIsToldAnotherIsServedAndIsServedOnceFree)
{
  ASSERT_NO_FATAL_FAILURE(StartStubRecorder(RecorderE2E::StubJobsConfig({QStringLiteral("Job A")})));
  ASSERT_TRUE(Connect()) << qPrintable(StdErr()); // the first viewer holds the slot
  CTestInstance clInstance(QStringLiteral("TCP:127.0.0.1:%1").arg(m_usPort));
  clInstance.ActAsDocument();
  ASSERT_TRUE(clInstance.Set_PermanentConnection(true));
  ASSERT_TRUE(WaitFor([&]() { return clInstance.Get_ErrorText().endsWith(QStringLiteral("another viewer is served")); },
                      WAIT_MS))
      << qPrintable(clInstance.Get_StatusText());
  QElapsedTimer clTimer;
  clTimer.start();
  m_pClient.reset();
  ASSERT_TRUE(WaitFor(
      [&]() { return clInstance.Is_CfgLoaded() && clInstance.Get_State() == QVirtualDeviceInstance::State_connected; },
      WAIT_MS))
      << qPrintable(clInstance.Get_StatusText());
  std::printf("[ figures  ] second viewer served %lld ms after the first left\n",
              static_cast<long long>(clTimer.elapsed()));
  EXPECT_TRUE(clInstance.Get_ErrorText().isEmpty());
}
} // namespace
} // namespace test_device_link_hostile_cpp
