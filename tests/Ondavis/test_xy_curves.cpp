// The level-over-time curves and texts: live samples to points with gaps and
// missing values, stored entries reduced per pixel column in the power
// domain, the time tick labels and the range labels.
#include "MonitorRecords.h"
#include "QWidget/CDrawXy.h"
#include "QWidget/XyCurves.h"

#include <QDateTime>
#include <QTimeZone>
#include <cfloat>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_xy_curves_cpp
{

namespace
{
constexpr qint32 BOTTOM = -13000;
const qint64 T_END = QDateTime(QDate(2026, 12, 14), QTime(14, 8, 31, 400), QTimeZone::utc()).toMSecsSinceEpoch();

struct StructPoints
{
  std::vector<StructDrawXyPoint> clPoints = std::vector<StructDrawXyPoint>(XY_CURVE_CAPACITY);
  quint32 ulCount = 0;
  StructDrawXyPoint At(quint32 i) const { return clPoints.at(i); }
};

StructPoints Live(const std::vector<qint64> &clTimes, const std::vector<float> &clLevels, qint32 iGap)
{
  StructPoints st;
  st.ulCount = XyCurves_BuildLive(clTimes.data(), clLevels.data(), quint32(clTimes.size()), T_END, iGap, BOTTOM,
                                  st.clPoints.data(), XY_CURVE_CAPACITY);
  return st;
}

StructPoints Stored(const std::vector<float> &clLevels, quint32 ulSamples, quint32 ulExtension, qint64 llSpan,
                    quint32 ulColumns, EnumXyReduce eReduce)
{
  StructPoints st;
  st.ulCount = XyCurves_BuildStored(clLevels.data(), ulSamples, ulExtension, T_END - llSpan, T_END, ulColumns, eReduce,
                                    BOTTOM, st.clPoints.data(), XY_CURVE_CAPACITY);
  return st;
}

::testing::AssertionResult PointIs(const StructDrawXyPoint &st, qint32 iX, qint32 iY)
{
  if (st.iX == iX && st.iY == iY)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << st.iX << ", " << st.iY << ") instead of (" << iX << ", " << iY << ")";
}
} // namespace

TEST(XyCurves, LiveLevelsTruncateAndMarkMissing)
{
  const struct
  {
    float fLevel;
    qint32 iY;
  } astCase[] = {{-87.5f, -8750},
                 {-87.559f, -8755},
                 {12.3456f, 1234},
                 {MONITOR_LEVEL_MISSING, DRAWXY_NONE},
                 {FLT_MAX, DRAWXY_NONE},
                 {-FLT_MAX, DRAWXY_NONE},
                 {std::nanf(""), DRAWXY_NONE},
                 {INFINITY, DRAWXY_NONE}};
  for (const auto &st : astCase)
    EXPECT_EQ(XyCurves_Level(st.fLevel), st.iY) << st.fLevel;
}

TEST(XyCurves, LiveSamplesInsideTheWindow)
{
  const qint64 t0 = T_END - XY_LIVE_WINDOW;
  // Samples before the window are skipped; the first one 50 ms in needs no
  // leading point; a missing level is drawn as "not set", not as a spike.
  const StructPoints st = Live({t0 - 500, t0 + 50, t0 + 250, t0 + 450}, {-10.0f, -80.0f, FLT_MAX, -82.25f}, 1000);
  ASSERT_EQ(st.ulCount, 3u);
  EXPECT_TRUE(PointIs(st.At(0), 50, -8000));
  EXPECT_TRUE(PointIs(st.At(1), 250, DRAWXY_NONE));
  EXPECT_TRUE(PointIs(st.At(2), 450, -8225));

  // Nothing in the window, or nothing at all: no points.
  EXPECT_EQ(Live({t0 - 900, t0 - 1}, {-80.0f, -80.0f}, 1000).ulCount, 0u);
  EXPECT_EQ(Live({}, {}, 1000).ulCount, 0u);
}

TEST(XyCurves, LiveLeadingPointAndGap)
{
  const qint64 t0 = T_END - XY_LIVE_WINDOW;
  // First sample 101 ms into the window: the curve rises from the bottom.
  // 301 → 1501 is over the 1000 ms gap limit of a 200 ms interval; 1501 →
  // 2501 is exactly the limit and joins.
  const std::vector<qint64> clEvery200 = {0, 200, 400, 600};
  const qint64 llGap = XyCurves_GapLimit(clEvery200.data(), quint32(clEvery200.size()));
  ASSERT_EQ(llGap, 1000);
  const StructPoints st =
      Live({t0 + 101, t0 + 301, t0 + 1501, t0 + 2501}, {-70.0f, -71.0f, -72.0f, -73.0f}, qint32(llGap));
  ASSERT_EQ(st.ulCount, 7u);
  EXPECT_TRUE(PointIs(st.At(0), 101, DRAWXY_NONE));
  EXPECT_TRUE(PointIs(st.At(1), 101, -7000));
  EXPECT_TRUE(PointIs(st.At(2), 301, -7100));
  EXPECT_TRUE(PointIs(st.At(3), 350, -7100));       // the 49 ms tail
  EXPECT_TRUE(PointIs(st.At(4), 350, DRAWXY_NONE)); // the break: nothing drawn over the gap
  EXPECT_TRUE(PointIs(st.At(5), 1501, -7200));      // the curve goes on at its level
  EXPECT_TRUE(PointIs(st.At(6), 2501, -7300));
  for (quint32 i = 0; i < st.ulCount; ++i)
    EXPECT_NE(st.At(i).iY, BOTTOM) << i; // never down to the floor of the axis

  // 100 ms in is not "more than 100 ms": no leading point.
  EXPECT_TRUE(PointIs(Live({t0 + 100}, {-70.0f}, 5000).At(0), 100, -7000));
}

TEST(XyCurves, LivePointsAreBounded)
{
  // Runs of 100 samples 1 ms apart with a gap after each: more than the
  // buffer holds; the limit holds and a gap is never cut in half.
  std::vector<qint64> clTimes;
  std::vector<float> clLevels;
  qint64 t = T_END - XY_LIVE_WINDOW;
  for (int i = 0; i < 6000 && t <= T_END; ++i)
  {
    clTimes.push_back(t);
    clLevels.push_back(-60.0f - float(i % 10));
    t += (i % 100 == 99) ? 1001 : 1;
  }
  const StructPoints st = Live(clTimes, clLevels, 1000);
  EXPECT_LE(st.ulCount, XY_LIVE_POINTS);
  EXPECT_GE(st.ulCount, XY_LIVE_POINTS - 4);
  for (quint32 i = 1; i < st.ulCount; ++i)
    ASSERT_GE(st.At(i).iX, st.At(i - 1).iX) << i;
  // The last point is a sample, not part of a gap.
  EXPECT_NE(st.At(st.ulCount - 1).iY, BOTTOM);
  EXPECT_NE(st.At(st.ulCount - 1).iY, DRAWXY_NONE);
}

TEST(XyCurves, StoredColumnsKeepTheirExtremes)
{
  // 40 entries of 1 s over 4 columns: entry j falls into column round(j / 10),
  // so the columns 0 … 4 hold the entries 0-4, 5-14, 15-24, 25-34 and 35-39.
  // Each column holds one spike up and one dip down.
  std::vector<float> clLevels(40, -80.0f);
  const int aiSpike[5] = {2, 8, 18, 28, 36};
  const int aiDip[5] = {3, 11, 21, 31, 38};
  for (int c = 0; c < 5; ++c)
  {
    clLevels[size_t(aiSpike[c])] = -40.0f - float(c);
    clLevels[size_t(aiDip[c])] = -120.0f + float(c);
  }
  const qint64 llSpan = 40000;
  const StructPoints stMax = Stored(clLevels, 40, 0, llSpan, 4, XyReduce_Maximum);
  const StructPoints stMin = Stored(clLevels, 40, 0, llSpan, 4, XyReduce_Minimum);
  const StructPoints stMean = Stored(clLevels, 40, 0, llSpan, 4, XyReduce_Mean);
  ASSERT_EQ(stMax.ulCount, 5u);
  ASSERT_EQ(stMin.ulCount, 5u);
  ASSERT_EQ(stMean.ulCount, 5u);
  // A column's point lies at the time of its first entry.
  const qint32 aiFirstX[5] = {0, 5000, 15000, 25000, 35000};
  for (quint32 c = 0; c < 5; ++c)
  {
    EXPECT_EQ(stMax.At(c).iX, aiFirstX[c]) << c;
    EXPECT_EQ(stMin.At(c).iX, aiFirstX[c]) << c;
    EXPECT_EQ(stMax.At(c).iY, -4000 - 100 * qint32(c)) << c;
    EXPECT_EQ(stMin.At(c).iY, -12000 + 100 * qint32(c)) << c;
    // The mean of powers lies between, far above the mean of the dB values.
    EXPECT_GT(stMean.At(c).iY, -7000) << c;
    EXPECT_LT(stMean.At(c).iY, stMax.At(c).iY) << c;
  }
  // A column of whole dB levels comes back exactly, not a hundredth below.
  const StructPoints stFlat = Stored(std::vector<float>(8, -70.0f), 8, 0, 800, 2, XyReduce_Mean);
  ASSERT_GE(stFlat.ulCount, 2u);
  EXPECT_EQ(stFlat.At(0).iY, -7000);
}

TEST(XyCurves, StoredBreaksOverWideGapsAndSkipsMissing)
{
  // 200 entries, one per column and 100 ms: 10 … 89 missing (80 columns, a
  // break), 120 … 150 missing (31 columns, joined).
  std::vector<float> clLevels(200, -70.0f);
  for (size_t j = 10; j < 90; ++j)
    clLevels[j] = (j % 2) ? MONITOR_LEVEL_MISSING : FLT_MAX;
  for (size_t j = 120; j <= 150; ++j)
    clLevels[j] = MONITOR_LEVEL_MISSING;
  const StructPoints st = Stored(clLevels, 200, 0, 20000, 200, XyReduce_Maximum);
  // 0 … 9, the break, 90 … 119, 151 … 199.
  ASSERT_EQ(st.ulCount, 10u + 1u + 30u + 49u);
  EXPECT_TRUE(PointIs(st.At(9), 900, -7000));
  EXPECT_TRUE(PointIs(st.At(10), 900, DRAWXY_NONE)); // the break: nothing drawn over the gap
  EXPECT_TRUE(PointIs(st.At(11), 9000, -7000));
  EXPECT_TRUE(PointIs(st.At(40), 11900, -7000));
  EXPECT_TRUE(PointIs(st.At(41), 15100, -7000));
  for (quint32 i = 0; i < st.ulCount; ++i)
    EXPECT_NE(st.At(i).iY, BOTTOM) << i; // never down to the floor of the axis
}

TEST(XyCurves, GapLimitFollowsTheUsualSpacing)
{
  const struct
  {
    const char *pszName;
    std::vector<qint64> clTimes;
    qint64 llGap;
  } astCase[] = {
      {"one sample", {0}, 0},
      {"every 2 s with one pause", {0, 2000, 4000, 6000, 80000, 82000}, 6000},
      {"every 100 ms: at least a second", {0, 100, 200, 300}, 1000},
      {"every 500 ms: three spacings", {0, 500, 1000, 1500, 2000}, 1500},
      {"no samples", {}, 0},
  };
  for (const auto &st : astCase)
    EXPECT_EQ(XyCurves_GapLimit(st.clTimes.data(), quint32(st.clTimes.size())), st.llGap) << st.pszName;
}

// Results every 100 ms (a few ms late now and then) with a pause of 2.85 s:
// one gap rule, so the live curve and the stored one both break over the
// pause and nowhere else.
TEST(XyCurves, LiveAndStoredBreakOverThePauseAlike)
{
  std::vector<qint64> clTimes;
  const qint64 t0 = T_END - 50000;
  for (int k = 0; k < 400; ++k)
    clTimes.push_back(t0 + k * 100 + (k % 7 == 0 ? 4 : 0) + (k >= 200 ? 2750 : 0));
  const std::vector<float> clLevels(clTimes.size(), -70.0f);
  const quint32 ulSamples = quint32(clTimes.size());
  const qint64 llGap = XyCurves_GapLimit(clTimes.data(), ulSamples);
  EXPECT_EQ(llGap, 1000);

  // Live: x counts from the window's start.
  StructPoints stLive;
  stLive.ulCount = XyCurves_BuildLive(clTimes.data(), clLevels.data(), ulSamples, T_END, llGap, BOTTOM,
                                      stLive.clPoints.data(), XY_CURVE_CAPACITY);
  // Stored: one column per 50 ms.
  StructPoints stStored;
  stStored.ulCount = XyCurves_BuildStored(clLevels.data(), ulSamples, 0, clTimes.front(), clTimes.back(), 860,
                                          XyReduce_Maximum, BOTTOM, stStored.clPoints.data(), XY_CURVE_CAPACITY,
                                          clTimes.data(), llGap);
  const struct
  {
    const char *pszName;
    const StructPoints &stPoints;
    qint64 llOrigin;
  } astView[] = {{"live", stLive, T_END - XY_LIVE_WINDOW}, {"stored", stStored, clTimes.front()}};
  for (const auto &stView : astView)
  {
    SCOPED_TRACE(stView.pszName);
    ASSERT_GT(stView.stPoints.ulCount, 300u);
    int iBreaks = 0;
    // (A live curve that starts inside its window rises from a first missing point.)
    for (quint32 i = 1; i < stView.stPoints.ulCount; ++i)
    {
      if (stView.stPoints.At(i).iY != DRAWXY_NONE)
        continue;
      ++iBreaks;
      // Between the last results before the pause and the first after it.
      EXPECT_GE(stView.stPoints.At(i).iX, qint32(clTimes[196] - stView.llOrigin));
      EXPECT_LT(stView.stPoints.At(i).iX, qint32(clTimes[200] - stView.llOrigin));
    }
    EXPECT_EQ(iBreaks, 1);
  }
}

// Samples once a second with a pause of 77 s, drawn over fewer columns than
// samples and over more: the curve breaks at the pause and goes on at the
// first sample after it, at that sample's time.
TEST(XyCurves, StoredSamplesStandAtTheirTimesAndBreakOverAPause)
{
  std::vector<qint64> clTimes;
  for (int k = 0; k < 200; ++k)
    clTimes.push_back(T_END - 276000 + k * 1000 + (k >= 100 ? 77000 : 0));
  const qint64 tStart = clTimes.front();
  const qint64 tEnd = clTimes.back();
  const qint64 llGap = XyCurves_GapLimit(clTimes.data(), quint32(clTimes.size()));
  ASSERT_EQ(llGap, 3000);
  const qint32 iLastBefore = qint32(clTimes[99] - tStart);
  const qint32 iFirstAfter = qint32(clTimes[100] - tStart);
  for (const quint32 ulColumns : {60u, 200u, 1000u})
  {
    SCOPED_TRACE(ulColumns);
    const std::vector<float> clLevels(200, -70.0f);
    StructPoints st;
    st.ulCount = XyCurves_BuildStored(clLevels.data(), 200, 0, tStart, tEnd, ulColumns, XyReduce_Maximum, BOTTOM,
                                      st.clPoints.data(), XY_CURVE_CAPACITY, clTimes.data(), llGap);
    ASSERT_GT(st.ulCount, 3u);
    quint32 ulBreaks = 0;
    for (quint32 i = 0; i < st.ulCount; ++i)
    {
      const StructDrawXyPoint stPoint = st.At(i);
      if (stPoint.iY == DRAWXY_NONE)
      {
        ++ulBreaks;
        ASSERT_LT(i + 1, st.ulCount);
        EXPECT_LE(stPoint.iX, iLastBefore);
        EXPECT_TRUE(PointIs(st.At(i + 1), iFirstAfter, -7000));
        continue;
      }
      // Nothing is drawn inside the pause.
      EXPECT_TRUE(stPoint.iX <= iLastBefore || stPoint.iX >= iFirstAfter) << i << ": " << stPoint.iX;
    }
    EXPECT_EQ(ulBreaks, 1u);
  }
}

TEST(XyCurves, StoredStartAndEdgeCases)
{
  // The first value in column 5: the curve rises from the bottom there.
  std::vector<float> clLevels(10, MONITOR_LEVEL_MISSING);
  clLevels[5] = -60.0f;
  clLevels[6] = -61.0f;
  StructPoints st = Stored(clLevels, 10, 0, 1000, 10, XyReduce_Maximum);
  ASSERT_EQ(st.ulCount, 3u);
  EXPECT_TRUE(PointIs(st.At(0), 500, BOTTOM));
  EXPECT_TRUE(PointIs(st.At(1), 500, -6000));
  EXPECT_TRUE(PointIs(st.At(2), 600, -6100));

  // Only extension entries and no timed sample: nothing to place, no curve.
  EXPECT_EQ(Stored(std::vector<float>(3, -50.0f), 0, 3, 1000, 3, XyReduce_Mean).ulCount, 0u);

  // Two samples and one extension entry: the extension lies one interval
  // after the span.
  st = Stored({-50.0f, -51.0f, -52.0f}, 2, 1, 1000, 3, XyReduce_Maximum);
  ASSERT_EQ(st.ulCount, 3u);
  EXPECT_TRUE(PointIs(st.At(2), 1000, -5200));
}

TEST(XyCurves, StoredSpanLongerThanTheAxisDoesNotWrap)
{
  // 40 days of one entry per day: the X range stops at the 32-bit limit,
  // every point lies within it and x never goes negative.
  const qint64 llSpan = 40ll * 86400000;
  EXPECT_EQ(XyCurves_StoredExtent(T_END - llSpan, T_END), INT_MAX);
  EXPECT_EQ(XyCurves_StoredExtent(T_END, T_END - 5), 0);
  const StructPoints st = Stored(std::vector<float>(40, -60.0f), 40, 0, llSpan, 40, XyReduce_Maximum);
  ASSERT_GT(st.ulCount, 20u);
  EXPECT_LT(st.ulCount, 40u);
  for (quint32 i = 0; i < st.ulCount; ++i)
  {
    EXPECT_GE(st.At(i).iX, 0) << i;
    if (i > 0)
    {
      EXPECT_GE(st.At(i).iX, st.At(i - 1).iX) << i;
    }
  }
}

TEST(XyCurves, StoredFullBuffersStayInBounds)
{
  // 4096 columns with a break every 62 entries would need more than 4096
  // points: the output stops at the capacity.
  std::vector<float> clLevels(4096, -60.0f);
  for (size_t j = 0; j < clLevels.size(); ++j)
    if (j % 124 >= 62)
      clLevels[j] = MONITOR_LEVEL_MISSING;
  std::vector<StructDrawXyPoint> clPoints(100);
  const quint32 ulCount = XyCurves_BuildStored(clLevels.data(), 4096, 0, T_END - 409600, T_END, 4096, XyReduce_Maximum,
                                               BOTTOM, clPoints.data(), quint32(clPoints.size()));
  EXPECT_EQ(ulCount, 100u);
}

TEST(DrawXyTime, TickLabelsOfASixtySecondWindow)
{
  // Origin 14:07:31.400: the ticks every 6 s fall on ….4 s; a full minute
  // falls on x = 28600 (14:08:00.000 is 28.6 s in).
  const qint64 tOrigin = T_END - XY_LIVE_WINDOW;
  StructDrawXyAxis stAxis;
  stAxis.iMin = 0;
  stAxis.iMax = 60000;
  StructDrawXyAxisMap stMap;
  stMap.iStep = 6000;
  stMap.iMajor = 12000;
  const struct
  {
    qint32 iValue;
    bool bMajor;
    const char *pszText;
    qint64 llOriginShift;
  } astCase[] = {
      {0, true, "14:07:31", 0},              // an end
      {60000, true, "14:08:31", 0},          // the other end
      {12000, true, "14:07:43", 0},          // major
      {6000, false, "", 0},                  // minor, not on a full minute
      {1234, false, "", 0},                  // off the grid: a bare tick
      {12000, true, "14:08", 48000 - 31400}, // major on a full minute
      {6000, false, "14:08", 54000 - 31400}, // minor on a full minute: the time, not a lone minute
  };
  for (const auto &st : astCase)
  {
    const CDrawXy::StructTimeTick stTick =
        CDrawXy::TimeTick(tOrigin + st.llOriginShift, true, st.iValue, stAxis, &stMap);
    EXPECT_TRUE(stTick.bTick) << st.iValue;
    EXPECT_EQ(stTick.bMajor, st.bMajor) << st.iValue << " " << st.pszText;
    EXPECT_EQ(stTick.clstrText, QString::fromLatin1(st.pszText)) << st.iValue;
  }

  // A plot too narrow for a step labels only its ends.
  StructDrawXyAxisMap stNoStep;
  stNoStep.iStep = -1;
  stNoStep.iMajor = -1;
  EXPECT_EQ(CDrawXy::TimeTick(tOrigin, true, 0, stAxis, &stNoStep).clstrText, QStringLiteral("14:07:31"));
  EXPECT_EQ(CDrawXy::TimeTick(tOrigin, true, 60000, stAxis, &stNoStep).clstrText, QStringLiteral("14:08:31"));
  // Major steps of 60 or less label seconds; every 300 is major.
  StructDrawXyAxisMap stSeconds;
  stSeconds.iStep = 60;
  stSeconds.iMajor = 60;
  const qint64 tWhole = T_END - 400; // 14:08:31.000
  EXPECT_FALSE(CDrawXy::TimeTick(tWhole, true, 120, stAxis, &stSeconds).bMajor);
  EXPECT_TRUE(CDrawXy::TimeTick(tWhole, true, 300, stAxis, &stSeconds).bMajor);
  // Not a linear axis: no tick.
  StructDrawXyAxis stOther = stAxis;
  stOther.iType = 1;
  EXPECT_FALSE(CDrawXy::TimeTick(tOrigin, true, 0, stOther, &stMap).bTick);
}

TEST(DrawXyTime, RangeLabels)
{
  EXPECT_EQ(CDrawXy::LevelRangeText(-10000, -8000, true), QStringLiteral("-100 to -80 dBm = 20 dB"));
  EXPECT_EQ(CDrawXy::LevelRangeText(-10000, -8000, false), QStringLiteral("-100 to -80 dB = 20 dB"));
  EXPECT_EQ(CDrawXy::LevelRangeText(-8750, -8725, true), QStringLiteral("-87.5 to -87.25 dBm = 0.25 dB"));
  EXPECT_EQ(CDrawXy::LevelRangeText(-8000, -8000, true), QStringLiteral("-80 to -80 dBm = 0 dB"));

  const qint64 t = QDateTime(QDate(2026, 12, 14), QTime(14, 7, 31, 0), QTimeZone::utc()).toMSecsSinceEpoch();
  const struct
  {
    qint64 tStart;
    qint64 tEnd;
    const char *pszText;
  } astCase[] = {
      {t + 149, t + 12350, "14:07:31:100 to 14:07:43:400\n00:12:300 [mm:ss:ms]"},
      {t, t + 59 * 60000 + 59999, "14:07:31:000 to 15:07:31:000\n01:00:00:000 [hh:mm:ss:ms]"},
      {t, t + 3 * 3600000 + 61000, "14:07:31:000 to 17:08:32:000\n03:01:01:000 [hh:mm:ss:ms]"},
      {t, t + 2 * 86400000ll + 3600000, "14:07:31:000 to 15:07:31:000\n2 d 01:00:00:000 [d hh:mm:ss:ms]"},
  };
  for (const auto &st : astCase)
    EXPECT_EQ(CDrawXy::TimeRangeText(st.tStart, st.tEnd), QString::fromLatin1(st.pszText));
}
} // namespace test_xy_curves_cpp
