// The level-over-time cache: the minute it keeps, when it starts over, the
// levels it forms and the selected range on the bin grid.
#include "RssiTimeData.h"

#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_rssi_time_data_cpp
{

namespace
{
constexpr qint64 T0 = 1700000000000; // ms since the epoch
// The span of 200000 over 2000 points gives the bin width of 100. The selection tests count in
// these bins: 99995000 is bin 950.
constexpr quint64 First = 99900000;
constexpr quint64 Last = 100100000;
constexpr quint32 Points = 2000; // 100 Hz bins

// Gives each test a configured cache without entries. The check is an EXPECT because a GoogleTest
// ASSERT returns without a value and cannot stand in a function that returns one.
std::unique_ptr<StructRssiTimeData> NewCache()
{
  auto pCache = std::make_unique<StructRssiTimeData>();
  EXPECT_TRUE(pCache->Configure(42, 1, 0, First, Last, Points));
  return pCache;
}

// Add takes a bare pointer without a length, so the vector has to hold a value for every bin in
// use. A temporary passed as Flat(...).data() lives until the call is over.
std::vector<float> Flat(float fLevel)
{
  return std::vector<float>(Points, fLevel);
}

// The defaults fit together: 600 entries in 60000 ms are one per 100 ms, and 600 values of 4 bytes
// make the row of 2400 bytes.
TEST(RssiTimeData, ConstructionHoldsAMinuteOfEmptyEntries)
{
  const auto pCache = std::make_unique<StructRssiTimeData>();
  EXPECT_EQ(pCache->tHistory, 60000);
  EXPECT_EQ(pCache->lCapacity, 600);
  EXPECT_EQ(pCache->ulBytesPerRow, 2400u);
  EXPECT_EQ(pCache->stSeries.stHead.ucFlags, 1);
  EXPECT_EQ(pCache->stSeries.lEntries, 0);
  EXPECT_FALSE(pCache->IsConfigured());
  // Checks the first entry, the last one within the default capacity, and the spare slot behind
  // the RSSI_TIME_ENTRIES usable ones.
  for (int i : {0, 599, RSSI_TIME_ENTRIES})
  {
    EXPECT_EQ(pCache->stSeries.afMinimum[i], MONITOR_LEVEL_MISSING);
    EXPECT_EQ(pCache->stSeries.afMean[i], MONITOR_LEVEL_MISSING);
    EXPECT_EQ(pCache->stSeries.afExtra[i], MONITOR_LEVEL_MISSING);
  }
}

TEST(RssiTimeData, AFullCacheDropsOneEntryPerMeasurement)
{
  auto pCache = NewCache();
  const std::vector<float> clValues = Flat(-90.0f);
  // 50 ms apart: 600 entries span 30 s, so only the capacity limits them.
  for (int i = 0; i < 600; ++i)
    ASSERT_TRUE(pCache->Add(T0 + 50 * i, clValues.data(), -100.0f));
  EXPECT_EQ(pCache->stSeries.lEntries, 600);
  EXPECT_EQ(pCache->stSeries.stHead.tFirst, T0);
  for (int i = 600; i < 610; ++i)
  {
    // Taken anew before each Add, because dropping the oldest entry and appending the new one must
    // count as a single change.
    const quint32 ulCounter = pCache->ulChangeCounter;
    ASSERT_TRUE(pCache->Add(T0 + 50 * i, clValues.data(), -100.0f));
    EXPECT_EQ(pCache->stSeries.lEntries, 600);
    EXPECT_EQ(pCache->stSeries.stHead.tFirst, T0 + 50 * (i - 599));
    // The entries move down when one is dropped, so index 0 stays the oldest and index 599 the
    // newest. For i = 600 the oldest is T0 + 50 ms.
    EXPECT_EQ(pCache->stSeries.atTime[0], T0 + 50 * (i - 599));
    EXPECT_EQ(pCache->stSeries.atTime[599], T0 + 50 * i);
    EXPECT_EQ(pCache->stSeries.stHead.tLast, T0 + 50 * i);
    EXPECT_EQ(pCache->ulChangeCounter, ulCounter + 1);
  }
}

// The limit is inclusive: with the newest at 69 s, the entry at 9 s is exactly 60 s old and stays,
// while the one at 8 s goes. Seconds 9 to 69 make 61 entries, far below the capacity, so only age
// removes them here.
TEST(RssiTimeData, EntriesOlderThanTheHistoryLeave)
{
  auto pCache = NewCache();
  const std::vector<float> clValues = Flat(-90.0f);
  for (int i = 0; i < 70; ++i)
    ASSERT_TRUE(pCache->Add(T0 + 1000 * i, clValues.data(), 0.0f));
  // The newest at 69 s keeps everything from 9 s on.
  EXPECT_EQ(pCache->stSeries.lEntries, 61);
  EXPECT_EQ(pCache->stSeries.stHead.tFirst, T0 + 9000);
  EXPECT_EQ(pCache->stSeries.atTime[60], T0 + 69000);
  EXPECT_EQ(pCache->stSeries.atTime[61], 0) << "freed times are zero";
}

TEST(RssiTimeData, APauseOrAnOlderMeasurementStartsOver)
{
  struct StructCase
  {
    const char *pszWhat;
    qint64 tNext;
  };
  // The three entries lie at 0, 1 and 2 s. The first case leaves a gap longer than the 60 s
  // history, the second would break the ascending order of the times; both empty the cache before
  // the new entry is stored.
  const StructCase astCases[] = {
      {"61 s after the newest", T0 + 2000 + 61000},
      {"before the oldest", T0 - 1},
  };
  for (const StructCase &stCase : astCases)
  {
    auto pCache = NewCache();
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(pCache->Add(T0 + 1000 * i, Flat(-90.0f).data(), -95.0f));
    ASSERT_TRUE(pCache->Add(stCase.tNext, Flat(-70.0f).data(), -75.0f));
    EXPECT_EQ(pCache->stSeries.lEntries, 1) << stCase.pszWhat;
    EXPECT_EQ(pCache->stSeries.stHead.tFirst, stCase.tNext) << stCase.pszWhat;
    EXPECT_EQ(pCache->stSeries.stHead.tLast, stCase.tNext) << stCase.pszWhat;
    EXPECT_EQ(pCache->stSeries.atTime[0], stCase.tNext) << stCase.pszWhat;
    // The slots of the three former entries must be wiped, not just left out of the count: times
    // go back to zero and levels to the missing marker.
    EXPECT_EQ(pCache->stSeries.atTime[1], 0) << stCase.pszWhat;
    // The new level differs from the earlier -90 dB, so a leftover entry at index 0 would show.
    EXPECT_FLOAT_EQ(pCache->stSeries.afMaximum[0], -70.0f) << stCase.pszWhat;
    EXPECT_EQ(pCache->stSeries.afMaximum[1], MONITOR_LEVEL_MISSING) << stCase.pszWhat;
  }
}

// The mean is formed from power, not from the dB values. For half -60 and half -70 dB the average
// of 1e-6 and 1e-7 is 5.5e-7, which is -62.596 dB; averaging the dB values would give -65.
TEST(RssiTimeData, LevelsOfAMeasurement)
{
  struct StructCase
  {
    const char *pszWhat;
    std::vector<float> clValues;
    float fMinimum;
    float fMaximum;
    float fMean;
  };
  std::vector<float> clTwoLevels = Flat(-70.0f);
  for (quint32 i = 0; i < Points / 2; ++i)
    clTwoLevels[i] = -60.0f;
  // At -1000 dB a bin adds practically nothing to the sum, and with no power at all the logarithm
  // has no finite result. The mean then stops at RSSI_TIME_MEAN_FLOOR, while minimum and maximum
  // still show -1000.
  std::vector<float> clOneCarrier = Flat(-1000.0f);
  clOneCarrier[1234] = -17.0f;
  std::vector<float> clOneMissing = Flat(-100.0f);
  clOneMissing[7] = MONITOR_LEVEL_MISSING;
  std::vector<float> clAllMissing = Flat(MONITOR_LEVEL_MISSING);
  const StructCase astCases[] = {
      {"flat -80 dB", Flat(-80.0f), -80.0f, -80.0f, -80.0f},
      // A bin without a level is neither 0 dB nor the marker's own value.
      {"-100 dB with one bin missing", clOneMissing, -100.0f, -100.0f, -100.0f},
      {"no level at all", clAllMissing, MONITOR_LEVEL_MISSING, MONITOR_LEVEL_MISSING, MONITOR_LEVEL_MISSING},
      {"flat -1000 dB: no power at all", Flat(-1000.0f), -1000.0f, -1000.0f, RSSI_TIME_MEAN_FLOOR},
      // Mean power of 1e-6 and 1e-7 mW.
      {"half at -60, half at -70 dB", clTwoLevels, -70.0f, -60.0f, -62.596373f},
      // One bin's power spread over 2000 bins: -17 - 10 log10(2000).
      {"one carrier on nothing", clOneCarrier, -1000.0f, -17.0f, -50.0103f},
  };
  for (const StructCase &stCase : astCases)
  {
    // A new cache for each case, so that index 0 belongs to the measurement just added.
    auto pCache = NewCache();
    ASSERT_TRUE(pCache->Add(T0, stCase.clValues.data(), -101.5f));
    EXPECT_FLOAT_EQ(pCache->stSeries.afMinimum[0], stCase.fMinimum) << stCase.pszWhat;
    EXPECT_FLOAT_EQ(pCache->stSeries.afMaximum[0], stCase.fMaximum) << stCase.pszWhat;
    // The mean passes through powers and a logarithm, so it gets a tolerance; minimum and maximum
    // are levels taken straight from the bins.
    EXPECT_NEAR(pCache->stSeries.afMean[0], stCase.fMean, 1e-4) << stCase.pszWhat;
    EXPECT_FLOAT_EQ(pCache->stSeries.afExtra[0], -101.5f) << stCase.pszWhat;
  }
}

TEST(RssiTimeData, ASelectionSnapsToTheBinGrid)
{
  auto pCache = NewCache();
  EXPECT_FLOAT_EQ(pCache->fBinWidth, 100.0f);
  // Writing the two limits has no effect by itself; SelectRange turns them into the bins in use,
  // the snapped limits and the frequencies in the head.
  pCache->ullSelectStart = 99995000;
  pCache->ullSelectStop = 100005000;
  const quint32 ulCounter = pCache->ulChangeCounter;
  pCache->SelectRange();
  EXPECT_EQ(pCache->ulChangeCounter, ulCounter);
  // 99995000 to 100005000 is 10000 wide, which is 100 bins of 100.
  EXPECT_EQ(pCache->ulPointsUsed, 100u);
  // Near 100000000 a float can hold only multiples of 8. Both limits are such multiples, so an
  // exact comparison is possible.
  EXPECT_EQ(pCache->fSnappedStart, 99995000.0f);
  EXPECT_EQ(pCache->fSnappedEnd, 100005000.0f);
  EXPECT_EQ(pCache->stSeries.stHead.ullFreqFirst, 99995000u);
  EXPECT_EQ(pCache->stSeries.stHead.ullFreqLast, 100005000u);

  // The levels come from the selected bins only, as the caller hands them
  // from the first selected bin on.
  std::vector<float> clValues = Flat(-100.0f);
  // Bins 950 to 1049 are exactly the selected ones. If Add read a single bin beyond the 100 in
  // use, the minimum would be -100 instead of -50.
  for (int i = 950; i < 1050; ++i)
    clValues[size_t(i)] = -50.0f;
  // The caller's way to find the first selected bin: (99995000 - 99900000) / 100 is 950. Rounding
  // guards against a float quotient slightly below the whole number.
  const size_t nFirst = size_t(std::llround((pCache->fSnappedStart - float(First)) / pCache->fBinWidth));
  ASSERT_EQ(nFirst, 950u);
  ASSERT_TRUE(pCache->Add(T0, clValues.data() + nFirst, 0.0f));
  EXPECT_FLOAT_EQ(pCache->stSeries.afMinimum[0], -50.0f);
  EXPECT_FLOAT_EQ(pCache->stSeries.afMaximum[0], -50.0f);

  // A reconfiguration keeps a selection that still fits.
  ASSERT_TRUE(pCache->Configure(43, 1, 0, First, Last, Points));
  EXPECT_EQ(pCache->ulPointsUsed, 100u);
  EXPECT_EQ(pCache->stSeries.lEntries, 0);
}

// The start lies inside the spectrum and only the stop is beyond its end. The selection is not cut
// to fit but dropped as a whole: both limits become zero and all bins are in use again.
TEST(RssiTimeData, ASelectionOutsideTheSpectrumIsDropped)
{
  auto pCache = NewCache();
  pCache->ullSelectStart = 100050000;
  pCache->ullSelectStop = 100200000;
  pCache->SelectRange();
  EXPECT_EQ(pCache->ullSelectStart, 0u);
  EXPECT_EQ(pCache->ullSelectStop, 0u);
  EXPECT_EQ(pCache->ulPointsUsed, Points);
  EXPECT_EQ(pCache->fSnappedStart, float(First));
  EXPECT_EQ(pCache->fSnappedEnd, float(Last));
  EXPECT_EQ(pCache->stSeries.stHead.ullFreqFirst, First);
  EXPECT_EQ(pCache->stSeries.stHead.ullFreqLast, Last);
}

// A start equal to Last would be bin 2000, one behind the final bin 1999. It is moved back to that
// bin, which begins at Last - 100, and an empty selection still uses one bin.
TEST(RssiTimeData, ASelectionAtTheLastBinStaysInsideTheSpectrum)
{
  auto pCache = NewCache();
  pCache->ullSelectStart = Last;
  pCache->ullSelectStop = Last;
  pCache->SelectRange();
  EXPECT_EQ(pCache->ulPointsUsed, 1u);
  EXPECT_EQ(pCache->fSnappedStart, float(Last - 100));
}

TEST(RssiTimeData, ConfigureKeepsTheSameSpectraAndStartsOverForOthers)
{
  auto pCache = NewCache();
  ASSERT_TRUE(pCache->Add(T0, Flat(-80.0f).data(), 0.0f));
  const quint32 ulCounter = pCache->ulChangeCounter;
  EXPECT_TRUE(pCache->Configure(42, 1, 0, First, Last, Points));
  EXPECT_EQ(pCache->ulChangeCounter, ulCounter) << "same identity, nothing to do";
  EXPECT_EQ(pCache->stSeries.lEntries, 1);

  // Set to something other than the default of 1, so that the reset by the next Configure can be
  // seen.
  pCache->stSeries.stHead.ucFlags = 3;
  // Only the point count differs, and that alone is enough to start over. The bin width follows:
  // 200000 / 1000 is 200.
  EXPECT_TRUE(pCache->Configure(42, 1, 0, First, Last, 1000));
  EXPECT_EQ(pCache->ulChangeCounter, ulCounter + 1);
  EXPECT_EQ(pCache->stSeries.lEntries, 0);
  EXPECT_EQ(pCache->stSeries.stHead.ucFlags, 1) << "a new point count starts afresh";
  EXPECT_FLOAT_EQ(pCache->fBinWidth, 200.0f);
  EXPECT_EQ(pCache->ulPointsUsed, 1000u);
}

TEST(RssiTimeData, SpectraWithoutWidthLeaveTheCacheUnconfigured)
{
  struct StructCase
  {
    const char *pszWhat;
    quint64 ullFirst;
    quint64 ullLast;
    quint32 ulPoints;
  };
  // The frequencies are unsigned, so a last below the first would wrap to a huge width if it were
  // merely subtracted.
  const StructCase astCases[] = {
      {"no points", First, Last, 0},
      {"last equals first", First, First, Points},
      {"last below first", Last, First, Points},
  };
  for (const StructCase &stCase : astCases)
  {
    // Begins with a working cache that holds an entry, because a failed Configure must also undo
    // the former configuration and empty the series.
    auto pCache = NewCache();
    ASSERT_TRUE(pCache->Add(T0, Flat(-80.0f).data(), 0.0f));
    EXPECT_FALSE(pCache->Configure(42, 1, 0, stCase.ullFirst, stCase.ullLast, stCase.ulPoints)) << stCase.pszWhat;
    EXPECT_FALSE(pCache->IsConfigured()) << stCase.pszWhat;
    EXPECT_EQ(pCache->stSeries.lEntries, 0) << stCase.pszWhat;
    // Read after the failed Configure, so that the comparison below covers only the refused Add,
    // which must leave no trace.
    const quint32 ulCounter = pCache->ulChangeCounter;
    EXPECT_FALSE(pCache->Add(T0 + 100, Flat(-80.0f).data(), 0.0f)) << stCase.pszWhat;
    EXPECT_EQ(pCache->stSeries.lEntries, 0) << stCase.pszWhat;
    EXPECT_EQ(pCache->ulChangeCounter, ulCounter) << stCase.pszWhat;
  }
}

TEST(RssiTimeData, ALongHistoryKeepsNoMoreEntriesThanTheArraysHold)
{
  auto pCache = std::make_unique<StructRssiTimeData>();
  // Has to be set before Configure, which derives the capacity from it. At the default rate of one
  // entry per 100 ms this would be 10000 entries, so the array size becomes the limit.
  pCache->tHistory = 1000000;
  ASSERT_TRUE(pCache->Configure(42, 1, 0, First, Last, Points));
  EXPECT_EQ(pCache->lCapacity, RSSI_TIME_ENTRIES);
  const std::vector<float> clValues = Flat(-90.0f);
  // Ten more than fit, 100 ms apart: the ten oldest leave and the first time moves on by 1000 ms.
  for (int i = 0; i < RSSI_TIME_ENTRIES + 10; ++i)
    ASSERT_TRUE(pCache->Add(T0 + 100 * i, clValues.data(), 0.0f));
  EXPECT_EQ(pCache->stSeries.lEntries, RSSI_TIME_ENTRIES);
  EXPECT_EQ(pCache->stSeries.stHead.tFirst, T0 + 1000);
  EXPECT_EQ(pCache->stSeries.afMaximum[RSSI_TIME_ENTRIES], MONITOR_LEVEL_MISSING) << "the spare slot stays untouched";
}

// After 0x7FFFFFFF the counter goes on at 0, so it stays non-negative as a signed 32-bit value.
// Whoever watches it has to test for a different value, not for a larger one.
TEST(RssiTimeData, TheChangeCounterKeeps31Bits)
{
  auto pCache = NewCache();
  pCache->ulChangeCounter = 0x7FFFFFFF;
  ASSERT_TRUE(pCache->Add(T0, Flat(-80.0f).data(), 0.0f));
  EXPECT_EQ(pCache->ulChangeCounter, 0u);
}
} // namespace
} // namespace test_rssi_time_data_cpp
