// A job the recorder runs but that delivers nothing is not reported as
// running: the real recorder with the stub plug-in, watched by a viewer link.
// A stub scripted to deliver nothing makes the job's row and the location's
// status say so; one that delivers keeps both at "running".
#include "NetComTestSupport.h"
#include "RecorderE2ESupport.h"

#include <QProcessEnvironment>
#include <gtest/gtest.h>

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
