// The recorder with the real ThinkRF plug-in end to end: the program measures
// from a simulated receiver through its configured network address, and a
// viewer on the link receives the job's spectra.
#include "ThinkRfRecorderSupport.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using NetComTest::RecordPtr;
using RecorderE2E::ThinkRfJob;

class RecorderThinkRf : public RecorderE2E::ThinkRfRecorderTest
{
protected:
  std::vector<const StructMonitorMeasurement *> Results() const
  {
    std::vector<const StructMonitorMeasurement *> clFound;
    for (const RecordPtr &pRecord : m_pClient->m_clRecords)
      if (pRecord->eKind == MonitorFileFormat_Measurement &&
          pRecord->stMeasurement.ulAssignRecordNr == ThinkRfJob.ulAssignNr)
        clFound.push_back(&pRecord->stMeasurement);
    return clFound;
  }
};

TEST_F(RecorderThinkRf, ConfiguredNetworkReceiverMeasuresTheJobAndTheViewerGetsItsSpectra)
{
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  ASSERT_TRUE(NetComTest::WaitFor([this]() { return Results().size() >= 3; }, WaitMs)) << qPrintable(StdErr());
  for (const StructMonitorMeasurement *pstResult : Results())
  {
    EXPECT_EQ(pstResult->ulRecordCfgNr, ThinkRfJob.ulRecordCfgNr);
    EXPECT_EQ(pstResult->ulSdrNr, ThinkRfJob.ulSdrNr);
    // The measured band lies within the job's and holds its centre.
    EXPECT_GE(pstResult->ullFreqStart, quint64(ThinkRfJob.llFreqStart));
    EXPECT_LE(pstResult->ullFreqStop, quint64(ThinkRfJob.llFreqStop));
    EXPECT_LT(pstResult->ullFreqStart, quint64(100000000));
    EXPECT_GT(pstResult->ullFreqStop, quint64(100000000));
  }
  // The plug-in really drove the simulated receiver.
  EXPECT_FALSE(m_pSim->ScpiTexts().isEmpty());
}
} // namespace
