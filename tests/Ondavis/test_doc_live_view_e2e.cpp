// The viewer's main road: a document whose device list names a real recorder
// running the ThinkRF plug-in against the receiver simulator. Selecting the
// job in the device tree keeps the connection, and every new measurement
// reaches the live view with its tone, its hold and its waterfall row.
#include "DocTestSupport.h"
#include "QVirtualDeviceInstance.h"
#include "QueuedMarker.h"
#include "ThinkRfJobSupport.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <limits>

// This file's own names: test programs compile several test files as one unit.
namespace test_doc_live_view_e2e_cpp
{

namespace
{
using namespace ThinkRfJob;

class DocLiveView : public LiveRecorderTest
{
protected:
  void TearDown() override
  {
    m_pDoc.reset();
    LiveRecorderTest::TearDown();
  }

  // The document on the live page with the job selected in the device tree:
  // one second later its location keeps the connection, and the job goes on
  // the receiver the recorder reports as found.
  void StartLiveJob()
  {
    m_pDoc = std::make_unique<COndavisDoc>();
    ASSERT_EQ(m_pDoc->DeviceList().size(), 1);
    m_pclInstance = m_pDoc->DeviceList().first();
    const quint32 ulDeviceNr = m_pclInstance->Get_DeviceNr();
    m_pDoc->Raw_Set_ViewOptions(0, 1, true, 0, false, 60, false, 10, 10000);
    m_pDoc->Slot_ToolBox_Changed(0);
    DocTest::SelectDeviceRow(*m_pDoc, m_clTree, ulDeviceNr, SdrNr, AssignNr);
    EXPECT_EQ(m_pDoc->m_ulSelectedJob, AssignNr);

    ASSERT_TRUE(DocTest::WaitFor(
        [&]() { return m_pclInstance->Get_State() == QVirtualDeviceInstance::State_connected; }, WaitMs))
        << qPrintable(StdErr()) << qPrintable(m_pclInstance->Get_StatusText());
    EXPECT_EQ(m_pDoc->m_ulConnectedDevice, ulDeviceNr);

    StructMonitorFileFormat stReceiver = DeviceItems::Blank();
    ASSERT_TRUE(DocTest::WaitFor([&]() { return FoundReceiver(m_pclInstance, stReceiver); }, WaitMs))
        << qPrintable(StdErr()) << qPrintable(m_pclInstance->Get_StatusText());
    ASSERT_TRUE(m_pclInstance->Queue_Upload(4, DeviceConfig(&stReceiver)));
  }

  std::unique_ptr<COndavisDoc> m_pDoc;
  QVirtualDeviceInstance *m_pclInstance = nullptr;
  QStandardItemModel m_clTree;
};

TEST_F(DocLiveView, SelectedJobFollowsTheRecorderUntilFrozen)
{
  ASSERT_NO_FATAL_FAILURE(StartLiveJob());
  StructDocData &d = *m_pDoc->Data();
  QVirtualDeviceInstance *pclInstance = m_pclInstance;
  QSignalSpy clUpdates(m_pDoc.get(), &COndavisDoc::Signal_ViewMeasurement_Update);
  QSignalSpy clNews(pclInstance, &QVirtualDeviceInstance::Signal_ViewMeasurement_Update);

  // Measurements arrive and each is shown.
  ASSERT_TRUE(DocTest::WaitFor([&]() { return d.astJobCopy[1].clRecords.size() >= 8; }, WaitMs))
      << qPrintable(StdErr()) << qPrintable(pclInstance->Get_StatusText());
  const int iUpdates = clUpdates.count();
  const quint32 ulWaterFallCounter = d.stWaterFall.ulChangeCounter;
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clUpdates.count() >= iUpdates + 3; }, WaitMs));
  {
    QMutexLocker clLock(&m_pDoc->m_clMutex);
    const StructViewData &stSet = d.astView[1];
    const StructViewJobData &stCopy = d.astJobCopy[1];
    ASSERT_EQ(stSet.stRecord.eKind, MonitorFileFormat_Measurement);
    EXPECT_EQ(stSet.stItem.MeasureTime, stCopy.clRecords.constLast().stMeasurement.tMeasureTime);
    EXPECT_EQ(stSet.stItem.AssignRecordNr, AssignNr);
    EXPECT_EQ(stSet.stRecord.stMeasurement.stSpectrum.ulValueCount, 4096u);
    const double dBin = double(FreqStop - FreqStart) / 4096;
    EXPECT_NEAR(PeakHz(stSet.stRecord.stMeasurement), ToneHz, 2 * dBin);
    const StructMeasResult &stHold = stSet.astResult[VIEW_DATA_SPECTRUM];
    ASSERT_EQ(stHold.lKind, MeasResult_Spectrum);
    EXPECT_NEAR(PeakHz(stHold.uPayload.stSpectrum.stMaxHold.stMeasurement), ToneHz, 2 * dBin);
    EXPECT_EQ(stSet.astResult[VIEW_DATA_TOOL].lKind, MeasResult_WaterFall);
    EXPECT_NE(d.stWaterFall.ulChangeCounter, ulWaterFallCounter);
    EXPECT_GT(d.stWaterFall.ulRowsFilled, 1u);
  }

  // Frozen: new measurements arrive at the location, the view stays.
  m_pDoc->Raw_Set_Freeze(1);
  EXPECT_TRUE(pclInstance->Is_JobFrozen(AssignNr));
  const qint64 tFrozen = d.astView[1].stItem.MeasureTime;
  const int iFrozenUpdates = clUpdates.count();
  const int iNews = clNews.count();
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clNews.count() >= iNews + 3; }, WaitMs));
  EXPECT_EQ(clUpdates.count(), iFrozenUpdates);
  EXPECT_EQ(d.astView[1].stItem.MeasureTime, tFrozen);

  // Released: the view follows again.
  m_pDoc->Raw_Set_Freeze(0);
  EXPECT_FALSE(pclInstance->Is_JobFrozen(AssignNr));
  ASSERT_TRUE(DocTest::WaitFor([&]() { return d.astView[1].stItem.MeasureTime > tFrozen; }, WaitMs));
}

// Stepping through the live job works on a frozen copy: the first step
// freezes the job, steps walk the copy's measurements one by one in time
// order up to both ends (where a step stays put), and the measurements
// arriving meanwhile change neither the copy nor the view until the job is
// released.
TEST_F(DocLiveView, SteppingWalksTheFrozenJobWhileNewMeasurementsWait)
{
  ASSERT_NO_FATAL_FAILURE(StartLiveJob());
  StructDocData &d = *m_pDoc->Data();
  ASSERT_TRUE(DocTest::WaitFor([&]() { return d.astJobCopy[1].clRecords.size() >= 4 + 6; }, WaitMs))
      << qPrintable(StdErr()) << qPrintable(m_pclInstance->Get_StatusText());
  const auto fnShown = [&]()
  {
    QMutexLocker clLock(&m_pDoc->m_clMutex);
    return d.astView[1].stItem;
  };
  const StructSqlMeasureItemNoBlob stBefore = fnShown();
  ASSERT_EQ(stBefore.AssignRecordNr, AssignNr);

  // The first step back freezes the job and lands before the shown one.
  qint64 tNew = -1;
  ASSERT_EQ(m_pDoc->Raw_Get_NextMeasurement(stBefore, 0, 0, 0, &tNew), QString());
  EXPECT_TRUE(m_pclInstance->Is_JobFrozen(AssignNr));
  std::vector<qint64> atFrozen;
  {
    QMutexLocker clLock(&m_pDoc->m_clMutex);
    const CJobRecords &clRecords = d.astJobCopy[1].clRecords;
    for (qsizetype i = 4; i < clRecords.size(); ++i)
      atFrozen.push_back(clRecords.at(i).stMeasurement.tMeasureTime);
  }
  ASSERT_GE(atFrozen.size(), 6u);
  ASSERT_TRUE(std::is_sorted(atFrozen.begin(), atFrozen.end()));
  auto itShown = std::lower_bound(atFrozen.begin(), atFrozen.end(), stBefore.MeasureTime);
  ASSERT_TRUE(itShown != atFrozen.end() && *itShown == stBefore.MeasureTime);
  ASSERT_NE(itShown, atFrozen.begin());
  EXPECT_EQ(tNew, *std::prev(itShown));
  EXPECT_EQ(fnShown().MeasureTime, tNew);

  // Measurements go on arriving at the location; the frozen view stays.
  QSignalSpy clNews(m_pclInstance, &QVirtualDeviceInstance::Signal_ViewMeasurement_Update);
  QSignalSpy clUpdates(m_pDoc.get(), &COndavisDoc::Signal_ViewMeasurement_Update);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clNews.count() >= 3; }, WaitMs)) << qPrintable(StdErr());
  QCoreApplication::processEvents();
  EXPECT_EQ(clUpdates.count(), 0);
  EXPECT_EQ(fnShown().MeasureTime, tNew);
  EXPECT_EQ(qsizetype(atFrozen.size()) + 4, d.astJobCopy[1].clRecords.size());

  // Back to the oldest, one measurement at a time: there a step stays put
  // (the oldest lies before the window's end); forward to the newest, which
  // is the window's end: nothing after it. Returns the last step's result.
  const auto fnWalk = [&](uchar ucForward, std::vector<qint64> &atSeen)
  {
    for (size_t n = 0; n <= atFrozen.size(); ++n)
    {
      const qint64 tFrom = fnShown().MeasureTime;
      qint64 tStep = -1;
      const QString clstrResult = m_pDoc->Raw_Get_NextMeasurement(fnShown(), 0, ucForward, 0, &tStep);
      if (!clstrResult.isEmpty() || tStep == -1)
      {
        EXPECT_EQ(fnShown().MeasureTime, tFrom);
        return clstrResult;
      }
      EXPECT_EQ(fnShown().MeasureTime, tStep);
      atSeen.push_back(tStep);
    }
    ADD_FAILURE() << "no end";
    return QString();
  };
  std::vector<qint64> atBack{tNew};
  EXPECT_EQ(fnWalk(0, atBack), QString());
  std::vector<qint64> atExpected(atFrozen.begin(), std::prev(itShown) + 1);
  std::reverse(atExpected.begin(), atExpected.end());
  EXPECT_EQ(atBack, atExpected);
  EXPECT_EQ(fnShown().MeasureTime, atFrozen.front());
  // Without the clamp to the copy's ends there is nothing before the oldest.
  EXPECT_EQ(m_pDoc->Raw_Get_NextMeasurement(fnShown(), 0, 0, 2, nullptr), QStringLiteral("No more measurements."));
  EXPECT_EQ(fnShown().MeasureTime, atFrozen.front());

  // Forward through every frozen measurement to the newest, then no further.
  std::vector<qint64> atForward{atFrozen.front()};
  EXPECT_EQ(fnWalk(1, atForward), QStringLiteral("No more measurements."));
  EXPECT_EQ(atForward, atFrozen);
  EXPECT_EQ(fnShown().MeasureTime, atFrozen.back());
  EXPECT_EQ(m_pDoc->Raw_Get_NextMeasurement(fnShown(), 0, 1, 2, nullptr), QStringLiteral("No more measurements."));
  EXPECT_TRUE(m_pclInstance->Is_JobFrozen(AssignNr));
  EXPECT_EQ(qsizetype(atFrozen.size()) + 4, d.astJobCopy[1].clRecords.size());

  // Released, the view follows the recorder again.
  m_pDoc->Raw_Set_Freeze(0);
  EXPECT_FALSE(m_pclInstance->Is_JobFrozen(AssignNr));
  ASSERT_TRUE(DocTest::WaitFor([&]() { return fnShown().MeasureTime > atFrozen.back(); }, WaitMs));
}

// One request at a time: a location whose recorder is gone fails, goes back
// to idle and stays there, and its idle state lets the waiting location with
// the live recorder start.
TEST_F(DocLiveView, ADeadRecorderGivesWayToTheWaitingLocation)
{
  QString clstrDead;
  {
    QTcpServer clGone; // a port nobody listens on once it closes
    ASSERT_TRUE(clGone.listen(QHostAddress::LocalHost, 0));
    clstrDead = DocTest::RecorderAddress(clGone.serverPort());
  }
  DocTest::SaveDeviceList({clstrDead, RecorderAddress()}, 1);
  // The recorder listens before the document polls it.
  ASSERT_TRUE(DocTest::WaitFor(
      [&]()
      {
        QTcpSocket clProbe;
        clProbe.connectToHost(QHostAddress::LocalHost, m_usPort);
        return clProbe.waitForConnected(1000);
      },
      WaitMs))
      << qPrintable(StdErr());
  m_pDoc = std::make_unique<COndavisDoc>();
  ASSERT_EQ(m_pDoc->MaxClientRequest(), 1);
  ASSERT_EQ(m_pDoc->DeviceList().size(), 2);
  QVirtualDeviceInstance *pclDead = m_pDoc->DeviceList().at(0);
  QVirtualDeviceInstance *pclLive = m_pDoc->DeviceList().at(1);
  ASSERT_TRUE(pclDead->Is_IpAddress(clstrDead));
  QSignalSpy clDeadState(pclDead, &QVirtualDeviceInstance::Signal_NewState);

  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclLive->Is_CfgLoaded(); }, WaitMs))
      << qPrintable(StdErr()) << qPrintable(pclLive->Get_StatusText());
  EXPECT_GE(clDeadState.count(), 1);
  EXPECT_EQ(pclDead->Get_State(), QVirtualDeviceInstance::State_Idle);
  EXPECT_EQ(pclDead->Get_RequestFlags(), 0);
  EXPECT_FALSE(pclDead->Is_CfgLoaded());
  EXPECT_FALSE(pclDead->Get_StatusText().isEmpty());

  // Back at idle, each state change polls the list again: the dead location
  // is not retried in a loop, the live one stays served. The live location
  // goes to its recorder once more; its idle report at the end is polled
  // like any other, and once the document has handled that report the dead
  // location has still not been touched.
  const int iDeadStates = clDeadState.count();
  m_pDoc->Slot_NewState(pclLive->Get_IpAddress(), QVirtualDeviceInstance::State_Idle);
  QSignalSpy clLiveState(pclLive, &QVirtualDeviceInstance::Signal_NewState);
  ASSERT_EQ(m_pDoc->Raw_Update_Device(pclLive->Get_DeviceNr()), QString());
  ASSERT_TRUE(DocTest::WaitFor(
      [&]()
      {
        return clLiveState.count() >= 2 &&
               clLiveState.last().at(1).toUInt() == uint(QVirtualDeviceInstance::State_Idle) &&
               pclLive->Get_RequestFlags() == 0;
      },
      WaitMs))
      << qPrintable(StdErr()) << qPrintable(pclLive->Get_StatusText());
  ASSERT_TRUE(QueuedMarker::AfterQueuedTo({m_pDoc.get()}, WaitMs));
  EXPECT_EQ(clDeadState.count(), iDeadStates);
  EXPECT_EQ(pclDead->Get_State(), QVirtualDeviceInstance::State_Idle);
  EXPECT_TRUE(pclLive->Is_CfgLoaded());
}
} // namespace
} // namespace test_doc_live_view_e2e_cpp
