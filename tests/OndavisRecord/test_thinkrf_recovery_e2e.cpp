// An unattended site recovers by itself when its network receiver fails and
// comes back at the same address: the real recorder with the real ThinkRF
// plug-in measuring the simulator, which is made to stop its data stream,
// close its connections or stop answering, and then made well again.
#include "ThinkRfRecorderSupport.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_thinkrf_recovery_e2e_cpp
{

namespace
{
using NetComTest::RecordPtr;
using RecorderE2E::ThinkRfJob;

struct FailureCase
{
  const char *pszName;
  uint32_t uiFault;
  const char *pszFailure; // what the job is told
};

class RecorderThinkRfRecoveryBase : public RecorderE2E::ThinkRfRecorderTest
{
protected:
  static constexpr int PollMs = 50;
  // Well past a search interval and the retries after it, on a loaded machine too.
  static constexpr int RecoverMs = 120000;

  static bool WaitUntil(const std::function<bool()> &fnDone, int iTimeoutMs)
  {
    QElapsedTimer clTimer;
    clTimer.start();
    while (!fnDone())
    {
      if (clTimer.elapsed() > iTimeoutMs)
        return false;
      QTest::qWait(PollMs);
    }
    return true;
  }

  // The job's measurements the viewer got that were measured after tSince.
  std::vector<const StructMonitorMeasurement *> Results(qint64 tSince = 0) const
  {
    std::vector<const StructMonitorMeasurement *> clFound;
    for (const RecordPtr &pRecord : m_pClient->m_clRecords)
      if (pRecord->eKind == MonitorFileFormat_Measurement &&
          pRecord->stMeasurement.ulAssignRecordNr == ThinkRfJob.ulAssignNr &&
          pRecord->stMeasurement.tMeasureTime > tSince)
        clFound.push_back(&pRecord->stMeasurement);
    return clFound;
  }

  // The job's visible states the viewer got from record iFrom on.
  std::vector<quint64> States(size_t uiFrom) const
  {
    std::vector<quint64> clStates;
    for (size_t i = uiFrom; i < m_pClient->m_clRecords.size(); ++i)
    {
      const RecordPtr &pRecord = m_pClient->m_clRecords[i];
      if (pRecord->eKind == MonitorFileFormat_AssignRecord &&
          pRecord->stAssignRecord.AssignRecordNr == ThinkRfJob.ulAssignNr)
        clStates.push_back(pRecord->stAssignRecord.ullVisibleStatus & 0x0F);
    }
    return clStates;
  }

  // Waits until the job was told pszFailure and then said it does not run,
  // both after the status text and the records the viewer had got so far.
  void WaitForFailure(qsizetype iStatusFrom, size_t uiRecordsFrom, const char *pszFailure)
  {
    const QByteArray clFailure = QByteArray("Can not start record 'FM band' (Return: ") + pszFailure;
    ASSERT_TRUE(WaitUntil([&]() { return RecorderE2E::StatusTexts(*m_pClient).mid(iStatusFrom).contains(clFailure); },
                          RecoverMs))
        << RecorderE2E::StatusTexts(*m_pClient).mid(iStatusFrom).constData() << qPrintable(StdErr());
    ASSERT_TRUE(WaitUntil(
        [&]()
        {
          const std::vector<quint64> clStates = States(uiRecordsFrom);
          return std::find_if(clStates.begin(), clStates.end(), [](quint64 ullState) { return ullState != 1; }) !=
                 clStates.end();
        },
        RecoverMs))
        << qPrintable(StdErr());
  }

  // Waits for three results measured after tBack; the job said it runs
  // again after it had said it does not.
  void WaitForResults(qsizetype iStatusFrom, size_t uiRecordsFrom, qint64 tBack)
  {
    ASSERT_TRUE(WaitUntil([&]() { return Results(tBack).size() >= 3; }, RecoverMs))
        << RecorderE2E::StatusTexts(*m_pClient).mid(iStatusFrom).constData() << qPrintable(StdErr());
    const std::vector<quint64> clStates = States(uiRecordsFrom);
    const auto itGone = std::find_if(clStates.begin(), clStates.end(), [](quint64 ullState) { return ullState != 1; });
    EXPECT_NE(std::find(itGone, clStates.end(), 1u), clStates.end());
  }

  // The hourly files hold the measurements from before tFailed and from after
  // tBack, all under the receiver's one number. Stops the recorder.
  void CheckFiles(qint64 tFailed, qint64 tBack)
  {
    m_pClient.reset();
    RecorderE2E::StopRecorder(m_clProcess, WaitMs);
    int iBefore = 0, iAfter = 0;
    for (const auto &pstRecord : RecorderE2E::ReadRecordFiles(m_clRecordDir.path(), "Roof"))
    {
      if (pstRecord->eKind == MonitorFileFormat_SdrInfo)
      {
        EXPECT_EQ(pstRecord->stSdrInfo.SdrNr, ThinkRfJob.ulSdrNr);
      }
      if (pstRecord->eKind != MonitorFileFormat_Measurement)
        continue;
      EXPECT_EQ(pstRecord->stMeasurement.ulSdrNr, ThinkRfJob.ulSdrNr);
      EXPECT_EQ(pstRecord->stMeasurement.ulAssignRecordNr, ThinkRfJob.ulAssignNr);
      if (pstRecord->stMeasurement.tMeasureTime < tFailed)
        ++iBefore;
      else if (pstRecord->stMeasurement.tMeasureTime > tBack)
        ++iAfter;
    }
    EXPECT_GE(iBefore, 3);
    EXPECT_GE(iAfter, 3);
  }

  // What the viewer saw of the receiver and the job after the failure.
  void CheckLink()
  {
    const QByteArray clStatus = RecorderE2E::StatusTexts(*m_pClient);
    EXPECT_FALSE(clStatus.contains("names SDR")) << clStatus.constData();
    EXPECT_FALSE(clStatus.contains("Permanently disabled")) << clStatus.constData();
    for (const StructMonitorMeasurement *pstResult : Results())
      EXPECT_EQ(pstResult->ulSdrNr, ThinkRfJob.ulSdrNr);
  }
};

class RecorderThinkRfRecovery : public RecorderThinkRfRecoveryBase, public testing::WithParamInterface<FailureCase>
{
};

TEST_P(RecorderThinkRfRecovery, MeasuringResumesUnderTheSameReceiverNumberWhenTheReceiverIsWellAgain)
{
  const FailureCase &stCase = GetParam();
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(WaitUntil([this]() { return Results().size() >= 3; }, WaitMs)) << qPrintable(StdErr());

  // The receiver fails: its stream stops sending, and every later command
  // may close its connections or go unanswered. (A receiver that keeps
  // streaming gets no command while its job loops.)
  const qint64 tFailed = QDateTime::currentMSecsSinceEpoch();
  const qsizetype iStatusFrom = RecorderE2E::StatusTexts(*m_pClient).size();
  const size_t uiRecordsFrom = m_pClient->m_clRecords.size();
  m_pSim->SetFaults(stCase.uiFault, 0, 0);
  ASSERT_NO_FATAL_FAILURE(WaitForFailure(iStatusFrom, uiRecordsFrom, stCase.pszFailure));

  m_pSim->SetFaults(SimFault_None, 0, 0);
  const qint64 tBack = QDateTime::currentMSecsSinceEpoch();
  ASSERT_NO_FATAL_FAILURE(WaitForResults(iStatusFrom, uiRecordsFrom, tBack));
  CheckLink();
  CheckFiles(tFailed, tBack);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, RecorderThinkRfRecovery,
    testing::Values(FailureCase{"data_stream_stops", SimFault_DropData, "thinkRF: SDR lost"},
                    FailureCase{"receiver_hangs", SimFault_DropData | SimFault_Silence, "No response from device"},
                    FailureCase{"connections_closed", SimFault_DropData | SimFault_CloseSocket, "Lost TCP connection"}),
    [](const testing::TestParamInfo<FailureCase> &stInfo) { return std::string(stInfo.param.pszName); });

// The receiver is switched off while it measures and switched on again at
// the same address: a receiver that is gone, not one that misbehaves.
TEST_F(RecorderThinkRfRecoveryBase, MeasuringResumesUnderTheSameReceiverNumberWhenTheReceiverIsSwitchedOnAgain)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(WaitUntil([this]() { return Results().size() >= 3; }, WaitMs)) << qPrintable(StdErr());

  const qint64 tFailed = QDateTime::currentMSecsSinceEpoch();
  const qsizetype iStatusFrom = RecorderE2E::StatusTexts(*m_pClient).size();
  const size_t uiRecordsFrom = m_pClient->m_clRecords.size();
  StructThinkRfSimOptions stOptions;
  stOptions.clstrSerial = QString::fromLatin1(ThinkRfJob.pszSerial);
  stOptions.dToneHz = RecorderE2E::ThinkRfToneHz;
  stOptions.usPort = m_pSim->HislipPort();
  m_pSim.reset();
  ASSERT_NO_FATAL_FAILURE(WaitForFailure(iStatusFrom, uiRecordsFrom, "Lost TCP connection"));

  // Back at its address; the port was free a moment ago, but another
  // program may hold it briefly.
  QString clstrStart;
  ASSERT_TRUE(WaitUntil(
      [&]()
      {
        m_pSim = std::make_unique<CThinkRfSimulator>(stOptions);
        clstrStart = m_pSim->Start();
        return clstrStart.isEmpty();
      },
      WaitMs))
      << qPrintable(clstrStart);
  const qint64 tBack = QDateTime::currentMSecsSinceEpoch();
  ASSERT_NO_FATAL_FAILURE(WaitForResults(iStatusFrom, uiRecordsFrom, tBack));
  CheckLink();
  CheckFiles(tFailed, tBack);
}
} // namespace
} // namespace test_thinkrf_recovery_e2e_cpp
