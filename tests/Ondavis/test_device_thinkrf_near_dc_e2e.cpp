// A carrier a few hertz off the receiver's tuned frequency, through the real
// recorder with the ThinkRF plug-in measuring the receiver simulator: the
// sample correction must not take it for DC or for an I/Q imbalance. It keeps
// its power, the floor rises only by what the carriers' own leakage lifts it,
// and a second carrier 20 kHz away gets no image.
#include "DevicePeerSupport.h"
#include "RecorderE2ESupport.h"
#include "SpectrumStatistics.h"
#include "SpectrumWindow.h"
#include "ThinkRfJobSupport.h"

#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_device_thinkrf_near_dc_e2e_cpp
{

namespace
{
using DeviceTest::CTestInstance;
using DeviceTest::Items;
using NetComTest::WaitFor;
using namespace ThinkRfJob;

// 1200 points of 244140.625 / 2048 Hz (119.2 Hz) around 100 MHz, one capture.
// The simulator has no fine shift: the receiver is tuned on its grid, above
// the job's centre (read from the simulator).
constexpr qint64 kStart = 100000000 - 71525;
constexpr qint64 kStop = kStart + 143051;
constexpr quint16 kPoints = 1200;
constexpr float kNearDbm = -18.0f;
// Weaker than the near carrier, which then makes most of what is received.
constexpr float kAsideDbm = -26.0f;
constexpr double kAsideHz = 20000.0;
// Above the near carrier's leakage through the window a few hundred bins off
// (about -118 dBm/Hz), which still lifts the floor there.
constexpr float kNoiseDbmPerHz = -110.0f;
// Spectra read of each placement: their floors' mean is known within some
// 0.015 dB (the floor of one spreads by some 0.05 dB).
constexpr qsizetype kSpectra = 16;

struct StructNearDcCase
{
  const char *pszName;
  double dOffsetHz; // of the carrier from the tuned frequency
};

class DeviceThinkRfNearDc : public RecorderE2E::ThinkRfRecorderTest,
                            public testing::WithParamInterface<StructNearDcCase>
{
protected:
  void SetUp() override
  {
    StructThinkRfSimOptions stLevels;
    stLevels.fToneDbm = kNearDbm;
    stLevels.fNoiseDbmPerHz = kNoiseDbmPerHz;
    StartThinkRf(DeviceConfig(nullptr, true, kStart, kStop, kPoints), QString::fromLatin1(Serial), 0.0, stLevels);
  }

  void TearDown() override
  {
    m_pInstance.reset();
    ThinkRfRecorderTest::TearDown();
  }

  std::unique_ptr<CTestInstance> m_pInstance;
};

// Power of the carrier found nearest dHz (MONITOR_LEVEL_MISSING: none).
float CarrierPower(const StructMonitorMeasurement &stM, double dHz, float &fNoise)
{
  const StructFloatArray stArray{stM.stSpectrum.afValues, stM.stSpectrum.ulValueCount,
                                 double(stM.ullFreqStop - stM.ullFreqStart) / stM.stSpectrum.ulValueCount};
  fNoise = stArray.NoiseLevel();
  StructCarrier astCarriers[16];
  // 30 dB: the window's sidelobes of carriers this strong stay under it.
  StructCarrierList stList{30.0f, 0, astCarriers, 0, 16};
  stArray.FindCarriers(stM.ullFreqStart, fNoise, stList);
  float fPower = MONITOR_LEVEL_MISSING;
  double dBest = 1e12;
  for (quint32 i = 0; i < stList.ulFound; ++i)
    if (std::fabs(double(astCarriers[i].ullCenter) - dHz) < dBest)
    {
      dBest = std::fabs(double(astCarriers[i].ullCenter) - dHz);
      fPower = astCarriers[i].fPower;
    }
  return dBest < 500.0 ? fPower : MONITOR_LEVEL_MISSING;
}

// The floor a spectrum of the job reads (StructFloatArray::NoiseLevel) when it
// holds the noise and what the carriers (dBm at Hz) leak through the spectrum
// engine's window, nothing else. An -18 dBm carrier leaks over the whole
// span (its side lobes fall 6 dB an octave, some -118 dBm/Hz 400 bins off),
// as much as its place between two bins allows: moved from 5 kHz to a few
// hertz off the tuned frequency, the two carriers lift the floor by up to 0.3
// dB, whatever the correction does.
double ExpectedFloor(const StructMonitorMeasurement &stM, std::initializer_list<std::pair<double, float>> lstCarriers)
{
  const quint32 ulCount = stM.stSpectrum.ulValueCount;
  const double dBin = double(stM.ullFreqStop - stM.ullFreqStart) / ulCount;
  // A carrier's power over its bins: its level on its own bin times this.
  double dBins = 0.0;
  for (int k = -4000; k <= 4000; ++k)
    dBins += SpectrumWindow::ToneResponse(k + 0.25);
  std::vector<float> clValues(ulCount);
  for (quint32 k = 0; k < ulCount; ++k)
  {
    double dDensity = std::pow(10.0, kNoiseDbmPerHz / 10.0);
    for (const auto &[dHz, fDbm] : lstCarriers)
      dDensity += std::pow(10.0, fDbm / 10.0) / (dBin * dBins) *
                  SpectrumWindow::ToneResponse(double(k) - (dHz - double(stM.ullFreqStart)) / dBin);
    clValues[k] = float(10.0 * std::log10(dDensity));
  }
  return StructFloatArray{clValues.data(), ulCount, dBin}.NoiseLevel();
}

// Power of the bins around dHz (+-2) above the floor beside them (6 to 20
// bins away, where the carriers' own skirts are as high), linear.
double PowerAboveLocalFloor(const StructMonitorMeasurement &stM, double dHz)
{
  const double dBin = double(stM.ullFreqStop - stM.ullFreqStart) / stM.stSpectrum.ulValueCount;
  const long lBin = std::lround((dHz - double(stM.ullFreqStart)) / dBin - 0.5);
  const auto Linear = [&](long k) { return std::pow(10.0, stM.stSpectrum.afValues[k] / 10.0) * dBin; };
  double dFloor = 0.0;
  int iFloor = 0;
  for (long k = lBin - 20; k <= lBin + 20; ++k)
    if (std::labs(k - lBin) >= 6 && k >= 0 && k < long(stM.stSpectrum.ulValueCount))
    {
      dFloor += Linear(k);
      ++iFloor;
    }
  double dSum = 0.0;
  for (long k = lBin - 2; k <= lBin + 2; ++k)
    dSum += Linear(k) - dFloor / iFloor;
  return dSum;
}

TEST_P(DeviceThinkRfNearDc, CarrierKeepsItsPowerAndLeavesNoImage)
{
  const StructNearDcCase &stCase = GetParam();
  m_pInstance = std::make_unique<CTestInstance>(QStringLiteral("TCP:127.0.0.1:%1").arg(m_usPort));
  m_pInstance->ActAsDocument();
  m_pInstance->Set_PermanentConnection(true);
  StructMonitorFileFormat stReceiver = DeviceItems::Blank();
  ASSERT_TRUE(WaitFor([&]() { return FoundReceiver(m_pInstance.get(), stReceiver); }, WaitMs))
      << qPrintable(StdErr()) << qPrintable(m_pInstance->Get_StatusText());
  ASSERT_TRUE(m_pInstance->Queue_Upload(4, DeviceConfig(&stReceiver, true, kStart, kStop, kPoints)));

  // Once the receiver streams, the tones go where its tuning puts them.
  ASSERT_TRUE(WaitFor([&]() { return m_pSim->Snapshot().bStreaming; }, WaitMs)) << qPrintable(StdErr());
  const StructSimSnapshot stTuned = m_pSim->Snapshot();
  const double dTunedHz = double(stTuned.llCentreHz - stTuned.llShiftHz);
  // Spectra measured from 1.5 s after a tone change on.
  const auto Spectra = [&](qint64 tFrom, qint64 tTo)
  {
    Items clJob, clSpectra;
    m_pInstance->Get_JobData(AssignNr, clJob);
    for (const StructMonitorFileFormat &stItem : clJob)
      if (stItem.eKind == MonitorFileFormat_Measurement && stItem.stMeasurement.tMeasureTime > tFrom + 1500 &&
          stItem.stMeasurement.tMeasureTime < tTo && stItem.stMeasurement.stSpectrum.ulValueCount == kPoints)
        clSpectra.push_back(stItem);
    return clSpectra;
  };
  struct StructReading
  {
    double dNoise = 0.0, dWorstNear = 0.0, dImage = 0.0, dAside = 0.0;
    double dExpected = 0.0; // the floor of noise and the carriers' leakage alone
    int iMissing = 0;
  };
  const auto Read = [&](const Items &clSpectra, double dNearHz, double dAsideHz)
  {
    StructReading st;
    const double dMirrorHz = 2.0 * dTunedHz - dAsideHz;
    for (const StructMonitorFileFormat &stItem : clSpectra)
    {
      const StructMonitorMeasurement &stM = stItem.stMeasurement;
      float fNoise = 0.0f;
      const float fNear = CarrierPower(stM, dNearHz, fNoise);
      const float fAside = CarrierPower(stM, dAsideHz, fNoise);
      st.dNoise += fNoise / double(clSpectra.size());
      st.dExpected += ExpectedFloor(stM, {{dNearHz, kNearDbm}, {dAsideHz, kAsideDbm}}) / double(clSpectra.size());
      if (fNear == MONITOR_LEVEL_MISSING || fAside == MONITOR_LEVEL_MISSING)
      {
        ++st.iMissing;
        continue;
      }
      st.dWorstNear = std::max(st.dWorstNear, std::fabs(double(fNear) - kNearDbm));
      st.dImage += PowerAboveLocalFloor(stM, dMirrorHz);
      st.dAside += std::pow(10.0, fAside / 10.0);
    }
    return st;
  };

  // First the near carrier 5 kHz off: the floor as it reads with both carriers.
  const double dAsideOffset = dTunedHz + 5000.0 + kAsideHz < double(kStop) - 3000.0 ? kAsideHz : -kAsideHz;
  m_pSim->SetTone(dTunedHz + 5000.0, kNearDbm);
  m_pSim->SetTone2(dTunedHz + 5000.0 + dAsideOffset, kAsideDbm);
  const qint64 tFar = QDateTime::currentMSecsSinceEpoch();
  ASSERT_TRUE(WaitFor([&]() { return Spectra(tFar, INT64_MAX).size() >= kSpectra; }, WaitMs)) << qPrintable(StdErr());
  const StructReading stFar = Read(Spectra(tFar, INT64_MAX), dTunedHz + 5000.0, dTunedHz + 5000.0 + dAsideOffset);

  // Then a few hertz off the tuned frequency, the second carrier beside it.
  const double dNearHz = dTunedHz + stCase.dOffsetHz;
  const double dAsideHz = dNearHz + dAsideOffset;
  ASSERT_GT(2.0 * dTunedHz - dAsideHz - 3000.0, double(kStart)) << "tuned to " << dTunedHz;
  ASSERT_LT(2.0 * dTunedHz - dAsideHz + 3000.0, double(kStop)) << "tuned to " << dTunedHz;
  m_pSim->SetTone(dNearHz, kNearDbm);
  m_pSim->SetTone2(dAsideHz, kAsideDbm);
  const qint64 tNear = QDateTime::currentMSecsSinceEpoch();
  ASSERT_TRUE(WaitFor([&]() { return Spectra(tNear, INT64_MAX).size() >= kSpectra; }, WaitMs)) << qPrintable(StdErr());
  const Items clSpectra = Spectra(tNear, INT64_MAX);
  const StructReading stNear = Read(clSpectra, dNearHz, dAsideHz);
  const double dImageDbc = 10.0 * std::log10(std::max(stNear.dImage / stNear.dAside, 1e-30));
  const double dRise = stNear.dNoise - stFar.dNoise, dExpectedRise = stNear.dExpected - stFar.dExpected;
  std::printf("%s: worst power error %.2f dB (5 kHz off: %.2f), image %.1f dBc, floor %.2f dB (5 kHz off: %.2f; "
              "from the carriers' leakage %+.2f dB) over %zu spectra\n",
              stCase.pszName, stNear.dWorstNear, stFar.dWorstNear, dImageDbc, stNear.dNoise, stFar.dNoise,
              dExpectedRise, size_t(clSpectra.size()));
  EXPECT_EQ(stNear.iMissing, 0);
  EXPECT_LT(stFar.dWorstNear, 0.2);
  EXPECT_LT(stNear.dWorstNear, 0.5);
  EXPECT_LT(dImageDbc, -60.0);
  // The floor rises by what the carriers' leakage lifts it at their new
  // places (0.15 to 0.3 dB for 2 to 8 Hz off), within the noise of the floors
  // of 16 spectra: over 16 noise seeds a case, through the data path, the
  // rise lay within -0.04 to +0.07 dB of that, the same with no DC taken out
  // or the true one (what the DC's steps add falls under the near carrier's
  // own skirt). Noise of 2.5 % of the floor's power added anywhere in the
  // span would add 0.1 dB.
  EXPECT_NEAR(dRise, dExpectedRise, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Offsets, DeviceThinkRfNearDc,
                         testing::Values(StructNearDcCase{"ThreeHertzAbove", 3.0},
                                         StructNearDcCase{"TwoHertzBelow", -2.0},
                                         StructNearDcCase{"EightHertzAbove", 8.0},
                                         StructNearDcCase{"FiveKilohertzAbove", 5000.0}),
                         [](const auto &stInfo) { return std::string(stInfo.param.pszName); });
} // namespace
} // namespace test_device_thinkrf_near_dc_e2e_cpp
