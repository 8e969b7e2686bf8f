// An unattended site recovers by itself when its network receiver fails and
// comes back at the same address: the real recorder with the real ThinkRF
// plug-in measuring the simulator, which is made to stop its data stream,
// close its connections or stop answering, and then made well again.
#include "ThinkRfRecorderSupport.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <vector>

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

class RecorderThinkRfRecovery : public RecorderE2E::ThinkRfRecorderTest, public testing::WithParamInterface<FailureCase>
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
};

TEST_P(RecorderThinkRfRecovery, MeasuringResumesUnderTheSameReceiverNumberWhenTheReceiverIsBack)
{
  const FailureCase &stCase = GetParam();
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(WaitUntil([this]() { return Results().size() >= 3; }, WaitMs)) << qPrintable(StdErr());

  // The receiver fails: its stream stops sending, and every later command
  // may close its connections or go unanswered. (A receiver that keeps
  // streaming gets no command while its job loops.)
  const qint64 tFailed = QDateTime::currentMSecsSinceEpoch();
  const qsizetype iStatusBefore = RecorderE2E::StatusTexts(*m_pClient).size();
  const size_t uiRecordsBefore = m_pClient->m_clRecords.size();
  m_pSim->SetFaults(stCase.uiFault, 0, 0);
  const QByteArray clFailure = QByteArray("Can not start record 'FM band' (Return: ") + stCase.pszFailure;
  ASSERT_TRUE(WaitUntil([&]() { return RecorderE2E::StatusTexts(*m_pClient).mid(iStatusBefore).contains(clFailure); },
                        RecoverMs))
      << RecorderE2E::StatusTexts(*m_pClient).mid(iStatusBefore).constData() << qPrintable(StdErr());
  // While it is gone, the job does not say it runs.
  ASSERT_TRUE(WaitUntil(
      [&]()
      {
        const std::vector<quint64> clStates = States(uiRecordsBefore);
        return std::find_if(clStates.begin(), clStates.end(), [](quint64 ullState) { return ullState != 1; }) !=
               clStates.end();
      },
      RecoverMs))
      << qPrintable(StdErr());

  // The receiver is well again at the same address.
  m_pSim->SetFaults(SimFault_None, 0, 0);
  const qint64 tBack = QDateTime::currentMSecsSinceEpoch();
  ASSERT_TRUE(WaitUntil([&]() { return Results(tBack).size() >= 3; }, RecoverMs))
      << RecorderE2E::StatusTexts(*m_pClient).mid(iStatusBefore).constData() << qPrintable(StdErr());
  EXPECT_FALSE(States(uiRecordsBefore).empty());
  EXPECT_EQ(States(uiRecordsBefore).back(), 1u);

  const QByteArray clStatus = RecorderE2E::StatusTexts(*m_pClient);
  EXPECT_FALSE(clStatus.contains("names SDR")) << clStatus.constData();
  EXPECT_FALSE(clStatus.contains("Permanently disabled")) << clStatus.constData();
  for (const StructMonitorMeasurement *pstResult : Results())
    EXPECT_EQ(pstResult->ulSdrNr, ThinkRfJob.ulSdrNr);

  // The hourly files hold the measurements from before the failure and from
  // after it, all under the receiver's one number.
  m_pClient.reset();
  RecorderE2E::StopRecorder(m_clProcess, WaitMs);
  int iBefore = 0, iAfter = 0;
  for (const auto &pstRecord : RecorderE2E::ReadRecordFiles(m_clRecordDir.path(), "Roof"))
  {
    if (pstRecord->eKind == MonitorFileFormat_SdrInfo)
      EXPECT_EQ(pstRecord->stSdrInfo.SdrNr, ThinkRfJob.ulSdrNr);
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

INSTANTIATE_TEST_SUITE_P(
    Failures, RecorderThinkRfRecovery,
    testing::Values(FailureCase{"data_stream_stops", SimFault_DropData, "thinkRF: SDR lost"},
                    FailureCase{"receiver_hangs", SimFault_DropData | SimFault_Silence, "No response from device"},
                    FailureCase{"connections_closed", SimFault_DropData | SimFault_CloseSocket, "Lost TCP connection"}),
    [](const testing::TestParamInfo<FailureCase> &stInfo) { return std::string(stInfo.param.pszName); });
} // namespace
