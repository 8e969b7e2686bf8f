// The document's peaks of the shown spectrum: carriers found above the noise,
// pins set and cleared by clicks, their ageing in the live view.
#include "AnalysisTestSupport.h"
#include "FakeDeviceInstance.h"

#include <QDateTime>
#include <functional>

// This file's own names: test programs compile several test files as one unit.
namespace test_doc_peaks_cpp
{

using namespace AnalysisTest;

namespace
{
constexpr quint64 F100 = 100000000;
constexpr quint64 F100_2 = 100200000;

class DocPeaks : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_pDoc = DocTest::NewDoc();
    StructSettingsData &s = m_pDoc->Settings();
    s.lPeakFinder = 0;
    s.lPeakMinSnr = 10;
    s.lPeakMinBw = 30;
    s.bMinMaxHold = 0;
    s.bAvgMinMax = 0;
    s.lActiveTool = 0;
  }
  StructDocData &D() { return *m_pDoc->Data(); }
  QList<quint64> Pins()
  {
    QList<quint64> clPins;
    for (const StructManualPeak &stPin : D().clManualPeakList)
      clPins.append(stPin.ullFrequency);
    return clPins;
  }

  std::unique_ptr<COndavisDoc> m_pDoc;
};

TEST_F(DocPeaks, ClicksPinAndUnpinWithinOneBinStep)
{
  // 2000 values over 100.0 to 100.2 MHz: 100 Hz per bin, a flat floor.
  Show(*m_pDoc, 0, {Spectrum(T0, F100, F100_2, 2000, -100.0f)});
  const struct
  {
    quint64 ullClick;
    QList<quint64> clPinsAfter;
  } astSteps[] = {
      {100050000, {100050000}}, {100050150, {}},                     // within the step of the pin: unpinned
      {100050000, {100050000}}, {100051000, {100050000, 100051000}}, // 1 kHz away: a second pin
      {100049850, {100051000}},                                      // 150 Hz below the first: still it
  };
  for (const auto &stStep : astSteps)
  {
    SCOPED_TRACE(stStep.ullClick);
    m_pDoc->Slot_AddRemove_Peak(stStep.ullClick);
    EXPECT_EQ(Pins(), stStep.clPinsAfter);
  }
  // The remaining pin has no carrier under it: listed as not found.
  ASSERT_EQ(D().clPeakList.size(), 1);
  EXPECT_EQ(D().clPeakList.at(0).ullFrequency, 100051000u);
  EXPECT_EQ(D().clPeakList.at(0).ucKind, SpectrumPeak_NotFound);
  EXPECT_EQ(D().clPeakList.at(0).fPeak, MONITOR_LEVEL_MISSING);
}

TEST_F(DocPeaks, NinthPinDropsTheOldest)
{
  Show(*m_pDoc, 0, {Spectrum(T0, F100, F100_2, 2000, -100.0f)});
  QList<quint64> clExpected;
  for (int i = 0; i < 9; ++i)
  {
    const quint64 ullPin = 100010000 + quint64(i) * 10000;
    m_pDoc->Slot_AddRemove_Peak(ullPin);
    if (i > 0)
      clExpected.append(ullPin);
  }
  EXPECT_EQ(Pins(), clExpected);
}

TEST_F(DocPeaks, ClicksOnNoSpectrumChangeNothing)
{
  // Nothing shown, then a measurement that is not a spectrum.
  m_pDoc->Slot_AddRemove_Peak(100050000);
  EXPECT_TRUE(D().clManualPeakList.isEmpty());
  Show(*m_pDoc, 0, {Spectrum(T0, F100, F100_2, 2000, -100.0f, MeasurementSubKind_Carrier)});
  m_pDoc->Slot_AddRemove_Peak(100050000);
  EXPECT_TRUE(D().clManualPeakList.isEmpty());
}

TEST_F(DocPeaks, CarrierMustBeWiderThanTheMinimumBandwidth)
{
  // 2000 values over 20 kHz: 10 Hz per bin; a carrier of n bins is n * 10 Hz wide.
  const struct
  {
    quint32 ulBins;
    int iMinBw;
    bool bFound;
  } astCases[] = {{3, 30, false}, {4, 30, true}, {3, 20, true}, {1, 0, true}};
  m_pDoc->Settings().lPeakFinder = 1;
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(testing::Message() << stCase.ulBins << " bins, min " << stCase.iMinBw);
    m_pDoc->Settings().lPeakMinBw = stCase.iMinBw;
    StructMonitorFileFormat stSpectrum = Spectrum(T0, F100, F100 + 20000, 2000, -100.0f);
    SetLevels(stSpectrum, 1000, 1000 + stCase.ulBins, -50.0f);
    Show(*m_pDoc, 0, {stSpectrum});
    ASSERT_EQ(D().clPeakList.size(), stCase.bFound ? 1 : 0);
    if (!stCase.bFound)
      continue;
    const StructSpectrumPeak &stPeak = D().clPeakList.at(0);
    EXPECT_EQ(stPeak.ucKind, SpectrumPeak_Auto);
    EXPECT_EQ(stPeak.ulBandwidth, stCase.ulBins * 10);
    // The middle of the carrier's bins, bin k standing for F100 + k * 10 Hz.
    EXPECT_EQ(stPeak.ullFrequency, F100 + 10000 + (stCase.ulBins - 1) * 5);
    EXPECT_FLOAT_EQ(stPeak.fPeak, -50.0f);
  }
}

TEST_F(DocPeaks, PinOnACarrierTakesItsBandwidth)
{
  StructMonitorFileFormat stSpectrum = Spectrum(T0, F100, F100_2, 2000, -100.0f);
  SetLevels(stSpectrum, 500, 520, -40.0f); // 100.05 to 100.052 MHz
  Show(*m_pDoc, 0, {stSpectrum});
  m_pDoc->Slot_AddRemove_Peak(100051000);
  ASSERT_EQ(D().clManualPeakList.size(), 1);
  EXPECT_EQ(D().clManualPeakList.at(0).ulBandwidth, 2000u);
  EXPECT_EQ(D().clManualPeakList.at(0).ucFound, 1);
  ASSERT_EQ(D().clPeakList.size(), 1);
  EXPECT_EQ(D().clPeakList.at(0).ucKind, SpectrumPeak_Found);
  EXPECT_EQ(D().clPeakList.at(0).ullFrequency, 100050950u); // the middle of bins 500 to 519
  // Clicking anywhere on the carrier's width removes the pin again.
  m_pDoc->Slot_AddRemove_Peak(100052500);
  EXPECT_TRUE(D().clManualPeakList.isEmpty());
}

TEST_F(DocPeaks, LiveViewAgesAutomaticPeaks)
{
  StructSpectrumPeak stOld;
  stOld.ullFrequency = 100010000;
  stOld.tLastSeen = QDateTime::currentMSecsSinceEpoch() - 60000;
  StructSpectrumPeak stFresh = stOld;
  stFresh.ullFrequency = 100020000;
  stFresh.tLastSeen = QDateTime::currentMSecsSinceEpoch() + 60000;
  D().clPeakList = {stOld, stFresh};
  // Peak finder off and no pin: only the ageing runs.
  Show(*m_pDoc, 1, {Spectrum(T0, F100, F100_2, 2000, -100.0f)});
  ASSERT_EQ(D().clPeakList.size(), 1);
  EXPECT_EQ(D().clPeakList.at(0).ullFrequency, 100020000u);

  // The database view keeps no peak of an earlier spectrum.
  D().clPeakList = {stFresh};
  Show(*m_pDoc, 0, {Spectrum(T0, F100, F100_2, 2000, -100.0f)});
  EXPECT_TRUE(D().clPeakList.isEmpty());
}

TEST_F(DocPeaks, NoBinWidthFindsNothing)
{
  std::fill(std::begin(D().afPeakWork), std::end(D().afPeakWork), -100.0f);
  D().afPeakWork[10] = -20.0f;
  const struct
  {
    quint64 ullFirst;
    quint64 ullLast;
    quint32 ulCount;
    int iFound;
  } astCases[] = {
      {F100, F100 + 20000, 2000, 1},
      {F100, F100, 2000, 0},
      {F100 + 20000, F100, 2000, 0},
      {F100, F100 + 20000, 0, 0},
      {F100, F100 + 20000, 5000, 0},
      // Half-hertz bins are a resolution like any other, not a width of 0.
      {F100, F100 + 1000, 2000, 1},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(testing::Message() << stCase.ullFirst << ".." << stCase.ullLast << " n " << stCase.ulCount);
    EXPECT_EQ(m_pDoc->Raw_Find_Peaks(stCase.ullFirst, stCase.ullLast, stCase.ulCount, 10.0f, 0), stCase.iFound);
  }
}

// Peaks belong to the live job they were made for: another live job, or the
// cleared cache, starts with both lists empty, in either view.
TEST_F(DocPeaks, AnotherLiveJobOrAClearedCacheEmptiesBothLists)
{
  constexpr quint32 ulDevice = 3;
  auto *pclFake = new CFakeDeviceInstance(m_pDoc.get(), ulDevice);
  {
    QMutexLocker clLock(&m_pDoc->m_clMutex);
    D().clDeviceList.append(pclFake);
  }
  const struct
  {
    const char *pszName;
    int iView;
    std::function<void(COndavisDoc &)> fnChange;
    bool bEmptied;
  } astCases[] = {
      {"nothing changed", 1, [](COndavisDoc &) {}, false},
      {"another job", 1, [](COndavisDoc &clDoc) { clDoc.m_ulSelectedJob = AssignNr + 1; }, true},
      {"another location", 1, [](COndavisDoc &clDoc) { clDoc.m_ulSelectedDevice = ulDevice + 1; }, true},
      {"a temporary job edited", 1, [](COndavisDoc &clDoc) { clDoc.m_ulEditedDevice = ulDevice; }, true},
      {"another job while the stored view is up", 0, [](COndavisDoc &clDoc) { clDoc.m_ulSelectedJob = AssignNr + 1; },
       true},
      {"nothing changed while the stored view is up", 0, [](COndavisDoc &) {}, false},
      {"cache cleared", 1, [](COndavisDoc &clDoc) { clDoc.Slot_ViewMeasurement_Clear(0, 0); }, true},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    m_pDoc->m_ulSelectedDevice = ulDevice;
    m_pDoc->m_ulSelectedJob = AssignNr;
    m_pDoc->m_ulEditedDevice = 0;
    Show(*m_pDoc, stCase.iView, {Spectrum(T0, F100, F100_2, 2000, -100.0f)});
    D().clManualPeakList.clear(); // what the case before left
    m_pDoc->Slot_AddRemove_Peak(100050000);
    ASSERT_EQ(Pins(), QList<quint64>{100050000});
    StructSpectrumPeak stAuto;
    stAuto.ullFrequency = 100020000;
    stAuto.tLastSeen = QDateTime::currentMSecsSinceEpoch() + 60000;
    D().clPeakList.append(stAuto);

    stCase.fnChange(*m_pDoc);
    m_pDoc->Raw_Update_Views(0, true, 0);
    EXPECT_EQ(D().clManualPeakList.isEmpty(), stCase.bEmptied);
    // The stored view's automatic peaks come from this spectrum alone, so
    // there only the pinned one stays.
    const bool bAutoKept = !stCase.bEmptied && stCase.iView == 1;
    EXPECT_EQ(D().clPeakList.size(), stCase.bEmptied ? 0 : (bAutoKept ? 2 : 1));
  }
  // A pin set after the change belongs to the new job and stays.
  m_pDoc->m_ulSelectedJob = AssignNr + 7;
  Show(*m_pDoc, 1, {Spectrum(T0, F100, F100_2, 2000, -100.0f)});
  m_pDoc->Slot_AddRemove_Peak(100050000);
  m_pDoc->Raw_Update_Views(0, true, 0);
  EXPECT_EQ(Pins(), QList<quint64>{100050000});
}
} // namespace
} // namespace test_doc_peaks_cpp
