// A document whose saved device list names a real recorder: the location
// reads the recorder's state, waits its turn behind the client limit, and
// leaves the recorder's single viewer slot free when the document goes.
#include "DocTestSupport.h"
#include "QDeviceInstance.h"
#include "QVirtualDeviceInstance.h"
#include "RecorderE2ESupport.h"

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
