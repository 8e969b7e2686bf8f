// The live data source against the real recorder with the ThinkRF plug-in
// measuring from the simulated receiver: full 4096-level spectra reach their
// job in the viewer's job store.
#include "DevicePeerSupport.h"
#include "RecorderE2ESupport.h"
#include "ThinkRfJobSupport.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_device_thinkrf_e2e_cpp
{

namespace
{
using DeviceTest::CTestInstance;
using DeviceTest::Items;
using NetComTest::WaitFor;
using namespace ThinkRfJob;

class DeviceThinkRf : public RecorderE2E::ThinkRfRecorderTest
{
protected:
  void SetUp() override { StartThinkRf(DeviceConfig(), QString::fromLatin1(Serial), 100000000.0); }

  void TearDown() override
  {
    m_pInstance.reset();
    ThinkRfRecorderTest::TearDown();
  }

  std::unique_ptr<CTestInstance> m_pInstance;
};

TEST_F(DeviceThinkRf, FullSpectraReachTheirJob)
{
  m_pInstance = std::make_unique<CTestInstance>(QStringLiteral("TCP:127.0.0.1:%1").arg(m_usPort));
  m_pInstance->ActAsDocument();
  m_pInstance->Set_PermanentConnection(true);
  // The job goes on the receiver the recorder reports as found, sent as a
  // new device configuration.
  StructMonitorFileFormat stReceiver = DeviceItems::Blank();
  ASSERT_TRUE(WaitFor([&]() { return FoundReceiver(m_pInstance.get(), stReceiver); }, WaitMs))
      << qPrintable(StdErr()) << qPrintable(m_pInstance->Get_StatusText());
  ASSERT_TRUE(m_pInstance->Queue_Upload(4, DeviceConfig(&stReceiver)));
  Items clJob;
  ASSERT_TRUE(WaitFor(
      [&]()
      {
        m_pInstance->Get_JobData(AssignNr, clJob);
        return clJob.size() >= 6;
      },
      WaitMs))
      << qPrintable(StdErr()) << qPrintable(m_pInstance->Get_StatusText());
  for (qsizetype i = 4; i < clJob.size(); ++i)
  {
    const StructMonitorMeasurement &stM = clJob[i].stMeasurement;
    EXPECT_EQ(stM.ulAssignRecordNr, AssignNr);
    EXPECT_EQ(stM.stSpectrum.ulValueCount, 4096u);
    if (i > 4)
    {
      EXPECT_GT(stM.tMeasureTime, clJob[i - 1].stMeasurement.tMeasureTime);
    }
  }
  EXPECT_FALSE(m_pInstance->m_clUpdates.empty());
}
} // namespace
} // namespace test_device_thinkrf_e2e_cpp
