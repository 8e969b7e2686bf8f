// The document's view preparation on hand-made job copies: which measurement
// is shown, the hold and average windows and arithmetic, what the tools take
// and when the views are told.
#include "AnalysisTestSupport.h"
#include "QVirtualDeviceInstance.h"
#include "ViewWindows.h"

#include <QSignalSpy>
#include <cmath>
#include <limits>

// This file's own names: test programs compile several test files as one unit.
namespace test_view_prepare_cpp
{

using namespace AnalysisTest;

namespace
{
constexpr quint64 FreqFirst = 100000000;
constexpr quint64 FreqLast = 101000000;

// A spectrum over the fixed 1 MHz range, by default with 8 values, which makes a value 125 kHz
// wide. Tests need this helper because the fixture has a member function named Spectrum, which
// hides the support function of that name inside the test bodies.
StructMonitorFileFormat Measurement(qint64 tTime, float fLevel, quint32 ulCount = 8, quint8 ucSubKind = 1)
{
  return Spectrum(tTime, FreqFirst, FreqLast, ulCount, fLevel, ucSubKind);
}

// The fixture keeps its own options, job copy and view data set and passes them to the document's
// preparation directly. Tests of the update and look-up functions use the copies and views inside
// the document's data instead, and must set lActiveView before they do.
class ViewPrepare : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_pDoc = DocTest::NewDoc();
    // The options get their defaults first, then hold and average are switched off, so a test sees
    // just the statistics that it turns on itself.
    QDlgSettings::Raw_InitSettingsData(&m_stOptions);
    m_stOptions.bMinMaxHold = 0;
    m_stOptions.bAvgMinMax = 0;
    m_pSet = std::make_unique<StructViewData>();
    m_pCopy = std::make_unique<StructViewJobData>();
  }

  // Returns whether the view data set was prepared anew. Forcing is the default because many tests
  // call this repeatedly for the same job and time, which an unforced call answers with false and
  // no work.
  bool Prepare(qint64 tTime, bool bForce = true)
  {
    return m_pDoc->Raw_Prepare_Spectrum(*m_pCopy, tTime, bForce, m_stOptions, *m_pSet);
  }
  // Reads the payload as a spectrum whatever the slot holds, so the result has a meaning only
  // while the slot's kind is MeasResult_Spectrum.
  const StructMeasResultSpectrum &Spectrum() const { return m_pSet->astResult[VIEW_DATA_SPECTRUM].uPayload.stSpectrum; }

  std::unique_ptr<COndavisDoc> m_pDoc;
  StructSettingsData m_stOptions;
  std::unique_ptr<StructViewData> m_pSet;
  std::unique_ptr<StructViewJobData> m_pCopy;
};

// The slider runs from long to short. The cases from 1 to 60 fit (61 - slider) seconds, so 60
// gives 1000 ms; from 61 on they fit (70 - slider) tenths, so 61 gives 900 ms, with 200 ms as the
// floor at 69. The ends differ: at 0 and 70 the hold window is 0, which stands for unlimited,
// while the average stays at 60 s and 200 ms. A negative slider counts as 0.
TEST(ViewWindows, SliderValuesGiveTheHoldAndAverageWindows)
{
  const struct
  {
    int iSlider;
    qint64 tHold;
    qint64 tAverage;
  } astCases[] = {
      {0, 0, 60000},  {1, 60000, 60000}, {60, 1000, 1000}, {61, 900, 900},
      {68, 200, 200}, {69, 200, 200},    {70, 0, 200},     {-5, 0, 60000},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.iSlider);
    EXPECT_EQ(View_HoldWindowMs(stCase.iSlider), stCase.tHold);
    EXPECT_EQ(View_AverageWindowMs(stCase.iSlider), stCase.tAverage);
  }
  // Rounds to the nearest 100 ms with the half going up. The expected values hold only because T0
  // is itself a multiple of 100.
  EXPECT_EQ(View_RoundTo100(T0 + 49), T0);
  EXPECT_EQ(View_RoundTo100(T0 + 50), T0 + 100);
}

TEST_F(ViewPrepare, ConfigurationOnlyShowsNoData)
{
  FillCopy(*m_pCopy, {});
  // A forced call reports a change even without a measurement, because the message text has to
  // reach the view.
  EXPECT_TRUE(Prepare(MaxTime));
  EXPECT_EQ(m_pSet->clstrText, QStringLiteral("No measurement data present..."));
  EXPECT_NE(m_pSet->stRecord.eKind, MonitorFileFormat_Measurement);
  EXPECT_TRUE(m_pSet->astResult[VIEW_DATA_SPECTRUM].IsEmpty());
  // Nothing shown before, not forced: nothing changed.
  EXPECT_FALSE(Prepare(MaxTime, false));
}

TEST_F(ViewPrepare, RequestedTimeShowsTheNearestMeasurement)
{
  FillCopy(*m_pCopy, {Measurement(T0, -60), Measurement(T0 + 1000, -70)});
  // A request halfway between two measurements goes to the earlier one: offset 500 shows T0. At
  // 600 the distances are 600 and 400, so the later one is shown.
  const struct
  {
    qint64 tOffset;
    qint64 tShown;
  } astCases[] = {{0, 0}, {400, 0}, {500, 0}, {600, 1000}, {1000, 1000}};
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.tOffset);
    EXPECT_TRUE(Prepare(T0 + stCase.tOffset));
    EXPECT_EQ(m_pSet->stRecord.eKind, MonitorFileFormat_Measurement);
    EXPECT_EQ(m_pSet->stItem.MeasureTime, T0 + stCase.tShown);
    EXPECT_EQ(m_pSet->stItem.LocationNr, LocationNr);
    EXPECT_EQ(m_pSet->stItem.DeviceNr, DeviceNr);
    EXPECT_EQ(m_pSet->stItem.AssignRecordNr, AssignNr);
  }
  // Same job and time, not forced: nothing to do.
  EXPECT_FALSE(Prepare(T0 + 1000, false));
  // The changed time is enough for a new preparation without forcing. The distance from this
  // smallest value to a time of 0 or later does not fit into a qint64, so the search must not rely
  // on a plain signed difference.
  EXPECT_TRUE(Prepare(std::numeric_limits<qint64>::min(), false));
  EXPECT_EQ(m_pSet->stItem.MeasureTime, T0);
}

TEST_F(ViewPrepare, AverageOfPowersInDb)
{
  m_stOptions.bAvgMinMax = 1;
  // Slider 0 gives the longest average window, 60 s, so both measurements, one second apart, are
  // included.
  m_stOptions.lAvgTime = 0;
  FillCopy(*m_pCopy, {Measurement(T0, -60), Measurement(T0 + 1000, -70)});
  ASSERT_TRUE(Prepare(MaxTime));
  // The mean is formed from powers: (1e-6 + 1e-7) / 2 = 5.5e-7, which is -62.6 dB. Averaging the
  // dB figures would give -65. The factor 0.001 cancels out and leaves the result as it is.
  const float fExpected = float(10.0 * std::log10((std::pow(10.0, -6) + std::pow(10.0, -7)) * 0.001 / 2 / 0.001));
  EXPECT_NEAR(fExpected, -62.6f, 0.01f);
  EXPECT_EQ(m_pSet->astResult[VIEW_DATA_SPECTRUM].lKind, MeasResult_Spectrum);
  EXPECT_NEAR(Spectrum().stShown.stMeasurement.stSpectrum.afValues[3], fExpected, 0.001f);
  EXPECT_EQ(m_pSet->stStatistic.ulAverageCount, 2u);

  // Too strong to show: capped at 87 dB.
  FillCopy(*m_pCopy, {Measurement(T0, 120), Measurement(T0 + 1000, 120)});
  ASSERT_TRUE(Prepare(MaxTime));
  EXPECT_FLOAT_EQ(Spectrum().stShown.stMeasurement.stSpectrum.afValues[0], 87.0f);

  // An average window of 200 ms takes the newest alone.
  m_stOptions.lAvgTime = 70;
  FillCopy(*m_pCopy, {Measurement(T0, -60), Measurement(T0 + 1000, -70)});
  // Slider 70 means 200 ms for the average. The measurement at T0 is 1000 ms older than the newest
  // and drops out, so the count is 1 and the level is -70 unmixed.
  ASSERT_TRUE(Prepare(MaxTime));
  EXPECT_EQ(m_pSet->stStatistic.ulAverageCount, 1u);
  EXPECT_NEAR(Spectrum().stShown.stMeasurement.stSpectrum.afValues[0], -70.0f, 0.001f);
}

TEST_F(ViewPrepare, HoldsFollowTheirWindow)
{
  m_stOptions.bMinMaxHold = 1;
  FillCopy(*m_pCopy, {Measurement(T0, -50), Measurement(T0 + 2000, -90), Measurement(T0 + 2500, -70)});
  // Windows are counted back from the newest measurement at T0 + 2500. Both one second and 900 ms
  // still reach the -90 at T0 + 2000 but no longer the -50 at T0, so only the maximum changes
  // against the unlimited cases.
  const struct
  {
    int iSlider;
    float fMax;
    float fMin;
  } astCases[] = {
      {0, -50, -90},  // unlimited
      {70, -50, -90}, // unlimited
      {60, -70, -90}, // 1 s: back to T0 + 1500
      {61, -70, -90}, // 900 ms: back to T0 + 1600
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.iSlider);
    m_stOptions.lMinMaxHoldTime = stCase.iSlider;
    m_pSet->Clear(); // another job for the unlimited hold's sake
    ASSERT_TRUE(Prepare(MaxTime));
    EXPECT_EQ(m_pSet->astResult[VIEW_DATA_SPECTRUM].lKind, MeasResult_Spectrum);
    EXPECT_FLOAT_EQ(Spectrum().stMaxHold.stMeasurement.stSpectrum.afValues[5], stCase.fMax);
    EXPECT_FLOAT_EQ(Spectrum().stMinHold.stMeasurement.stSpectrum.afValues[5], stCase.fMin);
  }
  // 200 ms (68 and 69): the newest alone.
  for (int iSlider : {68, 69})
  {
    m_stOptions.lMinMaxHoldTime = iSlider;
    // The set is not cleared between these cases, and the case before left a minimum of -90.
    // Finding -70 shows that a limited hold is computed from its window each time and not carried
    // on.
    ASSERT_TRUE(Prepare(MaxTime));
    EXPECT_FLOAT_EQ(Spectrum().stMaxHold.stMeasurement.stSpectrum.afValues[0], -70.0f);
    EXPECT_FLOAT_EQ(Spectrum().stMinHold.stMeasurement.stSpectrum.afValues[0], -70.0f);
  }
}

// The unlimited hold lives in the view data set's statistic and not in the job copy. It takes in
// each new copy while the job is the same: the maximum -40 comes from the first copy, the minimum
// -80 from the second. The measurement found in both copies does no harm, since a minimum or
// maximum is not changed by a repeat.
TEST_F(ViewPrepare, UnlimitedHoldOutlivesTheCopyWhileTheJobStays)
{
  m_stOptions.bMinMaxHold = 1;
  m_stOptions.lMinMaxHoldTime = 0;
  FillCopy(*m_pCopy, {Measurement(T0, -40), Measurement(T0 + 100, -60)});
  ASSERT_TRUE(Prepare(MaxTime));
  // The strong measurement left the live window; the hold keeps it.
  FillCopy(*m_pCopy, {Measurement(T0 + 100, -60), Measurement(T0 + 200, -80)});
  ASSERT_TRUE(Prepare(MaxTime));
  EXPECT_FLOAT_EQ(Spectrum().stMaxHold.stMeasurement.stSpectrum.afValues[0], -40.0f);
  EXPECT_FLOAT_EQ(Spectrum().stMinHold.stMeasurement.stSpectrum.afValues[0], -80.0f);
}

TEST_F(ViewPrepare, OnlyWholeSpectraEnterHoldsAndAverage)
{
  m_stOptions.bMinMaxHold = 1;
  m_stOptions.lMinMaxHoldTime = 0;
  m_stOptions.bAvgMinMax = 1;
  m_stOptions.lAvgTime = 0;
  // The four records to be left out all have level 0, well above the -80 of the good one. If one
  // of them got in, the maximum hold would jump to 0 and the average count would exceed 1.
  StructMonitorFileFormat stCarrier = Measurement(T0 + 100, 0, 8, MeasurementSubKind_Carrier);
  // Part 2 of a spectrum in two parts: its values cover just a piece of the range, so they cannot
  // be compared index by index with a whole spectrum.
  StructMonitorFileFormat stSecondPart = Measurement(T0 + 200, 0);
  stSecondPart.stMeasurement.stSpectrum.usSegmentCount = 2;
  stSecondPart.stMeasurement.stSpectrum.usSegmentIndex = 2;
  StructMonitorFileFormat stNoValues = Measurement(T0 + 300, 0, 0);
  StructMonitorFileFormat stNoRange = Measurement(T0 + 400, 0);
  stNoRange.stMeasurement.ullFreqStop = FreqFirst;
  FillCopy(*m_pCopy, {Measurement(T0, -80), stCarrier, stSecondPart, stNoValues, stNoRange});
  ASSERT_TRUE(Prepare(MaxTime));
  // Being left out of the statistics does not stop a record from being shown: the newest one,
  // without a frequency range, is still the current measurement.
  EXPECT_EQ(m_pSet->stItem.MeasureTime, T0 + 400);
  EXPECT_FLOAT_EQ(Spectrum().stMaxHold.stMeasurement.stSpectrum.afValues[0], -80.0f);
  EXPECT_EQ(m_pSet->stStatistic.ulAverageCount, 1u);
}

TEST_F(ViewPrepare, ToolsSkipWhatTheyCannotPlace)
{
  StructDocData &d = *m_pDoc->Data();
  // The older measurement could be drawn, but the tools take their width and range from the
  // newest, so its value count of 0 makes both refuse and leave the slot empty.
  FillCopy(*m_pCopy, {Measurement(T0, -60, 16), Measurement(T0 + 100, -60, 0)});
  StructMeasResult stSlot;
  // The newest has no values: nothing to draw, never a division by zero.
  EXPECT_FALSE(m_pDoc->Raw_Prepare_WaterFall(*m_pCopy, true, stSlot));
  EXPECT_TRUE(stSlot.IsEmpty());
  EXPECT_FALSE(m_pDoc->Raw_Prepare_RssiTime(*m_pCopy, true, stSlot));
  EXPECT_TRUE(stSlot.IsEmpty());

  FillCopy(*m_pCopy, {Measurement(T0, -60, 16), Measurement(T0 + 100, -60, 16, MeasurementSubKind_Carrier),
                      Measurement(T0 + 200, -50, 16)});
  ASSERT_TRUE(m_pDoc->Raw_Prepare_WaterFall(*m_pCopy, true, stSlot));
  EXPECT_EQ(stSlot.lKind, MeasResult_WaterFall);
  // The image is as wide as the measurement has values, and row 0 is the newest, so the row times
  // run backwards.
  EXPECT_EQ(d.stWaterFall.ulWidth, 16u);
  EXPECT_EQ(d.stWaterFall.ptRowTime[0], T0 + 200);
  EXPECT_EQ(d.stWaterFall.ptRowTime[1], 0); // the carrier measurement left no row
  EXPECT_EQ(d.stWaterFall.ulGapLimit, 10u); // ceil(100 / 100) + 3, at least 10
  // The counter stands for the image's state: a call that draws nothing must leave it alone,
  // because callers compare it to decide whether to fetch the image again.
  const quint32 ulCounter = d.stWaterFall.ulChangeCounter;
  // Unchanged input: the slot and the image stay.
  EXPECT_FALSE(m_pDoc->Raw_Prepare_WaterFall(*m_pCopy, false, stSlot));
  EXPECT_EQ(d.stWaterFall.ulChangeCounter, ulCounter);

  ASSERT_TRUE(m_pDoc->Raw_Prepare_RssiTime(*m_pCopy, true, stSlot));
  EXPECT_EQ(stSlot.lKind, MeasResult_RssiTime);
  // Three records are in the copy but two entries result, as the carrier measurement is not a
  // spectrum and is skipped here as in the waterfall.
  EXPECT_EQ(stSlot.uPayload.stRssiTime.lEntries, 2);
  // Only newer measurements are added to a kept cache.
  m_pCopy->clRecords.append(Measurement(T0 + 300, -40, 16));
  // The record was appended directly, not through FillCopy, so the window end has to be moved by
  // hand. The unforced call below depends on seeing that the copy has grown.
  m_pCopy->tWindowEnd = T0 + 300;
  ASSERT_TRUE(m_pDoc->Raw_Prepare_RssiTime(*m_pCopy, false, stSlot));
  EXPECT_EQ(stSlot.uPayload.stRssiTime.lEntries, 3);
  EXPECT_EQ(stSlot.tWindowEnd, T0 + 300);
}

// Runs the whole update on the document's own data: job copy 1 is prepared into view 1, and a
// signal goes out only for a part that changed. The order of the calls matters, since each count
// builds on the state the call before it left.
TEST_F(ViewPrepare, NoToolClearsItsSlotOnce)
{
  StructDocData &d = *m_pDoc->Data();
  d.lActiveView = 1;
  d.stSettings.lActiveTool = 1;
  FillCopy(d.astJobCopy[1], {Measurement(T0, -60, 16), Measurement(T0 + 100, -60, 16)});
  // The spies are connected before the first update, so their counts cover every signal from the
  // calls below.
  QSignalSpy clResult(m_pDoc.get(), &COndavisDoc::Signal_ViewMeasurementResult_Update);
  QSignalSpy clSpectrum(m_pDoc.get(), &COndavisDoc::Signal_ViewMeasurement_Update);
  m_pDoc->Raw_Update_Views(MaxTime, false, 0);
  EXPECT_EQ(clSpectrum.count(), 1);
  EXPECT_EQ(clResult.count(), 1);
  EXPECT_EQ(d.astView[1].astResult[VIEW_DATA_TOOL].lKind, MeasResult_WaterFall);
  // Nothing new: nobody is told.
  m_pDoc->Raw_Update_Views(MaxTime, false, 0);
  EXPECT_EQ(clSpectrum.count(), 1);
  EXPECT_EQ(clResult.count(), 1);

  d.stSettings.lActiveTool = 0;
  // Clearing the slot is itself a change and is announced once; the repeated call finds it empty
  // and stays silent. The requested time also changes from MaxTime to 0 here, so just the result
  // signal is compared.
  m_pDoc->Raw_Update_Views(0, false, 0);
  EXPECT_EQ(clResult.count(), 2);
  EXPECT_TRUE(d.astView[1].astResult[VIEW_DATA_TOOL].IsEmpty());
  m_pDoc->Raw_Update_Views(0, false, 0);
  EXPECT_EQ(clResult.count(), 2);
}

// The expected indexes count from the start of the record list, where four configuration records
// come first, so the first measurement is at index 4. The last argument picks the rule: 0 takes
// the last one at or before the time, 1 the first one at or after it, 2 the nearest with a tie
// going to the earlier. Without a match the result is -1.
TEST_F(ViewPrepare, FindIndexAndPointLookUp)
{
  StructDocData &d = *m_pDoc->Data();
  d.lActiveView = 1;
  FillCopy(d.astJobCopy[1], {Measurement(T0, -60), Measurement(T0 + 1000, -70)});
  const StructViewJobData &stCopy = d.astJobCopy[1];
  EXPECT_EQ(COndavisDoc::Raw_Find_Index(stCopy, T0 + 400, 2), 4);
  EXPECT_EQ(COndavisDoc::Raw_Find_Index(stCopy, T0 + 500, 2), 4);
  EXPECT_EQ(COndavisDoc::Raw_Find_Index(stCopy, T0 + 600, 2), 5);
  EXPECT_EQ(COndavisDoc::Raw_Find_Index(stCopy, T0 + 400, 1), 5);
  EXPECT_EQ(COndavisDoc::Raw_Find_Index(stCopy, T0 + 400, 0), 4);
  EXPECT_EQ(COndavisDoc::Raw_Find_Index(stCopy, T0 + 1001, 1), -1);

  // Frequency 0: the first bin, the frequency set to the first frequency.
  qint64 tTime = T0;
  // Time, frequency and unit flag go in and come back changed. The flag starts as true so that the
  // false found afterwards must have been written by the call.
  quint64 ullFrequency = 0;
  bool bDbm = true;
  EXPECT_FLOAT_EQ(m_pDoc->Raw_Get_RssiTimeWindow(tTime, ullFrequency, bDbm), -60.0f);
  EXPECT_EQ(ullFrequency, FreqFirst);
  EXPECT_FALSE(bDbm);
  // Beyond the last bin: missing, the inputs untouched.
  tTime = T0 + 1000;
  // One hertz past the end is already outside. On a failed look-up the caller's frequency has to
  // stay, as it is not replaced by the nearest valid one.
  ullFrequency = FreqLast + 1;
  EXPECT_EQ(m_pDoc->Raw_Get_RssiTimeWindow(tTime, ullFrequency, bDbm), MONITOR_LEVEL_MISSING);
  EXPECT_EQ(ullFrequency, FreqLast + 1);

  // Gap limit 13 near a measurement that is not the newest.
  FillCopy(d.astJobCopy[1], {Measurement(T0, -60), Measurement(T0 + 5000, -70)});
  d.stWaterFall.ulGapLimit = 13;
  // The cases fit a gap limit counted in steps of 100 ms, so 13 allows 1300 ms: a request 1000 ms
  // after T0 is still answered, one at 1500 ms is not, although T0 is the nearest measurement. A
  // time before the first measurement finds nothing, however close it is.
  const struct
  {
    qint64 tOffset;
    bool bFound;
  } astCases[] = {{1000, true}, {1500, false}, {-300, false}, {0, true}};
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.tOffset);
    tTime = T0 + stCase.tOffset;
    ullFrequency = FreqFirst + 200000;
    const float fLevel = m_pDoc->Raw_Get_RssiTimeWindow(tTime, ullFrequency, bDbm);
    EXPECT_EQ(fLevel != MONITOR_LEVEL_MISSING, stCase.bFound);
    if (stCase.bFound)
    {
      // The time comes back as that of the measurement found, so a request for T0 + 1000 returns
      // T0.
      EXPECT_EQ(tTime, T0);
    }
  }
}

// A measurement without values, or whose first and last frequency are the
// same, has no level at any frequency: never a division by its width.
TEST_F(ViewPrepare, LevelLookUpOfAMeasurementWithoutValuesOrSpanIsMissing)
{
  StructDocData &d = *m_pDoc->Data();
  d.lActiveView = 1;
  StructMonitorFileFormat stNoSpan = Measurement(T0 + 1000, -50);
  // Equal start and stop frequencies make the width of a value 0, although the record still has
  // its 8 values.
  stNoSpan.stMeasurement.ullFreqStop = stNoSpan.stMeasurement.ullFreqStart;
  const struct
  {
    const char *pszWhat;
    StructMonitorFileFormat stNewest;
  } astCases[] = {{"no values", Measurement(T0 + 1000, -50, 0)}, {"no span", stNoSpan}};
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszWhat);
    FillCopy(d.astJobCopy[1], {Measurement(T0, -60), stCase.stNewest});
    // Frequency 0 asks for the first bin and so takes another path than a real frequency; both
    // must end in the missing level before a bin is worked out.
    for (const quint64 ullAsked : {quint64(0), FreqFirst, FreqFirst + 200000})
    {
      qint64 tTime = T0 + 1000;
      quint64 ullFrequency = ullAsked;
      bool bDbm = true;
      EXPECT_EQ(m_pDoc->Raw_Get_RssiTimeWindow(tTime, ullFrequency, bDbm), MONITOR_LEVEL_MISSING);
    }
    // The measurement before it keeps its level.
    qint64 tTime = T0;
    quint64 ullFrequency = FreqFirst;
    bool bDbm = true;
    EXPECT_FLOAT_EQ(m_pDoc->Raw_Get_RssiTimeWindow(tTime, ullFrequency, bDbm), -60.0f);
  }
}

TEST_F(ViewPrepare, ViewOptionsResetOnlyWhatChanged)
{
  StructDocData &d = *m_pDoc->Data();
  d.lActiveView = 1;
  StructSettingsData &o = d.stSettings;
  FillCopy(d.astJobCopy[1], {Measurement(T0, -60)});
  // This first call sets the state that the later ones are compared with, and prepares the view so
  // that there are statistics to lose. From here on the calls differ from the one before in a
  // single option, apart from the tool in the next one.
  m_pDoc->Raw_Set_ViewOptions(o.lSpectrumStyle, o.lActiveTool, true, 0, false, 10, false, o.lPeakMinSnr, o.lPeakMinBw);
  ASSERT_EQ(d.astView[1].stRecord.eKind, MonitorFileFormat_Measurement);
  // A planted maximum well above the measured -60: an unlimited hold keeps it through any update,
  // so it vanishes only when the statistics are reset.
  d.astView[1].stStatistic.stMaximum.afValues[0] = 5.0f;
  QSignalSpy clSpectrum(m_pDoc.get(), &COndavisDoc::Signal_ViewMeasurement_Update);
  // The same values: nothing reset, no update.
  m_pDoc->Raw_Set_ViewOptions(o.lSpectrumStyle, 2, true, 0, false, 10, false, o.lPeakMinSnr, o.lPeakMinBw);
  EXPECT_EQ(o.lActiveTool, 2);
  EXPECT_EQ(clSpectrum.count(), 0);
  EXPECT_FALSE(d.clTimerAutoPeakDynamic.isActive());
  // The averaging time alone: an update without a reset.
  m_pDoc->Raw_Set_ViewOptions(o.lSpectrumStyle, 2, true, 0, false, 20, false, o.lPeakMinSnr, o.lPeakMinBw);
  EXPECT_EQ(clSpectrum.count(), 1);
  EXPECT_FLOAT_EQ(d.astView[1].stStatistic.stMaximum.afValues[0], 5.0f);
  // The hold time: the live statistics start over.
  m_pDoc->Raw_Set_ViewOptions(o.lSpectrumStyle, 2, true, 30, false, 20, false, o.lPeakMinSnr, o.lPeakMinBw);
  EXPECT_EQ(clSpectrum.count(), 2);
  EXPECT_NE(d.astView[1].stStatistic.stMaximum.afValues[0], 5.0f);
  // The peak finder: the auto-peak timer runs.
  m_pDoc->Raw_Set_ViewOptions(o.lSpectrumStyle, 2, true, 30, false, 20, true, o.lPeakMinSnr, o.lPeakMinBw);
  EXPECT_TRUE(d.clTimerAutoPeakDynamic.isActive());
}

TEST_F(ViewPrepare, JobTablesMoveToFront)
{
  // The job asked for is moved to entry 0 and the others shift back. Its levels are written at
  // once, because after the next request a kept pointer may stand on another job's entry.
  StructPowerJobCfg *pstFront = m_pDoc->Raw_Get_PowerJobCfg(11);
  pstFront->lLevelMin = -100;
  pstFront->lLevelMax = -20;
  // Job 12 begins as a copy of job 11, and only its minimum is changed. Job 13 then copies job 12,
  // which gives it the minimum -90 from job 12 and the maximum -20 that came from job 11.
  m_pDoc->Raw_Get_PowerJobCfg(12)->lLevelMin = -90;
  m_pDoc->Raw_Get_PowerJobCfg(13);
  const StructPowerJobCfg *astTable = m_pDoc->Data()->stSettings.stPowerJob;
  // A new job starts with the settings of the job used last.
  EXPECT_EQ(astTable[0].ulJob, 13u);
  EXPECT_EQ(astTable[0].lLevelMin, -90);
  EXPECT_EQ(astTable[0].lLevelMax, -20);
  // An older job comes to the front, the others keep their order.
  EXPECT_EQ(m_pDoc->Raw_Get_PowerJobCfg(11)->lLevelMin, -100);
  EXPECT_EQ(astTable[0].ulJob, 11u);
  EXPECT_EQ(astTable[1].ulJob, 13u);
  EXPECT_EQ(astTable[2].ulJob, 12u);
  EXPECT_EQ(m_pDoc->Raw_Get_WaterFallJobCfg(0), &m_pDoc->Data()->stSettings.stWaterFallJob[0]);
  // The minimum plus one is the lowest int whose distance from 0 still fits into an int. The
  // unsigned variant below must order its arguments first, since 3 - 10 would wrap round to a huge
  // number.
  EXPECT_EQ(Raw_AbsDiff(std::numeric_limits<int>::min() + 1, 0), std::numeric_limits<int>::max());
  EXPECT_EQ(Raw_AbsDiffU64(3, 10), 7u);
  EXPECT_EQ(Raw_AbsDiff64(-5, 5), 10);
}

TEST_F(ViewPrepare, WaterFallImageOnlyWhenItChanged)
{
  QImage clImage(4, 4, QImage::Format_RGB32);
  QRgb aColours[256] = {};
  quint8 ucUpdated = 9;
  quint32 ulHistory = 1;
  qint32 lRows = 1, lWidth = 1, lMin = 1, lMax = 1;
  // The counter tells the function which image the caller already has. It starts at an arbitrary 5
  // so that the value found after the failed call must have been written there.
  quint32 ulCounter = 5;
  quint8 ucMode = 1;
  EXPECT_FALSE(m_pDoc->Raw_Get_WaterFallImage(&clImage, aColours, &ucUpdated, &ulHistory, &lRows, &lWidth, &lMin, &lMax,
                                              &ulCounter, &ucMode));
  EXPECT_TRUE(clImage.isNull());
  // With no image the counter is set to all ones, which makes the next successful call see a
  // difference and deliver the picture.
  EXPECT_EQ(ulCounter, 0xFFFFFFFFu);
  EXPECT_EQ(lMin, std::numeric_limits<qint32>::min());

  StructDocData &d = *m_pDoc->Data();
  FillCopy(*m_pCopy, {Measurement(T0, -60, 16), Measurement(T0 + 100, -50, 16)});
  StructMeasResult stSlot;
  ASSERT_TRUE(m_pDoc->Raw_Prepare_WaterFall(*m_pCopy, true, stSlot));
  // The counter left by the failed call differs from the image's counter, so the picture is copied
  // and the caller's counter is brought up to date.
  ASSERT_TRUE(m_pDoc->Raw_Get_WaterFallImage(&clImage, aColours, &ucUpdated, &ulHistory, &lRows, &lWidth, &lMin, &lMax,
                                             &ulCounter, &ucMode));
  EXPECT_EQ(ulCounter, d.stWaterFall.ulChangeCounter);
  EXPECT_EQ(lWidth, 16);
  EXPECT_EQ(lRows, 600);
  EXPECT_EQ(clImage.format(), QImage::Format_RGB32);
  // Unchanged: the caller's image stays as it is.
  clImage = QImage(2, 2, QImage::Format_RGB32);
  // The counter now matches, so the call still succeeds but leaves the image alone; the 2 by 2
  // picture put in before would otherwise be 16 wide. The colour table may be null here.
  ASSERT_TRUE(m_pDoc->Raw_Get_WaterFallImage(&clImage, nullptr, &ucUpdated, &ulHistory, &lRows, &lWidth, &lMin, &lMax,
                                             &ulCounter, &ucMode));
  EXPECT_EQ(clImage.width(), 2);
}
} // namespace
} // namespace test_view_prepare_cpp
