// Noise level, carrier search and band level over one spectrum; seconds to a
// UTC date-time.
#include "MonitorRecords.h"
#include "SpectrumStatistics.h"

#include <QDateTime>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_spectrum_statistics_cpp
{

namespace
{
StructFloatArray Spectrum(const std::vector<float> &clValues, double dBinWidth = 1000)
{
  return StructFloatArray{clValues.data(), quint32(clValues.size()), dBinWidth};
}

TEST(SpectrumNoiseLevel, MeanOfTheLevelsNearTheMinimum)
{
  const struct
  {
    std::vector<float> clValues;
    float fNoise;
  } aCases[] = {
      {{-100.0f, -95.0f, -80.0f}, -97.5f},
      {{-50.0f}, -50.0f},
      {{-90.0f, -100.0f, -60.0f, -89.0f}, -95.0f}, // exactly 10 dB above counts
      {{-80.0f, -80.0f, -80.0f}, -80.0f},
  };
  for (const auto &stCase : aCases)
    EXPECT_FLOAT_EQ(Spectrum(stCase.clValues).NoiseLevel(), stCase.fNoise);
}

TEST(SpectrumNoiseLevel, EmptySpectrumHasNoValue)
{
  EXPECT_EQ(Spectrum({}).NoiseLevel(), MONITOR_LEVEL_MISSING);
  EXPECT_EQ((StructFloatArray{nullptr, 5, 1000}).NoiseLevel(), MONITOR_LEVEL_MISSING);
}

struct CarrierSearch
{
  std::vector<StructCarrier> clCarriers;
  quint32 ulFound;
};

CarrierSearch Find(const std::vector<float> &clValues, quint64 ullFirst, float fNoise, float fThreshold,
                   quint32 ulMinWidth, quint32 ulCapacity, double dBinWidth = 1000)
{
  CarrierSearch stResult;
  stResult.clCarriers.resize(ulCapacity + 1);
  StructCarrierList stList{fThreshold, ulMinWidth, stResult.clCarriers.data(), 77, ulCapacity};
  Spectrum(clValues, dBinWidth).FindCarriers(ullFirst, fNoise, stList);
  stResult.ulFound = stList.ulFound;
  return stResult;
}

// A spectrum as the engine gives it over white noise: each bin the mean of
// uiAverages periodograms (exponential powers), in dB about dFloorDb, with one
// tone bin fToneDb up at iToneBin (none when negative).
std::vector<float> NoiseSpectrum(quint32 uiAverages, double dFloorDb, int iToneBin, float fToneDb, quint32 uiSeed)
{
  std::mt19937 clRandom(uiSeed);
  std::exponential_distribution<double> clPower(1.0);
  std::vector<float> clValues(4096);
  for (float &fValue : clValues)
  {
    double dSum = 0.0;
    for (quint32 k = 0; k < uiAverages; ++k)
      dSum += clPower(clRandom);
    fValue = float(dFloorDb + 10.0 * std::log10(dSum / uiAverages));
  }
  if (iToneBin >= 0)
    clValues[size_t(iToneBin)] = float(dFloorDb) + fToneDb;
  return clValues;
}

// The floor as the level of a well-averaged spectrum shows it: the mean of the
// noise bins' levels (the tone bin left out).
double FloorOf(const std::vector<float> &clValues, int iToneBin)
{
  double dSum = 0.0;
  for (size_t i = 0; i < clValues.size(); ++i)
    dSum += int(i) == iToneBin ? 0.0 : clValues[i];
  return dSum / double(clValues.size() - (iToneBin >= 0 ? 1 : 0));
}

// However few spectra were averaged, the noise level stays on the floor, so a
// threshold above it holds the noise back: with 3 averages the lowest of 4096
// values lies about 14 dB under the floor and the level used to sit 8-11 dB
// below it, letting noise runs fill the carrier list.
TEST(SpectrumNoiseLevel, FollowsTheFloorWhateverTheAveraging)
{
  const struct
  {
    quint32 uiAverages;
    bool bNoNoiseCarriers; // the floor's spread stays under 10 dB
  } aCases[] = {{1, false}, {2, false}, {3, true}, {10, true}, {100, true}};
  constexpr int kToneBin = 3000;
  for (const auto &stCase : aCases)
  {
    for (quint32 uiSeed = 1; uiSeed <= 5; ++uiSeed)
    {
      SCOPED_TRACE(testing::Message() << stCase.uiAverages << " averages, seed " << uiSeed);
      const std::vector<float> clValues = NoiseSpectrum(stCase.uiAverages, -140.0, kToneBin, 40.0f, uiSeed);
      const StructFloatArray stArray = Spectrum(clValues, 29.8);
      const float fNoise = stArray.NoiseLevel();
      EXPECT_NEAR(fNoise, FloorOf(clValues, kToneBin), 1.0);
      if (!stCase.bNoNoiseCarriers)
        continue;
      std::vector<StructCarrier> clCarriers(64);
      StructCarrierList stList{10.0f, 0, clCarriers.data(), 0, 64};
      stArray.FindCarriers(0, fNoise, stList);
      ASSERT_EQ(stList.ulFound, 1u) << "first at " << clCarriers[0].ullCenter << " Hz";
      // Bin k stands for k bin widths from the first frequency.
      EXPECT_NEAR(double(clCarriers[0].ullCenter), kToneBin * 29.8, 0.1 * 29.8);
    }
  }
}

// The bin width is the exact spacing: a carrier's centre, width and power
// follow from it, not from whole hertz.
TEST(SpectrumFindCarriers, FractionalBinWidth)
{
  const struct
  {
    double dBinWidth;
    int iFirstBin;
    int iBins;
  } aCases[] = {{29.8, 3000, 1}, {29.8, 1154, 3}, {476.837158203125, 4000, 2}, {1000.0, 5, 1}};
  for (const auto &stCase : aCases)
  {
    SCOPED_TRACE(testing::Message() << stCase.dBinWidth << " Hz, bin " << stCase.iFirstBin);
    std::vector<float> clValues(4096, -140.0f);
    for (int i = 0; i < stCase.iBins; ++i)
      clValues[size_t(stCase.iFirstBin + i)] = -100.0f;
    const CarrierSearch stResult = Find(clValues, 100000000, -140.0f, 10.0f, 0, 4, stCase.dBinWidth);
    ASSERT_EQ(stResult.ulFound, 1u);
    const StructCarrier &stCarrier = stResult.clCarriers[0];
    const double dWidth = stCase.iBins * stCase.dBinWidth;
    // The middle of the run's bins, each standing for k bin widths from the first frequency.
    EXPECT_NEAR(double(stCarrier.ullCenter), 1e8 + (stCase.iFirstBin + (stCase.iBins - 1) / 2.0) * stCase.dBinWidth,
                0.5);
    EXPECT_NEAR(double(stCarrier.ulWidth), dWidth, 0.5);
    EXPECT_NEAR(stCarrier.fPower, 10.0 * std::log10((1e-10 - 1e-14) * dWidth), 1e-4);
  }
}

TEST(SpectrumFindCarriers, OneRunAboveTheThreshold)
{
  const CarrierSearch stResult = Find({-100.0f, -90.0f, -85.0f, -100.0f}, 1000000, -100.0f, 6.0f, 0, 8);
  ASSERT_EQ(stResult.ulFound, 1u);
  const StructCarrier &stCarrier = stResult.clCarriers[0];
  EXPECT_EQ(stCarrier.ulWidth, 2000u);
  // Between bins 1 and 2, nearer the stronger: the parabola through bins 1 to 3.
  EXPECT_EQ(stCarrier.ullCenter, 1001750u);
  EXPECT_FLOAT_EQ(stCarrier.fPeak, -85.0f);
  // Densities above the noise integrated over the run and its neighbours,
  // here at the noise level (the engine-driven check of this definition is in
  // tests/driver_common/carrier_power_test.cpp).
  const double dPower = (std::pow(10.0, -9.0) + std::pow(10.0, -8.5) - 2.0 * std::pow(10.0, -10.0)) * 1000.0;
  EXPECT_NEAR(stCarrier.fPower, 10.0 * std::log10(dPower), 1e-4);
}

TEST(SpectrumFindCarriers, RunsWidthsAndCapacity)
{
  // Runs: bins 1 (one bin), 3-5 (three bins), 7 (one bin at the end).
  const std::vector<float> clValues = {-100, -50, -100, -60, -40, -60, -100, -70};
  const struct
  {
    const char *pszName;
    quint32 ulMinWidth;
    quint32 ulCapacity;
    std::vector<quint64> clCenters;
    std::vector<float> clPeaks;
  } aCases[] = {
      {"every run", 0, 8, {2000, 5000, 8000}, {-50, -40, -70}},
      {"width must exceed the minimum", 1000, 8, {5000}, {-40}},
      {"narrow runs leave no trace", 2999, 8, {5000}, {-40}},
      {"nothing wide enough", 3000, 8, {}, {}},
      {"full list ends the search", 0, 2, {2000, 5000}, {-50, -40}},
      {"capacity 0 finds nothing", 0, 0, {}, {}},
  };
  for (const auto &stCase : aCases)
  {
    const CarrierSearch stResult = Find(clValues, 1000, -100.0f, 10.0f, stCase.ulMinWidth, stCase.ulCapacity);
    ASSERT_EQ(stResult.ulFound, stCase.clCenters.size()) << stCase.pszName;
    for (size_t i = 0; i < stCase.clCenters.size(); ++i)
    {
      EXPECT_EQ(stResult.clCarriers[i].ullCenter, stCase.clCenters[i]) << stCase.pszName;
      EXPECT_FLOAT_EQ(stResult.clCarriers[i].fPeak, stCase.clPeaks[i]) << stCase.pszName;
    }
  }
}

TEST(SpectrumFindCarriers, CentreBeyondFourGigahertzOfOffset)
{
  // Bin 50000 at 100 kHz lies 5 GHz above the first frequency.
  std::vector<float> clValues(50002, -100.0f);
  clValues[50000] = -20.0f;
  const CarrierSearch stResult = Find(clValues, 2000000000ull, -100.0f, 10.0f, 0, 4, 100000);
  ASSERT_EQ(stResult.ulFound, 1u);
  EXPECT_EQ(stResult.clCarriers[0].ullCenter, 2000000000ull + 5000000000ull);
}

TEST(SpectrumFindCarriers, NoListNoValues)
{
  StructCarrierList stList{6.0f, 0, nullptr, 5, 4};
  const std::vector<float> clValues = {-10.0f};
  Spectrum(clValues).FindCarriers(0, -100.0f, stList);
  EXPECT_EQ(stList.ulFound, 0u);
}

TEST(SpectrumBandLevel, MeanOverTheBinsOfTheBand)
{
  std::vector<float> clValues(10);
  for (size_t i = 0; i < clValues.size(); ++i)
    clValues[i] = -100.0f + float(i);
  const StructFloatArray stSpectrum = Spectrum(clValues);
  const struct
  {
    const char *pszName;
    quint64 ullCenter;
    quint32 ulWidth;
    float fLevel;
  } aCases[] = {
      {"bins 3 to 6", 1005000, 4000, -95.5f},
      {"one bin", 1002500, 1000, -98.0f},
      {"reaching below the spectrum is cut", 1000500, 4000, -99.5f},
      {"reaching above the spectrum is cut", 1009000, 4000, -92.0f},
      {"no width", 1005000, 0, MONITOR_LEVEL_MISSING},
      {"below the spectrum", 900000, 4000, MONITOR_LEVEL_MISSING},
      {"above the spectrum", 2000000, 4000, MONITOR_LEVEL_MISSING},
  };
  for (const auto &stCase : aCases)
    EXPECT_FLOAT_EQ(stSpectrum.BandLevel(1000000, StructFrequencyBand{stCase.ullCenter, stCase.ulWidth}), stCase.fLevel)
        << stCase.pszName;
  EXPECT_EQ(Spectrum(clValues, 0).BandLevel(1000000, StructFrequencyBand{1005000, 4000}), MONITOR_LEVEL_MISSING);
}

TEST(SpectrumBandLevel, OffsetsBeyondThirtyTwoBits)
{
  std::vector<float> clValues(5000, -100.0f);
  clValues[4294] = -30.0f;
  EXPECT_FLOAT_EQ(Spectrum(clValues, 1000000).BandLevel(0, StructFrequencyBand{4295000000ull, 1000000}), -30.0f);
}

TEST(Time64ToUtcDateTime, SecondsToUtc)
{
  EXPECT_EQ(Time64ToUtcDateTime(0), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
  const QDateTime clTime = Time64ToUtcDateTime(1700000000);
  EXPECT_EQ(clTime, QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC));
  EXPECT_EQ(clTime.timeSpec(), Qt::UTC);
  EXPECT_EQ(Time64ToUtcDateTime(32535215999), QDateTime(QDate(3000, 12, 31), QTime(23, 59, 59), Qt::UTC));
  EXPECT_FALSE(Time64ToUtcDateTime(32535216000).isValid());
  EXPECT_FALSE(Time64ToUtcDateTime(-1).isValid());
  EXPECT_FALSE(Time64ToUtcDateTime(std::numeric_limits<qint64>::min()).isValid());
}
} // namespace
} // namespace test_spectrum_statistics_cpp
