// Weak carriers beside a strong one, on the real spectrum engine's output:
// a strong tone's window skirt stands far above the floor, and a weak tone
// on it that stands above what the skirt leaks there by the threshold is a
// carrier of its own, labelled once, at its frequency and its own level;
// the skirt alone is no carrier. What the skirt leaks is measured, not
// modelled: the same samples without the weak tones through the same engine.
#include "MeasSpectrum.h"
#include "SpectrumStatistics.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <random>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace carrier_beside_test_cpp
{

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kPoints = 4096;
constexpr uint32_t kAverages = 32;
constexpr uint32_t kSamples = kPoints * kAverages;
constexpr double kRate = 4096000.0; // 1 kHz bins
constexpr double kBinHz = kRate / kPoints;
constexpr double kNoiseDb = -125.0; // per bin, as the engine reads it at scale 1
constexpr float kThreshold = 6.0f;
constexpr double kStrongBin = 1500.0;

struct StructTone
{
  double dBin; // output bin of the engine, fractions between bins
  double dLevelDb;
};

// The engine's spectrum of tones at their bins and levels (a tone's level is
// its power; scale 1) over complex white noise, the same noise every time.
std::vector<float> EngineSpectrum(const std::vector<StructTone> &clTones)
{
  std::vector<float> clIq(2 * size_t(kSamples));
  std::mt19937 clRandom(11);
  // kNoiseDb per bin: the noise's total power spread over the bins, times
  // the window's noise bandwidth the engine's gain takes out again.
  std::normal_distribution<double> clNormal(0.0, std::sqrt(std::pow(10.0, kNoiseDb / 10.0) * kPoints / 2.0));
  for (float &f : clIq)
    f = float(clNormal(clRandom));
  for (const StructTone &stTone : clTones)
  {
    const double dAmplitude = std::pow(10.0, stTone.dLevelDb / 20.0);
    const double dCycles = (stTone.dBin - kPoints / 2) / kPoints; // per sample
    for (uint32_t n = 0; n < kSamples; ++n)
    {
      const std::complex<double> clZ = std::polar(dAmplitude, 2.0 * kPi * dCycles * n);
      clIq[2 * n] += float(clZ.real());
      clIq[2 * n + 1] += float(clZ.imag());
    }
  }
  CMeasSpectrum clEngine;
  clEngine.Configure(kSamples, kPoints, kAverages, false);
  std::vector<float> clDb(kPoints);
  EXPECT_EQ(clEngine.Compute(clIq.data(), kSamples, 1, clDb.data(), kPoints, nullptr, 0), Spectrum_Complete);
  return clDb;
}

std::vector<StructCarrier> Carriers(const std::vector<float> &clDb)
{
  const StructFloatArray stArray{clDb.data(), kPoints, kBinHz};
  std::vector<StructCarrier> clCarriers(64);
  StructCarrierList stList{kThreshold, 0, clCarriers.data(), 0, 64};
  stArray.FindCarriers(0, stArray.NoiseLevel(), stList);
  clCarriers.resize(stList.ulFound);
  return clCarriers;
}

// The labels within a bin of a frequency.
std::vector<StructCarrier> LabelsAt(const std::vector<StructCarrier> &clCarriers, double dBin)
{
  std::vector<StructCarrier> clAt;
  for (const StructCarrier &stCarrier : clCarriers)
    if (std::fabs(double(stCarrier.ullCenter) / kBinHz - dBin) <= 1.0)
      clAt.push_back(stCarrier);
  return clAt;
}

struct StructCase
{
  double dStrongDb;    // the strong tone's power
  double dStrongPlace; // where between its bins it lies
  double dDownDb;      // the weak tones lie this much below it
  double dOffset;      // bins from the strong tone
};

std::vector<StructCase> Cases()
{
  std::vector<StructCase> clCases;
  for (double dStrongDb : {0.0, -20.0})
  {
    for (double dPlace : {0.5, 0.37})
      for (double dDownDb : {30.0, 35.0, 40.0})
        for (double dOffset : {4.0, 8.0, 12.0, 16.0})
          clCases.push_back({dStrongDb, dPlace, dDownDb, dOffset});
    for (double dDownDb : {45.0, 50.0})
      for (double dOffset : {10.0, 15.0, 20.0})
        clCases.push_back({dStrongDb, 0.0, dDownDb, dOffset});
  }
  return clCases;
}
} // namespace

// Each case: the strong tone and two weak ones, one on either side (one on a
// bin, one between bins). A weak tone that stands above the measured skirt
// by the threshold and 1.5 dB is labelled once, at its frequency and at the
// level its peak bin has without the strong tone; the strong tone keeps one
// label at its own frequency; and nothing else is labelled. The skirt and the
// weak tone add as amplitudes, not powers: with the skirt's amplitude r times
// the tone's in its bins, a bin reads up to 20 log10(1 +- r) off the tone's
// own level, and the two bins of a tone between bins that much apart, which
// is how far the label may lie from the tone's level and frequency.
TEST(CarrierBeside, WeakTonesOnAStrongSkirtAreLabelledOnce)
{
  int iMust = 0, iWeak = 0;
  for (const StructCase &stCase : Cases())
  {
    SCOPED_TRACE(testing::Message() << "strong " << stCase.dStrongDb << " dB at +" << stCase.dStrongPlace << ", weak "
                                    << stCase.dDownDb << " dB down " << stCase.dOffset << " bins away");
    const double dStrong = kStrongBin + stCase.dStrongPlace;
    const StructTone stStrong{dStrong, stCase.dStrongDb};
    const double dWeakDb = stCase.dStrongDb - stCase.dDownDb;
    const StructTone astWeak[] = {{std::round(dStrong + stCase.dOffset), dWeakDb},
                                  {std::round(dStrong - stCase.dOffset) - 0.5, dWeakDb}};
    const std::vector<float> clAll = EngineSpectrum({stStrong, astWeak[0], astWeak[1]});
    const std::vector<float> clSkirt = EngineSpectrum({stStrong});
    const std::vector<StructCarrier> clCarriers = Carriers(clAll);

    const std::vector<StructCarrier> clStrong = LabelsAt(clCarriers, dStrong);
    ASSERT_EQ(clStrong.size(), 1u);
    EXPECT_NEAR(double(clStrong[0].ullCenter) / kBinHz, dStrong, 0.05);
    EXPECT_FLOAT_EQ(clStrong[0].fPeak, *std::max_element(clAll.begin(), clAll.end()));
    size_t ulExpected = 1;
    for (const StructTone &stWeak : astWeak)
    {
      ++iWeak;
      SCOPED_TRACE(testing::Message() << "weak tone at bin " << stWeak.dBin);
      const size_t ulPeak = size_t(std::lround(stWeak.dBin));
      const std::vector<float> clAlone = EngineSpectrum({stWeak});
      const size_t ulAlonePeak = clAlone[ulPeak - 1] > clAlone[ulPeak] ? ulPeak - 1 : ulPeak;
      const double dStands = double(clAll[ulAlonePeak]) - double(clSkirt[ulAlonePeak]);
      const std::vector<StructCarrier> clWeak = LabelsAt(clCarriers, stWeak.dBin);
      if (dStands < kThreshold + 1.5)
      {
        // Near or under the skirt: labelled or not, but not twice.
        EXPECT_LE(clWeak.size(), 1u);
        ulExpected += clWeak.size();
        continue;
      }
      ++iMust;
      ++ulExpected;
      ASSERT_EQ(clWeak.size(), 1u) << "stands " << dStands << " dB over the skirt";
      const double dRatio = std::pow(10.0, (double(clSkirt[ulAlonePeak]) - double(clAlone[ulAlonePeak])) / 20.0);
      EXPECT_NEAR(double(clWeak[0].ullCenter) / kBinHz, stWeak.dBin, std::min(0.5, 0.05 + 2.0 * dRatio));
      EXPECT_NEAR(clWeak[0].fPeak, clAlone[ulAlonePeak], 0.3 - 20.0 * std::log10(1.0 - dRatio));
    }
    EXPECT_EQ(clCarriers.size(), ulExpected);

    // The skirt alone: the strong tone, and nothing else.
    const std::vector<StructCarrier> clAlone = Carriers(clSkirt);
    ASSERT_EQ(clAlone.size(), 1u);
    EXPECT_NEAR(double(clAlone[0].ullCenter) / kBinHz, dStrong, 0.05);
  }
  // The table must mostly hold weak tones that stand clear of the skirt.
  EXPECT_GE(iMust, iWeak * 3 / 4);
}

} // namespace carrier_beside_test_cpp
