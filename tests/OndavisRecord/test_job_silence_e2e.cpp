// A job the recorder runs but that delivers nothing is not reported as
// running: the real recorder with the stub plug-in, watched by a viewer link.
// A stub scripted to deliver nothing makes the job's row and the location's
// status say so; one that delivers keeps both at "running".
#include "NetComTestSupport.h"
#include "RecorderE2ESupport.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_job_silence_e2e_cpp
{

namespace
{
using NetComTest::RecordPtr;

struct SilenceCase
{
  const char *pszName;
  bool bDelivers;
};

class JobSilence : public RecorderE2E::RecorderTest, public testing::WithParamInterface<SilenceCase>
{
protected:
  // The visible states the viewer got for the job, in order.
  std::vector<quint64> VisibleStates() const
  {
    std::vector<quint64> clStates;
    for (const RecordPtr &pRecord : m_pClient->m_clRecords)
      if (pRecord->eKind == MonitorFileFormat_AssignRecord && pRecord->stAssignRecord.AssignRecordNr == 101)
        clStates.push_back(pRecord->stAssignRecord.ullVisibleStatus & 0x0F);
    return clStates;
  }
  // The span of measurement time the viewer got, in ms.
  qint64 MeasuredSpan() const
  {
    qint64 tFirst = -1, tLast = -1;
    for (const RecordPtr &pRecord : m_pClient->m_clRecords)
      if (pRecord->eKind == MonitorFileFormat_Measurement)
      {
        if (tFirst < 0)
          tFirst = pRecord->stMeasurement.tMeasureTime;
        tLast = pRecord->stMeasurement.tMeasureTime;
      }
    return tFirst < 0 ? 0 : tLast - tFirst;
  }
};

TEST_P(JobSilence, RowAndStatusSayWhetherTheRunningJobDelivers)
{
  const SilenceCase &stCase = GetParam();
  QProcessEnvironment clEnv = RecorderE2E::StubEnvironment();
  if (!stCase.bDelivers)
    clEnv.insert(QStringLiteral("ONDAVIS_STUB_CUED"), QStringLiteral("1")); // no result ever comes
  ASSERT_NO_FATAL_FAILURE(Prepare());
  Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
         RecorderE2E::StubJobsConfig({QStringLiteral("Job A")}),
         RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()), clEnv);
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());

  const QByteArray clQuietLine = "<ERROR>Jobs: Run: -; No results: Job A";
  if (!stCase.bDelivers)
  {
    // Well past the few periods a job may stay quiet, on a loaded machine too.
    ASSERT_TRUE(NetComTest::WaitFor(
        [&]
        {
          const std::vector<quint64> clStates = VisibleStates();
          return !clStates.empty() && clStates.back() == 6 &&
                 RecorderE2E::StatusTexts(*m_pClient).contains(clQuietLine);
        },
        WaitMs * 2))
        << qPrintable(StdErr());
    EXPECT_FALSE(RecorderE2E::StatusTexts(*m_pClient).endsWith("<WORK>The defined job is running."));
    return;
  }
  // Results over more time than a quiet job is given before it is named.
  ASSERT_TRUE(NetComTest::WaitFor([&] { return MeasuredSpan() > 25000; }, WaitMs * 2)) << qPrintable(StdErr());
  for (const quint64 ullState : VisibleStates())
    EXPECT_EQ(ullState, 1u);
  const QByteArray clStatus = RecorderE2E::StatusTexts(*m_pClient);
  EXPECT_FALSE(clStatus.contains("No results")) << clStatus.constData();
  EXPECT_TRUE(clStatus.contains("<WORK>The defined job is running.")) << clStatus.constData();
}

INSTANTIATE_TEST_SUITE_P(Cases, JobSilence,
                         testing::Values(SilenceCase{"quiet", false}, SilenceCase{"delivering", true}),
                         [](const testing::TestParamInfo<SilenceCase> &stInfo)
                         { return std::string(stInfo.param.pszName); });
} // namespace

namespace
{
// A sweep whose one result takes longer than the answer margin, with the
// editor's time limit (one result per run): the run is given its planned
// sweep, so its result comes and nobody calls it quiet before; a run that
// never answers is still stopped once that time has passed.
class SlowSweep : public RecorderE2E::RecorderTest
{
protected:
  static constexpr int SweepMs = 25000;

  void StartSweeping(bool bAnswers)
  {
    QProcessEnvironment clEnv = RecorderE2E::StubEnvironment();
    clEnv.insert(QStringLiteral("ONDAVIS_STUB_RESULTS"), QStringLiteral("0")); // until the time limit
    clEnv.insert(QStringLiteral("ONDAVIS_STUB_INTERVAL_MS"), QString::number(SweepMs));
    if (!bAnswers)
    {
      clEnv.insert(QStringLiteral("ONDAVIS_STUB_CUED"), QStringLiteral("1"));
      // Nothing ever answers: the margin after the planned sweep and the pause
      // before the next start need not be those a site gets.
      clEnv.insert(QStringLiteral("ONDAVIS_TEST_ANSWER_MARGIN_MS"), QStringLiteral("3000"));
      clEnv.insert(QStringLiteral("ONDAVIS_TEST_HANG_BACKOFF_MS"), QStringLiteral("100"));
    }
    ASSERT_NO_FATAL_FAILURE(StartJob(clEnv, QStringLiteral("Wide sweep")));
  }
  // One job on the stub scripted by clEnv, its calls logged.
  void StartJob(QProcessEnvironment clEnv, const QString &clstrJob)
  {
    m_clstrStubLog = m_clRecordDir.filePath(QStringLiteral("stub.log"));
    clEnv.insert(QStringLiteral("ONDAVIS_STUB_LOG"), m_clstrStubLog);
    ASSERT_NO_FATAL_FAILURE(Prepare());
    // The job's time limit is 0: the driver gets 1 ms, as the editor sets it.
    Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"), RecorderE2E::StubJobsConfig({clstrJob}),
           RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()), clEnv);
    ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  }
  int StubCalls(const char *pszCall) const
  {
    QFile clFile(m_clstrStubLog);
    if (!clFile.open(QIODevice::ReadOnly))
      return 0;
    return int(clFile.readAll().count(pszCall));
  }
  int Starts() const { return StubCalls("StartRecord "); }
  int Measurements() const
  {
    return int(std::count_if(m_pClient->m_clRecords.begin(), m_pClient->m_clRecords.end(),
                             [](const RecordPtr &pRecord) { return pRecord->eKind == MonitorFileFormat_Measurement; }));
  }

  QString m_clstrStubLog;
};

TEST_F(SlowSweep, ResultSlowerThanTheMarginIsWaitedFor)
{
  ASSERT_NO_FATAL_FAILURE(StartSweeping(true));
  ASSERT_TRUE(NetComTest::WaitFor([&] { return Measurements() > 0; }, WaitMs * 2)) << qPrintable(StdErr());
  // The run ended with its result (the loop may have started the next one),
  // never stopped from outside.
  EXPECT_EQ(StubCalls("StopRecord "), 0) << "the run was cut short before its sweep was done";
  EXPECT_FALSE(StdErr().contains(QStringLiteral("Timeout for job"))) << qPrintable(StdErr());
  // The status went out while the sweep ran (the job's start) and never
  // called the job quiet.
  const QByteArray clStatus = RecorderE2E::StatusTexts(*m_pClient);
  EXPECT_FALSE(clStatus.isEmpty());
  EXPECT_FALSE(clStatus.contains("No results")) << clStatus.constData();
  for (const RecordPtr &pRecord : m_pClient->m_clRecords)
    if (pRecord->eKind == MonitorFileFormat_AssignRecord && pRecord->stAssignRecord.AssignRecordNr == 101)
    {
      EXPECT_NE(pRecord->stAssignRecord.ullVisibleStatus & 0x0F, 6u); // 6: no results
    }
}

TEST_F(SlowSweep, RunThatNeverAnswersIsStillStoppedAndStartedAgain)
{
  ASSERT_NO_FATAL_FAILURE(StartSweeping(false));
  ASSERT_TRUE(NetComTest::WaitFor([&] { return Starts() >= 1; }, WaitMs)) << qPrintable(StdErr());
  ASSERT_TRUE(NetComTest::WaitFor(
      [&] { return Starts() >= 2 && StdErr().contains(QStringLiteral("Timeout for job, no response in time")); },
      WaitMs * 2))
      << qPrintable(StdErr());
  EXPECT_EQ(Measurements(), 0);
  // Quiet for longer than its run may take: named as such.
  ASSERT_TRUE(NetComTest::WaitFor(
      [&] { return RecorderE2E::StatusTexts(*m_pClient).contains("<ERROR>Jobs: Run: -; No results: Wide sweep"); },
      WaitMs))
      << RecorderE2E::StatusTexts(*m_pClient).constData();
}
} // namespace

namespace
{
// A receiver that hangs: every run but the fourth never answers. With the
// answer margin and the pauses made short, the recorder pauses before each
// start after a hung run, the pause doubling up to its bound, and the fourth
// run's results end the row: the next hang pauses as briefly as the first.
class HungReceiver : public SlowSweep
{
};

TEST_F(HungReceiver, PausesDoubleUpToTheirBoundAndAResultEndsTheRow)
{
  QProcessEnvironment clEnv = RecorderE2E::StubEnvironment();
  clEnv.insert(QStringLiteral("ONDAVIS_STUB_ANSWERS_AT"), QStringLiteral("4"));
  // Long enough for an answering run on a loaded machine.
  clEnv.insert(QStringLiteral("ONDAVIS_TEST_ANSWER_MARGIN_MS"), QStringLiteral("3000"));
  clEnv.insert(QStringLiteral("ONDAVIS_TEST_HANG_BACKOFF_MS"), QStringLiteral("100"));
  clEnv.insert(QStringLiteral("ONDAVIS_TEST_HANG_BACKOFF_MAX_MS"), QStringLiteral("200"));
  ASSERT_NO_FATAL_FAILURE(StartJob(clEnv, QStringLiteral("Hung receiver")));

  // The pauses the recorder announced, in order.
  const auto fnPauses = [&]()
  {
    QList<int> clPauses;
    static const QRegularExpression clLine(
        QStringLiteral("did not answer \\d+ time\\(s\\) in a row: next start in (\\d+) ms"));
    for (auto it = clLine.globalMatch(StdErr()); it.hasNext();)
      clPauses.append(it.next().captured(1).toInt());
    return clPauses;
  };
  ASSERT_TRUE(NetComTest::WaitFor([&] { return fnPauses().size() >= 4; }, WaitMs * 2)) << qPrintable(StdErr());
  EXPECT_EQ(fnPauses().mid(0, 4), (QList<int>{100, 200, 200, 100})) << qPrintable(StdErr());
  EXPECT_GT(Measurements(), 0);
  // The four hung runs were stopped, and the job was started again after each.
  ASSERT_TRUE(NetComTest::WaitFor([&] { return Starts() >= 5; }, WaitMs)) << qPrintable(StdErr());
  EXPECT_GE(StubCalls("StopRecord "), 4);
}
} // namespace

namespace
{
// Two looping jobs on one receiver: the one of higher priority always wins
// it, so the other never runs. That one is named as waiting, with the job
// that keeps its receiver, in its row and in the status, and "running" is
// said only of the job that delivers.
class StarvedJob : public RecorderE2E::RecorderTest
{
};

TEST_F(StarvedJob, IsNamedAsWaitingForTheJobThatKeepsItsReceiver)
{
  RecorderE2E::StructJobTuning stTuning;
  stTuning.clPriorities = {5, 0};
  ASSERT_NO_FATAL_FAILURE(Prepare());
  Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
         RecorderE2E::StubJobsConfig({QStringLiteral("Job A"), QStringLiteral("Job B")}, AssignRunType_Loop,
                                     RecorderE2E::RoofNr(), stTuning),
         RecorderE2E::LocationSettings(QStringLiteral("Roof"), m_usPort, m_clRecordDir.path()),
         RecorderE2E::StubEnvironment());
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());

  const auto fnLastState = [&](quint32 ulAssignNr)
  {
    quint64 ullState = 0;
    for (const RecordPtr &pRecord : m_pClient->m_clRecords)
      if (pRecord->eKind == MonitorFileFormat_AssignRecord && pRecord->stAssignRecord.AssignRecordNr == ulAssignNr)
        ullState = pRecord->stAssignRecord.ullVisibleStatus;
    return ullState;
  };
  const QByteArray clWaiting = "<WARNING>Jobs: Run: 1; Waiting: Job B (for Job A)";
  ASSERT_TRUE(NetComTest::WaitFor(
      [&] {
        return fnLastState(102) == (quint64(101) << 32 | 7) && RecorderE2E::StatusTexts(*m_pClient).contains(clWaiting);
      },
      WaitMs * 2))
      << RecorderE2E::StatusTexts(*m_pClient).constData() << qPrintable(StdErr());
  EXPECT_EQ(fnLastState(101), 1u);
  int iA = 0, iB = 0;
  for (const RecordPtr &pRecord : m_pClient->m_clRecords)
    if (pRecord->eKind == MonitorFileFormat_Measurement)
      (pRecord->stMeasurement.ulAssignRecordNr == 101 ? iA : iB) += 1;
  EXPECT_GT(iA, 0);
  EXPECT_EQ(iB, 0);
  // Once named, never called running together with the one that delivers.
  const QByteArray clStatus = RecorderE2E::StatusTexts(*m_pClient);
  EXPECT_FALSE(clStatus.mid(clStatus.indexOf(clWaiting)).contains("All 2 jobs are running")) << clStatus.constData();
}
} // namespace
} // namespace test_job_silence_e2e_cpp
