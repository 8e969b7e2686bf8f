// The viewer's main road: a document whose device list names a real recorder
// running the ThinkRF plug-in against the receiver simulator. Selecting the
// job in the device tree keeps the connection, and every new measurement
// reaches the live view with its tone, its hold and its waterfall row.
#include "DocTestSupport.h"
#include "QVirtualDeviceInstance.h"
#include "ThinkRfJobSupport.h"
#include "ThinkRfSimulator.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <limits>

namespace
{
using namespace ThinkRfJob;
constexpr double ToneHz = 100000000.0;

class DocLiveView : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    StructThinkRfSimOptions stOptions;
    stOptions.clstrSerial = QString::fromLatin1(Serial);
    stOptions.dToneHz = ToneHz;
    m_pSim = std::make_unique<CThinkRfSimulator>(stOptions);
    ASSERT_EQ(m_pSim->Start(), QString());
    const QString clstrConnect = QStringLiteral("127.0.0.1:%1").arg(m_pSim->HislipPort());
    ASSERT_NO_FATAL_FAILURE(Prepare());
    Launch(QStringLiteral(ONDAVIS_THINKRF_PLUGIN), DeviceConfig(),
           RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path(),
                                         QStringLiteral("OndavisDriver_thinkRF"), clstrConnect));
    DocTest::ClearOwnSettings();
    QSettings clStore(QStringLiteral("Lorquist"), QCoreApplication::applicationName());
    clStore.beginGroup(QStringLiteral("DeviceList"));
    clStore.setValue(QStringLiteral("MaxClientRequest"), 10);
    clStore.setValue(QStringLiteral("DeviceListCount"), 1);
    clStore.setValue(QStringLiteral("DeviceList_0"), QStringLiteral("TCP:127.0.0.1:%1").arg(m_usPort));
    clStore.endGroup();
    clStore.sync();
  }

  void TearDown() override
  {
    m_pDoc.reset();
    RecorderTest::TearDown();
    m_pSim.reset();
  }

  std::unique_ptr<CThinkRfSimulator> m_pSim;
  std::unique_ptr<COndavisDoc> m_pDoc;
};

TEST_F(DocLiveView, SelectedJobFollowsTheRecorderUntilFrozen)
{
  m_pDoc = std::make_unique<COndavisDoc>();
  StructDocData &d = *m_pDoc->Data();
  ASSERT_EQ(m_pDoc->DeviceList().size(), 1);
  QVirtualDeviceInstance *pclInstance = m_pDoc->DeviceList().first();
  const quint32 ulDeviceNr = pclInstance->Get_DeviceNr();

  QSignalSpy clUpdates(m_pDoc.get(), &COndavisDoc::Signal_ViewMeasurement_Update);
  QSignalSpy clNews(pclInstance, &QVirtualDeviceInstance::Signal_ViewMeasurement_Update);
  m_pDoc->Raw_Set_ViewOptions(0, 1, true, 0, false, 60, false, 10, 10000);
  m_pDoc->Slot_ToolBox_Changed(0);
  QStandardItemModel clTree;
  auto *pclJobItem = new QStandardItem(QStringLiteral("Job"));
  pclJobItem->setData(ulDeviceNr, 257);
  pclJobItem->setData(SdrNr, 258);
  pclJobItem->setData(AssignNr, 259);
  clTree.appendRow(pclJobItem);
  m_pDoc->Slot_RealTime_NewSelected(pclJobItem->index(), QModelIndex());
  EXPECT_EQ(m_pDoc->m_ulSelectedJob, AssignNr);

  // One second later the location keeps its connection.
  ASSERT_TRUE(
      DocTest::WaitFor([&]() { return pclInstance->Get_State() == QVirtualDeviceInstance::State_connected; }, WaitMs))
      << qPrintable(StdErr()) << qPrintable(pclInstance->Get_StatusText());
  EXPECT_EQ(m_pDoc->m_ulConnectedDevice, ulDeviceNr);

  // The job goes on the receiver the recorder reports as found.
  StructMonitorFileFormat stReceiver = DeviceItems::Blank();
  ASSERT_TRUE(DocTest::WaitFor([&]() { return FoundReceiver(pclInstance, stReceiver); }, WaitMs))
      << qPrintable(StdErr()) << qPrintable(pclInstance->Get_StatusText());
  ASSERT_TRUE(pclInstance->Queue_Upload(4, DeviceConfig(&stReceiver)));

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

// One request at a time: a location whose recorder is gone fails, goes back
// to idle and stays there, and its idle state lets the waiting location with
// the live recorder start.
TEST_F(DocLiveView, ADeadRecorderGivesWayToTheWaitingLocation)
{
  QString clstrDead;
  {
    QTcpServer clGone; // a port nobody listens on once it closes
    ASSERT_TRUE(clGone.listen(QHostAddress::LocalHost, 0));
    clstrDead = QStringLiteral("TCP:127.0.0.1:%1").arg(clGone.serverPort());
  }
  {
    QSettings clStore(QStringLiteral("Lorquist"), QCoreApplication::applicationName());
    clStore.beginGroup(QStringLiteral("DeviceList"));
    clStore.setValue(QStringLiteral("MaxClientRequest"), 1);
    clStore.setValue(QStringLiteral("DeviceListCount"), 2);
    clStore.setValue(QStringLiteral("DeviceList_0"), clstrDead);
    clStore.setValue(QStringLiteral("DeviceList_1"), QStringLiteral("TCP:127.0.0.1:%1").arg(m_usPort));
    clStore.endGroup();
    clStore.sync();
  }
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
  // is not retried in a loop, the live one stays served.
  const int iDeadStates = clDeadState.count();
  m_pDoc->Slot_NewState(pclLive->Get_IpAddress(), QVirtualDeviceInstance::State_Idle);
  QCoreApplication::processEvents();
  EXPECT_EQ(clDeadState.count(), iDeadStates);
  EXPECT_EQ(pclDead->Get_State(), QVirtualDeviceInstance::State_Idle);
}
} // namespace
