// A carrier's power as the viewer's peak labels and the recorder's event
// analysis compute it, from spectra of the real engine normalised by the
// sample rate as the device threads do: it must equal the input's power at
// every resolution, for a tone on a bin, a tone between bins and a band of
// noise.
#include "MeasSpectrum.h"
#include "SpectrumStatistics.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <random>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace carrier_power_test_cpp
{

namespace
{
constexpr double kPi = 3.14159265358979323846;
// 100 x 65536: every resolution below has a whole number of Hz per bin, as
// the carrier search takes it.
constexpr double kRate = 6553600.0;
constexpr uint32_t kSamples = 1u << 20;

using Samples = std::vector<float>; // interleaved I, Q

double PowerDb(const Samples &clIq)
{
  double dSum = 0.0;
  for (float f : clIq)
    dSum += double(f) * f;
  return 10.0 * std::log10(dSum / (clIq.size() / 2));
}

// White complex noise of the given total power, deterministic.
void AddNoise(Samples &clIq, double dPower, uint32_t uiSeed)
{
  std::mt19937 clRandom(uiSeed);
  std::normal_distribution<double> clNormal(0.0, std::sqrt(dPower / 2.0));
  for (float &f : clIq)
    f += float(clNormal(clRandom));
}

Samples Tone(double dHz, double dAmplitude)
{
  Samples clIq(2 * size_t(kSamples));
  for (uint32_t n = 0; n < kSamples; ++n)
  {
    const double dPhase = 2.0 * kPi * dHz * n / kRate;
    clIq[2 * n] = float(dAmplitude * std::cos(dPhase));
    clIq[2 * n + 1] = float(dAmplitude * std::sin(dPhase));
  }
  return clIq;
}

// Gaussian noise through a windowed-sinc low pass of 100 kHz, moved up by
// dOffsetHz: a band about 200 kHz wide.
Samples NoiseBand(double dOffsetHz, uint32_t uiSeed)
{
  constexpr int kTaps = 511;
  constexpr double kCutoff = 100000.0 / kRate;
  std::vector<double> clTaps(kTaps);
  for (int k = 0; k < kTaps; ++k)
  {
    const double dX = k - (kTaps - 1) / 2.0;
    const double dSinc = dX == 0.0 ? 2.0 * kCutoff : std::sin(2.0 * kPi * kCutoff * dX) / (kPi * dX);
    clTaps[k] = dSinc * (0.54 - 0.46 * std::cos(2.0 * kPi * k / (kTaps - 1)));
  }
  Samples clWhite(2 * (size_t(kSamples) + kTaps), 0.0f);
  AddNoise(clWhite, 1.0, uiSeed);
  Samples clIq(2 * size_t(kSamples));
  for (uint32_t n = 0; n < kSamples; ++n)
  {
    std::complex<double> clSum;
    for (int k = 0; k < kTaps; ++k)
      clSum += clTaps[k] * std::complex<double>(clWhite[2 * (n + k)], clWhite[2 * (n + k) + 1]);
    clSum *= std::polar(1.0, 2.0 * kPi * dOffsetHz * n / kRate);
    clIq[2 * n] = float(clSum.real());
    clIq[2 * n + 1] = float(clSum.imag());
  }
  return clIq;
}

struct StructFound
{
  uint32_t uiCarriers = 0;
  StructCarrier stStrongest{};
  std::vector<StructCarrier> clAll;
};

// Spectrum of all samples at uiPoints, as the device threads make it (scale =
// sample rate), then the carrier search at 10 dB above the noise level.
StructFound Carrier(const Samples &clIq, uint32_t uiPoints)
{
  CMeasSpectrum clEngine;
  clEngine.Configure(kSamples, uiPoints, kSamples / uiPoints, false);
  std::vector<float> clDb(uiPoints);
  EXPECT_EQ(clEngine.Compute(clIq.data(), kSamples, uint64_t(kRate), clDb.data(), uiPoints, nullptr, 0),
            Spectrum_Complete);
  const StructFloatArray stArray{clDb.data(), uiPoints, kRate / uiPoints};
  std::vector<StructCarrier> clCarriers(64);
  StructCarrierList stList{10.0f, 0, clCarriers.data(), 0, uint32_t(clCarriers.size())};
  stArray.FindCarriers(0, stArray.NoiseLevel(), stList);
  StructFound stFound;
  stFound.uiCarriers = stList.ulFound;
  stFound.clAll.assign(clCarriers.begin(), clCarriers.begin() + stList.ulFound);
  for (uint32_t i = 0; i < stList.ulFound; ++i)
    if (i == 0 || clCarriers[i].fPower > stFound.stStrongest.fPower)
      stFound.stStrongest = clCarriers[i];
  return stFound;
}

TEST(CarrierPower, EqualsTheInputPowerAtEveryResolution)
{
  const uint32_t auiPoints[] = {1024, 4096, 16384, 65536};
  const struct
  {
    const char *pszName;
    Samples clIq;
  } astCases[] = {
      // 1.6 MHz is a bin centre at every resolution; the second tone lies
      // halfway between two bins at 1024 points (and on a bin at the others).
      {"tone on a bin", Tone(1600000.0, 0.1)},
      {"tone between bins", Tone(1600000.0 + kRate / 1024 / 2, 0.1)},
      {"tone between bins at every resolution", Tone(1600000.0 + kRate / 65536 / 2, 0.1)},
      {"band-limited noise", NoiseBand(-900000.0, 7)},
  };
  for (const auto &stCase : astCases)
  {
    // A floor 70 dB below, so that the noise level is a number.
    Samples clIq = stCase.clIq;
    const double dSignalDb = PowerDb(clIq);
    AddNoise(clIq, std::pow(10.0, (dSignalDb - 70.0) / 10.0), 3);
    for (uint32_t uiPoints : auiPoints)
    {
      const StructFound stFound = Carrier(clIq, uiPoints);
      ASSERT_GE(stFound.uiCarriers, 1u) << stCase.pszName << ", " << uiPoints << " points";
      EXPECT_NEAR(stFound.stStrongest.fPower, dSignalDb, 0.2) << stCase.pszName << ", " << uiPoints << " points";
    }
  }
}

// A tone only 12-14 dB above the floor per bin, as at a coarse resolution:
// the side bins of its main lobe (7.4 dB down for a tone on a bin) lie under
// the threshold, yet belong to its power, and the noise in the bins counted
// does not.
TEST(CarrierPower, WeakToneCountsItsWholeMainLobe)
{
  for (uint32_t uiPoints : {512u, 1024u})
  {
    for (double dPlace : {0.0, 0.25, 0.5})
    {
      Samples clIq = Tone(1600000.0 + dPlace * kRate / uiPoints, 0.1);
      const double dSignalDb = PowerDb(clIq);
      // Per bin the noise holds 1 / N of its power; the tone's peak 1 / 1.36 of its own.
      AddNoise(clIq, std::pow(10.0, (dSignalDb + 10.0 * std::log10(uiPoints / 1.36) - 13.0) / 10.0), 5);
      const StructFound stFound = Carrier(clIq, uiPoints);
      ASSERT_EQ(stFound.uiCarriers, 1u) << uiPoints << " points, tone at " << dPlace;
      EXPECT_NEAR(stFound.stStrongest.fPower, dSignalDb, 0.15) << uiPoints << " points, tone at " << dPlace;
    }
  }
}

// The gap between a density's peak and the carrier's power: 10 log10(ENBW x
// bin width) for a tone on a bin, with the equivalent noise bandwidth of the
// engine's Hamming window (25/46, 21/46) in bins. It is what the
// level axis shows and grows 6 dB per factor four of resolution.
TEST(CarrierPower, PeakOfAToneLiesBelowItsPowerByTheNoiseBandwidth)
{
  const Samples clIq = Tone(1600000.0, 0.1);
  for (uint32_t uiPoints : {1024u, 4096u, 16384u, 65536u})
  {
    const StructFound stFound = Carrier(clIq, uiPoints);
    ASSERT_GE(stFound.uiCarriers, 1u) << uiPoints;
    const double dEnbw = 1.0 + (21.0 / 46.0) * (21.0 / 46.0) / (2.0 * (25.0 / 46.0) * (25.0 / 46.0));
    const double dGap = 10.0 * std::log10(dEnbw * kRate / uiPoints);
    EXPECT_NEAR(stFound.stStrongest.fPower - stFound.stStrongest.fPeak, dGap, 0.05) << uiPoints;
  }
}
// A strong tone anywhere between two bins, 64 or 80 dB above the floor per
// bin: its window's side lobes stand far over the floor, yet it is one
// carrier, named at its frequency within a tenth of a bin (bin k standing for
// k bin widths). A tone 35 dB weaker 40 bins away stands above that leakage
// and is a carrier of its own, at its own frequency.
TEST(CarrierSearch, StrongToneIsOneCarrierAtItsFrequency)
{
  for (uint32_t uiPoints : {512u, 1024u, 4096u})
    for (double dSnr : {64.0, 80.0})
      for (double dPlace : {0.0, 0.25, 0.37, 0.5})
        for (bool bWeak : {false, true})
        {
          SCOPED_TRACE(testing::Message() << uiPoints << " points, " << dSnr << " dB, tone at +" << dPlace
                                          << (bWeak ? " with a weak neighbour" : ""));
          const double dBin = kRate / uiPoints;
          const double dToneHz = std::floor(0.3 * uiPoints) * dBin + dPlace * dBin;
          const double dWeakHz = dToneHz + std::min(40.0, 0.25 * uiPoints) * dBin;
          Samples clIq = Tone(dToneHz, 0.1);
          const double dSignalDb = PowerDb(clIq);
          if (bWeak)
          {
            const Samples clWeak = Tone(dWeakHz, 0.1 * std::pow(10.0, -35.0 / 20.0));
            for (size_t n = 0; n < clIq.size(); ++n)
              clIq[n] += clWeak[n];
          }
          AddNoise(clIq, std::pow(10.0, (dSignalDb + 10.0 * std::log10(uiPoints / 1.36) - dSnr) / 10.0), 11);
          const StructFound stFound = Carrier(clIq, uiPoints);
          ASSERT_EQ(stFound.uiCarriers, bWeak ? 2u : 1u);
          // The spectrum runs from -rate / 2 (bin 0) up: frequencies from there.
          EXPECT_NEAR(double(stFound.clAll[0].ullCenter), kRate / 2 + dToneHz, 0.1 * dBin);
          if (bWeak)
          {
            EXPECT_NEAR(double(stFound.clAll[1].ullCenter), kRate / 2 + dWeakHz, 0.1 * dBin);
          }
        }
}
} // namespace
} // namespace carrier_power_test_cpp
