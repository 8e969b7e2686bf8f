// Summaries of stored spectra on small hand-made series: a missing level
// counts in no hold, level over time or density; runs of the level over time
// never reach across a pause; the density's traces stay within their bound.
#include "SummaryData.h"

#include <QLocale>
#include <cfloat>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_summary_data_cpp
{

namespace
{
constexpr qint64 T0 = 1765800000000; // ms since the epoch
constexpr quint64 F0 = 100000000;

StructSummaryRange WholeRange(quint32 ulPoints)
{
  StructSummaryRange st;
  st.tStart = T0 - 1000;
  st.tEnd = T0 + 10ll * 86400000;
  st.ullFreqStart = F0;
  st.ullFreqStop = F0 + 1000ull * ulPoints - 1;
  return st;
}

// One spectrum of ulPoints bins 1 kHz wide at time t, every bin at fLevel.
std::unique_ptr<StructMonitorMeasurement> Spectrum(qint64 t, quint32 ulPoints, float fLevel)
{
  auto p = std::make_unique<StructMonitorMeasurement>();
  std::memset(static_cast<void *>(p.get()), 0, sizeof(StructMonitorMeasurement));
  p->ucSubKind = 1;
  p->tMeasureTime = t;
  p->ullFreqStart = F0;
  p->ullFreqStop = F0 + 1000ull * ulPoints;
  p->stSpectrum.ulValueCount = ulPoints;
  for (quint32 i = 0; i < ulPoints; ++i)
    p->stSpectrum.afValues[i] = fLevel;
  return p;
}

const float *Values(const StructMonitorFileFormat &stRecord)
{
  return stRecord.stMeasurement.stSpectrum.afValues;
}
} // namespace

// Ten spectra at -100 dB of which one lacks a level in bin 2 (or in every
// bin): the holds, the level over time and the density see only the levels
// that were measured.
TEST(SummaryData, AMissingLevelCountsInNoKind)
{
  const float fNaN = std::numeric_limits<float>::quiet_NaN();
  const struct
  {
    const char *pszName;
    float fMissing;
    bool bWholeSpectrum; // every bin of spectrum 4 lacks its level
  } astCases[] = {
      {"marker in one bin", MONITOR_LEVEL_MISSING, false},
      {"not a number in one bin", fNaN, false},
      {"marker in the whole spectrum", MONITOR_LEVEL_MISSING, true},
  };
  constexpr quint32 Points = 8;
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    CSummaryAccumulator clSummary(WholeRange(Points));
    for (int k = 0; k < 10; ++k)
    {
      auto p = Spectrum(T0 + k * 1000, Points, -100.0f);
      if (k == 4)
        for (quint32 i = 0; i < Points; ++i)
          if (stCase.bWholeSpectrum || i == 2)
            p->stSpectrum.afValues[i] = stCase.fMissing;
      ASSERT_TRUE(clSummary.Add(*p));
    }
    ASSERT_EQ(clSummary.Taken(), 10u);

    auto pstHold = std::make_unique<StructMeasResult>();
    ASSERT_TRUE(clSummary.MakeHold(*pstHold));
    const StructMeasResultSpectrum &stHold = pstHold->uPayload.stSpectrum;
    for (quint32 i = 0; i < Points; ++i)
    {
      EXPECT_FLOAT_EQ(Values(stHold.stMinHold)[i], -100.0f) << i;
      EXPECT_FLOAT_EQ(Values(stHold.stMaxHold)[i], -100.0f) << i;
      EXPECT_NEAR(Values(stHold.stShown)[i], -100.0f, 1e-3) << i;
    }

    auto pstTime = std::make_unique<StructMeasResult>();
    ASSERT_TRUE(clSummary.MakeLevelOverTime(*pstTime));
    const StructRssiTimeSeries &stSeries = pstTime->uPayload.stRssiTime;
    ASSERT_EQ(stSeries.lEntries, 10);
    for (int k = 0; k < 10; ++k)
    {
      if (k == 4 && stCase.bWholeSpectrum)
      {
        // Its time is kept, its levels are missing: the curve breaks there.
        EXPECT_EQ(stSeries.atTime[k], T0 + 4000);
        EXPECT_EQ(stSeries.afMaximum[k], MONITOR_LEVEL_MISSING);
        EXPECT_EQ(stSeries.afMean[k], MONITOR_LEVEL_MISSING);
        EXPECT_EQ(stSeries.afMinimum[k], MONITOR_LEVEL_MISSING);
        continue;
      }
      EXPECT_FLOAT_EQ(stSeries.afMaximum[k], -100.0f) << k;
      EXPECT_FLOAT_EQ(stSeries.afMinimum[k], -100.0f) << k;
      EXPECT_NEAR(stSeries.afMean[k], -100.0f, 1e-3) << k;
    }

    // The spectrum with a hole gives no trace; the others are all at -100 dB.
    auto pstDensity = std::make_unique<StructMeasResult>();
    QByteArray clLevels;
    ASSERT_TRUE(clSummary.MakeDensity(*pstDensity, clLevels));
    const StructMeasResultDensity &stDensity = pstDensity->uPayload.stDensity;
    ASSERT_EQ(stDensity.ulTraces, 9u);
    ASSERT_EQ(stDensity.ulPoints, Points);
    for (quint32 n = 0; n < stDensity.ulTraces * Points; ++n)
      EXPECT_EQ(int(stDensity.pcLevels[n]) + stDensity.lLevelBase, -100) << n;
  }
}

// A bin that never had a level keeps the marker in every hold.
TEST(SummaryData, ABinNeverMeasuredStaysMissingInTheHolds)
{
  constexpr quint32 Points = 4;
  CSummaryAccumulator clSummary(WholeRange(Points));
  for (int k = 0; k < 3; ++k)
  {
    auto p = Spectrum(T0 + k * 1000, Points, -90.0f + float(k));
    p->stSpectrum.afValues[1] = MONITOR_LEVEL_MISSING;
    ASSERT_TRUE(clSummary.Add(*p));
  }
  auto pstHold = std::make_unique<StructMeasResult>();
  ASSERT_TRUE(clSummary.MakeHold(*pstHold));
  const StructMeasResultSpectrum &stHold = pstHold->uPayload.stSpectrum;
  for (const StructMonitorFileFormat *pst : {&stHold.stMinHold, &stHold.stMaxHold, &stHold.stShown})
  {
    EXPECT_EQ(Values(*pst)[1], MONITOR_LEVEL_MISSING);
    EXPECT_NE(Values(*pst)[0], MONITOR_LEVEL_MISSING);
  }
  EXPECT_FLOAT_EQ(Values(stHold.stMinHold)[0], -90.0f);
  EXPECT_FLOAT_EQ(Values(stHold.stMaxHold)[0], -88.0f);
}

// The caption stays with the result until the next summary; a language
// chosen meanwhile shows its numbers with its own decimal mark, in every
// kind of summary.
TEST(SummaryData, TheCaptionWritesItsNumbersInTheLanguageShownWhenRead)
{
  constexpr quint32 Points = 8;
  StructSummaryRange stRange = WholeRange(Points);
  stRange.ullFreqStart = 97499000;
  stRange.ullFreqStop = 102501000;
  CSummaryAccumulator clSummary(stRange);
  for (int k = 0; k < 3; ++k)
    ASSERT_TRUE(clSummary.Add(*Spectrum(T0 + k * 1000, Points, -90.0f)));
  const QLocale clBefore;
  auto pstResult = std::make_unique<StructMeasResult>();
  QByteArray clLevels;
  for (const char *pszKind : {"hold", "level over time", "density"})
  {
    SCOPED_TRACE(pszKind);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const bool bMade = pszKind[0] == 'h'   ? clSummary.MakeHold(*pstResult)
                       : pszKind[0] == 'l' ? clSummary.MakeLevelOverTime(*pstResult)
                                           : clSummary.MakeDensity(*pstResult, clLevels);
    ASSERT_TRUE(bMade);
    EXPECT_TRUE(pstResult->clText.Text().contains(QStringLiteral("97,499 - 102,501 MHz")))
        << pstResult->clText.Text().toStdString();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(pstResult->clText.Text().contains(QStringLiteral("97.499 - 102.501 MHz")))
        << pstResult->clText.Text().toStdString();
  }
  QLocale::setDefault(clBefore);
}

// More measurements than the level over time holds, with a pause of 211 s:
// no entry stands inside the pause, and no entry before it carries a level
// measured after it.
TEST(SummaryData, RunsOfTheLevelOverTimeNeverReachAcrossAPause)
{
  constexpr quint32 Points = 2;
  constexpr qint64 Pause = 211000;
  const struct
  {
    const char *pszName;
    int iBefore;
    int iAfter;
    qint64 llSpacing;
  } astCases[] = {
      {"one entry per measurement", 300, 300, 1000},
      {"runs of several measurements", 9003, 9000, 100},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    CSummaryAccumulator clSummary(WholeRange(Points));
    const qint64 tLastBefore = T0 + (stCase.iBefore - 1) * stCase.llSpacing;
    const qint64 tFirstAfter = tLastBefore + Pause;
    for (int k = 0; k < stCase.iBefore; ++k)
      ASSERT_TRUE(clSummary.Add(*Spectrum(T0 + k * stCase.llSpacing, Points, -100.0f)));
    for (int k = 0; k < stCase.iAfter; ++k)
      ASSERT_TRUE(clSummary.Add(*Spectrum(tFirstAfter + k * stCase.llSpacing, Points, -60.0f)));
    auto pstTime = std::make_unique<StructMeasResult>();
    ASSERT_TRUE(clSummary.MakeLevelOverTime(*pstTime));
    const StructRssiTimeSeries &stSeries = pstTime->uPayload.stRssiTime;
    ASSERT_GT(stSeries.lEntries, 2);
    ASSERT_LE(stSeries.lEntries, RSSI_TIME_ENTRIES);
    int iBefore = 0, iAfter = 0;
    for (int k = 0; k < stSeries.lEntries; ++k)
    {
      const qint64 t = stSeries.atTime[k];
      EXPECT_TRUE(t <= tLastBefore || t >= tFirstAfter) << k << " at " << t - T0;
      EXPECT_FLOAT_EQ(stSeries.afMaximum[k], t <= tLastBefore ? -100.0f : -60.0f) << k;
      EXPECT_FLOAT_EQ(stSeries.afMinimum[k], t <= tLastBefore ? -100.0f : -60.0f) << k;
      (t <= tLastBefore ? iBefore : iAfter)++;
      if (k > 0)
      {
        EXPECT_GT(t, stSeries.atTime[k - 1]) << k;
      }
    }
    EXPECT_GT(iBefore, 0);
    EXPECT_GT(iAfter, 0);
  }
}

// The density keeps at most DensityBytes of traces however many spectra
// come: every second one goes when they would not fit, and the kept ones are
// those at a multiple of the final stride, oldest first.
TEST(SummaryData, TheDensityStaysWithinItsBoundAndKeepsEvenlySpreadTraces)
{
  constexpr quint32 Points = 4096;
  const quint32 ulFit = quint32(CSummaryAccumulator::DensityBytes / Points);
  const quint32 ulSpectra = 2 * ulFit + ulFit / 2 + 3; // past two halvings
  CSummaryAccumulator clSummary(WholeRange(Points));
  auto p = Spectrum(T0, Points, -100.0f);
  const auto Level = [](quint32 k) { return -20.0f - float(k % 97); };
  for (quint32 k = 0; k < ulSpectra; ++k)
  {
    p->tMeasureTime = T0 + qint64(k) * 100;
    p->stSpectrum.afValues[0] = Level(k);
    ASSERT_TRUE(clSummary.Add(*p));
  }
  EXPECT_EQ(clSummary.Taken(), ulSpectra);
  const quint32 ulStride = clSummary.DensityStride();
  EXPECT_EQ(ulStride, 4u);
  auto pstDensity = std::make_unique<StructMeasResult>();
  QByteArray clLevels;
  ASSERT_TRUE(clSummary.MakeDensity(*pstDensity, clLevels));
  const StructMeasResultDensity &stDensity = pstDensity->uPayload.stDensity;
  EXPECT_LE(qsizetype(stDensity.ulTraces) * Points, CSummaryAccumulator::DensityBytes);
  EXPECT_LE(clLevels.capacity(), CSummaryAccumulator::DensityBytes);
  ASSERT_EQ(stDensity.ulTraces, (ulSpectra + ulStride - 1) / ulStride);
  for (quint32 m = 0; m < stDensity.ulTraces; ++m)
  {
    const int iLevel = int(stDensity.pcLevels[qsizetype(m) * Points]) + stDensity.lLevelBase;
    ASSERT_EQ(iLevel, int(Level(m * ulStride))) << m;
  }
}
} // namespace test_summary_data_cpp
