// Tolerance lines made from the shown spectrum: the envelope, the reduction
// to point lists, the compare range following the selected frequency range.
#include "AnalysisTestSupport.h"
#include "ToleranceEnvelope.h"

#include <QSignalSpy>
#include <cfloat>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_tolerance_lines_cpp
{

using namespace AnalysisTest;

namespace
{
// 100 MHz, the start of the spectra below. With the usual span of 1 MHz over 2000 bins, one bin is
// 500 Hz, so 10 bins are 5 kHz.
constexpr quint64 F100 = 100000000;

std::vector<float> Flat(int iCount, float fLevel)
{
  return std::vector<float>(size_t(iCount), fLevel);
}

// Takes the vector by value, so the caller's series stays as it was. The run is half-open: 50, 54
// sets bins 50 to 53. iTo must not exceed the size, because nothing checks it.
std::vector<float> WithRun(std::vector<float> clValues, int iFrom, int iTo, float fLevel)
{
  for (int i = iFrom; i < iTo; ++i)
    clValues[size_t(i)] = fLevel;
  return clValues;
}

TEST(ToleranceEnvelope, StaircaseOfBlockPeaksAndPlateaus)
{
  const struct
  {
    const char *pszName;
    std::vector<float> clInput;
    bool bUpper;
    // Bins the line spreads to each side. With 10, the one-bin peak at 50 fills bins 40 to 60, and
    // -40 becomes -37. With 1, the wide dip over bins 50 to 59 loses one bin at each edge and
    // stays only on 51 to 58.
    int iWindow;
    // Bins a dip (upper line) or a peak (lower line) must reach to survive. At 5, the run of 4
    // bins from 50 to 53 vanishes from the line, while the run of 10 bins stays.
    int iMisalign;
    std::vector<float> clExpected;
  } astCases[] = {
      {"flat floor", Flat(100, -90.0f), true, 10, 5, Flat(100, -87.0f)},
      {"narrow peak spreads a window each side", WithRun(Flat(100, -90.0f), 50, 51, -40.0f), true, 10, 5,
       WithRun(Flat(100, -87.0f), 40, 61, -37.0f)},
      {"dip narrower than misalign takes the higher level", WithRun(Flat(100, -70.0f), 50, 54, -90.0f), true, 1, 5,
       Flat(100, -67.0f)},
      {"wide dip stays", WithRun(Flat(100, -70.0f), 50, 60, -90.0f), true, 1, 5,
       WithRun(Flat(100, -67.0f), 51, 59, -87.0f)},
      {"lower line: narrow peak takes the lower level", WithRun(Flat(100, -90.0f), 50, 54, -70.0f), false, 1, 5,
       Flat(100, -93.0f)},
      {"lower line: wide peak stays", WithRun(Flat(100, -90.0f), 50, 60, -70.0f), false, 1, 5,
       WithRun(Flat(100, -93.0f), 51, 59, -73.0f)},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    // Filled with 1.0, a level that no case expects, so a bin the envelope fails to write shows up
    // in the comparison.
    std::vector<float> clOutput(stCase.clInput.size(), 1.0f);
    StructEnvelopeJob stJob{quint32(stCase.clInput.size()),
                            stCase.clInput.data(),
                            stCase.bUpper,
                            stCase.iWindow,
                            stCase.iMisalign,
                            3.0f,
                            1.5f,
                            clOutput.data()};
    ASSERT_TRUE(Raw_Envelope(stJob));
    EXPECT_EQ(clOutput, stCase.clExpected);
  }
}

// Each row breaks one precondition and keeps the rest valid: a single bin, no input, a window of
// zero, a negative window, no output. A row that broke two would not show which check refused it.
TEST(ToleranceEnvelope, RefusesWhatGivesNoLine)
{
  const std::vector<float> clInput = Flat(10, -90.0f);
  std::vector<float> clOutput(10, 1.0f);
  const struct
  {
    quint32 ulCount;
    const float *pfInput;
    int iWindow;
    float *pfOutput;
  } astCases[] = {{1, clInput.data(), 1, clOutput.data()},
                  {10, nullptr, 1, clOutput.data()},
                  {10, clInput.data(), 0, clOutput.data()},
                  {10, clInput.data(), -3, clOutput.data()},
                  {10, clInput.data(), 1, nullptr}};
  for (const auto &stCase : astCases)
  {
    StructEnvelopeJob stJob{stCase.ulCount, stCase.pfInput, true, stCase.iWindow, 0, 3.0f, 1.5f, stCase.pfOutput};
    EXPECT_FALSE(Raw_Envelope(stJob));
  }
  // The rows with an output share this one vector, so one check after the loop proves that no
  // refused call wrote into it.
  EXPECT_EQ(clOutput, Flat(10, 1.0f));
}

// The merge takes a half-open bin range and leaves bins outside it as they were in the
// destination.
TEST(ToleranceEnvelope, RangeMergesOnlyTheComparedBins)
{
  const std::vector<float> clSrc = Flat(6, 5.0f);
  // 0..0 and a pair of 0xFFFFFFFF, which is -1 as unsigned, both mean the whole line. An end past
  // the last bin is cut: 4..100 merges bins 4 and 5 of 6. A start of 0xFFFFFFFF with a real end
  // merges nothing, so it isn't taken for the whole line.
  const struct
  {
    quint32 ulFirst;
    quint32 ulEnd;
    std::vector<float> clMax;
  } astCases[] = {
      {0, 0, Flat(6, 5.0f)},        {0xFFFFFFFFu, 0xFFFFFFFFu, Flat(6, 5.0f)}, {2, 4, {0, 0, 5, 5, 0, 0}},
      {4, 100, {0, 0, 0, 0, 5, 5}}, {0xFFFFFFFFu, 3, Flat(6, 0.0f)},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(testing::Message() << stCase.ulFirst << ".." << stCase.ulEnd);
    std::vector<float> clDst = Flat(6, 0.0f);
    Raw_Max_Range(6, clSrc.data(), clDst.data(), stCase.ulFirst, stCase.ulEnd);
    EXPECT_EQ(clDst, stCase.clMax);
    // The destination starts at 9, above the source's 5, so a merged bin changes here too. The
    // bins that take 5 must be the same ones as in the maximum, which is why clMax serves both
    // checks.
    std::vector<float> clMin = Flat(6, 9.0f);
    Raw_Min_Range(6, clSrc.data(), clMin.data(), stCase.ulFirst, stCase.ulEnd);
    for (size_t i = 0; i < 6; ++i)
      EXPECT_EQ(clMin[i], stCase.clMax[i] == 5.0f ? 5.0f : 9.0f);
  }
}

// Fixture with a fresh document per test and only the upper line active. Tests show a spectrum,
// build the lines, then check both results: the levels per bin in astToleranceLine (0 upper, 1
// lower) and the reduced point list in the search settings.
class DocToleranceLines : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_pDoc = DocTest::NewDoc();
    StructSettingsData &s = m_pDoc->Settings();
    s.bMinMaxHold = 0;
    s.bAvgMinMax = 0;
    s.lActiveTool = 0;
    s.lPeakFinder = 0;
    StructSearchSettingsData &stSearch = Search();
    stSearch.UpperLine_Active = 1;
    stSearch.UpperLine_ToleranceY = 3.0f;
    // In Hz, unlike the bins of the envelope tests. At the FftResolution of 500 Hz set below, 5000
    // Hz are 10 bins each side and 2500 Hz are 5 bins. Tests that change the resolution or these
    // widths change the expected bin numbers.
    stSearch.UpperLine_ToleranceX = 5000.0f;
    stSearch.UpperLine_Misalign = 2500.0f;
    stSearch.LowerLine_Active = 0;
    stSearch.FftResolution = 500.0f;
  }
  StructDocData &D() { return *m_pDoc->Data(); }
  StructSearchSettingsData &Search() { return m_pDoc->Settings().stSearch.stSettings; }
  // Holds the document's mutex around the Raw_ call, which tests elsewhere in this fixture also do
  // for the merge. Bit 0 of ucFlags asks for the upper line and bit 1 for the lower, so 3 asks for
  // both.
  bool Build(quint8 ucFlags)
  {
    QMutexLocker clLock(&m_pDoc->m_clMutex);
    return m_pDoc->Raw_Build_ToleranceLines(ucFlags);
  }

  std::unique_ptr<COndavisDoc> m_pDoc;
};

TEST_F(DocToleranceLines, FlatSpectrumGivesOnePlateau)
{
  // 2000 bins of 500 Hz.
  Show(*m_pDoc, 0, {Spectrum(T0, F100, F100 + 1000000, 2000, -90.0f)});
  ASSERT_TRUE(Build(1));
  const StructSearchLimitLine &stUpper = D().astToleranceLine[0];
  EXPECT_EQ(stUpper.ucActive, 1);
  EXPECT_EQ(stUpper.ulBinCount, 2000u);
  EXPECT_EQ(stUpper.ulAssignRecordNr, AssignNr);
  // -1 in both bins means that no compare range is set and the whole line counts.
  EXPECT_EQ(stUpper.lFirstBin, -1);
  EXPECT_EQ(stUpper.lLastBin, -1);
  for (int i = 0; i < 2000; ++i)
    ASSERT_EQ(stUpper.afValues[i], -87.0f) << i;
  // A plateau needs just its two ends: bins 0 and 1999, both at -87. The levels between them
  // follow from these points.
  ASSERT_EQ(Search().usUpperCount, 2);
  EXPECT_EQ(Search().asUpperBin[0], 0);
  EXPECT_EQ(Search().afUpperLevel[0], -87.0f);
  EXPECT_EQ(Search().asUpperBin[1], 1999);
  EXPECT_EQ(Search().afUpperLevel[1], -87.0f);
  // The point list remembers the job whose spectrum it was made from. A refused build sets this to
  // 0.
  EXPECT_EQ(Search().ulLineJobNr, AssignNr);
}

// The point list must lose nothing when it fits: expanding it again has to give the built line bin
// for bin, with a narrow peak and a wide plateau in it.
TEST_F(DocToleranceLines, PointListRebuildsTheSameStaircase)
{
  StructMonitorFileFormat stSpectrum = Spectrum(T0, F100, F100 + 1000000, 2000, -90.0f);
  SetLevels(stSpectrum, 700, 701, -40.0f);
  SetLevels(stSpectrum, 1200, 1300, -60.0f);
  Show(*m_pDoc, 0, {stSpectrum});
  ASSERT_TRUE(Build(1));
  // A copy, so the reference stays fixed while the line is rebuilt from the settings.
  const StructSearchLimitLine stMade = D().astToleranceLine[0];
  // The narrow peak: ToleranceY above it on b - 10 .. b + 10.
  EXPECT_EQ(stMade.afValues[689], -87.0f);
  // Bin 700 spread by 10 bins each side covers 690 to 710 at -40 + 3 = -37. Bins 689 and 711 are
  // the first ones back on the floor's -87.
  EXPECT_EQ(stMade.afValues[690], -37.0f);
  EXPECT_EQ(stMade.afValues[710], -37.0f);
  EXPECT_EQ(stMade.afValues[711], -87.0f);
  StructSearchLimitLine stRebuilt;
  // Works from the point list in the settings alone, not from the shown spectrum. The last
  // argument picks the upper list, and 1 means that a line was made.
  ASSERT_EQ(Raw_Build_ToleranceLine(&stRebuilt, &Search(), true), 1);
  ASSERT_EQ(stRebuilt.ulBinCount, 2000u);
  for (int i = 0; i < 2000; ++i)
    ASSERT_EQ(stRebuilt.afValues[i], stMade.afValues[i]) << i;
}

// Levels alternating every 8 bins need 500 points, more than a line holds:
// the line is made coarser, never below the spectrum, instead of none.
TEST_F(DocToleranceLines, ASpectrumOfMoreStepsThanALineHoldsGetsACoarserLineAboveIt)
{
  StructMonitorFileFormat stBusy = Spectrum(T0, F100, F100 + 1000000, 2000, -90.0f);
  // 125 high runs and 125 low runs make 250 plateaus with two points each, hence the 500. The last
  // run starts at 1984 and ends before 1992, inside the 2000 bins.
  for (quint32 i = 0; i < 2000; i += 16)
    SetLevels(stBusy, i, i + 8, -50.0f);
  Search().FftResolution = 500.0f;
  // One bin each side. The low runs of 8 bins keep at least 6 of them, so the spreading alone does
  // not merge the plateaus and the list really overflows.
  Search().UpperLine_ToleranceX = 500.0f;
  Search().UpperLine_Misalign = 0.0f;
  Show(*m_pDoc, 0, {stBusy});
  ASSERT_TRUE(Build(1));
  const StructSearchLimitLine &stUpper = D().astToleranceLine[0];
  ASSERT_EQ(stUpper.ucActive, 1);
  EXPECT_GT(Search().usUpperCount, 1);
  EXPECT_LE(Search().usUpperCount, 384);
  // Coarsening may only lift an upper line. If it fell below a peak, the spectrum the line was
  // made from would itself exceed it.
  for (quint32 i = 0; i < 2000; ++i)
    ASSERT_GE(stUpper.afValues[i], stBusy.stMeasurement.stSpectrum.afValues[i]) << i;
}

// Each row spoils one input of an otherwise good build. In the last one, 100 Hz at 500 Hz per bin
// is a fifth of a bin, which leaves no window.
TEST_F(DocToleranceLines, WhatGivesNoLineIsRefused)
{
  const struct
  {
    const char *pszName;
    StructMonitorFileFormat stShown;
    float fResolution;
    float fToleranceX;
  } astCases[] = {
      {"no FFT resolution", Spectrum(T0, F100, F100 + 1000000, 2000, -90.0f), 0.0f, 5000.0f},
      {"negative FFT resolution", Spectrum(T0, F100, F100 + 1000000, 2000, -90.0f), -500.0f, 5000.0f},
      {"no frequency span", Spectrum(T0, F100, F100, 2000, -90.0f), 500.0f, 5000.0f},
      {"no values", Spectrum(T0, F100, F100 + 1000000, 0, -90.0f), 500.0f, 5000.0f},
      {"not a spectrum", Spectrum(T0, F100, F100 + 1000000, 2000, -90.0f, MeasurementSubKind_Carrier), 500.0f, 5000.0f},
      {"window below one bin", Spectrum(T0, F100, F100 + 1000000, 2000, -90.0f), 500.0f, 100.0f},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    // A good line first, so the refusal must reset it.
    Search().FftResolution = 500.0f;
    Search().UpperLine_ToleranceX = 5000.0f;
    Search().UpperLine_Misalign = 0.0f;
    Show(*m_pDoc, 0, {Spectrum(T0, F100, F100 + 1000000, 2000, -90.0f)});
    ASSERT_TRUE(Build(1));
    // The bad values go in only after the good build, so the checks below can tell a reset line
    // from one that never existed.
    Search().FftResolution = stCase.fResolution;
    Search().UpperLine_ToleranceX = stCase.fToleranceX;
    Show(*m_pDoc, 0, {stCase.stShown});
    EXPECT_FALSE(Build(1));
    const StructSearchLimitLine &stUpper = D().astToleranceLine[0];
    EXPECT_EQ(stUpper.ucActive, 0);
    EXPECT_EQ(stUpper.ulBinCount, 0u);
    // A reset fills the levels with FLT_MAX, so the -87 of the good line must be gone, as must the
    // point list and its job number.
    EXPECT_EQ(stUpper.afValues[0], FLT_MAX);
    EXPECT_EQ(Search().usUpperCount, 0);
    EXPECT_EQ(Search().ulLineJobNr, 0u);
  }
}

TEST_F(DocToleranceLines, InactiveLineIsResetAndNeedsTheOther)
{
  Show(*m_pDoc, 0, {Spectrum(T0, F100, F100 + 1000000, 2000, -90.0f)});
  Search().LowerLine_Active = 1;
  Search().LowerLine_ToleranceY = 2.0f;
  ASSERT_TRUE(Build(3));
  EXPECT_EQ(D().astToleranceLine[1].afValues[5], -92.0f);
  Search().LowerLine_Active = 0;
  // Still succeeds although the lower line is asked for and inactive: one active line among those
  // requested is enough. The inactive one is reset, so its old -92 does not linger.
  ASSERT_TRUE(Build(3));
  EXPECT_EQ(D().astToleranceLine[1].ucActive, 0);
  EXPECT_EQ(D().astToleranceLine[1].afValues[5], FLT_MAX);
  Search().UpperLine_Active = 0;
  // With neither line active nothing can be built, and the job number is cleared as in any other
  // refusal.
  EXPECT_FALSE(Build(3));
  EXPECT_EQ(Search().ulLineJobNr, 0u);
}

// A frequency selection given as centre and width becomes a half-open bin range, in the lines and
// in the search settings. For the first row, 50 kHz / 500 Hz = 100 and 150 kHz / 500 Hz = 300. The
// last two rows overlap the spectrum in part, yet a range reaching past either end is not cut but
// dropped for the whole spectrum.
TEST_F(DocToleranceLines, SelectedRangeBecomesTheCompareRange)
{
  // 2000 bins over 100.0 to 101.0 MHz: 500 Hz each.
  Show(*m_pDoc, 0, {Spectrum(T0, F100, F100 + 1000000, 2000, -90.0f)});
  D().bSearchActive = true;
  const struct
  {
    quint64 ullCenter;
    quint64 ullWidth;
    qint32 lFirst;
    qint32 lEnd;
  } astCases[] = {
      {F100 + 100000, 100000, 100, 300}, // 100.05 .. 100.15 MHz
      {F100 + 500000, 1000000, 0, 2000}, // the whole spectrum
      {F100 + 1000000, 100000, -1, -1},  // beyond the last frequency: whole
      {F100 - 20000, 100000, -1, -1},    // below the first frequency: whole
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(testing::Message() << stCase.ullCenter << " +- " << stCase.ullWidth / 2);
    m_pDoc->Slot_Spectrum_SelectRangeNew(stCase.ullCenter, stCase.ullWidth);
    for (const StructSearchLimitLine &stLine : D().astToleranceLine)
    {
      // The lower line is inactive here and may have no bins, so it carries no range to check. The
      // check after the loop makes sure that the upper line was not skipped as well.
      if (stLine.ulBinCount == 0)
        continue;
      EXPECT_EQ(stLine.lFirstBin, stCase.lFirst);
      EXPECT_EQ(stLine.lLastBin, stCase.lEnd);
    }
    EXPECT_EQ(D().astToleranceLine[0].ulBinCount, 2000u);
    // The settings hold unsigned bins, so the lines' -1 is stored as 0. The pair 0, 0 then stands
    // for the whole spectrum.
    EXPECT_EQ(Search().ulCompareFirstBin, quint32(qMax(0, stCase.lFirst)));
    EXPECT_EQ(Search().ulCompareEndBin, quint32(qMax(0, stCase.lEnd)));
  }
}

// Selecting a new range makes the stored level series invalid, but repeating the same selection
// must not throw away what was gathered since.
TEST_F(DocToleranceLines, SameRangeTwiceResetsTheLevelCacheOnce)
{
  Show(*m_pDoc, 0, {Spectrum(T0, F100, F100 + 1000000, 2000, -90.0f)});
  StructRssiTimeData &stCache = D().stRssiTime;
  ASSERT_TRUE(stCache.Configure(3, 0, 0, F100, F100 + 1000000, 2000));
  // Five pretended entries serve as a marker: 0 afterwards means that the cache was reset, 5 that
  // it was kept.
  stCache.stSeries.lEntries = 5;
  m_pDoc->Slot_Spectrum_SelectRangeNew(F100 + 100000, 100000);
  EXPECT_EQ(stCache.stSeries.lEntries, 0);
  EXPECT_EQ(stCache.ullSelectStart, F100 + 50000);
  EXPECT_EQ(stCache.ullSelectStop, F100 + 150000);
  // 100 kHz at 500 Hz per bin.
  EXPECT_EQ(stCache.ulPointsUsed, 200u);
  stCache.stSeries.lEntries = 5;
  m_pDoc->Slot_Spectrum_SelectRangeNew(F100 + 100000, 100000);
  EXPECT_EQ(stCache.stSeries.lEntries, 5);
}

// Nothing is shown, so there is no frequency axis to place the selection on and the cache keeps
// its zero limits.
TEST_F(DocToleranceLines, RangeSelectionNeedsAShownMeasurement)
{
  m_pDoc->Slot_Spectrum_SelectRangeNew(F100 + 100000, 100000);
  EXPECT_EQ(D().stRssiTime.ullSelectStart, 0u);
  EXPECT_EQ(D().stRssiTime.ullSelectStop, 0u);
}
TEST_F(DocToleranceLines, MergeRaisesOrLowersTheExistingLine)
{
  Search().UpperLine_ToleranceX = 500.0f; // one bin each side
  Search().UpperLine_Misalign = 0.0f;
  Show(*m_pDoc, 0, {Spectrum(T0, F100, F100 + 1000000, 2000, -90.0f)});
  ASSERT_TRUE(Build(1));
  // A floor 5 dB below the first spectrum, with bins 500 to 510 at -60. Only the peak can raise
  // the line: the floor gives -92, under the existing -87.
  StructMonitorFileFormat stPeak = Spectrum(T0 + 1000, F100, F100 + 1000000, 2000, -95.0f);
  SetLevels(stPeak, 500, 511, -60.0f);
  // The steps build on each other, so their order matters. The second spectrum gives -96, which
  // cannot raise -87 or -57. The third gives the same -96 but lowers, so it pulls both bins down,
  // the peak included.
  const struct
  {
    const char *pszName;
    StructMonitorFileFormat stShown;
    bool bRaise;
    float fAt0;
    float fAt505;
  } astSteps[] = {
      {"raise by a peak", stPeak, true, -87.0f, -57.0f},
      {"raise by a lower spectrum changes nothing", Spectrum(T0 + 2000, F100, F100 + 1000000, 2000, -99.0f), true,
       -87.0f, -57.0f},
      {"lower by a lower spectrum", Spectrum(T0 + 3000, F100, F100 + 1000000, 2000, -99.0f), false, -96.0f, -96.0f},
  };
  for (const auto &stStep : astSteps)
  {
    SCOPED_TRACE(stStep.pszName);
    Show(*m_pDoc, 0, {stStep.stShown});
    {
      // The merge needs the mutex held, as in Build. The inner block releases it before the line
      // is checked and the next spectrum is shown.
      QMutexLocker clLock(&m_pDoc->m_clMutex);
      ASSERT_TRUE(m_pDoc->Raw_Merge_ToleranceLines(1, stStep.bRaise));
    }
    const StructSearchLimitLine &stUpper = D().astToleranceLine[0];
    EXPECT_EQ(stUpper.afValues[0], stStep.fAt0);
    EXPECT_EQ(stUpper.afValues[505], stStep.fAt505);
    EXPECT_EQ(stUpper.ulBinCount, 2000u);
    // The point list gives the same line back.
    StructSearchLimitLine stRebuilt;
    ASSERT_EQ(Raw_Build_ToleranceLine(&stRebuilt, &Search(), true), 1);
    EXPECT_EQ(stRebuilt.afValues[505], stStep.fAt505);
  }
  // A list of another bin count is not merged.
  Show(*m_pDoc, 0, {Spectrum(T0 + 4000, F100, F100 + 1000000, 1000, -99.0f)});
  QMutexLocker clLock(&m_pDoc->m_clMutex);
  // The line has 2000 bins and the spectrum now shown 1000, so bins of equal number no longer lie
  // at the same frequency.
  EXPECT_FALSE(m_pDoc->Raw_Merge_ToleranceLines(1, true));
}

// Setting new limits rebuilds the document's line in both rounds. Only with a search running does
// the caller's record get the point list and job number back, and only then is the view told to
// update.
TEST_F(DocToleranceLines, NewTolerancesReachTheCallerOnlyWhileASearchRuns)
{
  Show(*m_pDoc, 0, {Spectrum(T0, F100, F100 + 1000000, 2000, -90.0f)});
  for (const bool bActive : {false, true})
  {
    SCOPED_TRACE(bActive);
    D().bSearchActive = bActive;
    StructSearchEventData stRecord;
    // A different tolerance per round, so the line of the first round (-85) cannot pass for that
    // of the second (-84).
    stRecord.stSettings.UpperLine_ToleranceY = bActive ? 6.0f : 5.0f;
    // Made anew in each round and after the spectrum is shown, so it counts only the signals of
    // the call below.
    QSignalSpy clUpdate(m_pDoc.get(), &COndavisDoc::Signal_ViewMeasurement_Update);
    EXPECT_TRUE(m_pDoc->Raw_Set_SearchLimits(&stRecord, 0, false));
    const float fLine = bActive ? -84.0f : -85.0f;
    EXPECT_EQ(D().astToleranceLine[0].afValues[7], fLine);
    EXPECT_EQ(Search().usUpperCount, 2);
    EXPECT_EQ(clUpdate.count(), bActive ? 1 : 0);
    EXPECT_EQ(stRecord.stSettings.usUpperCount, bActive ? 2 : 0);
    EXPECT_EQ(stRecord.stSettings.ulLineJobNr, bActive ? AssignNr : 0u);
  }
}

// The search panel learns the shown job's bin width and point count from the
// job's record configuration and, for centre-and-span jobs, the receiver's
// FFT table; what gives no bin width leaves the caller's values alone.
TEST_F(DocToleranceLines, ViewInfoTakesBinWidthAndPointsFromTheShownJob)
{
  // Impossible as a bin width or point count, so finding it afterwards proves that the call did
  // not write the value.
  constexpr float fUntouched = -1.0f;
  constexpr qint16 sUntouched = -1;
  // Bin width here is the span divided by points times bins per point: 1 MHz / (2000 * 1) = 500
  // Hz, and with two bins a point 250 Hz. A zero in any of the three gives no width.
  const auto Range = [](quint8 ucType, quint16 usPoints, quint8 ucBinsPerPoint, qint64 llSpan)
  {
    StructMonitorRecordCfg stCfg{};
    stCfg.RecordCfgType = ucType;
    stCfg.stRange.llFreqStart = qint64(F100);
    stCfg.stRange.llFreqStop = qint64(F100) + llSpan;
    stCfg.stRange.usPoints = usPoints;
    stCfg.stRange.ucBinsPerPoint = ucBinsPerPoint;
    return stCfg;
  };
  const auto Centre = [](quint8 ucType, quint64 ullSpan, quint16 usCode)
  {
    StructMonitorRecordCfg stCfg{};
    stCfg.RecordCfgType = ucType;
    stCfg.stCentre.llFreqCentre = qint64(F100);
    stCfg.stCentre.ullSpan = ullSpan;
    // The code's high four bits pick the row of the FFT table and the low four the column: 0x12 is
    // row 1, column 2.
    stCfg.stCentre.usResolution = usCode;
    stCfg.stCentre.usPoints = 999; // not what the receiver makes of the span
    return stCfg;
  };
  const struct
  {
    const char *pszName;
    StructMonitorRecordCfg stCfg;
    float fResolution;
    // For centre jobs, the span divided by the bin width, split into equal parts when above 4096
    // and rounded: 4097 / 2 gives 2049 and 10000 / 3 gives 3333. The 999 in the configuration must
    // never appear here.
    qint16 sPoints;
  } astCases[] = {
      {"range", Range(RecordCfgType_Spectrum, 2000, 1, 1000000), 500.0f, 2000},
      {"scan, two bins a point", Range(RecordCfgType_Scan, 2000, 2, 1000000), 250.0f, 2000},
      {"range without bins per point", Range(RecordCfgType_Spectrum, 2000, 0, 1000000), fUntouched, sUntouched},
      {"range without points", Range(RecordCfgType_Spectrum, 0, 1, 1000000), fUntouched, sUntouched},
      {"range without span", Range(RecordCfgType_Spectrum, 2000, 1, 0), fUntouched, sUntouched},
      {"centre: row 1, column 2", Centre(RecordCfgType_SpectrumCentre, 1000000, 0x12), 250.0f, 4000},
      {"centre: exactly 4096 stays whole", Centre(RecordCfgType_ScanCentre, 4096000, 0x00), 1000.0f, 4096},
      {"centre: 4097 in two parts", Centre(RecordCfgType_ScanCentre, 4097000, 0x00), 1000.0f, 2049},
      {"centre: 10000 in three parts", Centre(RecordCfgType_SpectrumCentre, 10000000, 0x00), 1000.0f, 3333},
      {"centre: a column the receiver lacks", Centre(RecordCfgType_SpectrumCentre, 1000000, 0x13), fUntouched,
       sUntouched},
      {"centre: column beyond the table", Centre(RecordCfgType_SpectrumCentre, 1000000, 0x08), fUntouched, sUntouched},
      {"centre: row beyond the table", Centre(RecordCfgType_SpectrumCentre, 1000000, 0xC0), fUntouched, sUntouched},
      {"centre: row not marked present", Centre(RecordCfgType_SpectrumCentre, 1000000, 0x20), fUntouched, sUntouched},
      {"carrier job", Range(RecordCfgType_Carrier, 2000, 1, 1000000), fUntouched, sUntouched},
  };
  // Only two usable entries: 1000 Hz at row 0, column 0 and 250 Hz at row 1, column 2. The rest
  // stays 0, which is how code 0x13 meets a column without a resolution.
  StructMonitorSdrInfo stSdr{};
  stSdr.aFftRow[0].usFlags = SDRINFO_ENTRY_PRESENT;
  stSdr.aFftRow[0].afResolution[0] = 1000.0f;
  stSdr.aFftRow[1].usFlags = SDRINFO_ENTRY_PRESENT;
  stSdr.aFftRow[1].afResolution[2] = 250.0f;
  stSdr.aFftRow[2].afResolution[0] = 100.0f; // no present flag
  Search().UpperLine_ToleranceY = 4.5f;
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    // View 1 and a job number 3 above the usual one, so an answer taken from view 0 or from a
    // fixed number would fail.
    StructViewJobData &stCopy = D().astJobCopy[1];
    D().lActiveView = 1;
    FillCopy(stCopy, {Spectrum(T0, F100, F100 + 1000000, 2000, -90.0f)}, AssignNr + 3);
    stCopy.stJobCfg.stCfg.stRecordCfg = stCase.stCfg;
    stCopy.stJobCfg.stCfg.stSdrInfo = stSdr;
    // Comes after the copy and its configuration are filled in, so that the query below answers
    // for this case and not the previous one.
    m_pDoc->Raw_Update_Views(MaxTime, true, 0);
    StructSearchEventData stOut;
    float fResolution = fUntouched;
    qint16 sPoints = sUntouched;
    qint32 lJob = 0;
    m_pDoc->Raw_Get_ViewInfo(&stOut, &fResolution, &sPoints, &lJob);
    EXPECT_FLOAT_EQ(fResolution, stCase.fResolution);
    EXPECT_EQ(sPoints, stCase.sPoints);
    EXPECT_EQ(lJob, qint32(AssignNr + 3));
    // The limits are handed over in each case, even where the job yields no bin width.
    EXPECT_EQ(stOut.stSettings.UpperLine_ToleranceY, 4.5f);
    // The panel may ask for the record alone.
    m_pDoc->Raw_Get_ViewInfo(&stOut, nullptr, nullptr, nullptr);
  }
}
} // namespace
} // namespace test_tolerance_lines_cpp
