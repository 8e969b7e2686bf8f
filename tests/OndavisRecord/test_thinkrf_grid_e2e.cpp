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

// This file's own names: test programs compile several test files as one unit.
namespace test_thinkrf_grid_e2e_cpp
{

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

// A tone's label (the carrier search's centre, which the viewer's labels and
// the recorder's carrier records use) names the tone's frequency within a
// tenth of a bin, wherever between two bins the tone lies: single captures
// and sweeps, several sample rates and FFT sizes. The receiver is tuned half
// a bin above each step's centre, on its 10 Hz tuning grid; the spectrum must
// be placed by where it really is tuned.
struct StructLabelCase
{
  const char *pszName;
  double dRateHz; // the row's sample rate
  double dFftSize;
  quint16 usPoints;
  qint64 llStart; // job's start; its span is (points - 0.4) bins
};
void PrintTo(const StructLabelCase &stCase, std::ostream *pclOut)
{
  *pclOut << stCase.pszName;
}

class ThinkRfToneLabel : public ThinkRfGrid, public testing::WithParamInterface<StructLabelCase>
{
};

TEST_P(ThinkRfToneLabel, LabelNamesTheToneWithinATenthOfABin)
{
  const StructLabelCase &stCase = GetParam();
  const double dRes = stCase.dRateHz / stCase.dFftSize;
  const qint64 llSpan = std::llround((double(stCase.usPoints) - 0.4) * dRes);
  StructThinkRfSimOptions stLevels;
  stLevels.fToneDbm = -45.0f;
  stLevels.fNoiseDbmPerHz = -125.0f;
  ASSERT_NO_FATAL_FAILURE(
      Start(stCase.llStart, stCase.llStart + llSpan, stCase.usPoints, RECORD_DETECTOR_AVG, 1.0e6, stLevels));
  // The bins as the records name them: the grid's, one resolution apart.
  ASSERT_TRUE(NetComTest::WaitFor([this]() { return !Live().empty(); }, WaitMs)) << qPrintable(StdErr());
  const StructMonitorMeasurement stFirst = *Live().front();
  ASSERT_EQ(stFirst.stSpectrum.ulValueCount, stCase.usPoints);
  const double dStart = double(stFirst.ullFreqStart);
  const double dBin = double(stFirst.ullFreqStop - stFirst.ullFreqStart) / stCase.usPoints;
  ASSERT_NEAR(dBin, dRes, dRes * 1e-4) << "another FFT than planned";

  // Tones on a bin and a quarter above one at a tenth of the band, half a bin
  // above and a third below one at nine tenths (in a sweep's second step).
  const double adBinPlace[] = {0.1 * stCase.usPoints, 0.1 * stCase.usPoints + 0.25, 0.9 * stCase.usPoints + 0.5,
                               0.9 * stCase.usPoints - 0.33};
  for (const double dBinPlace : adBinPlace)
  {
    const double dToneHz = dStart + dBinPlace * dBin;
    SCOPED_TRACE(testing::Message() << std::fixed << "tone at " << dToneHz << " Hz, bin " << dBinPlace);
    m_pSim->SetTone(dToneHz, stLevels.fToneDbm);
    const qint64 tChanged = QDateTime::currentMSecsSinceEpoch() + 1000;
    std::vector<const StructMonitorMeasurement *> clAfter;
    ASSERT_TRUE(NetComTest::WaitFor(
        [&]()
        {
          clAfter.clear();
          for (const StructMonitorMeasurement *pstM : Live())
            if (pstM->tMeasureTime > tChanged)
              clAfter.push_back(pstM);
          return clAfter.size() >= 3;
        },
        WaitMs))
        << qPrintable(StdErr());
    for (const StructMonitorMeasurement *pstM : clAfter)
    {
      ASSERT_EQ(double(pstM->ullFreqStart), dStart);
      const StructFloatArray stArray{pstM->stSpectrum.afValues, pstM->stSpectrum.ulValueCount, dBin};
      std::vector<StructCarrier> clFound(64);
      StructCarrierList stList{10.0f, 0, clFound.data(), 0, quint32(clFound.size())};
      stArray.FindCarriers(pstM->ullFreqStart, stArray.NoiseLevel(), stList);
      ASSERT_GT(stList.ulFound, 0u);
      const StructCarrier *pstTone = &clFound[0];
      for (quint32 k = 1; k < stList.ulFound; ++k)
        if (clFound[k].fPeak > pstTone->fPeak)
          pstTone = &clFound[k];
      EXPECT_NEAR((double(pstTone->ullCenter) - dToneHz) / dBin, 0.0, 0.1)
          << std::fixed << "label at " << pstTone->ullCenter << " Hz";
    }
  }
}

// The job starts are chosen so that the receiver's 10 Hz tuning grid lies
// far from half a bin above the steps' centres (up to 9 Hz, 0.3 of a 29.8 Hz bin).
INSTANTIATE_TEST_SUITE_P(
    Geometries, ThinkRfToneLabel,
    testing::Values(
        // One capture: 4096-point FFT at 122 kS/s (29.8 Hz), 256 points at
        // 122 kS/s (476.8 Hz), 128 points at 244 kS/s (1907 Hz).
        StructLabelCase{"fft4096_122k", 125.0e6 / 1024, 4096, 3000, 99960012},
        StructLabelCase{"fft4096_244k", 125.0e6 / 512, 4096, 3000, 99910004},
        StructLabelCase{"fft256_122k", 125.0e6 / 1024, 256, 200, 99950004},
        StructLabelCase{"fft128_244k", 125.0e6 / 512, 128, 100, 99900004},
        // Swept: two steps of 4096-point FFTs at 122 kS/s (29.8 Hz) and at
        // 15.6 MS/s (3815 Hz).
        StructLabelCase{"swept_fft4096_122k", 125.0e6 / 1024, 4096, 4096, 99938968},
        StructLabelCase{"swept_fft4096_15M", 125.0e6 / 8, 4096, 4000, 92400004}),
    [](const testing::TestParamInfo<StructLabelCase> &stInfo) { return std::string(stInfo.param.pszName); });
} // namespace
} // namespace test_thinkrf_grid_e2e_cpp
