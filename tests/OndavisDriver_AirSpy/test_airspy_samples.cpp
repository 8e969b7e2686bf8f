// The sample buffers between libairspy's thread and a device thread.
#include "AirspySamples.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_airspy_samples_cpp
{

namespace
{
constexpr quint64 Rate = 10000000;

// lCount int16 I/Q pairs: sample k is (base + k % 7, -base - k % 5).
std::vector<qint16> Transfer(int lCount, qint16 sBase)
{
  std::vector<qint16> clSamples(2 * size_t(lCount));
  for (int k = 0; k < lCount; ++k)
  {
    clSamples[2 * size_t(k)] = qint16(sBase + k % 7);
    clSamples[2 * size_t(k) + 1] = qint16(-sBase - k % 5);
  }
  return clSamples;
}

CAirspyBuffers &Collecting(CAirspyBuffers &clBuffers)
{
  clBuffers.stTuning = {100000000, Rate, 10};
  clBuffers.ucState = SampleState_Collecting;
  return clBuffers;
}

double Mean(const float *pfSamples, quint32 ulCount, int iPart)
{
  double dSum = 0.0;
  for (quint32 i = 0; i < ulCount; ++i)
    dSum += pfSamples[2 * i + iPart];
  return dSum / ulCount;
}

TEST(AirspyBuffers, LongTransferFillsTwoBuffersEachWithoutItsOwnDc)
{
  CAirspyBuffers clBuffers;
  ASSERT_TRUE(clBuffers.Allocated());
  Collecting(clBuffers);
  const std::vector<qint16> clSamples = Transfer(100000, 500);
  EXPECT_TRUE(clBuffers.Raw_Store(clSamples.data(), 100000, 2, 1000000, 5000000));

  EXPECT_EQ(clBuffers.aHeader[0].ulStored, 65536u);
  EXPECT_EQ(clBuffers.aHeader[1].ulStored, 34464u);
  EXPECT_EQ(clBuffers.ucWrite, 2);
  EXPECT_EQ(clBuffers.aHeader[0].llTimeMs, 1000000);
  EXPECT_EQ(clBuffers.aHeader[0].llCounter, 5000000);
  // 65,536 samples at 10 MS/s: 6.5536 ms, 65,536 units of 100 ns.
  EXPECT_EQ(clBuffers.aHeader[1].llCounter, 5000000 + 65536);
  EXPECT_EQ(clBuffers.aHeader[1].llTimeMs, 1000000 + 7);
  for (int b = 0; b < 2; ++b)
  {
    const StructAirspyBufferHeader &stHeader = clBuffers.aHeader[b];
    EXPECT_EQ(stHeader.ullFrequency, 100000000u);
    EXPECT_EQ(stHeader.ullRate, Rate);
    EXPECT_EQ(stHeader.lGain, 10);
    EXPECT_EQ(stHeader.ulConsumed, 0u);
    EXPECT_NEAR(Mean(clBuffers.Samples(b), stHeader.ulStored, 0), 0.0, 1e-3) << "I of buffer " << b;
    EXPECT_NEAR(Mean(clBuffers.Samples(b), stHeader.ulStored, 1), 0.0, 1e-3) << "Q of buffer " << b;
  }
  // The shape survives the offset removal: sample 65,536 + 3 sits at index 3.
  const float *pfSecond = clBuffers.Samples(1);
  EXPECT_NEAR(pfSecond[2 * 4] - pfSecond[2 * 3], float((65536 + 4) % 7 - (65536 + 3) % 7), 1e-3f);
}

TEST(AirspyBuffers, RetuneDropsATenthOfASecondThenStoresFromTheNextSample)
{
  CAirspyBuffers clBuffers;
  Collecting(clBuffers);
  clBuffers.Settle(qint32(Rate / 10)); // 1,000,000 samples
  const std::vector<qint16> clFull = Transfer(65536, 100);
  int iWoken = 0;
  for (int i = 0; i < 15; ++i) // 983,040 samples dropped
    iWoken += clBuffers.Raw_Store(clFull.data(), 65536, 2, 0, 0) ? 1 : 0;
  EXPECT_EQ(iWoken, 0);
  EXPECT_EQ(clBuffers.ucState, SampleState_Settling);
  EXPECT_EQ(clBuffers.aHeader[0].ulStored, 0u) << "nothing is stored while settling";

  // The next transfer ends the settling after 16,960 samples.
  EXPECT_TRUE(clBuffers.Raw_Store(clFull.data(), 65536, 2, 2000, 20000));
  EXPECT_EQ(clBuffers.ucState, SampleState_Collecting);
  EXPECT_EQ(clBuffers.aHeader[0].ulStored, 65536u - 16960u);
  EXPECT_EQ(clBuffers.aHeader[0].llCounter, 20000 + 16960);
  EXPECT_EQ(clBuffers.aHeader[0].llTimeMs, 2000 + 2);
  // I and Q in their places, from sample 16,960 of the transfer on.
  const quint32 ulStored = 65536u - 16960u;
  double dMeanI = 0.0, dMeanQ = 0.0;
  for (quint32 k = 0; k < ulStored; ++k)
  {
    dMeanI += clFull[2 * (16960 + size_t(k))];
    dMeanQ += clFull[2 * (16960 + size_t(k)) + 1];
  }
  dMeanI /= ulStored;
  dMeanQ /= ulStored;
  const float *pfFirst = clBuffers.Samples(0);
  for (quint32 k : {0u, 1u, 2u, ulStored - 1})
  {
    EXPECT_NEAR(pfFirst[2 * k], clFull[2 * (16960 + size_t(k))] - dMeanI, 1e-3) << k;
    EXPECT_NEAR(pfFirst[2 * k + 1], clFull[2 * (16960 + size_t(k)) + 1] - dMeanQ, 1e-3) << k;
  }
}

TEST(AirspyBuffers, BadTransfersFlagTheReceiverAndStopCollecting)
{
  const std::vector<qint16> clSamples = Transfer(16, 1);
  struct
  {
    const qint16 *psSamples;
    int lCount;
    int iType;
  } const astCases[] = {
      {clSamples.data(), 0, 2}, {clSamples.data(), -5, 2}, {nullptr, 16, 2}, {clSamples.data(), 16, 0}};
  for (const auto &stCase : astCases)
  {
    CAirspyBuffers clBuffers;
    Collecting(clBuffers);
    EXPECT_TRUE(clBuffers.Raw_Store(stCase.psSamples, stCase.lCount, stCase.iType, 1, 1));
    EXPECT_TRUE(clBuffers.bError);
    EXPECT_EQ(clBuffers.ucState, SampleState_Idle);
    EXPECT_EQ(clBuffers.aHeader[0].ulStored, 0u);
  }
}

TEST(AirspyBuffers, TheBufferBeingReadIsNeverOverwritten)
{
  CAirspyBuffers clBuffers;
  Collecting(clBuffers);
  const std::vector<qint16> clSamples = Transfer(1000, 7);
  clBuffers.Raw_Store(clSamples.data(), 1000, 2, 0, 1);
  clBuffers.ucRead = 0;
  for (int i = 0; i < 40; ++i)
    clBuffers.Raw_Store(clSamples.data(), 1000, 2, 0, 100 + i);
  EXPECT_EQ(clBuffers.aHeader[0].llCounter, 1) << "overwritten while being read";
}

// A visit of a tuning is its own: a buffer of an earlier visit of the same
// frequency is never chosen, nor one stored before the retune was noted.
TEST(AirspyBuffers, OldestBufferOfTheCurrentVisitIsChosen)
{
  CAirspyBuffers clBuffers;
  Collecting(clBuffers);
  const std::vector<qint16> clSamples = Transfer(100, 7);
  clBuffers.Raw_Store(clSamples.data(), 100, 2, 0, 50);
  clBuffers.stTuning.ullFrequency = 105000000; // another tuning in between
  clBuffers.Settle(0);
  clBuffers.Raw_Store(clSamples.data(), 100, 2, 0, 100);
  EXPECT_EQ(clBuffers.Choose(), 1);
  clBuffers.stTuning.ullFrequency = 100000000;
  clBuffers.Raw_Store(clSamples.data(), 100, 2, 0, 150); // in flight: the retune is not noted yet
  clBuffers.Settle(0);
  clBuffers.Raw_Store(clSamples.data(), 100, 2, 0, 300);
  clBuffers.Raw_Store(clSamples.data(), 100, 2, 0, 200);
  EXPECT_EQ(clBuffers.Choose(), 4);
  clBuffers.aHeader[4].ulConsumed = 100;
  EXPECT_EQ(clBuffers.Choose(), 3);
  clBuffers.aHeader[3].ulConsumed = 100;
  EXPECT_EQ(clBuffers.Choose(), AirspyNoBuffer) << "buffers 0 and 2 belong to other visits";
}
} // namespace
} // namespace test_airspy_samples_cpp
