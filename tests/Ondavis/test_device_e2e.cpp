// The live data source against the real recorder with the stub driver
// plug-in on loopback: a kept link with the recorder's state, live results
// in their jobs, an uploaded device configuration, the recorder's location
// settings file and the temporary job.
#include "DevicePeerSupport.h"
#include "RecorderE2ESupport.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_device_e2e_cpp
{

namespace
{
using DeviceTest::CTestInstance;
using DeviceTest::Items;
using NetComTest::WaitFor;
using RecorderE2E::ReadAll;

constexpr uint JOB_A = 101;
constexpr uint JOB_B = 102;
constexpr uint JOB_C = 103;

class DeviceRecorder : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    m_clstrStubLog = m_clRecordDir.filePath(QStringLiteral("stub.log"));
    QProcessEnvironment clEnv = RecorderE2E::StubEnvironment();
    clEnv.insert(QStringLiteral("ONDAVIS_STUB_RESULTS"), QStringLiteral("0"));
    clEnv.insert(QStringLiteral("ONDAVIS_STUB_INTERVAL_MS"), QStringLiteral("100"));
    clEnv.insert(QStringLiteral("ONDAVIS_STUB_LOG"), m_clstrStubLog);
    Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
           RecorderE2E::StubJobsConfig({QStringLiteral("Job A"), QStringLiteral("Job B")}),
           RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()), clEnv);
    m_pInstance = std::make_unique<CTestInstance>(QStringLiteral("TCP:127.0.0.1:%1").arg(m_usPort));
  }

  void TearDown() override
  {
    m_pInstance.reset();
    RecorderE2E::RecorderTest::TearDown();
  }

  // The server opens a little after the start; refused attempts leave the
  // instance idle with its bits, and the document polls it again.
  bool ConnectInstance()
  {
    m_pInstance->ActAsDocument();
    m_pInstance->Set_PermanentConnection(true);
    return WaitFor(
        [this]()
        { return m_pInstance->Is_CfgLoaded() && m_pInstance->Get_State() == QVirtualDeviceInstance::State_connected; },
        WaitMs);
  }

  // The job's items (header, configuration, receiver, assignment) once they
  // are whole: the recorder sends its whole state again after a
  // configuration load or an upload's answer, and the instance holds no items
  // from such a block's start to its end.
  Items WholeJobItems(uint ulJob)
  {
    Items clJob;
    WaitFor(
        [&]()
        {
          m_pInstance->Get_JobItems(ulJob, clJob);
          return clJob.size() == 4;
        },
        WaitMs);
    return clJob;
  }

  // What the instance holds of the recorder's configuration, for a failure's
  // message: each item's kind and number.
  QString CfgSummary()
  {
    Items clCfg;
    m_pInstance->Get_CfgItems(clCfg);
    QStringList clstrlOut;
    for (const StructMonitorFileFormat &stItem : clCfg)
    {
      switch (stItem.eKind)
      {
      case MonitorFileFormat_Header:
        clstrlOut << QStringLiteral("header");
        break;
      case MonitorFileFormat_RecordCfg:
        clstrlOut << QStringLiteral("job configuration %1").arg(stItem.stRecordCfg.RecordCfgNr);
        break;
      case MonitorFileFormat_SdrInfo:
        clstrlOut << QStringLiteral("receiver %1").arg(stItem.stSdrInfo.SdrNr);
        break;
      case MonitorFileFormat_AssignRecord:
        clstrlOut << QStringLiteral("job %1 (configuration %2, receiver %3)")
                         .arg(stItem.stAssignRecord.AssignRecordNr)
                         .arg(stItem.stAssignRecord.RecordCfgNr)
                         .arg(stItem.stAssignRecord.SdrNr);
        break;
      default:
        clstrlOut << QStringLiteral("kind %1").arg(int(stItem.eKind));
      }
    }
    return QStringLiteral("loaded %1, state %2: %3")
        .arg(m_pInstance->Is_CfgLoaded())
        .arg(int(m_pInstance->Get_State()))
        .arg(clstrlOut.join(QStringLiteral(", ")));
  }

  qsizetype Measurements(uint ulJob)
  {
    Items clJob;
    m_pInstance->Get_JobData(ulJob, clJob);
    return std::max<qsizetype>(clJob.size() - 4, 0);
  }

  int StubLogCount(const char *pszPrefix)
  {
    int iCount = 0;
    for (const QByteArray &clLine : ReadAll(m_clstrStubLog).split('\n'))
      iCount += clLine.startsWith(pszPrefix) ? 1 : 0;
    return iCount;
  }

  QString m_clstrStubLog;
  std::unique_ptr<CTestInstance> m_pInstance;
};

TEST_F(DeviceRecorder, KeptLinkFillsJobsTakesUploadsAndGivesTheLocationFile)
{
  ASSERT_TRUE(ConnectInstance()) << qPrintable(StdErr());
  EXPECT_EQ(m_pInstance->Get_Name(), QStringLiteral("Roof"));
  Items clCfg;
  m_pInstance->Get_CfgItems(clCfg);
  ASSERT_FALSE(clCfg.isEmpty());
  EXPECT_EQ(clCfg.first().eKind, MonitorFileFormat_Header);

  // Each job fills, announced once per job and burst, never for another job.
  ASSERT_TRUE(WaitFor([&]() { return Measurements(JOB_A) >= 3 && Measurements(JOB_B) >= 3; }, WaitMs))
      << qPrintable(StdErr());
  for (const uint ulJob : m_pInstance->m_clUpdates)
    EXPECT_TRUE(ulJob == JOB_A || ulJob == JOB_B) << ulJob;
  EXPECT_EQ(m_pInstance->Get_State(), QVirtualDeviceInstance::State_connected);

  // The recorder's location settings file as it has it on disk.
  QByteArray clLocation;
  ASSERT_TRUE(WaitFor(
      [&]()
      {
        m_pInstance->Get_CfgFileData(clLocation, 5);
        return !clLocation.isEmpty();
      }));
  EXPECT_EQ(clLocation, ReadAll(m_clstrLocation));

  // An uploaded device configuration replaces the recorder's file byte for
  // byte, and the recorder's next state shows the new job.
  const QByteArray clNewConfig =
      RecorderE2E::StubJobsConfig({QStringLiteral("Job A"), QStringLiteral("Job B"), QStringLiteral("Job C")});
  ASSERT_TRUE(m_pInstance->Queue_Upload(4, clNewConfig));
  ASSERT_TRUE(WaitFor([&]() { return ReadAll(m_clstrConfig) == clNewConfig; }, WaitMs)) << qPrintable(StdErr());
  ASSERT_TRUE(WaitFor(
      [&]()
      {
        Items clItems;
        m_pInstance->Get_JobItems(JOB_C, clItems);
        return clItems.size() == 4 && m_pInstance->Get_State() == QVirtualDeviceInstance::State_connected;
      },
      WaitMs))
      << qPrintable(m_pInstance->Get_StatusText());
  ASSERT_TRUE(WaitFor([&]() { return Measurements(JOB_C) >= 1; }, WaitMs));
}

// An upload the recorder refuses: the viewer is answered with the state the
// recorder keeps and shows why, and the jobs go on measuring.
TEST_F(DeviceRecorder, RefusedUploadShowsItsReasonAndTheKeptJobs)
{
  ASSERT_TRUE(ConnectInstance()) << qPrintable(StdErr());
  const QByteArray clConfig = ReadAll(m_clstrConfig);
  const QByteArray clNoDetector = RecorderE2E::SingleJobConfig("Stub", "STUB0001", RecorderE2E::StubSdrNr(), JOB_A,
                                                               [](StructMonitorRecordCfg &stCfg)
                                                               {
                                                                 stCfg.RecordCfgNr = 1;
                                                                 std::snprintf(stCfg.szName, sizeof stCfg.szName,
                                                                               "Deaf");
                                                                 stCfg.RecordCfgType = RecordCfgType_SpectrumCentre;
                                                                 stCfg.stCentre.llFreqCentre = 100000000;
                                                                 stCfg.stCentre.ullSpan = 1000000;
                                                                 stCfg.stCentre.usPoints = 256;
                                                               });
  ASSERT_TRUE(m_pInstance->Queue_Upload(4, clNoDetector));
  const QString clstrReason = QStringLiteral(
      "Error: Uploaded device configuration refused, the recorder keeps its own: job 'Deaf': no detector");
  ASSERT_TRUE(WaitFor(
      [&]()
      {
        return m_pInstance->Get_State() == QVirtualDeviceInstance::State_connected &&
               m_pInstance->Get_StatusText().contains(clstrReason);
      },
      WaitMs))
      << qPrintable(m_pInstance->Get_StatusText());
  EXPECT_EQ(ReadAll(m_clstrConfig), clConfig);
  EXPECT_EQ(WholeJobItems(JOB_B).size(), 4) << qPrintable(CfgSummary()) << qPrintable(StdErr());
  const auto fnUpdates = [this]() { return std::count(m_pInstance->m_clUpdates.begin(), m_pInstance->m_clUpdates.end(), JOB_B); };
  const auto nBefore = fnUpdates();
  EXPECT_TRUE(WaitFor([&]() { return fnUpdates() >= nBefore + 2; }, WaitMs)) << qPrintable(StdErr());
}

TEST_F(DeviceRecorder, TemporaryJobDeliversAndEnds)
{
  ASSERT_TRUE(ConnectInstance()) << qPrintable(StdErr());
  const Items clJob = WholeJobItems(JOB_A);
  ASSERT_EQ(clJob.size(), 4) << qPrintable(CfgSummary()) << qPrintable(StdErr());
  // The temporary job runs on the receiver the recorder's driver reports.
  uint ulSdrNr = 0;
  ASSERT_TRUE(WaitFor(
      [&]()
      {
        Items clSdrs;
        m_pInstance->Get_SdrItems(0, clSdrs);
        for (const StructMonitorFileFormat &stItem : clSdrs)
          if (stItem.eKind == MonitorFileFormat_SdrInfo && DeviceItems::Is_Detected(stItem.stSdrInfo))
            ulSdrNr = stItem.stSdrInfo.SdrNr;
        return ulSdrNr != 0;
      },
      WaitMs));
  StructMonitorAssignRecord stAssign = clJob[3].stAssignRecord;
  stAssign.AssignRecordNr = MONITOR_NR_TEMPORARY;
  stAssign.RecordCfgNr = MONITOR_NR_TEMPORARY;
  stAssign.SdrNr = ulSdrNr;
  StructMonitorRecordCfg stCfg = clJob[1].stRecordCfg;
  stCfg.RecordCfgNr = MONITOR_NR_TEMPORARY;
  const int iStops = StubLogCount("StopRecord");
  ASSERT_TRUE(m_pInstance->Start_TempJob(stAssign, stCfg));
  ASSERT_TRUE(WaitFor([&]() { return Measurements(MONITOR_NR_TEMPORARY) >= 2; }, WaitMs))
      << qPrintable(StdErr()) << qPrintable(m_pInstance->Get_StatusText());

  ASSERT_TRUE(m_pInstance->End_TempJob(true));
  ASSERT_TRUE(WaitFor([&]() { return StubLogCount("StopRecord") > iStops; }, WaitMs)) << qPrintable(StdErr());
  ASSERT_TRUE(m_pInstance->WaitState(QVirtualDeviceInstance::State_connected));
  // Read while the items are whole (no state block half-way): the temporary
  // job is gone, not merely not yet there again.
  ASSERT_EQ(WholeJobItems(JOB_A).size(), 4) << qPrintable(CfgSummary()) << qPrintable(StdErr());
  Items clItems;
  m_pInstance->Get_JobItems(MONITOR_NR_TEMPORARY, clItems);
  EXPECT_TRUE(clItems.isEmpty());

  // Started again, then the instance is deleted: the recorder ends the job too.
  ASSERT_TRUE(m_pInstance->Start_TempJob(stAssign, stCfg));
  ASSERT_TRUE(WaitFor([&]() { return Measurements(MONITOR_NR_TEMPORARY) >= 2; }, WaitMs));
  const int iStopsBefore = StubLogCount("StopRecord");
  m_pInstance.reset();
  ASSERT_TRUE(WaitFor([&]() { return StubLogCount("StopRecord") > iStopsBefore; }, WaitMs)) << qPrintable(StdErr());
}
} // namespace
} // namespace test_device_e2e_cpp
