// Spectra of the real recorder with the real ThinkRF plug-in measuring the
// receiver simulator, as a viewer receives them and as the recorder stores
// them: every level was measured, at the frequency the record names for its
// bin, and the carrier search names a tone once, at its frequency.
#include "SpectrumStatistics.h"
#include "ThinkRfRecorderSupport.h"

#include <QDateTime>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using NetComTest::RecordPtr;
using RecorderE2E::ThinkRfJob;

constexpr quint32 AssignNr = 101;
constexpr double GridCentreHz = 100000000.0;

class ThinkRfGrid : public RecorderE2E::ThinkRfRecorderTest
{
protected:
  void SetUp() override {}

  // The recorder measuring one looping job of usPoints values over
  // [start, stop] with the detectors ucDetector, the simulator's tone at dToneHz.
  void Start(qint64 llStart, qint64 llStop, quint16 usPoints, quint8 ucDetector, double dToneHz,
             const StructThinkRfSimOptions &stLevels = {})
  {
    const QByteArray clConfig = RecorderE2E::SingleJobConfig(
        ThinkRfJob.pszHardware, ThinkRfJob.pszSerial, ThinkRfJob.ulSdrNr, AssignNr,
        [&](StructMonitorRecordCfg &stCfg)
        {
          stCfg.RecordCfgNr = 1;
          std::snprintf(stCfg.szName, sizeof stCfg.szName, "Grid");
          stCfg.RecordCfgType = RecordCfgType_Spectrum;
          stCfg.stRange.llFreqStart = llStart;
          stCfg.stRange.llFreqStop = llStop;
          stCfg.stRange.ulDuration = 10000;
          stCfg.stRange.ulMeasureTime = 100;
          stCfg.stRange.usPoints = usPoints;
          stCfg.stRange.ucBinsPerPoint = 1;
          stCfg.stRange.ucDetector = ucDetector;
        });
    ASSERT_NO_FATAL_FAILURE(StartThinkRf(clConfig, QString::fromLatin1(ThinkRfJob.pszSerial), dToneHz, stLevels));
    ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  }

  // The job's spectra the viewer received, from record nFrom on.
  std::vector<const StructMonitorMeasurement *> Live(size_t nFrom = 0) const
  {
    std::vector<const StructMonitorMeasurement *> clFound;
    const std::vector<RecordPtr> &clRecords = m_pClient->m_clRecords;
    for (size_t i = nFrom; i < clRecords.size(); ++i)
      if (clRecords[i]->eKind == MonitorFileFormat_Measurement &&
          clRecords[i]->stMeasurement.ulAssignRecordNr == AssignNr)
        clFound.push_back(&clRecords[i]->stMeasurement);
    return clFound;
  }

  size_t LiveOfKind(quint8 ucSubKind) const
  {
    const std::vector<const StructMonitorMeasurement *> clAll = Live();
    return size_t(std::count_if(clAll.begin(), clAll.end(),
                                [ucSubKind](const StructMonitorMeasurement *p) { return p->ucSubKind == ucSubKind; }));
  }
};

// A spectrum's levels lie on the noise floor (the tone lies outside the band):
// none is the "no value" marker, none is the 0 dBm a marker turns into.
void ExpectMeasuredFloor(const StructMonitorMeasurement &stM, quint32 ulPoints)
{
  SCOPED_TRACE(testing::Message() << "sub-kind " << int(stM.ucSubKind) << " at " << stM.tMeasureTime);
  ASSERT_EQ(stM.stSpectrum.ulValueCount, ulPoints);
  for (quint32 k = 0; k < ulPoints; ++k)
  {
    const float fValue = stM.stSpectrum.afValues[k];
    EXPECT_NE(fValue, FLT_MIN) << "bin " << k;
    EXPECT_GT(fValue, -175.0f) << "bin " << k;
    EXPECT_LT(fValue, -100.0f) << "bin " << k;
  }
}

// 13 points of 3814.7 Hz over 12.9 of them: a point count where the planning
// used to give one capture a bin fewer than the grid, and a span that left
// it one step, so the last bin of every result (all three blocks of a job
// with every detector) went out and into the files as a level of 0 dBm.
// Live and stored, every bin is measured.
TEST_F(ThinkRfGrid, EveryLevelSentAndStoredWasMeasured)
{
  constexpr quint16 Points = 13;
  const qint64 llSpan = std::llround(12.9 * 15625000.0 / 4096.0);
  const qint64 llStart = qint64(GridCentreHz) - llSpan / 2;
  ASSERT_NO_FATAL_FAILURE(Start(llStart, llStart + llSpan, Points,
                                RECORD_DETECTOR_MIN | RECORD_DETECTOR_MAX | RECORD_DETECTOR_AVG, GridCentreHz + 2.0e6));
  // Three blocks a result: minimum, maximum and average, each as a record.
  const auto Enough = [this]()
  {
    size_t nKinds = 0;
    for (quint8 ucSubKind = 1; ucSubKind <= 5; ++ucSubKind)
      nKinds += LiveOfKind(ucSubKind) >= 4 ? 1 : 0;
    return nKinds >= 3;
  };
  ASSERT_TRUE(NetComTest::WaitFor(Enough, WaitMs)) << qPrintable(StdErr()) << Live().size() << " spectra";
  for (const StructMonitorMeasurement *pstM : Live())
    ExpectMeasuredFloor(*pstM, Points);

  m_pClient.reset();
  RecorderE2E::StopRecorder(m_clProcess, WaitMs);
  size_t nStored = 0;
  for (const auto &pstRecord : RecorderE2E::ReadRecordFiles(m_clRecordDir.path(), "Roof"))
  {
    if (pstRecord->eKind != MonitorFileFormat_Measurement || pstRecord->stMeasurement.ulAssignRecordNr != AssignNr)
      continue;
    ++nStored;
    ExpectMeasuredFloor(pstRecord->stMeasurement, Points);
    // The record's band is the grid's: its bins are 3814.7 Hz apart.
    const StructMonitorMeasurement &stM = pstRecord->stMeasurement;
    EXPECT_NEAR(double(stM.ullFreqStop - stM.ullFreqStart) / Points, 15625000.0 / 4096.0, 0.1);
  }
  EXPECT_GE(nStored, 12u);
}
} // namespace
