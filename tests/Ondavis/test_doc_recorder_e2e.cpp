// A document whose saved device list names a real recorder: the location
// reads the recorder's state, waits its turn behind the client limit, and
// leaves the recorder's single viewer slot free when the document goes.
#include "DocTestSupport.h"
#include "QDeviceInstance.h"
#include "QVirtualDeviceInstance.h"
#include "RecorderE2ESupport.h"

#include <QStandardItemModel>

// This file's own names: test programs compile several test files as one unit.
namespace test_doc_recorder_e2e_cpp
{

namespace
{
class DocRecorderTest : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(StartStubRecorder(RecorderE2E::StubJobsConfig({QStringLiteral("Job A")})));
  }

  QString RecorderAddress() const { return DocTest::RecorderAddress(m_usPort); }

  bool WaitStateRead(COndavisDoc &clDoc, QVirtualDeviceInstance *pclInstance)
  {
    return DocTest::WaitStateRead(clDoc, pclInstance, WaitMs);
  }
};

QString LocationName(QVirtualDeviceInstance *pclInstance)
{
  QList<StructMonitorFileFormat> clItems;
  pclInstance->Get_CfgItems(clItems);
  if (clItems.isEmpty() || clItems.first().eKind != MonitorFileFormat_Header)
    return QString();
  const StructMonitorHeader &stHeader = clItems.first().stHeader;
  return QString::fromUtf8(stHeader.LocationName, qstrnlen(stHeader.LocationName, sizeof stHeader.LocationName));
}
} // namespace

TEST_F(DocRecorderTest, SavedLocationReadsTheRecorderAndFreesItsSlot)
{
  DocTest::SaveDeviceList({RecorderAddress()});
  auto pDoc = std::make_unique<COndavisDoc>();
  const QList<QVirtualDeviceInstance *> clList = pDoc->DeviceList();
  ASSERT_EQ(clList.size(), 1);
  QVirtualDeviceInstance *pclInstance = clList.first();
  EXPECT_EQ(pclInstance->Get_InstanceType(), QVirtualDeviceInstance::InstanceType_Live);
  ASSERT_TRUE(WaitStateRead(*pDoc, pclInstance)) << qPrintable(pclInstance->Get_StatusText());
  EXPECT_EQ(LocationName(pclInstance), QStringLiteral("Roof"));

  // A kept connection holds the recorder's only viewer slot ...
  ASSERT_TRUE(pclInstance->Set_PermanentConnection(true));
  ASSERT_TRUE(
      DocTest::WaitFor([&]() { return pclInstance->Get_State() == QVirtualDeviceInstance::State_connected; }, WaitMs));
  // ... until the document goes: the recorder takes a new viewer then.
  pDoc.reset();
  EXPECT_TRUE(Connect()) << qPrintable(StdErr());
}

TEST_F(DocRecorderTest, LocationsBeyondTheLimitWaitTheirTurn)
{
  DocTest::CSilentServer aclSilent[3];
  DocTest::SaveDeviceList({RecorderAddress(), aclSilent[0].Address(), aclSilent[1].Address(), aclSilent[2].Address()},
                          2);
  auto pDoc = std::make_unique<COndavisDoc>();
  const QList<QVirtualDeviceInstance *> clList = pDoc->DeviceList();
  ASSERT_EQ(clList.size(), 4);
  // The silent ones keep their place far longer than this test runs.
  StructDeviceTimeOuts stLong;
  stLong.tGetCfg = 600000;
  for (int i = 1; i < 4; ++i)
    static_cast<QDeviceInstance *>(clList[i])->Set_TimeOuts(stLong);

  EXPECT_NE(clList[0]->Get_State(), QVirtualDeviceInstance::State_Idle);
  EXPECT_NE(clList[1]->Get_State(), QVirtualDeviceInstance::State_Idle);
  for (int i = 2; i < 4; ++i)
  {
    SCOPED_TRACE(i);
    EXPECT_EQ(clList[i]->Get_State(), QVirtualDeviceInstance::State_Idle);
    EXPECT_TRUE(clList[i]->Get_StatusText().contains(QStringLiteral("In queue, waiting...")));
  }

  // The recorder's location finishes; the first waiting one takes its place.
  ASSERT_TRUE(WaitStateRead(*pDoc, clList[0])) << qPrintable(clList[0]->Get_StatusText());
  EXPECT_EQ(LocationName(clList[0]), QStringLiteral("Roof"));
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clList[2]->Get_State() != QVirtualDeviceInstance::State_Idle; }, WaitMs));
  EXPECT_NE(clList[1]->Get_State(), QVirtualDeviceInstance::State_Idle);
  EXPECT_EQ(clList[3]->Get_State(), QVirtualDeviceInstance::State_Idle);
  EXPECT_TRUE(clList[3]->Get_StatusText().contains(QStringLiteral("In queue, waiting...")));

  pDoc.reset();
  EXPECT_TRUE(Connect()) << qPrintable(StdErr());
}

// The live view of the recorder's job: the search panel reads the bin width
// and points from the job's configuration and the receiver's FFT table as
// the recorder reports them; pinned and found peaks go when the cache is
// cleared or another live job is chosen.
TEST_F(DocRecorderTest, LiveJobGivesItsBinWidthAndItsPeaksGoWithTheCache)
{
  constexpr quint32 ulJob = 101; // "Job A": centre 100 MHz, span 1 MHz, FFT row 0 column 0
  DocTest::SaveDeviceList({RecorderAddress()});
  auto pDoc = std::make_unique<COndavisDoc>();
  StructDocData &d = *pDoc->Data();
  ASSERT_EQ(pDoc->DeviceList().size(), 1);
  QVirtualDeviceInstance *pclInstance = pDoc->DeviceList().first();
  pDoc->Settings().lPeakFinder = 0;
  pDoc->Slot_ToolBox_Changed(0);
  QStandardItemModel clTree;
  const auto Select = [&](quint32 ulJobNr)
  {
    auto *pclItem = new QStandardItem(QStringLiteral("Job %1").arg(ulJobNr));
    pclItem->setData(pclInstance->Get_DeviceNr(), 257);
    pclItem->setData(RecorderE2E::StubSdrNr(), 258);
    pclItem->setData(ulJobNr, 259);
    clTree.appendRow(pclItem);
    pDoc->Slot_RealTime_NewSelected(pclItem->index(), QModelIndex());
  };
  Select(ulJob);
  const auto ShownCount = [&]()
  {
    QMutexLocker clLock(&pDoc->m_clMutex);
    const StructViewData &stSet = d.astView[1];
    return stSet.stRecord.eKind == MonitorFileFormat_Measurement ? stSet.stRecord.stMeasurement.stSpectrum.ulValueCount
                                                                 : 0u;
  };
  ASSERT_TRUE(DocTest::WaitFor([&]() { return ShownCount() > 0; }, WaitMs))
      << qPrintable(StdErr()) << qPrintable(pclInstance->Get_StatusText());

  // The stub's receiver: row 0, column 0 is 2.4 MHz / 1024; 1 MHz of span.
  float fResolution = -1.0f;
  qint16 sPoints = -1;
  qint32 lJob = 0;
  pDoc->Raw_Get_ViewInfo(nullptr, &fResolution, &sPoints, &lJob);
  EXPECT_EQ(lJob, qint32(ulJob));
  EXPECT_FLOAT_EQ(fResolution, 2400000.0f / 1024.0f);
  EXPECT_EQ(sPoints, qint16(427)); // 1,000,000 / 2343.75 = 426.7

  const auto PeakCounts = [&]()
  {
    QMutexLocker clLock(&pDoc->m_clMutex);
    return std::make_pair(d.clManualPeakList.size(), d.clPeakList.size());
  };
  const auto Pin = [&]()
  {
    pDoc->Slot_AddRemove_Peak(100000000);
    // The pin is entered with the next preparation, found or not.
    ASSERT_TRUE(DocTest::WaitFor([&]() { return PeakCounts() == std::make_pair(qsizetype(1), qsizetype(1)); }, WaitMs));
  };
  ASSERT_NO_FATAL_FAILURE(Pin());
  pDoc->Slot_ViewMeasurement_Clear(0, 0);
  EXPECT_EQ(PeakCounts(), std::make_pair(qsizetype(0), qsizetype(0)));
  // The recorder's newest measurement stays in the live view.
  EXPECT_GT(ShownCount(), 0u);

  ASSERT_NO_FATAL_FAILURE(Pin());
  Select(ulJob + 1);
  EXPECT_EQ(PeakCounts(), std::make_pair(qsizetype(0), qsizetype(0)));
  Select(ulJob);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return ShownCount() > 0; }, WaitMs));
  EXPECT_EQ(PeakCounts(), std::make_pair(qsizetype(0), qsizetype(0)));
}
} // namespace test_doc_recorder_e2e_cpp
